#pragma once

#include <juce_core/juce_core.h>

namespace selmo::presets
{
/** True when a user preset of this name could never be loaded by its name:
    a factory preset answers for its name first, and "Default Setting" always
    means the defaults. Letter case is ignored, since on a file system that
    ignores it the factory file answers for every spelling. */
bool isReservedPresetName (const juce::String& name);
} // namespace selmo::presets
