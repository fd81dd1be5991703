#include "PresetTestSupport.h"

#include "presets/StaleTemporaryFiles.h"

#include <chrono>
#include <fcntl.h>
#include <future>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace selmo::test
{
namespace
{
    constexpr int kReadOnlyBits = 0444;
    constexpr int kUsualBits = 0644;

    int permissionBitsOf (const juce::File& file)
    {
        struct stat status
        {
        };
        return ::stat (file.getFullPathName().toRawUTF8(), &status) == 0 ? (int) (status.st_mode & 0777) : -1;
    }

    void setBits (const juce::File& file, int bits) { ::chmod (file.getFullPathName().toRawUTF8(), (mode_t) bits); }

    /** Runs an action on a worker thread and waits for it with a generous bound.
        An action stuck opening the pipe for reading is let go by opening its
        other end, so a regression fails the test instead of hanging the program. */
    template <typename Action>
    bool finishesWithoutWaitingOnThePipe (const juce::File& pipe, Action action)
    {
        std::promise<void> done;
        auto finished = done.get_future();
        std::thread worker (
            [&]
            {
                action();
                done.set_value();
            });

        constexpr auto kBound = std::chrono::seconds (60);
        const bool inTime = finished.wait_for (kBound) == std::future_status::ready;
        while (finished.wait_for (std::chrono::milliseconds (50)) != std::future_status::ready)
            if (const int writer = ::open (pipe.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK); writer >= 0)
                ::close (writer);
        worker.join();
        return inTime;
    }

    class PresetFileKinds : public PresetFixture
    {
    protected:
        void SetUp() override
        {
            PresetFixture::SetUp();
            manager->installFactoryPresets();
        }

        juce::File userFile (const juce::String& name) const { return presetsFolder().getChildFile (name + ".xml"); }

        juce::String currentStateText() const
        {
            return processor->stateToXml()->toString (juce::XmlElement::TextFormat().singleLine());
        }

        /** A state file elsewhere in the home, as a user keeps in a synced folder. */
        juce::File writeStateElsewhere (const juce::String& relativePath, float spin)
        {
            setParam ("spin", spin);
            const auto file = home.folder.getChildFile (relativePath);
            file.getParentDirectory().createDirectory();
            processor->stateToXml()->writeTo (file);
            return file;
        }

        juce::String lastMessage() const
        {
            return events.isEmpty() ? juce::String() : events.getLast()["message"].toString();
        }

        /** The hidden files in a folder (temporary files among them). */
        static juce::StringArray hiddenFilesIn (const juce::File& folder)
        {
            juce::StringArray names;
            for (const auto& entry : juce::RangedDirectoryIterator (folder, false, ".*", juce::File::findFiles,
                                                                    juce::File::FollowSymlinks::no))
                names.add (entry.getFile().getFileName());
            names.sort (false);
            return names;
        }
    };
} // namespace

//==============================================================================
// A preset made read-only to protect it is refused by name, and keeps its bytes and its
// mode; root writes through access(), so the mode bits decide.
TEST_F (PresetFileKinds, SavingOverAReadOnlyPresetIsRefusedAndChangesNothing)
{
    setParam ("spin", -30.0f);
    ASSERT_TRUE (manager->savePreset ("Keep"));
    const auto before = userFile ("Keep").loadFileAsString();
    setBits (userFile ("Keep"), kReadOnlyBits);

    setParam ("spin", 70.0f);
    const auto outcome = manager->savePreset ("Keep");
    EXPECT_FALSE (outcome);
    EXPECT_EQ (outcome.message, "Not saved: the file is read-only.");
    EXPECT_EQ (userFile ("Keep").loadFileAsString(), before);
    EXPECT_EQ (permissionBitsOf (userFile ("Keep")), kReadOnlyBits);
    EXPECT_TRUE (hiddenFilesIn (presetsFolder()).isEmpty());

    // Export asks the same of the file it would replace.
    manager->exportPresetToFile();
    chooser->exportAnswers.back() (userFile ("Keep"));
    EXPECT_EQ (lastMessage(), "Not exported: the file is read-only.");
    EXPECT_EQ (userFile ("Keep").loadFileAsString(), before);
}

// A replaced file keeps the permissions it had: a private preset stays private.
TEST_F (PresetFileKinds, AReplacedPresetKeepsItsMode)
{
    ASSERT_TRUE (manager->savePreset ("Mode"));
    float spin = 0.0f;
    for (const int bits : { 0600, 0640, 0664, kUsualBits })
    {
        setBits (userFile ("Mode"), bits);
        spin += 10.0f;
        setParam ("spin", spin);
        ASSERT_TRUE (manager->savePreset ("Mode")) << bits;
        EXPECT_EQ (permissionBitsOf (userFile ("Mode")), bits);
        EXPECT_TRUE (userFile ("Mode").loadFileAsString().contains ("value=\"" + juce::String (spin, 1) + "\""));
    }
}

//==============================================================================
// A user preset that is a link to a file elsewhere: the save reaches that file, the link
// stays a link, and no temporary file stays on either side.
TEST_F (PresetFileKinds, SavingOverALinkedPresetWritesTheLinkedFile)
{
    const auto synced = writeStateElsewhere ("Synced/Groove.xml", -20.0f);
    ASSERT_TRUE (synced.createSymbolicLink (userFile ("Groove"), false));
    const auto relative = writeStateElsewhere ("Synced/Relative.xml", -20.0f);
    ASSERT_EQ (::symlink ("../../../../Synced/Relative.xml", userFile ("Relative").getFullPathName().toRawUTF8()), 0);
    ASSERT_TRUE (userFile ("Relative").existsAsFile());

    setParam ("spin", 45.0f);
    for (const auto* name : { "Groove", "Relative" })
    {
        ASSERT_TRUE (manager->savePreset (name)) << name;
        EXPECT_TRUE (userFile (name).isSymbolicLink()) << name;
    }
    for (const auto& file : { synced, relative })
    {
        EXPECT_TRUE (file.loadFileAsString().contains ("value=\"45.0\"")) << file.loadFileAsString();
        EXPECT_TRUE (hiddenFilesIn (file.getParentDirectory()).isEmpty());
    }
    EXPECT_TRUE (hiddenFilesIn (presetsFolder()).isEmpty());

    setParam ("spin", 0.0f);
    ASSERT_TRUE (manager->loadPreset ("Groove"));
    EXPECT_EQ (valueOf ("spin"), 45.0f);
}

struct UnusableLink
{
    const char* label;
    const char* expectedMessage;
};

static void PrintTo (const UnusableLink& c, std::ostream* os) { *os << c.label; }

class UnusableLinkedPreset : public PresetFileKinds, public ::testing::WithParamInterface<UnusableLink>
{
protected:
    /** The place the link leads to, made as the case says. */
    juce::File makeLinkTarget (const juce::String& label)
    {
        const auto place = home.folder.getChildFile ("Synced/Target.xml");
        place.getParentDirectory().createDirectory();
        if (label == "readOnly")
        {
            place.replaceWithText ("<SelmoState/>");
            setBits (place, kReadOnlyBits);
        }
        else if (label == "pipe")
            ::mkfifo (place.getFullPathName().toRawUTF8(), 0644);
        else if (label == "folder")
            place.createDirectory();
        return place;
    }
};

// Never a success while the user's file keeps its old content: the link stays as it was.
TEST_P (UnusableLinkedPreset, SaveIsRefusedAndTheLinkStays)
{
    const auto place = makeLinkTarget (GetParam().label);
    ASSERT_TRUE (place.createSymbolicLink (userFile ("Linked"), false));
    const auto filesBefore = filesBelowHome();

    // The save sends the list, which must not wait on a pipe either.
    presets::PresetOutcome outcome;
    ASSERT_TRUE (finishesWithoutWaitingOnThePipe (place, [&] { outcome = manager->savePreset ("Linked"); }));
    EXPECT_FALSE (outcome);
    EXPECT_EQ (outcome.message, juce::String ("Not saved: ") + GetParam().expectedMessage + ".");
    EXPECT_TRUE (userFile ("Linked").isSymbolicLink());
    EXPECT_EQ (userFile ("Linked").getLinkedTarget(), place);
    EXPECT_EQ (filesBelowHome(), filesBefore);
}

INSTANTIATE_TEST_SUITE_P (
    Links, UnusableLinkedPreset,
    ::testing::Values (UnusableLink { "dangling", "the file is a link that leads nowhere" },
                       UnusableLink { "readOnly", "the file is read-only" },
                       UnusableLink { "pipe", "that name is taken by something that is not a file" },
                       UnusableLink { "folder", "that name is taken by something that is not a file" }),
    [] (const ::testing::TestParamInfo<UnusableLink>& testCase) { return std::string (testCase.param.label); });

//==============================================================================
// A pipe named like a preset, directly or through a link, and a device through a link:
// the list leaves them out, loading and importing them is refused, and nothing waits
// for a writer that never comes.
TEST_F (PresetFileKinds, PipesAndDevicesAreNeitherListedNorOpened)
{
    ASSERT_TRUE (manager->savePreset ("Fine"));
    const auto pipe = userFile ("Pipe");
    ASSERT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0644), 0);
    ASSERT_TRUE (pipe.createSymbolicLink (userFile ("PipeLink"), false));
    ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (userFile ("Zero"), false));
    const auto before = currentStateText();

    juce::StringArray rows;
    ASSERT_TRUE (finishesWithoutWaitingOnThePipe (pipe, [&] { rows = describe (manager->getPresetList()); }));
    EXPECT_EQ (rows.size(), 67);
    EXPECT_TRUE (rows.contains ("Fine|User|u"));

    for (const auto* name : { "Pipe", "PipeLink", "Zero" })
    {
        presets::PresetOutcome loaded;
        ASSERT_TRUE (finishesWithoutWaitingOnThePipe (pipe, [&] { loaded = manager->loadPreset (name); })) << name;
        EXPECT_FALSE (loaded) << name;
        EXPECT_EQ (loaded.message, juce::String ("\"") + name + "\" could not be loaded: it is not a regular file.");
    }

    for (const auto& chosen : { pipe, userFile ("PipeLink"), userFile ("Zero") })
    {
        events.clear();
        manager->importPresetFromFile();
        ASSERT_TRUE (finishesWithoutWaitingOnThePipe (pipe, [&] { chooser->importAnswers.back() (chosen); }))
            << chosen.getFileName();
        EXPECT_EQ (lastMessage(), "Not imported: it is not a regular file.");
    }
    EXPECT_EQ (currentStateText(), before);

    // The next editor opening repairs the factory folder as ever, without reading the pipe.
    ASSERT_EQ (::mkfifo (factoryFolder().getChildFile ("Stray.xml").getFullPathName().toRawUTF8(), 0644), 0);
    ASSERT_TRUE (finishesWithoutWaitingOnThePipe (factoryFolder().getChildFile ("Stray.xml"),
                                                  [&] { manager->installFactoryPresets(); }));
    EXPECT_FALSE (factoryFolder().getChildFile ("Stray.xml").exists());
}

