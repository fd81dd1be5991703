#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace selmo::presets
{
/** True when a preset name can stand as a file name inside one folder and
    nowhere else. Names come from the page and from host projects, so they are
    refused when they hold a path separator, ":", a control character, a
    leading "~" or ".", or are "." or "..". Apostrophes, "&", "-", spaces and
    inner dots (as in the factory names) are fine. */
bool isSafePresetName (const juce::String& name);

/** The file of a preset name directly inside folder ("name.xml"), or nothing
    when the name is unsafe or would resolve anywhere but directly inside it. */
std::optional<juce::File> presetFileIn (const juce::File& folder, const juce::String& name);

/** The file that stands for a preset name in folder, as the list shows it: the
    file "name.xml" when it exists, otherwise the first preset file whose name
    without its extension is exactly name, in any letter case of the extension
    ("Pad.XML" is listed as "Pad"). Nothing when the name is unsafe or no such
    file exists. */
std::optional<juce::File> existingPresetFileIn (const juce::File& folder, const juce::String& name);

/** The preset name of a file: its name without the extension. */
juce::String presetNameOf (const juce::File& file);
} // namespace selmo::presets
