#pragma once

#include <juce_core/juce_core.h>

namespace selmo::presets
{
/** What a preset action did: done, or refused with a short sentence the page
    shows as it is. A refusal leaves the files and the current preset as they were. */
struct PresetOutcome
{
    bool done = false;
    juce::String message;

    explicit operator bool() const noexcept { return done; }

    static PresetOutcome success() { return { true, {} }; }
    static PresetOutcome failure (const juce::String& why) { return { false, why }; }
};
} // namespace selmo::presets
