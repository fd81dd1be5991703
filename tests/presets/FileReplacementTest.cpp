#include "presets/FileReplacement.h"
#include "presets/PresetFiles.h"
#include "support/TemporaryHome.h"
#include "update/UpdateCache.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace selmo::test
{
namespace
{
    const juce::String kGood ("<SelmoState Category=\"User\"/>");

    /** Writes the first half and fails, as a stream on a full disk does. */
    bool halfThenFull (const juce::File& f, const void* data, size_t size)
    {
        writeThroughStream (f, data, size / 2);
        return false;
    }

    /** Leaves a short file and reports success, as the framework's own replacement
        does when a write fails. */
    bool shortButClaimsSuccess (const juce::File& f, const void* data, size_t size)
    {
        writeThroughStream (f, data, size - 1);
        return true;
    }

    /** Refuses the rename, as the system does when the target is on another
        filesystem or is a file mounted in its place. */
    juce::Result crossDevice (const juce::File&, const juce::File&)
    {
        return juce::Result::fail ("Invalid cross-device link");
    }

    class FileReplacement : public ::testing::Test
    {
    protected:
        juce::StringArray filesIn (const juce::File& folder) const
        {
            juce::StringArray names;
            for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFiles))
                names.add (entry.getFile().getFileName());
            names.sort (false);
            return names;
        }

        TemporaryHome home;
        juce::File target = home.folder.getChildFile ("Groove.xml");
    };
} // namespace

TEST_F (FileReplacement, AFailedWriteKeepsTheOldFileAndLeavesNoTemporaryFile)
{
    ASSERT_TRUE (target.replaceWithText (kGood));
    const std::string next (4000, 'x');

    for (const auto& writer : { TemporaryFileWriter (halfThenFull), TemporaryFileWriter (shortButClaimsSuccess) })
    {
        EXPECT_FALSE (replaceFileContents (target, next.data(), next.size(), writer));
        EXPECT_EQ (target.loadFileAsString(), kGood);
        EXPECT_EQ (filesIn (home.folder), juce::StringArray ("Groove.xml"));
    }

    EXPECT_TRUE (replaceFileContents (target, next.data(), next.size()));
    EXPECT_EQ (target.loadFileAsString().toStdString(), next);
    EXPECT_EQ (filesIn (home.folder), juce::StringArray ("Groove.xml"));
}

TEST_F (FileReplacement, AMissingTargetStaysMissingWhenTheWriteFails)
{
    const std::string next (100, 'y');
    EXPECT_FALSE (replaceFileContents (target, next.data(), next.size(), halfThenFull));
    EXPECT_FALSE (target.exists());
    EXPECT_TRUE (filesIn (home.folder).isEmpty());
}

// The real stream on a device that is always full: the write must report the failure
// the framework's replacement ignores.
TEST_F (FileReplacement, TheStreamWriterReportsAFullDevice)
{
    const juce::File full ("/dev/full");
    if (! full.exists())
        GTEST_SKIP() << "no /dev/full here";

    const std::string bytes (100000, 'z');
    EXPECT_FALSE (writeThroughStream (full, bytes.data(), bytes.size()));
}

TEST_F (FileReplacement, APresetFileIsWrittenWholeOrNotAtAll)
{
    ASSERT_TRUE (target.replaceWithText (kGood));
    juce::XmlElement state ("SelmoState");
    state.setAttribute ("Category", "User");
    state.createNewChildElement ("PARAM")->setAttribute ("id", "spin");

    EXPECT_FALSE (presets::writePresetFile (state, target, halfThenFull));
    EXPECT_FALSE (presets::writePresetFile (state, target, shortButClaimsSuccess));
    EXPECT_EQ (target.loadFileAsString(), kGood);
    EXPECT_EQ (filesIn (home.folder), juce::StringArray ("Groove.xml"));

    EXPECT_TRUE (presets::writePresetFile (state, target));
    EXPECT_TRUE (target.loadFileAsString().contains ("<PARAM id=\"spin\"/>"));
}

TEST_F (FileReplacement, TheUpdateCacheKeepsItsLastGoodEntry)
{
    const auto file = UpdateCache::getCacheFile();
    UpdateCache::Entry good;
    good.lastCheckMs = 1'800'000'000'000;
    good.status.latestVersion = "1.0.2";
    ASSERT_TRUE (UpdateCache::write (file, good));
    const auto before = file.loadFileAsString();

    auto next = good;
    next.status.latestVersion = "1.0.3";
    EXPECT_FALSE (UpdateCache::write (file, next, halfThenFull));
    EXPECT_FALSE (UpdateCache::write (file, next, shortButClaimsSuccess));
    EXPECT_EQ (file.loadFileAsString(), before);
    EXPECT_EQ (filesIn (file.getParentDirectory()), juce::StringArray ("update-cache.json"));
}

// A rename that fails is reported and leaves the old file: the framework's move would
// instead delete the target and copy the new bytes in, which a full disk turns into a loss.
TEST_F (FileReplacement, ARenameThatFailsIsReportedAndNeverCopies)
{
    ASSERT_TRUE (target.replaceWithText (kGood));
    const std::string next (100, 'y');

    const auto replaced = replaceFileContents (target, next.data(), next.size(), writeThroughStream, crossDevice);
    EXPECT_FALSE (replaced);
    EXPECT_EQ (replaced.getErrorMessage(), "the file could not be replaced (Invalid cross-device link)");
    EXPECT_EQ (target.loadFileAsString(), kGood);
    EXPECT_EQ (filesIn (home.folder), juce::StringArray ("Groove.xml"));
}

// The real rename between two filesystems: refused, both files as they were.
TEST_F (FileReplacement, TheSystemRenameRefusesAnotherFilesystem)
{
    const juce::File otherFilesystem ("/dev/shm");
    struct stat here
    {
    }, there {};
    if (::stat (home.folder.getFullPathName().toRawUTF8(), &here) != 0
        || ::stat (otherFilesystem.getFullPathName().toRawUTF8(), &there) != 0 || here.st_dev == there.st_dev)
        GTEST_SKIP() << "no second filesystem at /dev/shm here";

    const auto elsewhere = otherFilesystem.getNonexistentChildFile ("selmo-rename-", ".xml");
    ASSERT_TRUE (elsewhere.replaceWithText ("<SelmoState Category=\"Other\"/>"));
    ASSERT_TRUE (target.replaceWithText (kGood));

    EXPECT_FALSE (renameInOneStep (elsewhere, target));
    EXPECT_EQ (target.loadFileAsString(), kGood);
    EXPECT_TRUE (elsewhere.existsAsFile());
    elsewhere.deleteFile();
}
} // namespace selmo::test
