#include "presets/PresetFileChooser.h"

#include <gtest/gtest.h>

// The overwrite question must be about the file an export writes: a name
// typed without its extension ("Groove") still writes Groove.xml.
TEST (ExportFile, IsTheChosenNameWithTheXmlExtension)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory);
    struct Case
    {
        const char* chosen;
        const char* written;
    };
    for (const auto& c : { Case { "Groove", "Groove.xml" }, Case { "Groove.xml", "Groove.xml" },
                           Case { "Groove.txt", "Groove.xml" }, Case { "Groove.", "Groove.xml" } })
        EXPECT_EQ (selmo::presets::exportFileFor (folder.getChildFile (c.chosen)), folder.getChildFile (c.written))
            << c.chosen;

    EXPECT_EQ (selmo::presets::exportFileFor (juce::File()), juce::File()) << "a cancelled dialog stays cancelled";
}

#if JUCE_LINUX || JUCE_BSD
#include "support/StandInFolder.h"
#include "support/TemporaryHome.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cerrno>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
/** Puts a stand-in zenity first on PATH. Each dialog it plays writes its
    process id, its working directory and its arguments, one per line, to a
    file named after its process id, and then stays open until it is killed. */
class FakeZenityDialog
{
public:
    FakeZenityDialog()
    {
        records.createDirectory();
        // Written under a hidden name first, which the count below cannot
        // match, and renamed when whole.
        const auto record = records.getFullPathName() + "/$$";
        const auto partial = records.getFullPathName() + "/.$$.part";
        standIns.write ("zenity", "if [ \"$1\" = --version ]; then echo 3.44.0; exit 0; fi\n"
                                  "{ echo \"$$\"; pwd; printf '%s\\n' \"$@\"; } > \""
                                      + partial + "\"\nmv \"" + partial + "\" \"" + record + "\"\n"
                                      + "exec sleep 600\n");
    }

    /** The records of the dialogs opened so far, once there are count of them. */
    std::vector<juce::StringArray> waitForDialogs (int count) const
    {
        for (int i = 0; i < 3000 && records.getNumberOfChildFiles (juce::File::findFiles, "[0-9]*") < count; ++i)
            juce::Thread::sleep (10); // up to 30 s: the dialog is a shell started on a busy machine

        std::vector<juce::StringArray> found;
        for (const auto& file : records.findChildFiles (juce::File::findFiles, false, "[0-9]*"))
        {
            juce::StringArray lines;
            file.readLines (lines);
            lines.removeEmptyStrings (false);
            found.push_back (lines);
        }
        return found;
    }

private:
    selmo::test::StandInFolder standIns;
    juce::File records { standIns.folder.getChildFile ("dialogs") };
};

/** True when the dialog was pointed at folder: run there, or given a file name in it. */
bool dialogStartsIn (const juce::StringArray& record, const juce::File& folder)
{
    if (record[1] == folder.getFullPathName())
        return true;
    for (const auto& argument : record)
    {
        if (! argument.startsWith ("--filename=/"))
            continue;
        const juce::File named (argument.fromFirstOccurrenceOf ("=", false, false));
        if (named == folder || named.isAChildOf (folder))
            return true;
    }
    return false;
}
} // namespace

// The system dialog is a child process of the host. One closed with the
// chooser that opened it (the editor closing), or by a second dialog opened
// over it, must be waited for, or it stays a zombie for the host's lifetime.
// Opening it must not move the host's working directory to the start folder.
TEST (SystemPresetFileChooser, ClosedDialogsLeaveNoZombieAndTheWorkingDirectoryStays)
{
    selmo::test::TemporaryHome home;
    const auto desktop = home.folder.getChildFile ("Desktop");
    ASSERT_TRUE (desktop.createDirectory());
    FakeZenityDialog fake;
    ASSERT_TRUE (juce::FileChooser::isPlatformDialogAvailable());
    const auto workingDirectory = juce::File::getCurrentWorkingDirectory();
    ASSERT_NE (workingDirectory, desktop);

    auto chooser = std::make_unique<selmo::presets::SystemPresetFileChooser>();
    chooser->chooseImportSource ([] (const juce::File&) {});
    ASSERT_EQ (fake.waitForDialogs (1).size(), 1u);
    chooser->chooseExportTarget ([] (const juce::File&) {}); // over the first one
    const auto dialogs = fake.waitForDialogs (2);
    ASSERT_EQ (dialogs.size(), 2u);
    chooser.reset();

    EXPECT_EQ (juce::File::getCurrentWorkingDirectory().getFullPathName(), workingDirectory.getFullPathName());
    workingDirectory.setAsCurrentWorkingDirectory(); // for the other tests, whatever happened
    for (const auto& dialog : dialogs)
    {
        SCOPED_TRACE (dialog.joinIntoString (" "));
        EXPECT_TRUE (dialogStartsIn (dialog, desktop));
        const auto pid = (pid_t) dialog[0].getIntValue();
        ASSERT_GT (pid, 0);
        errno = 0;
        const auto waited = waitpid (pid, nullptr, WNOHANG);
        EXPECT_EQ (waited, -1) << (waited == pid ? "left as a zombie" : "still running");
        EXPECT_EQ (errno, ECHILD);
        if (waited == 0)
            kill (pid, SIGKILL);
    }
}
#endif
