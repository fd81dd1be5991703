#include "PresetTestSupport.h"

namespace selmo::test
{
namespace
{
    constexpr int kFactoryCount = 66;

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
    ASSERT_FALSE (presetsFolder().exists());
    manager->installFactoryPresets();

    EXPECT_TRUE (presetsFolder().isDirectory());
    const auto installed = factoryFolder().findChildFiles (juce::File::findFiles, false, "*");
    EXPECT_EQ (installed.size(), kFactoryCount);
    for (int i = 0; i < PresetData::namedResourceListSize; ++i)
    {
        const auto file = factoryFolder().getChildFile (PresetData::originalFilenames[i]);
        juce::MemoryBlock onDisk;
        ASSERT_TRUE (file.loadFileAsData (onDisk)) << file.getFileName();
        EXPECT_EQ (onDisk, shippedBytes (PresetData::originalFilenames[i])) << file.getFileName();
    }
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

TEST_F (FactoryInstall, MovesAnOldFactoryCopyOutOfThePresetsFolder)
{
    ASSERT_TRUE (presetsFolder().createDirectory());
    const auto oldCopy = presetsFolder().getChildFile ("Kick-Off.xml");
    ASSERT_TRUE (oldCopy.replaceWithText ("<SelmoState Category=\"Featured\" selmoStateVersion=\"2\"/>"));
    const auto secondOld = presetsFolder().getChildFile ("Long Ball.xml");
    ASSERT_TRUE (secondOld.replaceWithText ("not even XML"));

    manager->installFactoryPresets();

    EXPECT_FALSE (oldCopy.exists());
    EXPECT_FALSE (secondOld.exists());
    juce::MemoryBlock factory;
    ASSERT_TRUE (factoryFolder().getChildFile ("Kick-Off.xml").loadFileAsData (factory));
    EXPECT_EQ (factory, shippedBytes ("Kick-Off.xml"));
}

TEST_F (FactoryInstall, AUserPresetNamedLikeAFactoryOneSurvivesTheNextEditor)
{
    manager->installFactoryPresets();
    setParam ("spin", -77.0f);
    ASSERT_TRUE (manager->savePreset ("Kick-Off"));
    const auto saved = presetsFolder().getChildFile ("Kick-Off.xml");
    const auto before = saved.loadFileAsString();

    manager->installFactoryPresets(); // the next editor construction

    ASSERT_TRUE (saved.existsAsFile());
    EXPECT_EQ (saved.loadFileAsString(), before);
    EXPECT_TRUE (describe (manager->getPresetList()).contains ("Kick-Off|User|u"));
}
} // namespace selmo::test
