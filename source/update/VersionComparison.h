#pragma once

#include <juce_core/juce_core.h>

/** Reads and compares release numbers written as major.minor.patch. Pure
    functions; any thread. */
class VersionComparison
{
public:
    /** Splits text at every "." and reads the first three parts the way C's
        atoi reads them (no digits give 0). Fewer than three parts: false, and
        the outputs are left untouched. */
    static bool parseVersion (const juce::String& text, int& major, int& minor, int& patch);

    /** True when latest names a later release than current; false when either
        text has fewer than three parts. */
    static bool isNewerVersion (const juce::String& current, const juce::String& latest);
};
