/*
 * Recognises and deletes the hidden temporary files that an unfinished preset write leaves in a
 * folder. A file must match the temporary name pattern, be a regular file and not a link, and be
 * older than the staleness bound before it is removed.
 */
#include "StaleTemporaryFiles.h"

#include "FileSystem.h"

namespace selmo::presets
{
namespace
{
    const juce::String kTemporaryMarker ("_temp");

    bool isTemporaryPresetFile (const juce::File& file)
    {
        return ! file.isSymbolicLink() && filesystem::kindOf (file) == filesystem::EntryKind::regularFile
               && isTemporaryPresetFileName (file.getFileName());
    }
} // namespace

bool isTemporaryPresetFileName (const juce::String& fileName)
{
    if (! fileName.startsWithChar ('.') || ! fileName.endsWithIgnoreCase (".xml"))
        return false;

    // For ".Pad_temp3f.xml", the stem is "Pad_temp3f", the marker is at 3 and the digits are "3f",
    // so the name matches.
    const auto stem = fileName.dropLastCharacters (4).substring (1);
    // The last marker counts, so a preset name that itself holds "_temp" still matches.
    const auto marker = stem.lastIndexOf (kTemporaryMarker);
    if (marker < 0)
        return false;

    const auto digits = stem.substring (marker + kTemporaryMarker.length());
    return digits.isNotEmpty() && digits.containsOnly ("0123456789abcdefABCDEF");
}

void removeStaleTemporaryFiles (const juce::File& folder, juce::Time now)
{
    const auto oldest = now - juce::RelativeTime::minutes (kStaleTemporaryFileMinutes);
    for (const auto& entry :
         juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFiles, juce::File::FollowSymlinks::no))
    {
        const auto file = entry.getFile();
        if (isTemporaryPresetFile (file) && file.getLastModificationTime() < oldest)
            file.deleteFile();
    }
}
} // namespace selmo::presets
