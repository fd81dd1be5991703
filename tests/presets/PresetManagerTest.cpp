/*
 * Tests the preset manager against a temporary home folder, with the factory presets installed
 * before every test, so any list starts with 66 factory entries and user entries follow from index
 * 66. Each test drives the manager's save, load, delete, list, export and import calls and then
 * checks the files below the home, the processor's state and name, the echo reset request and the
 * events the manager announces. Export and import go through the fake chooser: the call only
 * stores an answer, and the test runs that answer later to stand in for the dialog closing. A
 * failure is expected to leave state, name and files exactly as they were.
 */
#include "PresetTestSupport.h"

#include "presets/PresetFiles.h"

namespace selmo::test
{
namespace
{
    class PresetManagerTest : public PresetFixture
    {
    protected:
        // Several tests expect the current name to read "Kick-Off" and the factory files to exist
        // before they act, so the base setup must run first and the install must follow it.
        void SetUp() override
        {
            PresetFixture::SetUp();
            manager->installFactoryPresets();
        }

        // The single-line XML of the whole state joined to the current name, so comparing two of
        // these catches a change to any saved value or to the name at once.
        juce::String stateText() const
        {
            return processor->stateToXml()->toString (juce::XmlElement::TextFormat().singleLine()) + "|"
                   + processor->getCurrentPresetName();
        }

