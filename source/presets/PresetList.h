#pragma once

#include <juce_core/juce_core.h>

namespace selmo::presets
{
/** The preset list the page shows: one entry {name, category, factory} per
    file, the factory folder's files first, then the user's, each part in
    ascending order of the paths with letter case ignored. The category is the
    file's Category attribute when it parses and has one, otherwise "Factory"
    or "User". Files whose names could not be loaded by name (names that are not valid
    text included) are left out, and so are
    files larger than any preset (the log names them).
    Nothing is cached: every call reads the folders again. Message thread. */
juce::var buildPresetList (const juce::File& presetsFolder);

/** One entry of the list, in the order name, category, factory. */
juce::var presetListEntry (const juce::File& file, const juce::String& defaultCategory, bool factory);
} // namespace selmo::presets
