#pragma once

#include "FileReplacement.h"

#include <juce_core/juce_core.h>

namespace selmo::presets
{
/** Installs the embedded factory presets into the factory subfolder of a
    presets folder and repairs it, on every editor construction:

    - a factory file that does not hold its shipped bytes is rewritten (through
      a temporary file read back before it takes the file's place, so a full
      disk leaves the old file); one that does is not touched;
    - an old factory copy left directly in the presets folder by an earlier
      layout is deleted, but only when it holds the shipped bytes exactly:
      any other file there is the user's;
    - any other "*.xml" file in the factory folder is deleted; hidden files
      (temporary files being written) and sub-folders are left alone;
    - temporary files left behind by a crash, in the presets folder and the
      factory folder, are deleted once they are old enough that no instance
      can still be writing them (see removeStaleTemporaryFiles).

    When the factory subfolder is not a real folder of its own (a symbolic
    link, or a file), nothing is written or deleted and the log says so.
    Failures are otherwise ignored. Message thread. */
void installFactoryPresets (const juce::File& presetsFolder, const TemporaryFileWriter& writer = writeThroughStream);
} // namespace selmo::presets
