#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>

namespace selmo::test
{
/** True when the bytes are UTF-8 as a web view reads it: shortest forms only,
    no surrogates, nothing past U+10FFFF. The framework's own check accepts
    some of these, so the tests carry their own. */
inline bool isStrictUtf8 (const char* text, size_t size)
{
    const auto* bytes = reinterpret_cast<const uint8_t*> (text);
    size_t i = 0;

    while (i < size)
    {
        const auto lead = bytes[i];
        size_t length = 0;
        uint32_t codePoint = 0, lowest = 0;

        if (lead < 0x80)
        {
            ++i;
            continue;
        }

        if ((lead & 0xe0) == 0xc0)
            length = 2, codePoint = lead & 0x1fu, lowest = 0x80;
        else if ((lead & 0xf0) == 0xe0)
            length = 3, codePoint = lead & 0x0fu, lowest = 0x800;
        else if ((lead & 0xf8) == 0xf0)
            length = 4, codePoint = lead & 0x07u, lowest = 0x10000;
        else
            return false;

        if (size - i < length)
            return false;

        for (size_t k = 1; k < length; ++k)
        {
            if ((bytes[i + k] & 0xc0) != 0x80)
                return false;
            codePoint = (codePoint << 6) | (bytes[i + k] & 0x3fu);
        }

        if (codePoint < lowest || codePoint > 0x10ffff || (codePoint >= 0xd800 && codePoint <= 0xdfff))
            return false;

        i += length;
    }

    return true;
}

inline bool isStrictUtf8 (const juce::String& text)
{
    return isStrictUtf8 (text.toRawUTF8(), text.getNumBytesAsUTF8());
}

/** A String that holds the given code points as they are, characters or not
    (as text decoded from bytes that are not UTF-8 can). */
inline juce::String stringOfCodePoints (std::initializer_list<juce::juce_wchar> codePoints)
{
    juce::Array<juce::juce_wchar> units (codePoints.begin(), (int) codePoints.size());
    units.add (0);
    return juce::String (juce::CharPointer_UTF32 (units.getRawDataPointer()));
}
} // namespace selmo::test
