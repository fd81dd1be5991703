#include "FactoryPresetInstaller.h"

#include "PresetFiles.h"
#include "PresetFolders.h"

#include <PresetData.h>

namespace selmo::presets
{
namespace
{
    /** A preset the user saved under a factory name looks like an old factory copy; its category tells them apart. */
    bool isUserPreset (const juce::File& file)
    {
        const auto root = readPresetFile (file);
        return root != nullptr && root->getStringAttribute (kCategoryAttribute) == "User";
    }

    void takeOverOldCopy (const juce::File& oldCopy, const juce::File& target)
    {
        if (! oldCopy.existsAsFile() || isUserPreset (oldCopy))
            return;

        if (! target.existsAsFile())
            oldCopy.moveFileTo (target);
        else
            oldCopy.deleteFile();
    }

    void writeShippedBytes (int index, const juce::File& target)
    {
        int size = 0;
        const auto* data = PresetData::getNamedResource (PresetData::namedResourceList[index], size);
        if (data != nullptr && size > 0)
            target.replaceWithData (data, (size_t) size);
    }

    void removeForeignFiles (const juce::File& factoryFolder, const juce::StringArray& installed)
    {
        for (const auto& file : presetFilesIn (factoryFolder))
            if (! installed.contains (file.getFileName()))
                file.deleteFile();
    }
} // namespace

void installFactoryPresets (const juce::File& presetsFolder)
{
    const auto factoryFolder = factoryFolderOf (presetsFolder);
    factoryFolder.createDirectory();

    juce::StringArray installed;
    for (int i = 0; i < PresetData::namedResourceListSize; ++i)
    {
        const auto fileName = juce::String (juce::CharPointer_UTF8 (PresetData::originalFilenames[i]));
        if (! fileName.endsWithIgnoreCase (".xml"))
            continue;

        installed.add (fileName);
        const auto target = factoryFolder.getChildFile (fileName);
        takeOverOldCopy (presetsFolder.getChildFile (fileName), target);
        writeShippedBytes (i, target);
    }

    removeForeignFiles (factoryFolder, installed);
}
} // namespace selmo::presets
