/*
 * Reads release numbers written as major.minor.patch and says whether one is later than another.
 * parseVersion reads the first three dot-separated parts with readLeadingInteger, and
 * isNewerVersion compares both parsed versions part by part, major first.
 */
#include "VersionComparison.h"

#include <limits>

namespace
{
/** Reads text the way C's atoi does, but saturates instead of overflowing. */
int readLeadingInteger (const juce::String& text)
{
    auto p = text.getCharPointer();

    while (juce::CharacterFunctions::isWhitespace (*p))
        ++p;

    const bool negative = *p == '-';

    if (*p == '-' || *p == '+')
        ++p;

    juce::int64 value = 0;
    constexpr juce::int64 limit = std::numeric_limits<int>::max();

    for (; juce::CharacterFunctions::isDigit (*p); ++p)
        value = std::min (value * 10 + (*p - '0'), limit);

    return static_cast<int> (negative ? -value : value);
}
} // namespace

bool VersionComparison::parseVersion (const juce::String& text, int& major, int& minor, int& patch)
{
    if (text.isEmpty())
        return false;

    juce::StringArray parts;
    parts.addTokens (text, ".", {});

    if (parts.size() < 3)
        return false;

    major = readLeadingInteger (parts[0]);
    minor = readLeadingInteger (parts[1]);
    patch = readLeadingInteger (parts[2]);
    return true;
}

bool VersionComparison::isNewerVersion (const juce::String& current, const juce::String& latest)
{
    int current3[3] {}, latest3[3] {};

    if (! parseVersion (current, current3[0], current3[1], current3[2])
        || ! parseVersion (latest, latest3[0], latest3[1], latest3[2]))
        return false;

    // The first part that differs decides the result. Current 1.9.0 against latest 1.10.0 gives 10
    // > 9, so true. Equal versions fall through to false.
    for (int i = 0; i < 3; ++i)
        if (latest3[i] != current3[i])
            return latest3[i] > current3[i];

    return false;
}
