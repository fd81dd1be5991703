#include "FactoryPresetInstaller.h"

#include "PresetFiles.h"
#include "PresetFolders.h"
#include "StaleTemporaryFiles.h"

#include <PresetData.h>

namespace selmo::presets
{
namespace
{
    /** One embedded factory preset: its file name and its shipped bytes. */
    struct ShippedPreset
    {
        juce::String fileName;
        const char* data = nullptr;
        size_t size = 0;
    };

    juce::Array<ShippedPreset> shippedPresets()
    {
        juce::Array<ShippedPreset> presets;
        for (int i = 0; i < PresetData::namedResourceListSize; ++i)
        {
            const auto fileName = juce::String (juce::CharPointer_UTF8 (PresetData::originalFilenames[i]));
            int size = 0;
            const auto* data = PresetData::getNamedResource (PresetData::namedResourceList[i], size);
            if (fileName.endsWithIgnoreCase (".xml") && data != nullptr && size > 0)
                presets.add ({ fileName, data, (size_t) size });
        }
        return presets;
    }

    /** An old factory copy left in the presets folder by an earlier layout holds
        the shipped bytes exactly. Anything else there is the user's: a preset
        saved under a factory name, or a factory file copied in by hand to edit,
        whose category still says it is a factory one. */
    void removeOldCopy (const juce::File& oldCopy, const ShippedPreset& preset)
    {
        if (fileHoldsBytes (oldCopy, preset.data, preset.size))
            oldCopy.deleteFile();
    }

    /** A file that already holds the shipped bytes is left alone: every editor
        opening would otherwise rewrite all of them. */
    void writeIfDifferent (const juce::File& target, const ShippedPreset& preset, const TemporaryFileWriter& writer)
    {
        if (! fileHoldsBytes (target, preset.data, preset.size))
            replaceFileContents (target, preset.data, preset.size, writer);
    }

    void removeForeignFiles (const juce::File& factoryFolder, const juce::StringArray& installed)
    {
        for (const auto& file : presetNamedEntriesIn (factoryFolder))
            if (! installed.contains (file.getFileName()))
                file.deleteFile();
    }

    /** The installer writes and deletes only in a real folder directly inside the
        presets folder. A link there may lead anywhere (another folder of the
        user's, or the presets folder itself), and so may a file in its place. */
    bool isOwnFactoryFolder (const juce::File& factoryFolder, const juce::File& presetsFolder)
    {
        return ! factoryFolder.isSymbolicLink() && factoryFolder.isDirectory()
               && factoryFolder.getParentDirectory() == presetsFolder;
    }
} // namespace

void installFactoryPresets (const juce::File& presetsFolder, const TemporaryFileWriter& writer)
{
    removeStaleTemporaryFiles (presetsFolder);

    const auto factoryFolder = factoryFolderOf (presetsFolder);
    if (! factoryFolder.isSymbolicLink())
        factoryFolder.createDirectory();

    if (! isOwnFactoryFolder (factoryFolder, presetsFolder))
    {
        juce::Logger::writeToLog ("SELMO: the factory presets were not installed: " + factoryFolder.getFullPathName()
                                  + " is not a folder of its own (a link or a file); nothing was written or deleted");
        return;
    }

    removeStaleTemporaryFiles (factoryFolder);

    juce::StringArray installed;
    for (const auto& preset : shippedPresets())
    {
        installed.add (preset.fileName);
        removeOldCopy (presetsFolder.getChildFile (preset.fileName), preset);
        writeIfDifferent (factoryFolder.getChildFile (preset.fileName), preset, writer);
    }

    removeForeignFiles (factoryFolder, installed);
}
} // namespace selmo::presets
