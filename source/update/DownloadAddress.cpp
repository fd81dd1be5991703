#include "DownloadAddress.h"

namespace
{
bool hasOnlyUriCharacters (const juce::String& url)
{
    // Printable ASCII without space, quotes, angle brackets or backslash: what a
    // well-formed address can hold, and nothing a launcher could misread.
    for (auto c : url)
        if (c <= 0x20 || c >= 0x7f || c == '"' || c == '\'' || c == '<' || c == '>' || c == '\\')
            return false;

    return true;
}
} // namespace

juce::String DownloadAddress::keepIfTrusted (const juce::String& url, const juce::String& host)
{
    static const juce::String scheme { "https://" };

    if (host.isEmpty() || url.length() > kMaxLength || ! url.startsWithIgnoreCase (scheme)
        || ! hasOnlyUriCharacters (url))
        return {};

    const auto rest = url.substring (scheme.length());
    const auto authorityEnd = rest.indexOfAnyOf ("/?#");
    const auto authority = authorityEnd < 0 ? rest : rest.substring (0, authorityEnd);

    return authority.equalsIgnoreCase (host) ? url : juce::String();
}
