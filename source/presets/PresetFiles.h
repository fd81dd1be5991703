#pragma once

#include "FileReplacement.h"

#include <juce_core/juce_core.h>

#include <memory>

namespace selmo::presets
{
/** Root attribute that names a preset's category in its file. */
inline constexpr const char* kCategoryAttribute = "Category";

/** Writes a state element as a preset file: the XML declaration, an empty
    line, the indented element, every line ending in CR LF. The text goes to a
    hidden temporary file beside the target first and replaces the target only
    once every byte has been read back, so a failed write (a full disk) never
    leaves half a preset behind. A target that is a link is written where the
    link leads, in that file's own folder, and stays a link. Refused, with the
    reason in a few words: a read-only target, a link that leads nowhere, and
    anything but a regular file in the target's place. Succeeds only when the
    target holds the new text. */
juce::Result writePresetFile (const juce::XmlElement& state, const juce::File& target,
                              const TemporaryFileWriter& writer = writeThroughStream);

/** Largest preset file that is read, far above any real preset (a full state
    with a drawn curve is a few kilobytes): a stray huge ".xml" file would
    otherwise be read whole into memory, at every list and import. */
inline constexpr juce::int64 kMaxPresetFileBytes = 1024 * 1024;

/** True when a file is larger than any preset file may be. */
bool isOversizedPresetFile (const juce::File& file);

/** True when the path leads to a regular file: a pipe or a device named
    "*.xml" is never opened, as reading one can wait for ever. */
bool isRegularPresetFile (const juce::File& file);

/** The root element of a preset file, or nullptr when the file is missing, is
    not a regular file, is larger than kMaxPresetFileBytes or does not parse
    (document type declarations are refused). Never reads more than the bound,
    and never waits on a pipe or a device. */
std::unique_ptr<juce::XmlElement> readPresetFile (const juce::File& file);

/** True when an element is a state element (its tag in any letter case). */
bool isStateElement (const juce::XmlElement& element);
} // namespace selmo::presets
