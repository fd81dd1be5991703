#pragma once

#include <juce_core/juce_core.h>

namespace selmo::presets
{
/** How long a temporary preset file may go unchanged before it counts as left
    behind: a write takes far less than a second, so one this old belongs to
    no instance still writing it. */
inline constexpr int kStaleTemporaryFileMinutes = 10;

/** True when a file name is one that a preset replacement gives its hidden
    temporary file: ".<name>_temp<hex digits>.xml" (any letter case of the extension). */
bool isTemporaryPresetFileName (const juce::String& fileName);

/** Deletes the temporary preset files directly inside a folder that were last
    modified more than kStaleTemporaryFileMinutes before now: those a crash or
    a kill left between writing and renaming, which nothing else removes (the
    list and the installer skip hidden files). Only regular files go, never
    a link, whatever its name. */
void removeStaleTemporaryFiles (const juce::File& folder, juce::Time now = juce::Time::getCurrentTime());
} // namespace selmo::presets
