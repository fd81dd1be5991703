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

/** The preset files directly inside a folder: "*.xml" in any letter case,
    hidden files (temporary files being written) left out, in ascending order
    of their paths with letter case ignored. */
juce::Array<juce::File> presetFilesIn (const juce::File& folder);
} // namespace selmo::presets