        // Builds the path directly, with no name check, so tests can put files where the manager
        // would refuse to write or would not write itself.
        juce::File userFile (const juce::String& name) const { return presetsFolder().getChildFile (name + ".xml"); }
    };
} // namespace

//==============================================================================
TEST_F (PresetManagerTest, SaveWritesTheDeclarationCrLfLinesAndTheUserCategory)
{
    setParam ("spin", -40.0f);
    ASSERT_TRUE (manager->savePreset ("Groove"));

    juce::MemoryBlock bytes;
    ASSERT_TRUE (userFile ("Groove").loadFileAsData (bytes));
    const auto text = bytes.toString();
    // The exact start pins the declaration, an empty line and CR LF breaks; a writer using bare LF
    // would fail here before the line checks below.
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<SelmoState ")) << text;
    EXPECT_TRUE (text.endsWith ("</SelmoState>\r\n"));
    // Removing every CR LF pair first means any LF or CR still found was a lone break; none may
    // remain.
    EXPECT_EQ (text.replace ("\r\n", "").indexOfChar ('\n'), -1) << "every line ends in CR LF";
    EXPECT_EQ (text.replace ("\r\n", "").indexOfChar ('\r'), -1);

    const auto root = juce::parseXML (text);
    ASSERT_NE (root, nullptr);
    // The last two attributes must be the version and then the category, so the category is added
    // after everything the state itself writes.
    EXPECT_EQ (root->getAttributeName (root->getNumAttributes() - 2), "selmoStateVersion");
    EXPECT_EQ (root->getAttributeName (root->getNumAttributes() - 1), "Category");
    EXPECT_EQ (root->getStringAttribute ("Category"), "User");
    EXPECT_EQ (root->getChildByAttribute ("id", "spin")->getDoubleAttribute ("value"), -40.0);
    EXPECT_EQ (processor->getCurrentPresetName(), "Groove");

    // Nothing else was left beside it (the temporary file is gone).
    EXPECT_EQ (
        presetsFolder().findChildFiles (juce::File::findFiles, false, "*", juce::File::FollowSymlinks::no).size(), 1);
}

TEST_F (PresetManagerTest, SaveAnnouncesTheListWithTheNewUserEntry)
{
    ASSERT_TRUE (manager->savePreset ("alpha"));
    // One save gives exactly one announcement, carrying the full list under "presets": 66 factory
    // rows plus the new user row.
    ASSERT_EQ (events.size(), 1);
    const auto rows = describe (events[0]["presets"]);
    EXPECT_EQ (rows.size(), 67);
    EXPECT_EQ (rows[66], "alpha|User|u");

    ASSERT_TRUE (manager->savePreset ("Bravo"));
    const auto userRows = describe (manager->getPresetList());
    // By plain byte order "Bravo" would come first, since 'B' is 66 and 'a' is 97; ignoring case
    // compares 'a' with 'b', so "alpha" stays at index 66.
    EXPECT_EQ (userRows[66], "alpha|User|u"); // letter case ignored in the order
    EXPECT_EQ (userRows[67], "Bravo|User|u");
}

TEST_F (PresetManagerTest, SavedPresetLoadsBackWithItsCurve)
{
    processor->setPencilCurve ("0,0.1,0.5,0.9,1,0.2");
    setParam ("loft", 33.0f);
    ASSERT_TRUE (manager->savePreset ("Arc"));
    const auto curve = processor->getPencilCurve();

    // Loading a factory preset between the save and the reload proves the curve and "loft" come
    // back from the file, not from what was still in the processor.
    ASSERT_TRUE (manager->loadPreset ("Kick-Off"));
    EXPECT_FALSE (processor->hasDrawnCurve());
    EXPECT_EQ (valueOf ("loft"), 55.0f);

    ASSERT_TRUE (manager->loadPreset ("Arc"));
    EXPECT_EQ (valueOf ("loft"), 33.0f);
    EXPECT_EQ (processor->getPencilCurve(), curve);
    EXPECT_EQ (processor->getCurrentPresetName(), "Arc");
}

// A folder named "Blocked.xml", holding a file so it cannot be replaced, stands where the preset
// file would go.
TEST_F (PresetManagerTest, SaveThatCannotWriteKeepsTheCurrentName)
{
    // A folder in the file's place: the write fails, and the name must say so.
    ASSERT_TRUE (userFile ("Blocked").getChildFile ("inside.txt").create());
    EXPECT_FALSE (manager->savePreset ("Blocked"));
    EXPECT_EQ (processor->getCurrentPresetName(), "Kick-Off");
    EXPECT_TRUE (userFile ("Blocked").isDirectory());
}

TEST_F (PresetManagerTest, EmptyNameSavesLoadsAndDeletesNothing)
{
    // An empty name must fail in all three calls with no announcement, no echo reset request and
    // no change to state or name.
    const auto before = stateText();
    EXPECT_FALSE (manager->savePreset (""));
    EXPECT_FALSE (manager->loadPreset (""));
    EXPECT_FALSE (manager->deletePreset (""));
    EXPECT_TRUE (events.isEmpty());
    EXPECT_FALSE (processor->echo.isResetPending());
    EXPECT_EQ (stateText(), before);
}

//==============================================================================
TEST_F (PresetManagerTest, LoadClearsTheEchoThroughTheAudioThreadRequest)
{
    ASSERT_FALSE (processor->echo.isResetPending());
    // A load only raises the reset request; the echo itself is cleared later, on the audio side.
    ASSERT_TRUE (manager->loadPreset ("Phantom Cathedral"));
    EXPECT_TRUE (processor->echo.isResetPending());
    EXPECT_EQ (valueOf ("keeper"), 4.0f);
    EXPECT_EQ (processor->getCurrentPresetName(), "Phantom Cathedral");

    // The processor is prepared before the block is processed; the request stays pending until a
    // block runs and is cleared by it.
    prepare();
    juce::AudioBuffer<float> block (2, 64);
    block.clear();
    juce::MidiBuffer midi;
    processor->processBlock (block, midi);
    EXPECT_FALSE (processor->echo.isResetPending()); // taken by the next block
}

TEST_F (PresetManagerTest, FactoryPresetShadowsAUserFileOfTheSameName)
{
    // A file put there by hand, or by a version that still saved under factory names:
    // projects rely on the factory preset answering for its name.
    setParam ("spin", -90.0f);
    // The user file holds a full state with spin at -90, yet loading the name must give the
    // factory value 60.
    auto state = processor->stateToXml();
    ASSERT_TRUE (state->writeTo (userFile ("Kick-Off")));
    ASSERT_TRUE (manager->loadPreset ("Kick-Off"));
    EXPECT_EQ (valueOf ("spin"), 60.0f);
}

// Such a preset would be written and listed, but loading its name would always give the
// factory preset or the defaults: the save is refused and says why.
class ReservedName : public PresetManagerTest, public ::testing::WithParamInterface<const char*>
{
};

// Each name is a factory name in any letter case, or "Default Setting" in either case; the save
// must fail, name the rejected text, ask for another name and leave files, state and list
// untouched.
TEST_P (ReservedName, SaveIsRefusedWithAMessageAndChangesNothing)
{
    setParam ("spin", -90.0f);
    const auto filesBefore = filesBelowHome();
    const auto before = stateText();

    // The outcome is read both as a boolean and through its message text.
    const auto outcome = manager->savePreset (GetParam());
    EXPECT_FALSE (outcome);
    EXPECT_TRUE (outcome.message.contains (GetParam())) << outcome.message;
    EXPECT_TRUE (outcome.message.contains ("Choose another name")) << outcome.message;

    // Comparing every file below the home, not just the presets folder, shows that nothing was
    // written anywhere.
    EXPECT_EQ (filesBelowHome(), filesBefore);
    EXPECT_EQ (stateText(), before);
    EXPECT_FALSE (describe (manager->getPresetList()).contains (juce::String (GetParam()) + "|User|u"));
}

INSTANTIATE_TEST_SUITE_P (Names, ReservedName,
                          ::testing::Values ("Kick-Off", "kick-off", "Keeper's Save", "CHOP & CHANGE",
                                             "Default Setting", "default setting"));

// The curve, parameters and name are all changed first so the check can tell a reset from values
// that were already at their defaults.
TEST_F (PresetManagerTest, DefaultSettingResetsEveryParameterAndKeepsTheCurve)
{
    processor->setPencilCurve ("0,0.5,1,0.5");
    setParam ("spin", 12.0f);
    setParam ("outputLevel", -6.0f);
    setParam ("keeper", 3.0f);

    ASSERT_TRUE (manager->loadPreset ("Default Setting"));
    // Each parameter's normalised value must sit within 1e-6 of its default; the parameter name,
    // up to 64 characters, labels any failure.
    for (auto* parameter : processor->getParameters())
        EXPECT_NEAR (parameter->getValue(), parameter->getDefaultValue(), 1.0e-6f) << parameter->getName (64);
    EXPECT_TRUE (processor->hasDrawnCurve());
    EXPECT_EQ (processor->getCurrentPresetName(), "Default Setting");
    EXPECT_TRUE (processor->echo.isResetPending());
}

// Unlike saving, where "default setting" is refused, loading matches the built-in name only in its
// exact case: with no such file the load fails and nothing changes.
TEST_F (PresetManagerTest, DefaultSettingInOtherLetterCaseIsAnOrdinaryMissingName)
{
    const auto before = stateText();
    EXPECT_FALSE (manager->loadPreset ("default setting"));
    EXPECT_EQ (stateText(), before);
}

namespace
{
    struct BrokenFile
    {
        const char* label;
        // A null text means the test writes no file, so the load meets a missing name.
        const char* text; // nullptr: no file at all
    };

