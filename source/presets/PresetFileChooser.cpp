#include "PresetFileChooser.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace selmo::presets
{
juce::File exportFileFor (const juce::File& chosen)
{
    return chosen == juce::File() ? juce::File() : chosen.withFileExtension ("xml");
}

SystemPresetFileChooser::SystemPresetFileChooser() = default;

// The question goes before the dialog whose answer it holds; both close here.
SystemPresetFileChooser::~SystemPresetFileChooser()
{
    overwriteQuestion = nullptr;
    dialog = nullptr;
}

void SystemPresetFileChooser::launch (const juce::String& title, int flags, Answer answer)
{
    overwriteQuestion = nullptr;
    dialog = std::make_unique<juce::FileChooser> (
        title, juce::File::getSpecialLocation (juce::File::userDesktopDirectory), "*.xml");

    // The dialog stays owned here until the next question or the end of this
    // chooser: destroying it from inside its own completion is not allowed.
    dialog->launchAsync (flags, [answer = std::move (answer)] (const juce::FileChooser& finished)
                         { answer (finished.getResult()); });
}

void SystemPresetFileChooser::chooseExportTarget (Answer answer)
{
    // The dialog's own overwrite warning would ask about the name as typed
    // ("Groove"), not about the file written ("Groove.xml"): the question is
    // asked here instead, about the file that will be written.
    launch ("Export SELMO Preset", juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles,
            [this, answer = std::move (answer)] (const juce::File& chosen)
            {
                // Runs only while this chooser (which owns the dialog) exists.
                const auto target = exportFileFor (chosen);
                if (target.exists())
                    confirmOverwrite (target, answer);
                else
                    answer (target);
            });
}

void SystemPresetFileChooser::confirmOverwrite (const juce::File& target, Answer answer)
{
    auto options = juce::MessageBoxOptions::makeOptionsOkCancel (
        juce::MessageBoxIconType::WarningIcon, "Export SELMO Preset",
        "\"" + target.getFileName() + "\" already exists. Replace it?", "Replace", "Cancel");

    overwriteQuestion = std::make_unique<juce::ScopedMessageBox> (juce::AlertWindow::showScopedAsync (
        options, [target, answer = std::move (answer)] (int button) { answer (button == 1 ? target : juce::File()); }));
}

void SystemPresetFileChooser::chooseImportSource (Answer answer)
{
    launch ("Import SELMO Preset", juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
            std::move (answer));
}
} // namespace selmo::presets
