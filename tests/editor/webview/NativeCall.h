#pragma once

#include "editor/NativeBridge.h"

#include <vector>

/** What one call of a native function gave back, and how often it completed. */
struct Call
{
    int completions = 0;
    juce::var result;
};

/** Calls a native function by name and counts how often it completes. */
inline Call call (const std::vector<NativeBridge::Function>& functions, const char* name, juce::Array<juce::var> args)
{
    Call c;
    for (const auto& f : functions)
        if (f.name == juce::Identifier (name))
            f.callback (args,
                        [&c] (juce::var v)
                        {
                            ++c.completions;
                            c.result = v;
                        });
    return c;
}
