#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace selmo
{
/** Writes the bytes into a new file and reports whether the whole write
    succeeded. The real one goes through a file stream; tests put one in its
    place that fails the way a full disk does. */
using TemporaryFileWriter = std::function<bool (const juce::File& temporary, const void* data, size_t size)>;

/** Moves the written temporary file over the target in one step, or fails and
    says why. The real one is the system's rename; tests put one in its place
    that fails the way a target on another filesystem or a mounted file does. */
using TemporaryFileRenamer = std::function<juce::Result (const juce::File& temporary, const juce::File& target)>;

/** Writes the bytes through a file stream, flushed to the disk; false when the
    file cannot be opened or any part of the write or the flush fails. */
bool writeThroughStream (const juce::File& temporary, const void* data, size_t size);

/** The system's rename, which never copies (see filesystem::renameOver). */
juce::Result renameInOneStep (const juce::File& temporary, const juce::File& target);

/** Replaces a file's contents without ever leaving it short: the bytes go into
    a hidden temporary file beside the target, are read back and compared byte
    for byte, take the target's permission bits, and only then does the
    temporary file take the target's place by a rename. A rename that fails is
    reported, never replaced by a copy (which deletes the target first). On any
    failure the target keeps what it had (or stays missing), the temporary file
    is removed, and the result says what went wrong in a few words. Used for
    preset files and the update cache, whose old contents are worth more than a
    failed new write. */
juce::Result replaceFileContents (const juce::File& target, const void* data, size_t size,
                                  const TemporaryFileWriter& writer = writeThroughStream,
                                  const TemporaryFileRenamer& renamer = renameInOneStep);

/** True when the file holds exactly these bytes (a missing file holds none). */
bool fileHoldsBytes (const juce::File& file, const void* data, size_t size);
} // namespace selmo
