#include "FileReplacement.h"

#include "FileSystem.h"

#include <cstring>

namespace selmo
{
bool writeThroughStream (const juce::File& temporary, const void* data, size_t size)
{
    juce::FileOutputStream out (temporary);
    if (! out.openedOk())
        return false;

    // The framework's own replacement ignores these results, and a full disk
    // then leaves a short file that is renamed over a good one.
    if (! out.write (data, size))
        return false;

    out.flush();
    return out.getStatus().wasOk();
}

juce::Result renameInOneStep (const juce::File& temporary, const juce::File& target)
{
    return filesystem::renameOver (temporary, target);
}

bool fileHoldsBytes (const juce::File& file, const void* data, size_t size)
{
    if (! file.existsAsFile() || file.getSize() != (juce::int64) size)
        return false;

    // Never waits on a pipe or a device in the file's place.
    const auto onDisk = filesystem::readRegularFile (file, size);
    return onDisk.has_value() && onDisk->getSize() == size
           && (size == 0 || std::memcmp (onDisk->getData(), data, size) == 0);
}

juce::Result replaceFileContents (const juce::File& target, const void* data, size_t size,
                                  const TemporaryFileWriter& writer, const TemporaryFileRenamer& renamer)
{
    // Removed by its destructor whenever it has not replaced the target.
    juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);

    // Reading the bytes back catches every short or damaged write, whatever
    // the writer reported.
    if (! writer (temporary.getFile(), data, size) || ! fileHoldsBytes (temporary.getFile(), data, size))
        return juce::Result::fail ("the file could not be written (is the disk full?)");

    // A file the user made private (0600) stays private once replaced.
    if (const auto bits = filesystem::permissionBits (target))
        filesystem::setPermissionBits (temporary.getFile(), *bits);

    // The framework's move would fall back to deleting the target and copying
    // the temporary file in its place: a full disk then loses both.
    if (const auto renamed = renamer (temporary.getFile(), target); renamed.failed())
        return juce::Result::fail ("the file could not be replaced (" + renamed.getErrorMessage() + ")");

    return juce::Result::ok();
}
} // namespace selmo
