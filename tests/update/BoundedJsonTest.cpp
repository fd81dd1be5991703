/*
 * Checks BoundedJson::parseObject, which gives a juce::var object for a JSON object and a void var
 * for anything else. Input is refused when it nests deeper than kMaxDepth, is longer than
 * kMaxBytes or holds bytes that are not valid UTF-8. The tests also cover how integers outside the
 * 64-bit range read, how a lone minus sign is handled, and how isWithinDepth and textMember
 * behave.
 */
#include "update/BoundedJson.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <utility>

namespace
{
// The pointer and length are passed on as they are, so the parser never depends on a terminating
// null.
juce::var parse (const std::string& text) { return BoundedJson::parseObject (text.data(), text.size()); }

// nested (3) gives "[[[]]]", which is three levels of arrays.
std::string nested (int depth) { return std::string ((size_t) depth, '[') + std::string ((size_t) depth, ']'); }

TEST (BoundedJson, ParsesASmallObject)
{
    const auto object = parse (R"({"selmo": {"latest": "1.0.2"}})");
    ASSERT_TRUE (object.isObject());
    EXPECT_EQ (object["selmo"]["latest"].toString(), "1.0.2");
}

TEST (BoundedJson, RefusesWhatIsNotAnObject)
{
    // These inputs are, in order, empty text, text that is not JSON, an array, a number, a string
    // and an object that stops partway through.
    for (const auto* text : { "", "not json", "[1, 2]", "42", "\"text\"", "{\"a\": " })
        EXPECT_TRUE (parse (text).isVoid()) << '"' << text << "\" gave " << juce::JSON::toString (parse (text), true);
}

TEST (BoundedJson, RefusesNestingDeeperThanTheLimit)
{
    // The outer object counts as one level, so kMaxDepth - 1 arrays inside it reach exactly
    // kMaxDepth, and one more array goes past the limit.
    const auto atLimit = "{\"a\": " + nested (BoundedJson::kMaxDepth - 1) + "}";
    const auto beyond = "{\"a\": " + nested (BoundedJson::kMaxDepth) + "}";
    EXPECT_TRUE (parse (atLimit).isObject());
    EXPECT_TRUE (parse (beyond).isVoid());
    // within the size cap, but deep enough to exhaust the parser's stack
    EXPECT_TRUE (parse ("{\"a\": " + nested (30000) + "}").isVoid());
}

TEST (BoundedJson, BracketsInsideStringsDoNotCount)
{
    // The string holds 100 '[', then an escaped quote, then 100 '{'. The escaped quote does not
    // end the string, so the braces after it must not count as nesting either.
    const auto text = "{\"a\": \"" + std::string (100, '[') + "\\\"" + std::string (100, '{') + "\"}";
    EXPECT_TRUE (BoundedJson::isWithinDepth (text.data(), text.size(), 1));
    EXPECT_TRUE (parse (text).isObject());
}

TEST (BoundedJson, RefusesMoreThanTheSizeCap)
{
    const std::string head = "{\"a\": \"", tail = "\"}";
    // fill makes the text exactly kMaxBytes long: head is 7 bytes and tail is 2, so fill is
    // kMaxBytes - 9, and one more byte goes over the cap.
    const auto fill = BoundedJson::kMaxBytes - head.size() - tail.size();
    EXPECT_TRUE (parse (head + std::string (fill, 'x') + tail).isObject());
    EXPECT_TRUE (parse (head + std::string (fill + 1, 'x') + tail).isVoid());
}

TEST (BoundedJson, RefusesInvalidUtf8)
{
    // The bytes 0xff and 0xfe never occur in UTF-8; the second object holds a valid two-byte
    // sequence, which must come back unchanged.
    EXPECT_TRUE (parse ("{\"a\": \"\xff\xfe\"}").isVoid());
    EXPECT_EQ (parse ("{\"a\": \"\xc3\xa9\"}")["a"].toString(), juce::String (juce::CharPointer_UTF8 ("\xc3\xa9")));
}

// The server's answer may hold integers of any length. Those a 64-bit integer
// holds read exactly; the others read as the nearest double, as a script reads
// them, never as some wrapped-around integer (undefined behaviour on the way:
// the sanitizer tree checks the framework's reader too).
TEST (BoundedJson, IntegersPastSixtyFourBitsReadAsDoubles)
{
    constexpr auto lowest = std::numeric_limits<juce::int64>::min();
    constexpr auto highest = std::numeric_limits<juce::int64>::max();
    // These cases are the edges of the 64-bit range, the values just past the 32-bit range, and
    // "-0", which reads as integer zero. The check accepts either integer width.
    const std::pair<const char*, juce::int64> exact[] {
        { "9223372036854775807", highest }, { "-9223372036854775808", lowest }, { "-9223372036854775807", lowest + 1 },
        { "2147483648", 2147483648 },       { "-2147483648", -2147483648LL },   { "-0", 0 },
    };
    for (const auto& [text, value] : exact)
    {
        const auto number = parse (std::string ("{\"n\": ") + text + "}")["n"];
        EXPECT_TRUE (number.isInt() || number.isInt64()) << text;
        EXPECT_EQ (static_cast<juce::int64> (number), value) << text;
    }

    // These cases are one step past each end of the 64-bit range, the largest unsigned 64-bit
    // value, and much longer integers. EXPECT_DOUBLE_EQ allows a difference of a few units in the
    // last place.
    const std::pair<std::string, double> beyond[] {
        { "9223372036854775808", 9223372036854775808.0 },
        { "-9223372036854775809", -9223372036854775809.0 },
        { "18446744073709551615", 18446744073709551615.0 },
        { "-18446744073709551616", -18446744073709551616.0 },
        { "1" + std::string (30, '0'), 1e30 },
        { "-" + std::string (40, '9'), -1e40 },
    };
    for (const auto& [text, value] : beyond)
    {
        const auto number = parse ("{\"n\": " + text + "}")["n"];
        EXPECT_TRUE (number.isDouble()) << text;
        EXPECT_DOUBLE_EQ (static_cast<double> (number), value) << text;
    }

    // 400 sevens is far beyond the double range (about 1.8e308). The check asks only for a double
    // above 1e300, and an infinite value also meets it.
    const auto huge = parse ("{\"n\": " + std::string (400, '7') + "}")["n"];
    EXPECT_TRUE (huge.isDouble() && static_cast<double> (huge) > 1e300);
}

TEST (BoundedJson, AMinusSignWithoutDigitsIsRefused)
{
    // In each case the minus sign is followed by no digit: the object ends, or a letter, a space
    // or a string comes next.
    for (const auto* text : { "{\"n\": -}", "{\"n\": -x}", "{\"n\": - }", "{\"n\": -\"1\"}" })
        EXPECT_TRUE (parse (text).isVoid()) << text << " gave " << juce::JSON::toString (parse (text), true);
}

TEST (BoundedJson, TextMemberGivesTextOfAnyValue)
{
    const auto object = parse (R"({"s": "x", "n": 102, "b": true})");
    // textMember turns any value into text: the number 102 gives "102", true gives "1" and a
    // missing member gives "".
    EXPECT_EQ (BoundedJson::textMember (object, "s"), "x");
    EXPECT_EQ (BoundedJson::textMember (object, "n"), "102");
    EXPECT_EQ (BoundedJson::textMember (object, "b"), "1");
    EXPECT_EQ (BoundedJson::textMember (object, "missing"), "");
}
} // namespace
