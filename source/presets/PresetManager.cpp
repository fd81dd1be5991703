#include "PresetManager.h"

#include "FactoryPresetInstaller.h"
#include "PresetFiles.h"
#include "PresetFolders.h"
#include "PresetList.h"
#include "PresetName.h"
#include "ReservedPresetName.h"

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
    // A factory preset shadows a user preset of the same name (projects rely on
    // this order; saving under a factory name is refused for that reason).
    if (const auto factory = existingPresetFileIn (factoryFolderOf (getPresetsDirectory()), name))
        return *factory;

    return existingPresetFileIn (getPresetsDirectory(), name).value_or (juce::File());
}

PresetOutcome PresetManager::loadPreset (const juce::String& name)
{
    if (! isSafePresetName (name))
        return PresetOutcome::failure ("This preset could not be loaded: its name is not usable.");

    // Whatever follows, the old echo tail must not ring into the new sound.
    target.requestEchoReset();

    if (name == kDefaultSettingName)
    {
        target.resetParametersToDefaults();
        target.setCurrentPresetName (name);
        return PresetOutcome::success();
    }

    const auto file = presetFileForLoading (name);
    if (! file.existsAsFile())
        return PresetOutcome::failure ("\"" + name + "\" could not be loaded: its file is gone.");

    if (! isRegularPresetFile (file))
        return PresetOutcome::failure ("\"" + name + "\" could not be loaded: it is not a regular file.");

    if (isOversizedPresetFile (file))
        return PresetOutcome::failure ("\"" + name + "\" could not be loaded: the file is too large to be a preset.");

    const auto root = readPresetFile (file);
    // A file that is not a state changes nothing, not even the name shown.
    if (root == nullptr || ! isStateElement (*root))
        return PresetOutcome::failure ("\"" + name + "\" could not be loaded: the file is not a SELMO preset.");

    target.applyStateXml (*root);
    target.setCurrentPresetName (name);
    return PresetOutcome::success();
}

PresetOutcome PresetManager::savePreset (const juce::String& name)
{
    if (! isSafePresetName (name))
        return PresetOutcome::failure ("Not saved: a preset name cannot hold / \\ : or start with . or ~.");

    // Such a preset would be written and listed, but its name would always load
    // the factory preset or the defaults.
    if (isReservedPresetName (name))
        return PresetOutcome::failure ("Not saved: \"" + name
                                       + "\" is taken by a built-in preset. Choose another name.");

    // An existing file of that name is replaced, whatever the letter case of its
    // extension, so that the list never shows the name twice.
    const auto file = existingPresetFileIn (getPresetsDirectory(), name)
                          .value_or (presetFileIn (getPresetsDirectory(), name).value_or (juce::File()));
    if (file == juce::File())
        return PresetOutcome::failure ("Not saved: the name is not usable.");

    auto state = target.stateToXml();
    auto written = juce::Result::fail ("the state could not be read");
    if (state != nullptr)
    {
        state->setAttribute (kCategoryAttribute, "User");
        written = writePresetFile (*state, file);
    }

    // Only a preset that really exists on disk becomes the current one.
    if (written.wasOk())
        target.setCurrentPresetName (name);

    pushPresetListToUI();
    return written.wasOk() ? PresetOutcome::success()
                           : PresetOutcome::failure ("Not saved: " + written.getErrorMessage() + ".");
}

PresetOutcome PresetManager::deletePreset (const juce::String& name)
{
    if (! isSafePresetName (name))
        return PresetOutcome::failure ("Not deleted: the name is not usable.");

    const auto file = existingPresetFileIn (getPresetsDirectory(), name);
    const auto deleted = file.has_value() && file->deleteFile();
    pushPresetListToUI();
    return deleted ? PresetOutcome::success() : PresetOutcome::failure ("\"" + name + "\" could not be deleted.");
}

juce::var PresetManager::getPresetList() const { return buildPresetList (getPresetsDirectory()); }

void PresetManager::pushPresetListToUI (const juce::String& message)
{
    if (emitList == nullptr)
        return;

    auto* payload = new juce::DynamicObject();
    payload->setProperty ("presets", getPresetList());
    if (message.isNotEmpty())
        payload->setProperty ("message", message);
    emitList (juce::var (payload));
}

void PresetManager::exportPresetToFile()
{
    std::shared_ptr<juce::XmlElement> state = target.stateToXml();
    if (state == nullptr || chooser == nullptr)
        return;

    // The state of this moment goes out, whenever the dialog closes and whether
    // or not the editor still exists then; a failure reaches the page with the
    // list while it does.
    chooser->chooseExportTarget (
        [state, manager = juce::WeakReference<PresetManager> (this)] (const juce::File& chosen)
        {
            if (chosen == juce::File())
                return; // cancelled

            const auto file = chosen.withFileExtension ("xml");
            if (const auto written = writePresetFile (*state, file); written.failed())
            {
                juce::Logger::writeToLog ("SELMO: not exported to " + file.getFullPathName() + ": "
                                          + written.getErrorMessage());
                if (auto* m = manager.get())
                    m->pushPresetListToUI ("Not exported: " + written.getErrorMessage() + ".");
            }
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
    if (file == juce::File())
        return; // cancelled

    // The import answers later than its call, so a refusal reaches the page
    // with the list.
    if (file.exists() && ! isRegularPresetFile (file))
    {
        pushPresetListToUI ("Not imported: it is not a regular file.");
        return;
    }

    if (isOversizedPresetFile (file))
    {
        juce::Logger::writeToLog ("SELMO: not imported, larger than any preset: " + file.getFullPathName());
        pushPresetListToUI ("Not imported: the file is too large to be a preset (over 1 MB).");
        return;
    }

    const auto root = readPresetFile (file);
    if (root == nullptr || ! isStateElement (*root))
    {
        pushPresetListToUI ("Not imported: the file is not a SELMO preset.");
        return;
    }

    target.requestEchoReset();
    target.applyStateXml (*root);
}
} // namespace selmo::presets
