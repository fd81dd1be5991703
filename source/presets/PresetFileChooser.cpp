#include "PresetFileChooser.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace selmo::presets
{
namespace
{
    void launch (const juce::String& title, int flags, PresetFileChooser::Answer answer)
    {
        auto chooser = std::make_shared<juce::FileChooser> (
            title, juce::File::getSpecialLocation (juce::File::userDesktopDirectory), "*.xml");

        // The chooser keeps itself alive through its own completion; the
        // framework drops the completion (and with it the chooser) once it ran.
        chooser->launchAsync (flags, [chooser, answer = std::move (answer)] (const juce::FileChooser& finished)
                              { answer (finished.getResult()); });
    }
} // namespace

void SystemPresetFileChooser::chooseExportTarget (Answer answer)
{
    launch ("Export SELMO Preset",
            juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                | juce::FileBrowserComponent::warnAboutOverwriting,
            std::move (answer));
}

void SystemPresetFileChooser::chooseImportSource (Answer answer)
{
    launch ("Import SELMO Preset", juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
            std::move (answer));
}
} // namespace selmo::presets
