// The framework's JSON text carries every message between the plug-in and its
// page, both ways. What the plug-in writes is valid UTF-8 whatever its strings
// hold (a file name or a preset's text may hold code points that are no
// characters), and what the page writes is read whole, halves of surrogate
// pairs included: a web view drops a message that is not valid UTF-8, and a
// message that does not parse leaves its native call unsettled for ever.

#include "support/StrictUtf8.h"

#include <gtest/gtest.h>

#include <vector>

namespace page_message_text_test
{
using selmo::test::isStrictUtf8;
using selmo::test::stringOfCodePoints;

constexpr juce::juce_wchar kReplacement = 0xfffd;

static std::vector<juce::juce_wchar> codePointsOf (const juce::String& text)
{
    std::vector<juce::juce_wchar> codePoints;
    for (auto c = text.getCharPointer(); ! c.isEmpty();)
        codePoints.push_back (c.getAndAdvance());
    return codePoints;
}

struct PageText
{
    const char* json; // as a page's JSON.stringify writes it
    std::vector<juce::juce_wchar> expected;
};

TEST (PageMessageText, HalvesOfSurrogatePairsFromThePageReadAsReplacementCharacters)
{
    const PageText cases[] {
        { R"(["\ud800"])", { kReplacement } },
        { R"(["\udc00"])", { kReplacement } },
        { R"(["kick \ud83e"])", { 'k', 'i', 'c', 'k', ' ', kReplacement } }, // half of an emoji
        { R"(["a\udbffb"])", { 'a', kReplacement, 'b' } },
        { R"(["\udc00\ud800"])", { kReplacement, kReplacement } },
        { R"(["\ud800\ud800\udc00"])", { kReplacement, 0x10000 } },
        { R"(["\ud800\n\u00e9"])", { kReplacement, '\n', 0xe9 } },
        { R"(["\ud800\u0041"])", { kReplacement, 'A' } },
        { R"(["\ud83e\udd41"])", { 0x1f941 } }, // a whole pair is still one character
    };

    for (const auto& c : cases)
    {
        juce::var parsed;
        ASSERT_TRUE (juce::JSON::parse (c.json, parsed).wasOk()) << c.json;
        const auto text = parsed[0].toString();
        EXPECT_EQ (codePointsOf (text), c.expected) << c.json;
        EXPECT_TRUE (isStrictUtf8 (text)) << c.json;
    }
}

TEST (PageMessageText, AMessageWithAHalfPairStillParsesWhole)
{
    // A native call as the page sends it: one bad argument must not lose the call.
    juce::var message;
    ASSERT_TRUE (
        juce::JSON::parse (R"({"name": "savePreset", "params": ["Drum \ud83e"], "resultId": 7})", message).wasOk());
    EXPECT_EQ (message["name"].toString(), "savePreset");
    EXPECT_EQ (static_cast<int> (message["resultId"]), 7);
    EXPECT_EQ (codePointsOf (message["params"][0].toString()),
               (std::vector<juce::juce_wchar> { 'D', 'r', 'u', 'm', ' ', kReplacement }));

    juce::var object;
    ASSERT_TRUE (juce::JSON::parse (R"({"\udc00": 1})", object).wasOk());
    EXPECT_EQ (codePointsOf (object.getDynamicObject()->getProperties().getName (0).toString()),
               (std::vector<juce::juce_wchar> { kReplacement }));
}

struct NativeText
{
    const char* what;
    juce::String text;
    const char* utf8Json; // the JSON text the page gets, as UTF-8
    const char* asciiJson;
};

TEST (PageMessageText, TextThatIsNoUnicodeIsWrittenAsReplacementCharacters)
{
    const NativeText cases[] {
        { "a high surrogate", stringOfCodePoints ({ 'a', 0xd800, 'b' }),
          "\"a\xef\xbf\xbd"
          "b\"",
          "\"a\\ufffdb\"" },
        { "a low surrogate", stringOfCodePoints ({ 0xdc00 }), "\"\xef\xbf\xbd\"", "\"\\ufffd\"" },
        { "two halves apart", stringOfCodePoints ({ 0xd83e, 0xdd41 }), "\"\xef\xbf\xbd\xef\xbf\xbd\"",
          "\"\\ufffd\\ufffd\"" },
        { "past U+10FFFF", stringOfCodePoints ({ 0x110000, 'x' }), "\"\xef\xbf\xbdx\"", "\"\\ufffdx\"" },
        { "a file name's bytes ED A0 80", juce::String::fromUTF8 ("\xed\xa0\x80.xml"), "\"\xef\xbf\xbd.xml\"",
          "\"\\ufffd.xml\"" },
        { "real characters stay", stringOfCodePoints ({ 0xe9, 0x1f941 }), "\"\xc3\xa9\xf0\x9f\xa5\x81\"",
          "\"\\u00e9\\ud83e\\udd41\"" },
    };

    for (const auto& c : cases)
    {
        const auto utf8 =
            juce::JSON::toString (c.text, juce::JSON::FormatOptions {}.withSpacing (juce::JSON::Spacing::none));
        const auto ascii = juce::JSON::toString (c.text, juce::JSON::FormatOptions {}
                                                             .withSpacing (juce::JSON::Spacing::none)
                                                             .withEncoding (juce::JSON::Encoding::ascii));

        EXPECT_TRUE (isStrictUtf8 (utf8)) << c.what;
        EXPECT_EQ (utf8, juce::String::fromUTF8 (c.utf8Json)) << c.what;
        EXPECT_EQ (ascii, juce::String (c.asciiJson)) << c.what;
        EXPECT_EQ (juce::JSON::fromString (utf8), juce::JSON::fromString (ascii)) << c.what;
    }
}

TEST (PageMessageText, AnObjectOfSuchTextIsValidThroughout)
{
    // As a native answer carries it: names and values, nested in an array.
    auto* entry = new juce::DynamicObject();
    entry->setProperty ("name", juce::String::fromUTF8 ("bad \xed\xa0\x80 name"));
    entry->setProperty ("category", stringOfCodePoints ({ 0xd800 }));
    entry->setProperty (juce::Identifier (stringOfCodePoints ({ 'k', 0xdfff })), true);
    juce::Array<juce::var> list { juce::var (entry), juce::var ("Kick-Off") };

    const auto json = juce::JSON::toString (juce::var (list), true);
    EXPECT_TRUE (isStrictUtf8 (json)) << json;
    juce::var parsed;
    ASSERT_TRUE (juce::JSON::parse (json, parsed).wasOk()) << json;
    EXPECT_EQ (parsed[1].toString(), "Kick-Off");
    EXPECT_EQ (codePointsOf (parsed[0]["category"].toString()), (std::vector<juce::juce_wchar> { kReplacement }));
}
} // namespace page_message_text_test
