#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace selmo
{
/** Writes the bytes into a new file and reports whether the whole write
    succeeded. The real one goes through a file stream; tests put one in its
    place that fails the way a full disk does. */
using TemporaryFileWriter = std::function<bool (const juce::File& temporary, const void* data, size_t size)>;

/** Writes the bytes through a file stream, flushed to the disk; false when the
    file cannot be opened or any part of the write or the flush fails. */
bool writeThroughStream (const juce::File& temporary, const void* data, size_t size);

/** Replaces a file's contents without ever leaving it short: the bytes go into
    a hidden temporary file beside the target, are read back and compared byte
    for byte, and only then does the temporary file take the target's place.
    On any failure the target keeps what it had (or stays missing) and the
    temporary file is removed. Used for preset files and the update cache,
    whose old contents are worth more than a failed new write. */
bool replaceFileContents (const juce::File& target, const void* data, size_t size,
                          const TemporaryFileWriter& writer = writeThroughStream);

/** True when the file holds exactly these bytes (a missing file holds none). */
bool fileHoldsBytes (const juce::File& file, const void* data, size_t size);
} // namespace selmo
