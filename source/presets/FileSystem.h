#pragma once

#include <juce_core/juce_core.h>

#include <optional>

/** The few questions the preset files ask the system itself, where the
    framework's answers are not enough: what kind of entry a path is (a pipe
    or a device is "a file" to the framework, and opening one for reading can
    wait for ever), whether a file is protected against writing (the framework
    asks access(), which always says yes to root), and a rename that fails
    instead of falling back to deleting the target and copying. */
namespace selmo::filesystem
{
enum class EntryKind
{
    missing, // nothing there, or a link that leads nowhere
    regularFile,
    folder,
    other // a pipe, a device, a socket
};

/** What the path is, links followed. Never opens it. */
EntryKind kindOf (const juce::File& file);

/** The path a link finally leads to (links within links followed), or File()
    when it leads nowhere. */
juce::File resolvedLink (const juce::File& link);

/** False when an existing file must not be written: the system refuses it, or
    no one has a write permission bit on it (chmod 444), which root would
    otherwise write through. */
bool isWritable (const juce::File& file);

/** The file's permission bits (0644 and the like), links followed. */
std::optional<int> permissionBits (const juce::File& file);

/** Sets a file's permission bits; false when the system refuses. */
bool setPermissionBits (const juce::File& file, int bits);

/** Moves a file over another in one step, or fails and says why, leaving both
    as they were (another filesystem, a mounted target). Never copies. */
juce::Result renameOver (const juce::File& from, const juce::File& to);

/** Reads a regular file whole without ever waiting on it: a pipe or a device
    in its place is refused, even one that appears between a check and the
    read. Nothing when the file is missing, not a regular file, cannot be read
    or holds more than maxBytes. */
std::optional<juce::MemoryBlock> readRegularFile (const juce::File& file, size_t maxBytes);
} // namespace selmo::filesystem
