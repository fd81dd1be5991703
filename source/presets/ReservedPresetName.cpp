#include "ReservedPresetName.h"

#include "PresetManager.h"

#include <PresetData.h>

namespace selmo::presets
{
bool isReservedPresetName (const juce::String& name)
{
    if (name.equalsIgnoreCase (PresetManager::kDefaultSettingName))
        return true;

    // The shipped names, not the factory folder's files: the folder may be
    // missing or changed by hand, and the next editor puts the shipped ones back.
    for (int i = 0; i < PresetData::namedResourceListSize; ++i)
    {
        const auto fileName = juce::String (juce::CharPointer_UTF8 (PresetData::originalFilenames[i]));
        if (fileName.endsWithIgnoreCase (".xml") && fileName.dropLastCharacters (4).equalsIgnoreCase (name))
            return true;
    }
    return false;
}
} // namespace selmo::presets