    // Lets the test framework print a case by its label instead of its raw bytes.
    void PrintTo (const BrokenFile& c, std::ostream* os) { *os << c.label; }
} // namespace

class BrokenPresetFile : public PresetManagerTest, public ::testing::WithParamInterface<BrokenFile>
{
};

TEST_P (BrokenPresetFile, LeavesStateAndNameAsTheyWere)
{
    // Only cases with text write "Broken.xml"; the missing case writes nothing.
    if (GetParam().text != nullptr)
    {
        ASSERT_TRUE (userFile ("Broken").replaceWithText (GetParam().text));
    }
    // Spin is changed after the file is written so the snapshot holds a state that differs from
    // the file's and from the defaults.
    setParam ("spin", 21.0f);
    const auto before = stateText();

    EXPECT_FALSE (manager->loadPreset ("Broken"));
    EXPECT_EQ (stateText(), before);
    EXPECT_EQ (processor->getCurrentPresetName(), "Kick-Off");
}

// The label becomes each generated test's name, so labels must be unique and valid as test names.
INSTANTIATE_TEST_SUITE_P (
    Files, BrokenPresetFile,
    ::testing::Values (BrokenFile { "missing", nullptr }, BrokenFile { "notXml", "spin = 12" },
                       BrokenFile { "truncated", "<SelmoState selmoStateVersion=\"2\"><PARAM id=\"spin\" value=" },
                       BrokenFile { "foreignRoot", "<Patch><PARAM id=\"spin\" value=\"-99\"/></Patch>" },
                       BrokenFile { "entityBomb", "<!DOCTYPE s [<!ENTITY a \"aaaa\">]><SelmoState>&a;</SelmoState>" }),
    [] (const ::testing::TestParamInfo<BrokenFile>& testCase) { return std::string (testCase.param.label); });

// A file that does not parse is still listed with category "User"; an empty category stays empty;
// a name starting with a dot is skipped. That gives 66 + 3 = 69 rows, sorted Blank, Low, Scratch.
TEST_F (PresetManagerTest, UnparsableUserFileIsListedUnderItsFoldersCategory)
{
    ASSERT_TRUE (userFile ("Scratch").replaceWithText ("not xml"));
    ASSERT_TRUE (userFile ("Low").replaceWithText ("<SelmoState Category=\"Bass\"/>"));
    ASSERT_TRUE (userFile ("Blank").replaceWithText ("<SelmoState Category=\"\"/>"));
    ASSERT_TRUE (presetsFolder().getChildFile (".Low_temp99.xml").replaceWithText ("<SelmoState/>"));

    const auto rows = describe (manager->getPresetList());
    ASSERT_EQ (rows.size(), 69);
    EXPECT_EQ (rows[66], "Blank||u");
    EXPECT_EQ (rows[67], "Low|Bass|u");
    EXPECT_EQ (rows[68], "Scratch|User|u");
}

//==============================================================================
TEST_F (PresetManagerTest, DeleteRemovesOnlyTheUserFileAndAnnouncesIt)
{
    ASSERT_TRUE (manager->savePreset ("Gone"));
    // The save's own announcement is cleared so the count below reflects only the deletes.
    events.clear();

    EXPECT_TRUE (manager->deletePreset ("Gone"));
    EXPECT_FALSE (userFile ("Gone").exists());
    ASSERT_EQ (events.size(), 1);
    EXPECT_EQ (describe (events[0]["presets"]).size(), 66);
    // Deleting the preset whose name is shown does not change the shown name.
    EXPECT_EQ (processor->getCurrentPresetName(), "Gone"); // the name shown stays

    EXPECT_FALSE (manager->deletePreset ("Kick-Off")); // a factory name: nothing in the factory folder goes
    EXPECT_TRUE (factoryFolder().getChildFile ("Kick-Off.xml").existsAsFile());
    // The refused factory delete still adds one event, bringing the count from 1 to 2.
    EXPECT_EQ (events.size(), 2);
}

TEST_F (PresetManagerTest, DeleteLeavesAFolderOfThatNameAlone)
{
    // A folder named "Shelf.xml" sits where the preset file would be; delete must fail and leave
    // it.
    ASSERT_TRUE (userFile ("Shelf").createDirectory());
    EXPECT_FALSE (manager->deletePreset ("Shelf"));
    EXPECT_TRUE (userFile ("Shelf").isDirectory());
}

//==============================================================================
class TraversalName : public PresetManagerTest, public ::testing::WithParamInterface<const char*>
{
};

TEST_P (TraversalName, CreatesReadsAndDeletesNothing)
{
    const juce::String name (GetParam());
    // Bait outside the folder at every place such a name could reach.
    const auto bait = "<SelmoState selmoStateVersion=\"2\"><PARAM id=\"spin\" value=\"-99\"/></SelmoState>";
    // Each bait file holds a valid state with spin at -99, so a load that reached one would show
    // in the state snapshot.
    for (const auto& f : { presetsFolder().getSiblingFile ("Escape.xml"), home.folder.getChildFile ("notes.xml"),
                           home.folder.getChildFile ("Escape.xml") })
        ASSERT_TRUE (f.replaceWithText (bait));
    const auto filesBefore = filesBelowHome();
    const auto before = stateText();

    // All three calls must fail; unlike a refused factory delete, none of them announces anything.
    EXPECT_FALSE (manager->savePreset (name));
    EXPECT_FALSE (manager->loadPreset (name));
    EXPECT_FALSE (manager->deletePreset (name));

    EXPECT_EQ (filesBelowHome(), filesBefore);
    EXPECT_EQ (stateText(), before);
    EXPECT_FALSE (processor->echo.isResetPending());
    EXPECT_TRUE (events.isEmpty());
}

// The names cover parent steps, absolute and home paths, a subfolder, both separators, a drive
// prefix, a line break and a leading dot.
INSTANTIATE_TEST_SUITE_P (Names, TraversalName,
                          ::testing::Values ("../Escape", "../../../notes", "/tmp/Escape", "~/Escape",
                                             "Factory/Kick-Off", "..", ".", "..\\Escape", "C:Escape", "Line\nBreak",
                                             ".Hidden"));

TEST_F (PresetManagerTest, FactoryLikeNamesWithPunctuationStillWork)
{
    // Each name resembles a factory name or holds punctuation but is not reserved, so save, load
    // and delete must all succeed and the file must carry that exact name.
    for (const auto* name : { "Keeper's Own", "Cut & Paste", "909 Dive-Bomb", "Mix v1.2", "Kick-Off 2" })
    {
        ASSERT_TRUE (manager->savePreset (name)) << name;
        EXPECT_TRUE (userFile (name).existsAsFile()) << name;
        EXPECT_TRUE (manager->loadPreset (name)) << name;
        EXPECT_TRUE (manager->deletePreset (name)) << name;
    }
}

//==============================================================================
TEST_F (PresetManagerTest, DefaultPresetLoadsOnceForAFreshInstance)
{
    setParam ("spin", -10.0f);
    // On a fresh instance the first call loads "Kick-Off", replacing spin -10 with the factory 60.
    manager->loadDefaultPresetIfNeeded();
    EXPECT_EQ (valueOf ("spin"), 60.0f);
    EXPECT_EQ (processor->getCurrentPresetName(), "Kick-Off");

    setParam ("spin", -10.0f);
    // The second call finds the default already loaded and keeps the changed spin.
    manager->loadDefaultPresetIfNeeded(); // a second editor
    EXPECT_EQ (valueOf ("spin"), -10.0f);
}

TEST_F (PresetManagerTest, DefaultPresetIsNotLoadedAfterAHostRestore)
{
    setParam ("spin", -10.0f);
    juce::MemoryBlock chunk;
    // A state saved and restored as a host would do counts as a restore, after which the default
    // preset must not be loaded over it.
    processor->getStateInformation (chunk);
    processor->setStateInformation (chunk.getData(), (int) chunk.getSize());

    manager->loadDefaultPresetIfNeeded();
    EXPECT_EQ (valueOf ("spin"), -10.0f);
}

//==============================================================================
TEST_F (PresetManagerTest, ExportAndImportRoundTripTheStateOfTheMoment)
{
    setParam ("spin", -25.0f);
    processor->setPencilCurve ("0,0.3,1,0.7");
    // The state is taken when export is called; the change just after it must not appear in the
    // exported file.
    manager->exportPresetToFile();
    setParam ("spin", 80.0f); // after the dialog opened: not exported
    ASSERT_EQ (chooser->exportAnswers.size(), 1u);

    const auto chosen = home.folder.getChildFile ("Mix.old");
    // Running the stored answer stands in for the user choosing "Mix.old"; the written file is
    // "Mix.xml" and no "Mix.old" is made.
    chooser->exportAnswers[0](chosen);
    const auto exported = home.folder.getChildFile ("Mix.xml");
    ASSERT_TRUE (exported.existsAsFile());
    EXPECT_FALSE (chosen.exists());
    const auto root = juce::parseXML (exported);
    ASSERT_NE (root, nullptr);
    EXPECT_FALSE (root->hasAttribute ("Category"));
    EXPECT_TRUE (exported.loadFileAsString().contains ("\r\n"));

    manager->loadPreset ("Kick-Off");
    processor->setCurrentPresetName ("Before Import");
    // Drains the requests left by the load so the check after the import sees only the request the
    // import raised.
    while (processor->echo.isResetPending())
        processor->echo.serviceResetRequest();

    manager->importPresetFromFile();
    ASSERT_EQ (chooser->importAnswers.size(), 1u);
    chooser->importAnswers[0](exported);
    EXPECT_EQ (valueOf ("spin"), -25.0f);
    EXPECT_TRUE (processor->hasDrawnCurve());
    EXPECT_TRUE (processor->echo.isResetPending());
    // An import applies the state but keeps the shown name, and copies nothing into the presets
    // folder.
    EXPECT_EQ (processor->getCurrentPresetName(), "Before Import");
    EXPECT_EQ (presetsFolder().findChildFiles (juce::File::findFiles, false, "*").size(), 0); // not copied in
}

TEST_F (PresetManagerTest, ExportWithoutAnExtensionAppendsXmlAndACancelWritesNothing)
{
    // Each export call stores its own answer, so two calls give two answers that can be run in any
    // order.
    manager->exportPresetToFile();
    manager->exportPresetToFile();
    ASSERT_EQ (chooser->exportAnswers.size(), 2u);
    chooser->exportAnswers[0](home.folder.getChildFile ("Groove"));
    EXPECT_TRUE (home.folder.getChildFile ("Groove.xml").existsAsFile());

    const auto filesBefore = filesBelowHome();
    // A default-constructed file is what a cancelled dialog gives; nothing may be written for it.
    chooser->exportAnswers[1](juce::File());
    EXPECT_EQ (filesBelowHome(), filesBefore);
}

TEST_F (PresetManagerTest, ImportOfAForeignFileOrAFolderChangesNothing)
{
    const auto foreign = home.folder.getChildFile ("other.xml");
    ASSERT_TRUE (foreign.replaceWithText ("<Patch><PARAM id=\"spin\" value=\"-99\"/></Patch>"));
    const auto before = stateText();

    // A foreign root element, a folder, a missing file and an empty file are each tried through a
    // fresh import, whose answer is the last one stored.
    for (const auto& chosen : { foreign, home.folder, home.folder.getChildFile ("missing.xml"), juce::File() })
    {
        manager->importPresetFromFile();
        chooser->importAnswers.back() (chosen);
    }
    EXPECT_EQ (stateText(), before);
    EXPECT_FALSE (processor->echo.isResetPending());
}

TEST_F (PresetManagerTest, ImportAnsweredAfterTheEditorClosedDoesNothing)
{
    const auto file = home.folder.getChildFile ("late.xml");
    setParam ("spin", -33.0f);
    ASSERT_TRUE (processor->stateToXml()->writeTo (file));
    setParam ("spin", 0.0f);

    manager->importPresetFromFile();
    // The answer is copied out before the manager is destroyed; running it afterwards must not
    // apply the file, so spin stays 0.
    auto answer = chooser->importAnswers[0];
    manager.reset();
    answer (file);
    EXPECT_EQ (valueOf ("spin"), 0.0f);
}
} // namespace selmo::test

