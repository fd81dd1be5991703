/*
 * Guards the framework's recursive JSON parser against outside text: parseObject runs cheap size
 * and depth checks first, then UTF-8 validation and parsing, and keeps only an object;
 * isJsonObject and textMember read members from it.
 */
#include "BoundedJson.h"

bool BoundedJson::isWithinDepth (const char* text, size_t size, int maxDepth)
{
    int depth = 0;
    bool inString = false;
    bool escaped = false;

    for (size_t i = 0; i < size; ++i)
    {
        const char c = text[i];

        if (inString)
        {
            // A backslash swallows the next character, so an escaped quote does not end the
            // string.
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        }
        else if (c == '"')
        {
            inString = true;
        }
        else if (c == '{' || c == '[')
        {
            // With maxDepth 16, the seventeenth brace or bracket still open stops the scan at
            // once.
            if (++depth > maxDepth)
                return false;
        }
        else if (c == '}' || c == ']')
        {
            --depth;
        }
    }

    return true;
}

juce::var BoundedJson::parseObject (const char* text, size_t size)
{
    if (text == nullptr || size > kMaxBytes || ! isWithinDepth (text, size, kMaxDepth))
        return {};

    // size is at most kMaxBytes here, so the casts to int cannot overflow.
    if (! juce::CharPointer_UTF8::isValidString (text, static_cast<int> (size)))
        return {};

    juce::var parsed;

    if (juce::JSON::parse (juce::String::fromUTF8 (text, static_cast<int> (size)), parsed).failed())
        return {};

    return isJsonObject (parsed) ? parsed : juce::var();
}

bool BoundedJson::isJsonObject (const juce::var& value)
{
    // The framework's arrays count as objects for var::isObject.
    return value.getDynamicObject() != nullptr && ! value.isArray();
}

juce::String BoundedJson::textMember (const juce::var& object, const char* key)
{
    const auto& value = object[key];
    return value.isVoid() ? juce::String() : value.toString();
}
