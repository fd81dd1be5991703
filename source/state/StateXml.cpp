#include "StateXml.h"
#include "XmlNesting.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>

namespace selmo::state
{
namespace
{
    // The old filter law reached its floor at this fraction of the cutoff range.
    constexpr double kLogFloor = -4.892852258439873; // ln 0.0075
    constexpr double kOldMaxCutoffHz = 20000.0; // top of the old cutoff range
    constexpr double kOldFloorHz = 80.0; // below this the old filter sat at its floor
    constexpr double kFloorFraction = 0.004; // cutoff fraction used below the floor
    constexpr double kDepthExponent = 2.5; // inverse of the current law's 0.4 power

    double leadingNumber (const juce::XmlElement* child)
    {
        return child != nullptr ? child->getStringAttribute ("value").getDoubleValue() : 0.0;
    }

    juce::XmlElement* childWithId (juce::XmlElement& state, const char* id)
    {
        return state.getChildByAttribute ("id", id);
    }

    float floatFromLittleEndian (const juce::uint8* bytes)
    {
        const auto bits = juce::ByteOrder::littleEndianInt (bytes);
        float value;
        std::memcpy (&value, &bits, sizeof value);
        return std::isnan (value) ? 0.0f : value;
    }

    void floatToLittleEndian (float value, juce::uint8* bytes)
    {
        juce::uint32 bits;
        std::memcpy (&bits, &value, sizeof bits);
        for (int i = 0; i < 4; ++i)
            bytes[i] = (juce::uint8) (bits >> (8 * i));
    }
} // namespace

bool declaresDocumentType (const juce::String& text)
{
    return text.containsIgnoreCase ("<!DOCTYPE") || text.containsIgnoreCase ("<!ENTITY");
}

bool isValidUtf8 (const juce::String& text)
{
    // Byte by byte, and strictly: the framework's reading of a string steps
    // over as many bytes as a lead byte announces, whatever they are, so a
    // broken sequence before the terminating zero runs it past the end (and
    // the framework's own check does not look at the continuation bytes).
    // The bytes up to the terminating zero: the string's own byte count stops
    // at the first broken sequence and would hide what follows it.
    const auto* raw = text.toRawUTF8();
    const auto* p = reinterpret_cast<const juce::uint8*> (raw);
    const auto* const end = p + std::strlen (raw);

    while (p < end)
    {
        const auto lead = *p++;
        if (lead < 0x80)
            continue;

        // Lead bytes of 2, 3 and 4-byte forms, and the range the second byte
        // must lie in so that the form is the shortest and no surrogate or
        // code point above U+10FFFF is written.
        int continuation = 0;
        juce::uint8 low = 0x80, high = 0xbf;
        if (lead >= 0xc2 && lead <= 0xdf)
            continuation = 1;
        else if (lead >= 0xe0 && lead <= 0xef)
        {
            continuation = 2;
            low = lead == 0xe0 ? 0xa0 : 0x80;
            high = lead == 0xed ? 0x9f : 0xbf;
        }
        else if (lead >= 0xf0 && lead <= 0xf4)
        {
            continuation = 3;
            low = lead == 0xf0 ? 0x90 : 0x80;
            high = lead == 0xf4 ? 0x8f : 0xbf;
        }
        else
            return false;

        if (end - p < continuation || *p < low || *p > high)
            return false;

        for (int i = 1; i < continuation; ++i)
            if ((p[i] & 0xc0) != 0x80)
                return false;

        p += continuation;
    }
    return true;
}

bool hasInstructionAfterTheRoot (const juce::String& text)
{
    // The root's start tag is the first '<' that opens no declaration, comment
    // or instruction. A comment before it that holds a '<' only makes the search
    // start earlier, which refuses more, never less. The search runs over the
    // bytes, in one pass: every character it looks for is ASCII, which UTF-8
    // never uses inside another character, and the string's own indexing walks
    // from the start each time (a long run of declarations made it quadratic).
    // The view knows its length, so no step measures the rest of the text again,
    // as a C string search may (AddressSanitizer's string checks do).
    const std::string_view bytes (text.toRawUTF8(), text.getNumBytesAsUTF8());
    for (auto start = bytes.find ('<'); start != std::string_view::npos; start = bytes.find ('<', start + 1))
    {
        const auto next = start + 1 < bytes.size() ? bytes[start + 1] : '\0';
        if (next != '?' && next != '!')
            return bytes.find ("<?", start) != std::string_view::npos;
    }
    return false;
}

std::unique_ptr<juce::XmlElement> parseStateText (const juce::String& text)
{
    if (! isValidUtf8 (text) || declaresDocumentType (text) || hasInstructionAfterTheRoot (text)
        || nestsDeeperThan (text, kMaxStateNesting))
        return nullptr;

    juce::XmlDocument document (text);
    return document.getDocumentElement();
}

bool isFiniteValueText (const juce::String& text)
{
    const double value = text.getDoubleValue();
    return std::isfinite (value) && std::abs (value) <= (double) std::numeric_limits<float>::max();
}

int readVersion (const juce::String& text)
{
    auto p = text.getCharPointer();
    while (juce::CharacterFunctions::isWhitespace (*p))
        ++p;

    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = p.getAndAdvance() == '-';

    long long value = 0;
    constexpr long long kLimit = 1LL << 31; // beyond int range every answer is the same
    while (juce::CharacterFunctions::isDigit (*p) && value < kLimit)
        value = value * 10 + (p.getAndAdvance() - '0');

    value = juce::jmin (value, kLimit - 1);
    return (int) (negative ? -value : value);
}

float migratedFilterRange (double f, double p, double m)
{
    f = (float) f;
    p = (float) p / 100.0;
    m = (float) m / 100.0;

    if (! (p > 0.0 && m > 0.0))
        return 0.0f;

    const double c = f / 100.0 * p * m;
    if (! (c > 0.0))
        return 0.0f;

    const double old = (1.0 - c) * kOldMaxCutoffHz;
    const double d = old < kOldFloorHz ? kFloorFraction : juce::jmin (old, kOldMaxCutoffHz) / kOldMaxCutoffHz;
    if (! (d < 1.0))
        return 0.0f;

    const double e = std::pow (std::log (d) / kLogFloor, kDepthExponent) / (p * m) * 100.0;
    if (! std::isfinite (e))
        return 0.0f;

    return (float) juce::jlimit (0.0, 100.0, e);
}

void migrateLegacyState (juce::XmlElement& state)
{
    auto* filterRange = childWithId (state, "filterRange");
    const auto range = migratedFilterRange (leadingNumber (filterRange), leadingNumber (childWithId (state, "power")),
                                            leadingNumber (childWithId (state, "mix")));
    if (filterRange != nullptr)
        filterRange->setAttribute ("value", (double) range);

    // A manual striker had no chaos in old states; keep it that way.
    // Rounded half away from zero, the character is 0 exactly below a magnitude of 0.5.
    if (std::abs (leadingNumber (childWithId (state, "character"))) < 0.5)
        if (auto* chaos = childWithId (state, "strikerChaos"))
            if (chaos->getStringAttribute ("value").getDoubleValue() > 0.0)
                chaos->setAttribute ("value", 0);

    // Colour did not exist: old states sound as they did with it at 0.
    if (childWithId (state, "color") == nullptr)
    {
        auto* color = state.createNewChildElement ("PARAM");
        color->setAttribute ("id", "color");
        color->setAttribute ("value", 0);
    }
}

juce::String encodeCurve (const float* x, const float* y)
{
    juce::uint8 bytes[kCurveBytes];
    for (int i = 0; i < kCurvePoints; ++i)
    {
        floatToLittleEndian (x[i], bytes + 4 * i);
        floatToLittleEndian (y[i], bytes + 4 * (kCurvePoints + i));
    }
    return juce::Base64::toBase64 (bytes, sizeof bytes);
}

bool decodeCurve (const juce::String& text, float* x, float* y)
{
    const auto trimmed = text.trim();
    // Strict Base64 comes in whole groups of four; the decoder alone would let a
    // short last group through.
    if (trimmed.length() % 4 != 0)
        return false;

    juce::MemoryOutputStream decoded;
    if (! juce::Base64::convertFromBase64 (decoded, trimmed) || decoded.getDataSize() != kCurveBytes)
        return false;

    const auto* bytes = static_cast<const juce::uint8*> (decoded.getData());
    for (int i = 0; i < kCurvePoints; ++i)
    {
        x[i] = floatFromLittleEndian (bytes + 4 * i);
        y[i] = floatFromLittleEndian (bytes + 4 * (kCurvePoints + i));
    }
    return true;
}
} // namespace selmo::state