//==============================================================================
// An export that fails says so with the list, as an import refused after its dialog does,
// and one answered after the editor has gone fails quietly.
TEST_F (PresetFileKinds, AFailedExportSaysWhy)
{
    // A folder whose parent is a file: no one can write there, root included.
    const auto notAFolder = home.folder.getChildFile ("notes.txt");
    ASSERT_TRUE (notAFolder.replaceWithText ("notes"));
    const auto filesBefore = filesBelowHome();

    manager->exportPresetToFile();
    chooser->exportAnswers.back() (notAFolder.getChildFile ("Mix"));
    ASSERT_EQ (events.size(), 1);
    EXPECT_EQ (lastMessage(), "Not exported: the file could not be written (is the disk full?).");
    EXPECT_EQ (describe (events[0]["presets"]).size(), 66);
    EXPECT_EQ (filesBelowHome(), filesBefore);

    // A folder in the file's place.
    ASSERT_TRUE (home.folder.getChildFile ("Shelf.xml").createDirectory());
    manager->exportPresetToFile();
    chooser->exportAnswers.back() (home.folder.getChildFile ("Shelf"));
    EXPECT_EQ (lastMessage(), "Not exported: that name is taken by something that is not a file.");

    manager->exportPresetToFile();
    auto late = chooser->exportAnswers.back();
    manager.reset();
    late (notAFolder.getChildFile ("Mix"));
    EXPECT_EQ (events.size(), 2);
    EXPECT_EQ (notAFolder.loadFileAsString(), "notes");
}

