#include "update/BoundedJson.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
juce::var parse (const std::string& text) { return BoundedJson::parseObject (text.data(), text.size()); }

std::string nested (int depth) { return std::string ((size_t) depth, '[') + std::string ((size_t) depth, ']'); }

TEST (BoundedJson, ParsesASmallObject)
{
    const auto object = parse (R"({"selmo": {"latest": "1.0.2"}})");
    ASSERT_TRUE (object.isObject());
    EXPECT_EQ (object["selmo"]["latest"].toString(), "1.0.2");
}

TEST (BoundedJson, RefusesWhatIsNotAnObject)
{
    for (const auto* text : { "", "not json", "[1, 2]", "42", "\"text\"", "{\"a\": " })
        EXPECT_TRUE (parse (text).isVoid()) << '"' << text << "\" gave " << juce::JSON::toString (parse (text), true);
}

TEST (BoundedJson, RefusesNestingDeeperThanTheLimit)
{
    const auto atLimit = "{\"a\": " + nested (BoundedJson::kMaxDepth - 1) + "}";
    const auto beyond = "{\"a\": " + nested (BoundedJson::kMaxDepth) + "}";
    EXPECT_TRUE (parse (atLimit).isObject());
    EXPECT_TRUE (parse (beyond).isVoid());
    // within the size cap, but deep enough to exhaust the parser's stack
    EXPECT_TRUE (parse ("{\"a\": " + nested (30000) + "}").isVoid());
}

TEST (BoundedJson, BracketsInsideStringsDoNotCount)
{
    const auto text = "{\"a\": \"" + std::string (100, '[') + "\\\"" + std::string (100, '{') + "\"}";
    EXPECT_TRUE (BoundedJson::isWithinDepth (text.data(), text.size(), 1));
    EXPECT_TRUE (parse (text).isObject());
}

TEST (BoundedJson, RefusesMoreThanTheSizeCap)
{
    const std::string head = "{\"a\": \"", tail = "\"}";
    const auto fill = BoundedJson::kMaxBytes - head.size() - tail.size();
    EXPECT_TRUE (parse (head + std::string (fill, 'x') + tail).isObject());
    EXPECT_TRUE (parse (head + std::string (fill + 1, 'x') + tail).isVoid());
}

TEST (BoundedJson, RefusesInvalidUtf8)
{
    EXPECT_TRUE (parse ("{\"a\": \"\xff\xfe\"}").isVoid());
    EXPECT_EQ (parse ("{\"a\": \"\xc3\xa9\"}")["a"].toString(), juce::String (juce::CharPointer_UTF8 ("\xc3\xa9")));
}

TEST (BoundedJson, TextMemberGivesTextOfAnyValue)
{
    const auto object = parse (R"({"s": "x", "n": 102, "b": true})");
    EXPECT_EQ (BoundedJson::textMember (object, "s"), "x");
    EXPECT_EQ (BoundedJson::textMember (object, "n"), "102");
    EXPECT_EQ (BoundedJson::textMember (object, "b"), "1");
    EXPECT_EQ (BoundedJson::textMember (object, "missing"), "");
}
} // namespace
