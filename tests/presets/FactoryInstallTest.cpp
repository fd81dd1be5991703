/*
 * Tests the factory preset installer through the preset fixture. The first start fills the factory
 * folder with exactly the shipped files, and the preset list shows each with its category. A later
 * run rewrites tampered or missing factory files and deletes stray .xml files there, but leaves
 * other files, hidden files and folders. Files in the presets folder survive unless they hold the
 * shipped bytes exactly. Counting and failing writers, passed through the installer's writer seam,
 * check that only differing files are written and that a failed write keeps the old file. A
 * symbolic link in the factory folder's place makes the installer touch nothing and log one line.
 */
#include "PresetTestSupport.h"

#include "presets/FactoryPresetInstaller.h"
#include "presets/FileReplacement.h"

namespace selmo::test
{
namespace
{
    // The category counts below sum to the same total: 5+4+8+9+6+10+6+10+5+3 = 66.
    constexpr int kFactoryCount = 66;

    // Paired by index with kCategoryCounts. The test walks them in this order, but the order
    // itself is not asserted.
    const char* const kCategoryOrder[] {
        "Featured",           "Vocals",         "Synth & Keys",     "Guitar",     "Bass",
        "Drums & Percussion", "Pads & Ambient", "FX & Transitions", "Characters", "Wildcards"
    };
    const int kCategoryCounts[] { 5, 4, 8, 9, 6, 10, 6, 10, 5, 3 };

