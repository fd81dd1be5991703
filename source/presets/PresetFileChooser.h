#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

namespace juce
{
class FileChooser;
class ScopedMessageBox;
} // namespace juce

namespace selmo::presets
{
/** Asks the user for a file to export to or import from. The answer comes
    later, on the message thread; a cancelled dialog answers with File().
    The system dialog is the real one; tests put a fake in its place. */
class PresetFileChooser
{
public:
    using Answer = std::function<void (const juce::File&)>;

    virtual ~PresetFileChooser() = default;

    /** Asks where to export; the answer is the file that will be written (with
        the ".xml" extension), and the user is asked before an existing one is
        overwritten. */
    virtual void chooseExportTarget (Answer answer) = 0;

    /** Asks which file to import. */
    virtual void chooseImportSource (Answer answer) = 0;
};

/** The file an export writes for the name the user chose: always with the
    ".xml" extension. */
juce::File exportFileFor (const juce::File& chosen);

/** The system's file dialog, starting at the desktop folder and showing "*.xml"
    files. It owns the open dialog and its overwrite question: both close when
    it is destroyed (with the editor that opened them), and no answer comes
    after that. One question at a time: a new one closes the one before. */
class SystemPresetFileChooser final : public PresetFileChooser
{
public:
    SystemPresetFileChooser();
    ~SystemPresetFileChooser() override;

    void chooseExportTarget (Answer answer) override;
    void chooseImportSource (Answer answer) override;

private:
    void launch (const juce::String& title, int flags, Answer answer);
    void confirmOverwrite (const juce::File& target, Answer answer);

    std::unique_ptr<juce::FileChooser> dialog;
    std::unique_ptr<juce::ScopedMessageBox> overwriteQuestion;
};
} // namespace selmo::presets
