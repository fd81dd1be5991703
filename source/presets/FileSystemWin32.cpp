#include "FileSystem.h"

#include <windows.h>

namespace selmo::filesystem
{
// Windows has no pipes or devices among a folder's files and no permission
// bits: the framework's answers are the system's there.

EntryKind kindOf (const juce::File& file)
{
    if (file.isDirectory())
        return EntryKind::folder;
    return file.existsAsFile() ? EntryKind::regularFile : EntryKind::missing;
}

juce::File resolvedLink (const juce::File& link)
{
    const auto target = link.getLinkedTarget();
    return target.exists() ? target : juce::File();
}

bool isWritable (const juce::File& file) { return file.hasWriteAccess(); }

std::optional<int> permissionBits (const juce::File&) { return std::nullopt; }

bool setPermissionBits (const juce::File&, int) { return true; }

juce::Result renameOver (const juce::File& from, const juce::File& to)
{
    // Without MOVEFILE_COPY_ALLOWED: a move that cannot rename fails.
    if (MoveFileExW (from.getFullPathName().toWideCharPointer(), to.getFullPathName().toWideCharPointer(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return juce::Result::ok();
    return juce::Result::fail ("error " + juce::String ((int) GetLastError()));
}

std::optional<juce::MemoryBlock> readRegularFile (const juce::File& file, size_t maxBytes)
{
    if (kindOf (file) != EntryKind::regularFile)
        return std::nullopt;

    juce::FileInputStream in (file);
    if (! in.openedOk())
        return std::nullopt;

    juce::MemoryBlock bytes;
    if (in.readIntoMemoryBlock (bytes, (juce::int64) maxBytes + 1) > maxBytes)
        return std::nullopt;
    return bytes;
}
} // namespace selmo::filesystem
