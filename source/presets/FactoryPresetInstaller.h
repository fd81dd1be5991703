#pragma once

#include <juce_core/juce_core.h>

namespace selmo::presets
{
/** Installs the embedded factory presets into the factory subfolder of a
    presets folder and repairs it, on every editor construction:

    - every factory file is rewritten with its shipped bytes;
    - an old factory copy left directly in the presets folder by an earlier
      layout is moved into the factory folder (or deleted when the factory
      folder has its own), unless it is a user preset saved under a factory
      name (Category "User"), which is the user's and stays;
    - any other "*.xml" file in the factory folder is deleted; hidden files
      (temporary files being written) and sub-folders are left alone.

    Failures are ignored. Message thread. */
void installFactoryPresets (const juce::File& presetsFolder);
} // namespace selmo::presets
