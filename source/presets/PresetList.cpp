#include "PresetList.h"

#include "PresetFiles.h"
#include "PresetFolders.h"
#include "PresetName.h"

namespace selmo::presets
{
namespace
{
    /** False for a name holding code points that are no characters, from a file
        name whose bytes are not UTF-8: the page gets U+FFFD in their place, and
        a load by that name could never find the file. */
    bool isTextOfCharacters (const juce::String& name)
    {
        for (auto p = name.getCharPointer(); ! p.isEmpty();)
            if (! juce::CharacterFunctions::isNonSurrogateCodePoint (p.getAndAdvance()))
                return false;
        return true;
    }

    void appendEntries (juce::Array<juce::var>& list, const juce::File& folder, const juce::String& defaultCategory,
                        bool factory)
    {
        for (const auto& file : presetFilesIn (folder))
        {
            if (const auto name = presetNameOf (file); ! isSafePresetName (name) || ! isTextOfCharacters (name))
                continue;

            // Such a file could never load; listing it would mean reading it whole.
            if (isOversizedPresetFile (file))
            {
                juce::Logger::writeToLog (
                    "SELMO: " + file.getFullPathName()
                    + " is left out of the preset list: it is larger than any preset (over 1 MB)");
                continue;
            }
            list.add (presetListEntry (file, defaultCategory, factory));
        }
    }
} // namespace

juce::var presetListEntry (const juce::File& file, const juce::String& defaultCategory, bool factory)
{
    auto category = defaultCategory;
    if (const auto root = readPresetFile (file); root != nullptr && root->hasAttribute (kCategoryAttribute))
        category = root->getStringAttribute (kCategoryAttribute);

    auto* entry = new juce::DynamicObject();
    entry->setProperty ("name", presetNameOf (file));
    entry->setProperty ("category", category);
    entry->setProperty ("factory", factory);
    return juce::var (entry);
}

juce::var buildPresetList (const juce::File& presetsFolder)
{
    juce::Array<juce::var> list;
    appendEntries (list, factoryFolderOf (presetsFolder), "Factory", true);
    appendEntries (list, presetsFolder, "User", false);
    return juce::var (list);
}
} // namespace selmo::presets
