#pragma once

#include "UpdateStatus.h"
#include "presets/FileReplacement.h"

#include <optional>

/** The file that remembers the last check: "update-cache.json" in a "Selmo"
    folder of the user's application-data folder (on Linux ~/.config/Selmo).
    Message thread. */
class UpdateCache
{
public:
    /** A cached answer and when it was obtained. */
    struct Entry
    {
        /** Time of the check in ms since 1970 (UTC); 0 means never. */
        juce::int64 lastCheckMs = 0;
        UpdateStatus status;
    };

    /** A cached answer stays valid this long, in ms (24 hours). */
    static constexpr juce::int64 kLifetimeMs = 86'400'000;

    /** The cache file; nothing is created. */
    static juce::File getCacheFile();

    /** True while an answer from lastCheckMs may still be used at nowMs: at
        most a day old, and, so that a clock set back or a hand-edited time
        cannot silence the check for ever, at most a day in the future. */
    static bool isFresh (juce::int64 lastCheckMs, juce::int64 nowMs);

    /** The entry in file, or nothing when there is no readable JSON object.
        The status gets currentVersion and checked true; updateAvailable is
        left for the caller to compute; a download address not on downloadHost
        over https is dropped. */
    static std::optional<Entry> read (const juce::File& file, const juce::String& downloadHost);

    /** The file's text: five members, two-space indent, "\r\n" between lines,
        no line end after the closing brace. */
    static juce::String toText (const Entry& entry);

    /** Replaces file with the entry through a temporary file that is read back
        before it takes the file's place; false on failure, and the old file stays. */
    static bool write (const juce::File& file, const Entry& entry,
                       const selmo::TemporaryFileWriter& writer = selmo::writeThroughStream);
};
