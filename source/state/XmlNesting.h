#pragma once

#include <juce_core/juce_core.h>

namespace selmo::state
{
/** Deepest element nesting that state text from outside may have. A real state
    is two levels deep; the framework's XML reader recurses once per level, and
    a host may restore state on a thread with a small stack. */
inline constexpr int kMaxStateNesting = 16;

/** True when the elements of XML text nest deeper than `maxDepth`, counting
    start tags that are not closed yet; a text that never closes them counts
    as deeply as one that does. Markup inside comments, CDATA sections,
    processing instructions and quoted attribute values does not count. A start
    tag that is not well formed (an unmatched quote, an unquoted value, '<' in
    a value) also answers true: its depth cannot be told for certain. Reads the
    text once without recursion, so it is safe on text of any depth. */
bool nestsDeeperThan (const juce::String& text, int maxDepth);
} // namespace selmo::state
