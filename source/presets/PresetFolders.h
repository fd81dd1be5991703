#pragma once

#include <juce_core/juce_core.h>

namespace selmo::presets
{
/** Name of the factory presets' subfolder inside the presets folder. */
inline constexpr const char* kFactoryFolderName = "Factory";

/** Where the user's presets live: "Delka/SELMO/Presets" in the user's
    application-data folder (on Linux ~/.config, on Windows the roaming
    application data, on macOS inside "Application Support"). Not created here. */
juce::File userPresetsLocation();

/** The factory subfolder of a presets folder. */
juce::File factoryFolderOf (const juce::File& presetsFolder);

/** The entries named like preset files directly inside a folder that are not
    folders: "*.xml" in any letter case, hidden files (temporary files being
    written) left out, in ascending order of their paths with letter case
    ignored. Pipes and devices among them too: never open these unchecked. */
juce::Array<juce::File> presetNamedEntriesIn (const juce::File& folder);

/** The preset files directly inside a folder: those of presetNamedEntriesIn
    that are regular files (or links to one), in the same order. A pipe or a
    device named "*.xml" is left out, as reading it can wait for ever. */
juce::Array<juce::File> presetFilesIn (const juce::File& folder);
} // namespace selmo::presets
