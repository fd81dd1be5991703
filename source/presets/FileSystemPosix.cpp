/*
 * Answers the file-system questions with POSIX calls. The stat-based helpers follow links, so
 * kindOf, isWritable and permissionBits describe where a link leads. readRegularFile checks the
 * entry's kind by path, opens it without blocking and checks the opened descriptor again with
 * fstat. It then reads through readAtMost, and OpenFile closes the descriptor on every return.
 */
#include "FileSystem.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace selmo::filesystem
{
namespace
{
    // stat, not lstat: links are followed, and a link that leads nowhere fails and counts as
    // missing.
    std::optional<struct stat> statusOf (const juce::File& file)
    {
        struct stat status
        {
        };
        if (::stat (file.getFullPathName().toRawUTF8(), &status) != 0)
            return std::nullopt;
        return status;
    }

    constexpr mode_t kAnyWriteBit = S_IWUSR | S_IWGRP | S_IWOTH;
    // Keeps only the rwx bits, dropping the file-type, setuid, setgid and sticky bits from
    // st_mode.
    constexpr mode_t kPermissionMask = 0777;

    /** Closes a descriptor when it goes. */
    struct OpenFile
    {
        explicit OpenFile (int fd) : descriptor (fd) {}
        ~OpenFile()
        {
            // open gives -1 on failure; the wrapper is still built then and closes nothing.
            if (descriptor >= 0)
                ::close (descriptor);
        }
        OpenFile (const OpenFile&) = delete;
        OpenFile& operator= (const OpenFile&) = delete;

        const int descriptor;
    };

    /** Reads up to limit bytes, more if the file has them; nothing on a read error. */
    std::optional<juce::MemoryBlock> readAtMost (int descriptor, size_t limit)
    {
        juce::MemoryBlock bytes;
        char chunk[16384];
        // Stops once more than limit bytes are held, so a growing file is not read without end.
        // With limit 20000 and a 40000-byte file, 16384 bytes continue, then 32768 exceed it and
        // the loop ends.
        while (bytes.getSize() <= limit)
        {
            const auto got = ::read (descriptor, chunk, sizeof (chunk));
            if (got == 0)
                return bytes;
            if (got < 0)
            {
                // A read interrupted by a signal is retried, not reported as an error.
                if (errno == EINTR)
                    continue;
                return std::nullopt;
            }
            bytes.append (chunk, (size_t) got);
        }
        return bytes;
    }
} // namespace

EntryKind kindOf (const juce::File& file)
{
    const auto status = statusOf (file);
    if (! status.has_value())
        return EntryKind::missing;
    if (S_ISREG (status->st_mode))
        return EntryKind::regularFile;
    if (S_ISDIR (status->st_mode))
        return EntryKind::folder;
    return EntryKind::other;
}

juce::File resolvedLink (const juce::File& link)
{
    char resolved[PATH_MAX];
    // realpath resolves every link and dot component and fails when any part is missing, which
    // gives File().
    if (::realpath (link.getFullPathName().toRawUTF8(), resolved) == nullptr)
        return {};
    return juce::File (juce::String (juce::CharPointer_UTF8 (resolved)));
}

bool isWritable (const juce::File& file)
{
    const auto status = statusOf (file);
    // Needs both a write bit and access(): the bits refuse 0444 even for root, and access()
    // refuses what the system forbids, such as a read-only mount.
    return status.has_value() && (status->st_mode & kAnyWriteBit) != 0
           && ::access (file.getFullPathName().toRawUTF8(), W_OK) == 0;
}

std::optional<int> permissionBits (const juce::File& file)
{
    if (const auto status = statusOf (file))
        return (int) (status->st_mode & kPermissionMask);
    return std::nullopt;
}

bool setPermissionBits (const juce::File& file, int bits)
{
    return ::chmod (file.getFullPathName().toRawUTF8(), (mode_t) bits & kPermissionMask) == 0;
}

juce::Result renameOver (const juce::File& from, const juce::File& to)
{
    if (std::rename (from.getFullPathName().toRawUTF8(), to.getFullPathName().toRawUTF8()) == 0)
        return juce::Result::ok();
    // errno is read straight after the failed rename, before another call can change it.
    return juce::Result::fail (juce::String (std::strerror (errno)));
}

std::optional<juce::MemoryBlock> readRegularFile (const juce::File& file, size_t maxBytes)
{
    // Checked before opening: opening some devices does something by itself.
    if (kindOf (file) != EntryKind::regularFile)
        return std::nullopt;

    // Without waiting, and checked again on what was opened: a pipe put in the
    // file's place since the check would otherwise block the read for ever.
    const OpenFile opened (::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat status
    {
    };
    // fstat examines the descriptor actually opened, so an entry swapped in since the path check
    // is caught here.
    if (opened.descriptor < 0 || ::fstat (opened.descriptor, &status) != 0 || ! S_ISREG (status.st_mode))
        return std::nullopt;

    auto bytes = readAtMost (opened.descriptor, maxBytes);
    // readAtMost may overshoot the limit, so anything above maxBytes is refused here rather than
    // returned.
    if (! bytes.has_value() || bytes->getSize() > maxBytes)
        return std::nullopt;
    return bytes;
}
} // namespace selmo::filesystem