    class FactoryInstall : public PresetFixture
    {
    };
} // namespace

TEST_F (FactoryInstall, FirstStartLaysOutTheFolderWithEveryShippedFile)
{
    // The fixture starts without the presets folder, so this is a true first start.
    ASSERT_FALSE (presetsFolder().exists());
    manager->installFactoryPresets();

    EXPECT_TRUE (presetsFolder().isDirectory());
    // Files only and not recursive, so the count rules out extra files in the factory folder but
    // not subfolders.
    const auto installed = factoryFolder().findChildFiles (juce::File::findFiles, false, "*");
    EXPECT_EQ (installed.size(), kFactoryCount);
    // Every shipped resource must be on disk byte for byte, not merely present.
    for (int i = 0; i < PresetData::namedResourceListSize; ++i)
    {
        const auto file = factoryFolder().getChildFile (PresetData::originalFilenames[i]);
        juce::MemoryBlock onDisk;
        ASSERT_TRUE (file.loadFileAsData (onDisk)) << file.getFileName();
        EXPECT_EQ (onDisk, shippedBytes (PresetData::originalFilenames[i])) << file.getFileName();
    }
    // No files lie directly in the presets folder; the shipped files land only in the factory
    // folder.
    EXPECT_EQ (presetsFolder().findChildFiles (juce::File::findFiles, false, "*").size(), 0);
}

TEST_F (FactoryInstall, ListsEveryFactoryPresetWithItsCategoryAndNoUserEntry)
{
    manager->installFactoryPresets();
    const auto rows = describe (manager->getPresetList());
    ASSERT_EQ (rows.size(), kFactoryCount);

    std::map<juce::String, int> perCategory;
    for (const auto& row : rows)
    {
        // Each row reads name|category|kind, with f for factory and u for user, so token 1 is the
        // category.
        EXPECT_TRUE (row.endsWith ("|f")) << row;
        ++perCategory[juce::StringArray::fromTokens (row, "|", "")[1]];
    }
    for (size_t i = 0; i < std::size (kCategoryOrder); ++i)
        EXPECT_EQ (perCategory[kCategoryOrder[i]], kCategoryCounts[i]) << kCategoryOrder[i];

    EXPECT_TRUE (rows.contains ("Keeper's Save|Featured|f"));
    EXPECT_TRUE (rows.contains ("Chop & Change|Vocals|f"));
    EXPECT_EQ (rows[0], "808 Bass Exciter|Bass|f"); // ascending, letter case ignored
}

TEST_F (FactoryInstall, RepairsATamperedFileAndRemovesForeignPresetsOnly)
{
    manager->installFactoryPresets();
    const auto tampered = factoryFolder().getChildFile ("Kick-Off.xml");
    ASSERT_TRUE (tampered.replaceWithText ("<SelmoState Category=\"Mine\"/>"));
    const auto extra = factoryFolder().getChildFile ("Stranger.xml");
    // Loud.XML checks that the extension match ignores letter case. The text file, the hidden
    // temporary file and the Old.xml folder show that a preset-like name alone is not enough for
    // deletion.
    const auto shouting = factoryFolder().getChildFile ("Loud.XML");
    const auto notes = factoryFolder().getChildFile ("notes.txt");
    const auto hidden = factoryFolder().getChildFile (".Kick-Off_temp1234.xml");
    const auto subfolder = factoryFolder().getChildFile ("Old.xml");
    for (const auto& f : { extra, shouting, notes, hidden })
        ASSERT_TRUE (f.replaceWithText ("x"));
    ASSERT_TRUE (subfolder.createDirectory());

    manager->installFactoryPresets();

    juce::MemoryBlock repaired;
    ASSERT_TRUE (tampered.loadFileAsData (repaired));
    EXPECT_EQ (repaired, shippedBytes ("Kick-Off.xml"));
    EXPECT_FALSE (extra.exists());
    EXPECT_FALSE (shouting.exists());
    EXPECT_TRUE (notes.existsAsFile());
    EXPECT_TRUE (hidden.existsAsFile()); // a temporary file being written elsewhere is not ours to delete
    EXPECT_TRUE (subfolder.isDirectory());
}

TEST_F (FactoryInstall, RemovesAnOldFactoryCopyThatHoldsTheShippedBytes)
{
    // A copy in the presets folder holding exactly the shipped bytes counts as an old factory
    // copy, so it is removed while the factory folder gets its own.
    ASSERT_TRUE (presetsFolder().createDirectory());
    const auto oldCopy = presetsFolder().getChildFile ("Kick-Off.xml");
    const auto shipped = shippedBytes ("Kick-Off.xml");
    ASSERT_TRUE (oldCopy.replaceWithData (shipped.getData(), shipped.getSize()));

    manager->installFactoryPresets();

    EXPECT_FALSE (oldCopy.exists());
    juce::MemoryBlock factory;
    ASSERT_TRUE (factoryFolder().getChildFile ("Kick-Off.xml").loadFileAsData (factory));
    EXPECT_EQ (factory, shipped);
}

// A file in the presets folder named like a factory preset is the user's unless it holds
// the shipped bytes exactly, whatever its category says: a factory file copied there by
// hand to edit keeps its "Featured".
TEST_F (FactoryInstall, KeepsEveryFileInThePresetsFolderThatDiffersFromTheShippedOne)
{
    manager->installFactoryPresets();
    const auto copied = presetsFolder().getChildFile ("Long Ball.xml");
    // Inserting a space after every value=" changes the bytes while the category stays Featured,
    // so only byte equality can decide the file's owner.
    const auto edited = shippedBytes ("Long Ball.xml").toString().replace ("value=\"", "value=\" ", false);
    ASSERT_TRUE (copied.replaceWithText (edited));
    const auto copiedText = copied.loadFileAsString();
    ASSERT_TRUE (copiedText.contains ("Category=\"Featured\""));
    const auto notXml = presetsFolder().getChildFile ("Kick-Off.xml");
    ASSERT_TRUE (notXml.replaceWithText ("not even XML"));
    const auto saved = presetsFolder().getChildFile ("Deep Space.xml");
    ASSERT_TRUE (saved.replaceWithText ("<SelmoState Category=\"User\" selmoStateVersion=\"2\"/>"));

    // Snapshot of every file under the home, so that no file may appear or disappear anywhere
    // during the run.
    const auto before = filesBelowHome();
    manager->installFactoryPresets(); // the next editor opening

    EXPECT_EQ (filesBelowHome(), before);
    EXPECT_EQ (copied.loadFileAsString(), copiedText);
    EXPECT_EQ (notXml.loadFileAsString(), "not even XML");
    EXPECT_TRUE (saved.existsAsFile());
    // Though its text names Featured, the edited copy is listed as a user entry.
    EXPECT_TRUE (describe (manager->getPresetList()).contains ("Long Ball|Featured|u"));
}

// Writes through the seam and counts them: the next opening writes only what differs.
TEST_F (FactoryInstall, WritesOnlyTheFilesWhoseBytesDiffer)
{
    int writes = 0;
    // Counts each file write, then writes normally through writeThroughStream.
    const TemporaryFileWriter counting = [&writes] (const juce::File& f, const void* data, size_t size)
    {
        ++writes;
        return writeThroughStream (f, data, size);
    };

    presets::installFactoryPresets (presetsFolder(), counting);
    // A fresh install writes every one of the 66 files.
    EXPECT_EQ (writes, kFactoryCount);

    writes = 0;
    const auto kickOff = factoryFolder().getChildFile ("Kick-Off.xml");
    // The unchanged modification time shows that the second run did not rewrite the file by some
    // other path than the writer.
    const auto modified = kickOff.getLastModificationTime();
    presets::installFactoryPresets (presetsFolder(), counting);
    EXPECT_EQ (writes, 0);
    EXPECT_EQ (kickOff.getLastModificationTime(), modified);

    ASSERT_TRUE (kickOff.replaceWithText ("<SelmoState Category=\"Mine\"/>"));
    const auto longBall = factoryFolder().getChildFile ("Long Ball.xml");
    ASSERT_TRUE (longBall.deleteFile());
    presets::installFactoryPresets (presetsFolder(), counting);
    // One tampered file and one deleted file give exactly two writes.
    EXPECT_EQ (writes, 2);
    juce::MemoryBlock repaired;
    ASSERT_TRUE (kickOff.loadFileAsData (repaired));
    EXPECT_EQ (repaired, shippedBytes ("Kick-Off.xml"));
    EXPECT_TRUE (longBall.existsAsFile());
}

// A full disk: the writer fails part-way (or claims success for a short file, as the
// framework's own replacement does). The good file stays, and no temporary file is left.
TEST_F (FactoryInstall, AFailedWriteKeepsTheFileItWasToReplace)
{
    manager->installFactoryPresets();
    const auto kickOff = factoryFolder().getChildFile ("Kick-Off.xml");
    const juce::String tampered ("<SelmoState Category=\"Mine\"/>");
    ASSERT_TRUE (kickOff.replaceWithText (tampered));
    const auto before = filesBelowHome();

    const TemporaryFileWriter failing = [] (const juce::File& f, const void* data, size_t size)
    {
        // Writes only half the bytes, then reports failure.
        writeThroughStream (f, data, size / 2);
        return false;
    };
    // Leaves an empty file but reports success, so the result is a short file that claims to be
    // complete.
    const TemporaryFileWriter lyingShort = [] (const juce::File& f, const void*, size_t)
    {
        f.create();
        return true;
    };

    for (const auto& writer : { failing, lyingShort })
    {
        presets::installFactoryPresets (presetsFolder(), writer);
        // The tampered file stays as it was rather than being replaced by a partial one, and the
        // unchanged snapshot shows no leftover temporary file.
        EXPECT_EQ (kickOff.loadFileAsString(), tampered);
        EXPECT_EQ (filesBelowHome(), before);
    }
}

namespace
{
    struct LinkedFactory
    {
        const char* label;
        bool toParent; // the link leads to the presets folder itself, not to a folder elsewhere
    };

