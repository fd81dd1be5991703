#pragma once

#include <juce_core/juce_core.h>

/** What the page is told about the latest release: the answer of the last
    completed check, or of the cache that a check left behind. A plain copyable
    value; the message thread owns the checker's copy. */
struct UpdateStatus
{
    /** True once a check has completed or a cache file was read. */
    bool checked = false;
    /** True when latestVersion is newer than currentVersion. */
    bool updateAvailable = false;
    /** This product's own version. */
    juce::String currentVersion;
    /** The latest version the server named. */
    juce::String latestVersion;
    /** The download page: empty unless it is https on the maker's host. */
    juce::String updateUrl;
    /** The server's change notes, as plain text. */
    juce::String changelog;
};
