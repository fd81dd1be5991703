#include "PresetManager.h"

#include "FactoryPresetInstaller.h"
#include "PresetFiles.h"
#include "PresetFolders.h"
#include "PresetList.h"
#include "PresetName.h"

namespace selmo::presets
{
PresetManager::PresetManager (PresetTarget& t, juce::File folder, ListEmitter emitter,
                              std::unique_ptr<PresetFileChooser> fileChooser)
    : target (t), presetsFolder (std::move (folder)), emitList (std::move (emitter)), chooser (std::move (fileChooser))
{
}

PresetManager::~PresetManager() = default;

juce::File PresetManager::getPresetsDirectory() const
{
    presetsFolder.createDirectory();
    return presetsFolder;
}

void PresetManager::installFactoryPresets() { selmo::presets::installFactoryPresets (getPresetsDirectory()); }

void PresetManager::loadDefaultPresetIfNeeded()
{
    if (target.claimDefaultPresetLoad())
        loadPreset (kDefaultPresetName);
}

juce::File PresetManager::presetFileForLoading (const juce::String& name) const
{
    // A factory preset shadows a user preset of the same name.
    if (const auto factory = presetFileIn (factoryFolderOf (getPresetsDirectory()), name);
        factory.has_value() && factory->existsAsFile())
        return *factory;

    return presetFileIn (getPresetsDirectory(), name).value_or (juce::File());
}

bool PresetManager::loadPreset (const juce::String& name)
{
    if (! isSafePresetName (name))
        return false;

    // Whatever follows, the old echo tail must not ring into the new sound.
    target.requestEchoReset();

    if (name == kDefaultSettingName)
    {
        target.resetParametersToDefaults();
        target.setCurrentPresetName (name);
        return true;
    }

    const auto root = readPresetFile (presetFileForLoading (name));
    // A file that is not a state changes nothing, not even the name shown.
    if (root == nullptr || ! isStateElement (*root))
        return false;

    target.applyStateXml (*root);
    target.setCurrentPresetName (name);
    return true;
}

bool PresetManager::savePreset (const juce::String& name)
{
    const auto file = presetFileIn (getPresetsDirectory(), name);
    if (! file.has_value())
        return false;

    auto state = target.stateToXml();
    bool written = false;
    if (state != nullptr)
    {
        state->setAttribute (kCategoryAttribute, "User");
        written = writePresetFile (*state, *file);
    }

    // Only a preset that really exists on disk becomes the current one.
    if (written)
        target.setCurrentPresetName (name);

    pushPresetListToUI();
    return written;
}

bool PresetManager::deletePreset (const juce::String& name)
{
    const auto file = presetFileIn (getPresetsDirectory(), name);
    if (! file.has_value())
        return false;

    const auto deleted = file->existsAsFile() && file->deleteFile();
    pushPresetListToUI();
    return deleted;
}

juce::var PresetManager::getPresetList() const { return buildPresetList (getPresetsDirectory()); }

void PresetManager::pushPresetListToUI()
{
    if (emitList == nullptr)
        return;

    auto* payload = new juce::DynamicObject();
    payload->setProperty ("presets", getPresetList());
    emitList (juce::var (payload));
}

void PresetManager::exportPresetToFile()
{
    std::shared_ptr<juce::XmlElement> state = target.stateToXml();
    if (state == nullptr || chooser == nullptr)
        return;

    // The state of this moment goes out, whenever the dialog closes and whether
    // or not the editor still exists then.
    chooser->chooseExportTarget (
        [state] (const juce::File& chosen)
        {
            if (chosen != juce::File())
                writePresetFile (*state, chosen.withFileExtension ("xml"));
        });
}

void PresetManager::importPresetFromFile()
{
    if (chooser == nullptr)
        return;

    chooser->chooseImportSource (
        [manager = juce::WeakReference<PresetManager> (this)] (const juce::File& chosen)
        {
            if (auto* m = manager.get())
                m->importFrom (chosen);
        });
}

void PresetManager::importFrom (const juce::File& file)
{
    const auto root = readPresetFile (file);
    if (root == nullptr || ! isStateElement (*root))
        return;

    target.requestEchoReset();
    target.applyStateXml (*root);
}
} // namespace selmo::presets