    // Lets gtest name each case by its label in its output.
    void PrintTo (const LinkedFactory& c, std::ostream* os) { *os << c.label; }
} // namespace

class FactoryFolderLink : public FactoryInstall, public ::testing::WithParamInterface<LinkedFactory>
{
};

// A link in the factory folder's place may lead anywhere: the installer writes and deletes
// nothing through it, and says so in the log.
TEST_P (FactoryFolderLink, NothingIsWrittenOrDeletedThroughIt)
{
    ASSERT_TRUE (presetsFolder().createDirectory());
    const auto elsewhere = home.folder.getChildFile ("Elsewhere");
    ASSERT_TRUE (elsewhere.createDirectory());
    // Files that a careless installer could overwrite, delete or take for an old copy:
    // Kick-Off.xml and Mix Notes.xml sit behind the link, while Long Ball.xml in the presets
    // folder holds the shipped bytes.
    ASSERT_TRUE (elsewhere.getChildFile ("Mix Notes.xml").replaceWithText ("<mine/>"));
    ASSERT_TRUE (elsewhere.getChildFile ("Kick-Off.xml").replaceWithText ("<mine/>"));
    ASSERT_TRUE (presetsFolder().getChildFile ("My Song.xml").replaceWithText ("<SelmoState Category=\"User\"/>"));
    const auto shipped = shippedBytes ("Long Ball.xml");
    ASSERT_TRUE (presetsFolder().getChildFile ("Long Ball.xml").replaceWithData (shipped.getData(), shipped.getSize()));

    // ToThePresetsFolder makes the factory folder a link back to its own parent folder.
    const auto linkTarget = GetParam().toParent ? presetsFolder() : elsewhere;
    ASSERT_TRUE (linkTarget.createSymbolicLink (factoryFolder(), false));
    ASSERT_TRUE (factoryFolder().isSymbolicLink());

    // Captures log lines so the test can require exactly one, mentioning "not installed".
    struct Capture : juce::Logger
    {
        void logMessage (const juce::String& m) override { lines.add (m); }
        juce::StringArray lines;
    } capture;
    juce::Logger::setCurrentLogger (&capture);
    const auto before = filesBelowHome();
    const auto elsewhereBefore = elsewhere.getChildFile ("Kick-Off.xml").loadFileAsString();
    manager->installFactoryPresets();
    // Reset before any check can return early, because the capture is a local that must not stay
    // set as the current logger.
    juce::Logger::setCurrentLogger (nullptr);

    EXPECT_EQ (filesBelowHome(), before);
    EXPECT_EQ (elsewhere.getChildFile ("Kick-Off.xml").loadFileAsString(), elsewhereBefore);
    EXPECT_TRUE (elsewhere.getChildFile ("Mix Notes.xml").existsAsFile());
    EXPECT_TRUE (presetsFolder().getChildFile ("My Song.xml").existsAsFile());
    EXPECT_TRUE (factoryFolder().isSymbolicLink());
    ASSERT_EQ (capture.lines.size(), 1);
    EXPECT_TRUE (capture.lines[0].contains ("not installed")) << capture.lines[0];
}

INSTANTIATE_TEST_SUITE_P (Links, FactoryFolderLink,
                          ::testing::Values (LinkedFactory { "ToAnotherFolder", false },
                                             LinkedFactory { "ToThePresetsFolder", true }),
                          [] (const ::testing::TestParamInfo<LinkedFactory>& c)
                          { return std::string (c.param.label); });

TEST_F (FactoryInstall, AUserPresetNamedLikeAFactoryOneSurvivesTheNextEditor)
{
    manager->installFactoryPresets();
    const auto saved = presetsFolder().getChildFile ("Kick-Off.xml");
    // A user save under a factory preset's name, in the presets folder rather than the factory
    // folder.
    ASSERT_TRUE (saved.replaceWithText ("<SelmoState Category=\"User\" selmoStateVersion=\"2\"/>"));
    const auto before = saved.loadFileAsString();

    manager->installFactoryPresets(); // the next editor construction

    ASSERT_TRUE (saved.existsAsFile());
    EXPECT_EQ (saved.loadFileAsString(), before);
    // Listed with its own User category and as a user entry.
    EXPECT_TRUE (describe (manager->getPresetList()).contains ("Kick-Off|User|u"));
}
} // namespace selmo::test
