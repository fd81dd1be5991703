#include "FileReplacement.h"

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

bool fileHoldsBytes (const juce::File& file, const void* data, size_t size)
{
    if (! file.existsAsFile() || file.getSize() != (juce::int64) size)
        return false;

    juce::MemoryBlock onDisk;
    return file.loadFileAsData (onDisk) && onDisk.getSize() == size
           && (size == 0 || std::memcmp (onDisk.getData(), data, size) == 0);
}

bool replaceFileContents (const juce::File& target, const void* data, size_t size, const TemporaryFileWriter& writer)
{
    // Removed by its destructor whenever it has not replaced the target.
    juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);

    // Reading the bytes back catches every short or damaged write, whatever
    // the writer reported.
    if (! writer (temporary.getFile(), data, size) || ! fileHoldsBytes (temporary.getFile(), data, size))
        return false;

    return temporary.overwriteTargetFileWithTemporary();
}
} // namespace selmo
