#pragma once

#include <juce_core/juce_core.h>

/** Decides whether a download address that came from the network or the cache
    may reach the page's Download button: only an https address on the maker's
    own host is kept, so that neither a tampered answer nor a hand-edited cache
    can send the user elsewhere. Pure function; any thread. */
class DownloadAddress
{
public:
    static constexpr int kMaxLength = 2048; // characters: far above any real download page

    /** The address itself when it is "https://" followed by exactly host (case
        ignored) and then nothing, a path, a query or a fragment; otherwise the
        empty string. */
    static juce::String keepIfTrusted (const juce::String& url, const juce::String& host);
};
