#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace selmo::presets
{
/** Root attribute that names a preset's category in its file. */
inline constexpr const char* kCategoryAttribute = "Category";

/** Writes a state element as a preset file: the XML declaration, an empty
    line, the indented element, every line ending in CR LF. The text goes to a
    hidden temporary file beside the target first and replaces the target only
    once it is complete, so a failed write never leaves half a preset behind.
    Returns true only when the target holds the new text. */
bool writePresetFile (const juce::XmlElement& state, const juce::File& target);

/** The root element of a preset file, or nullptr when the file is missing, is
    a folder or does not parse (document type declarations are refused). */
std::unique_ptr<juce::XmlElement> readPresetFile (const juce::File& file);

/** True when an element is a state element (its tag in any letter case). */
bool isStateElement (const juce::XmlElement& element);
} // namespace selmo::presets
