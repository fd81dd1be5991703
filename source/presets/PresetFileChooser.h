#pragma once

#include <juce_core/juce_core.h>

#include <functional>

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

    /** Asks where to export; the dialog warns before an existing file is overwritten. */
    virtual void chooseExportTarget (Answer answer) = 0;

    /** Asks which file to import. */
    virtual void chooseImportSource (Answer answer) = 0;
};

/** The system's file dialog, starting at the desktop folder and showing "*.xml" files. */
class SystemPresetFileChooser final : public PresetFileChooser
{
public:
    void chooseExportTarget (Answer answer) override;
    void chooseImportSource (Answer answer) override;
};
} // namespace selmo::presets
