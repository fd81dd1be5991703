#pragma once

#include "PresetFileChooser.h"
#include "PresetOutcome.h"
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
        Setting"; the file is the one the list shows for that name ("Pad.XML" too).
        Clears the save echo for any usable name. Done when a state was applied;
        only then does the current preset name change. */
    PresetOutcome loadPreset (const juce::String& name);

    /** Saves the current state as a user preset (Category "User"). A factory
        preset's name or "Default Setting" is refused: such a preset could never be
        loaded by its name. So is a name whose file is read-only, is a link that
        leads nowhere or is not a regular file; a link to a file is written where
        it leads. The current preset name changes only once the file is written,
        every byte of it. Sends the list. */
    PresetOutcome savePreset (const juce::String& name);

    /** Deletes a user preset, the file the list shows for that name; the factory
        folder is never touched. Sends the list. */
    PresetOutcome deletePreset (const juce::String& name);

    /** The preset entries, factory presets first. */
    juce::var getPresetList() const;

    /** Sends "presetListUpdated" with the current list, and with a message for
        the user when one is given (an import refused after its dialog closed). */
    void pushPresetListToUI (const juce::String& message = {});

    /** Takes the state now and writes it where the user chooses (extension ".xml"),
        as a save writes; a failure is logged and, while this manager exists,
        sent to the page with the list. */
    void exportPresetToFile();

    /** Applies a state file the user chooses; the folders and the preset name stay.
        A file larger than any preset, not a regular file (a pipe or a device)
        or not a state is refused, and the page is told. */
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
