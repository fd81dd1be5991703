/*
 * Finds the presets folder and the preset files inside a folder. A name filter picks the
 * candidates, and a second pass keeps only those that are regular files, so callers that read
 * files use presetFilesIn.
 */
#include "PresetFolders.h"

#include "PresetFiles.h"

namespace selmo::presets
{
juce::File userPresetsLocation()
{
    auto base = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
#if JUCE_MAC
    // On macOS the presets go under "Application Support" inside that location.
    base = base.getChildFile ("Application Support");
#endif
    return base.getChildFile ("Delka").getChildFile ("SELMO").getChildFile ("Presets");
}

juce::File factoryFolderOf (const juce::File& presetsFolder) { return presetsFolder.getChildFile (kFactoryFolderName); }

juce::Array<juce::File> presetNamedEntriesIn (const juce::File& folder)
{
    juce::Array<juce::File> files;
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFiles))
    {
        const auto file = entry.getFile();
        // The extension is compared ignoring case, so "Pad.XML" counts; a leading dot marks hidden
        // files, such as a write's temporary file.
        if (file.getFileExtension().equalsIgnoreCase (".xml") && ! file.getFileName().startsWithChar ('.'))
            files.add (file);
    }

    // A case-blind sort of full paths keeps the order the same whatever order the folder is read
    // in: "bass.xml" comes before "Drum.xml".
    std::sort (files.begin(), files.end(),
               [] (const juce::File& a, const juce::File& b)
               { return a.getFullPathName().compareIgnoreCase (b.getFullPathName()) < 0; });
    return files;
}

juce::Array<juce::File> presetFilesIn (const juce::File& folder)
{
    auto files = presetNamedEntriesIn (folder);
    files.removeIf ([] (const juce::File& file) { return ! isRegularPresetFile (file); });
    return files;
}
} // namespace selmo::presets