namespace selmo::test
{
//==============================================================================
// A file whose extension is written in capitals is listed under its name; loading and
// deleting that name reach that very file.
TEST_F (PresetManagerTest, AnUpperCaseExtensionLoadsSavesAndDeletesTheListedFile)
{
    setParam ("spin", -55.0f);
    auto state = processor->stateToXml();
    // Written straight through the state's XML, bypassing the manager, so the upper-case extension
    // is kept on disk.
    const auto shouting = presetsFolder().getChildFile ("Pad.XML");
    ASSERT_TRUE (state->writeTo (shouting));
    setParam ("spin", 10.0f);
    ASSERT_TRUE (describe (manager->getPresetList()).contains ("Pad|User|u"));

    ASSERT_TRUE (manager->loadPreset ("Pad"));
    EXPECT_EQ (valueOf ("spin"), -55.0f);
    EXPECT_EQ (processor->getCurrentPresetName(), "Pad");

    setParam ("spin", 20.0f);
    // Saving the listed name must overwrite "Pad.XML" rather than add a second "Pad.xml"; the
    // count and the file's new spin value show which happened.
    ASSERT_TRUE (manager->savePreset ("Pad")); // the listed file, not a second "Pad"
    const auto rows = describe (manager->getPresetList());
    EXPECT_EQ (std::count (rows.begin(), rows.end(), juce::String ("Pad|User|u")), 1);
    EXPECT_TRUE (shouting.loadFileAsString().contains ("value=\"20.0\"")) << shouting.loadFileAsString();

    ASSERT_TRUE (manager->deletePreset ("Pad"));
    EXPECT_FALSE (shouting.exists());
    EXPECT_FALSE (userFile ("Pad").exists());
    EXPECT_FALSE (describe (manager->getPresetList()).contains ("Pad|User|u"));
    // The file is gone and the name is matched in its exact case, so "pad" finds nothing.
    EXPECT_FALSE (manager->loadPreset ("pad")); // the name, not its letters in any case
}

// A stray huge ".xml" file: the list leaves it out without reading it whole, loading its
// name is refused, and import refuses it with a message the page shows.
TEST_F (PresetManagerTest, FilesLargerThanAnyPresetAreLeftOutAndRefused)
{
    setParam ("spin", -66.0f);
    auto text = processor->stateToXml()->toString();
    setParam ("spin", 0.0f);
    // A state that would parse and apply, padded past the bound with white space.
    text = text.replace ("<SelmoState ", "<SelmoState " + juce::String::repeatedString (" ", 1024 * 1024) + " ");
    const auto huge = userFile ("Huge");
    ASSERT_TRUE (huge.replaceWithText (text));
    ASSERT_GT (huge.getSize(), presets::kMaxPresetFileBytes);
    // Removing runs of 1024 spaces takes out 1024 of them, 1,048,576 spaces, and leaves a run of
    // 2, so "Small" holds the same state at a normal size.
    ASSERT_TRUE (userFile ("Small").replaceWithText (text.replace (juce::String::repeatedString (" ", 1024), "")));

    const auto rows = describe (manager->getPresetList());
    EXPECT_FALSE (rows.contains ("Huge|User|u"));
    EXPECT_TRUE (rows.contains ("Small|User|u"));

    const auto before = stateText();
    // The load must fail and its message must say "too large", with state and name unchanged.
    const auto loaded = manager->loadPreset ("Huge");
    EXPECT_FALSE (loaded);
    EXPECT_TRUE (loaded.message.contains ("too large")) << loaded.message;
    EXPECT_EQ (stateText(), before);

    events.clear();
    manager->importPresetFromFile();
    // Import has no return value; its refusal arrives as one event whose "message" says "too
    // large".
    chooser->importAnswers.back() (huge);
    EXPECT_EQ (stateText(), before);
    ASSERT_EQ (events.size(), 1);
    EXPECT_TRUE (events[0]["message"].toString().contains ("too large")) << events[0]["message"].toString();

    ASSERT_TRUE (manager->loadPreset ("Small"));
    EXPECT_EQ (valueOf ("spin"), -66.0f);
}

TEST_F (PresetManagerTest, EveryFailureSaysWhatWentWrongAndSuccessSaysNothing)
{
    ASSERT_TRUE (userFile ("Blocked").getChildFile ("inside.txt").create());
    ASSERT_TRUE (userFile ("Notes").replaceWithText ("<Patch/>"));

    // Each outcome is a distinct failure: a blocked write, a path name, a missing file, a foreign
    // root, a missing delete and a factory delete.
    for (const auto& outcome :
         { manager->savePreset ("Blocked"), manager->savePreset ("a/b"), manager->loadPreset ("Missing"),
           manager->loadPreset ("Notes"), manager->deletePreset ("Missing"), manager->deletePreset ("Kick-Off") })
    {
        EXPECT_FALSE (outcome);
        EXPECT_TRUE (outcome.message.isNotEmpty());
    }

    // The three calls run in order, so the load and delete find the file the save made.
    for (const auto& outcome :
         { manager->savePreset ("Fine"), manager->loadPreset ("Fine"), manager->deletePreset ("Fine") })
    {
        EXPECT_TRUE (outcome);
        EXPECT_TRUE (outcome.message.isEmpty()) << outcome.message;
    }
}
} // namespace selmo::test