//==============================================================================
// A temporary file a crash left between writing and renaming goes once it is old; one
// that another instance may be writing now, and every other hidden file, stay.
TEST_F (PresetFileKinds, TemporaryFilesLeftByACrashGoOnceTheyAreOld)
{
    const auto longAgo = juce::Time::getCurrentTime() - juce::RelativeTime::minutes (30);
    const auto makeHidden = [&] (const juce::File& folder, const char* name, bool old)
    {
        const auto file = folder.getChildFile (name);
        file.replaceWithText ("<SelmoState");
        if (old)
            file.setLastModificationTime (longAgo);
        return file;
    };

    for (const auto& folder : { presetsFolder(), factoryFolder() })
    {
        makeHidden (folder, ".Kick-Off_temp1f3a9c.xml", true);
        makeHidden (folder, ".Groove_tempFFFFFFFF.XML", true);
        makeHidden (folder, ".Fresh_temp2b.xml", false);
        makeHidden (folder, ".Notes_tempo.xml", true);
        makeHidden (folder, ".Notes.xml", true);
        makeHidden (folder, ".Mix_temp12.txt", true);
    }
    const auto keptTarget = makeHidden (home.folder, "kept.txt", true);
    ASSERT_TRUE (keptTarget.createSymbolicLink (presetsFolder().getChildFile (".Link_temp12.xml"), false));

    manager->installFactoryPresets();

    const juce::StringArray kept { ".Fresh_temp2b.xml", ".Mix_temp12.txt", ".Notes.xml", ".Notes_tempo.xml" };
    EXPECT_EQ (hiddenFilesIn (factoryFolder()), kept);
    auto keptWithLink = kept;
    keptWithLink.add (".Link_temp12.xml");
    keptWithLink.sort (false);
    EXPECT_EQ (hiddenFilesIn (presetsFolder()), keptWithLink);
    EXPECT_TRUE (keptTarget.existsAsFile());
}
} // namespace selmo::test
