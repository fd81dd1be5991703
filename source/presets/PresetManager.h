#pragma once

#include "PresetFileChooser.h"
#include "processor/PresetTarget.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

namespace selmo::presets
{
/** Keeps presets as files: the user's presets folder and its factory
    subfolder, the list the page shows, loading, saving and deleting by name,
    and export and import through a file chooser.

    Every name is checked before it becomes a file, so nothing from the page or
    a host project reaches outside the presets folder. Failures are quiet and
    leave the current state and the files as they were. The save echo is
    cleared on load and import through the processor's audio-thread request.
    The plug-in is reached only through PresetTarget.

    Owned by the editor; message thread only. Export and import dialogs may
    answer after the editor has gone: export needs nothing of it, import then
    does nothing. */
class PresetManager
{
public:
    /** Sends the payload of "presetListUpdated" to the page. */
    using ListEmitter = std::function<void (const juce::var& payload)>;

    PresetManager (PresetTarget& target, juce::File presetsFolder, ListEmitter emitList,
                   std::unique_ptr<PresetFileChooser> chooser);
    ~PresetManager();

    /** The user's presets folder, created when missing. */
    juce::File getPresetsDirectory() const;

    /** Writes the factory presets into the factory subfolder and repairs it. */
    void installFactoryPresets();

    /** Loads "Kick-Off" if the processor has had neither a host state nor an editor yet. */
    void loadDefaultPresetIfNeeded();

    /** Loads a preset by name, the factory one first, or the defaults for "Default
        Setting". Clears the save echo for any usable name. Returns true when a state
        was applied; only then does the current preset name change. */
    bool loadPreset (const juce::String& name);

    /** Saves the current state as a user preset (Category "User"). The current
        preset name changes only once the file is written. Sends the list. */
    bool savePreset (const juce::String& name);

    /** Deletes a user preset; the factory folder is never touched. Sends the list. */
    bool deletePreset (const juce::String& name);

    /** The preset entries, factory presets first. */
    juce::var getPresetList() const;

    /** Sends "presetListUpdated" with the current list. */
    void pushPresetListToUI();

    /** Takes the state now and writes it where the user chooses (extension ".xml"). */
    void exportPresetToFile();

    /** Applies a state file the user chooses; the folders and the preset name stay. */
    void importPresetFromFile();

    /** Replaces the file chooser (tests put a fake in place of the system dialog). */
    void setFileChooser (std::unique_ptr<PresetFileChooser> newChooser) { chooser = std::move (newChooser); }

    static constexpr const char* kDefaultPresetName = "Kick-Off";
    static constexpr const char* kDefaultSettingName = "Default Setting";

private:
    void importFrom (const juce::File& file);
    juce::File presetFileForLoading (const juce::String& name) const;

    PresetTarget& target;
    const juce::File presetsFolder;
    ListEmitter emitList;
    std::unique_ptr<PresetFileChooser> chooser;

    JUCE_DECLARE_WEAK_REFERENCEABLE (PresetManager)
    JUCE_DECLARE_NON_COPYABLE (PresetManager)
};
} // namespace selmo::presets
