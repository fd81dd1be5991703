#include "PresetName.h"

#include "PresetFolders.h"

namespace selmo::presets
{
namespace
{
    constexpr juce::juce_wchar kDelete = 0x7f;
    constexpr juce::juce_wchar kFirstPrintable = 0x20;

    bool isRefusedCharacter (juce::juce_wchar c)
    {
        return c == '/' || c == '\\' || c == ':' || c < kFirstPrintable || c == kDelete;
    }
} // namespace

bool isSafePresetName (const juce::String& name)
{
    if (name.isEmpty() || name == "." || name == "..")
        return false;

    // "~" would be read as the home folder; a leading "." makes a hidden file,
    // which the list never shows.
    if (name.startsWithChar ('~') || name.startsWithChar ('.'))
        return false;

    for (auto p = name.getCharPointer(); ! p.isEmpty(); ++p)
        if (isRefusedCharacter (*p))
            return false;

    return true;
}

std::optional<juce::File> presetFileIn (const juce::File& folder, const juce::String& name)
{
    if (! isSafePresetName (name))
        return std::nullopt;

    const auto file = folder.getChildFile (name + ".xml");

    // Belt and braces: whatever the name, the file must sit directly in the folder.
    if (file.getParentDirectory() != folder)
        return std::nullopt;

    return file;
}

std::optional<juce::File> existingPresetFileIn (const juce::File& folder, const juce::String& name)
{
    const auto file = presetFileIn (folder, name);
    if (! file.has_value())
        return std::nullopt;

    if (file->existsAsFile())
        return file;

    for (const auto& listed : presetFilesIn (folder))
        if (presetNameOf (listed) == name)
            return listed;

    return std::nullopt;
}

juce::String presetNameOf (const juce::File& file) { return file.getFileNameWithoutExtension(); }
} // namespace selmo::presets
