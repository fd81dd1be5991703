#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>

/** Parses JSON text from outside the program (the version server's answer, the
    cache file) only after checking that it is small and shallow enough: the
    framework's parser recurses once per nesting level, so a deeply nested
    document could exhaust the stack. Pure functions; any thread. */
class BoundedJson
{
public:
    static constexpr size_t kMaxBytes = 64 * 1024; // bytes: the real documents are a few hundred
    static constexpr int kMaxDepth = 16; // nesting levels: the real documents use two

    /** True when no object or array in the text (strings skipped) nests deeper than maxDepth. */
    static bool isWithinDepth (const char* text, size_t size, int maxDepth);

    /** The JSON object in the UTF-8 bytes, or void when they are too many, not
        valid UTF-8, nested too deeply, not JSON, or JSON other than an object. */
    static juce::var parseObject (const char* text, size_t size);

    /** True for a JSON object (not an array, not a value). */
    static bool isJsonObject (const juce::var& value);

    /** A member of object as text: empty when missing, the framework's text
        form when it is not a string (a number gives its digits). */
    static juce::String textMember (const juce::var& object, const char* key);
};
