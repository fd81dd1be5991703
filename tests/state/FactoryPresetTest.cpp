/*
 * Checks the 66 factory presets compiled into PresetData, by byte order, resource name, lookup,
 * content and loading. The helper tables hold what each preset must carry: its category, whether
 * it has a drawn curve, its envelope times, and a holdPos entry. displayName, bytesOf and
 * presetXml turn a table index into the file's name, its text, or its parsed XML, and indexOf maps
 * a name back to that index. The FactoryPreset suite runs each check once for every index. The
 * later tests load named presets into the fixture's processor with applyStateXml and read back
 * parameter values.
 */
#include "StateTestSupport.h"

#include <PresetData.h>

#include <map>
#include <set>

namespace selmo::test
{
namespace
{
    // Must equal PresetData::namedResourceListSize; every loop below indexes the PresetData arrays
    // up to this count.
    constexpr int kPresetCount = 66;

    // Category of every factory preset, and which ones carry a drawn curve.
    const std::map<juce::String, juce::String>& categories()
    {
        // Built once on the first call, as a function-local static, and maps each preset's display
        // name to its category.
        static const std::map<juce::String, juce::String> table = []
        {
            std::map<juce::String, juce::String> t;
            // The ten rows list 66 names. A name listed twice would collapse into one map key, and
            // the set comparison in the first test would then fail.
            const std::pair<const char*, std::vector<const char*>> rows[] {
                { "Featured", { "Keeper's Save", "Kick-Off", "Long Ball", "Under the Lights", "Zigzag Runner" } },
                { "Vocals", { "Chop & Change", "Corner Whip", "One-Two", "Touchline" } },
                { "Synth & Keys",
                  { "Curly Playmaker", "EP Tremolo Tight", "Nutmeg", "Rhodes Drift", "Slow Burn Striker",
                    "Synth Laidback SC", "The Feint", "Wing Play" } },
                { "Guitar",
                  { "AG Slap Back", "Guitar Delay Vibe", "Guitar Dot Delay", "Guitar Heaven", "Guitar Shimmer",
                    "Overlapping Boomerang", "Overlapping Run", "Rockabilly Slap", "Whammy Dive" } },
                { "Bass",
                  { "808 Bass Exciter", "808 Dive-Bomb", "808 Vibrato", "Bassline Sidechain Wobble",
                    "Penalty Spot Pulse", "Sub Anchor" } },
                { "Drums & Percussion",
                  { "Drum Exciter", "Fade-Away Header", "Hat-Trick Sweep", "Kick Launcher", "Stepovers",
                    "Strobe Striker", "Trap Hat Shuffle", "Volley Smash", "Volley Snap", "Wall Slap" } },
                { "Pads & Ambient",
                  { "Last Line of Defense", "Phantom Cathedral", "Ripple Bed", "Slow Tide", "Stoppage Time",
                    "Wide Overlap" } },
                { "FX & Transitions",
                  { "Bicycle Kick", "Breakdown Descent", "Diving Header", "Downfield Sweep", "Keeper Punt",
                    "Kick-Off Riser", "Last-Minute Winner", "Lo-Fi Radio Tuner", "Rainbow Throw", "The Build-Up" } },
                { "Characters", { "Delka", "Hoppy", "Lil Ghost", "Star Buddy", "Sweetheart" } },
                { "Wildcards", { "Off the Crossbar", "Penalty Shootout", "Sunday League" } },
            };
            for (const auto& [category, names] : rows)
                for (auto* name : names)
                    t[juce::CharPointer_UTF8 (name)] = category;
            return t;
        }();
        return table;
    }

    // Presets that must end in a PencilCurve element and switch pencilActive and pencilLock on;
    // every other preset must have neither.
    const std::set<juce::String> kWithCurve {
        "Zigzag Runner",
        "Chop & Change",
        "Corner Whip",
        "The Feint",
        "AG Slap Back",
        "Guitar Dot Delay",
        "Guitar Heaven",
        "Overlapping Boomerang",
        "Whammy Dive",
        "808 Bass Exciter",
        "808 Dive-Bomb",
        "808 Vibrato",
        "Bassline Sidechain Wobble",
        "Penalty Spot Pulse",
        "Drum Exciter",
        "Stepovers",
        "Strobe Striker",
        "Trap Hat Shuffle",
        "Ripple Bed",
        "Slow Tide",
        "Breakdown Descent",
        "Kick-Off Riser",
        "Last-Minute Winner",
        "Lo-Fi Radio Tuner",
        "Rainbow Throw",
        "The Build-Up",
        "Delka",
        "Hoppy",
        "Lil Ghost",
        "Star Buddy",
        "Sweetheart",
    };

    // Presets that carry the envelope times but no output or save level.
    const std::set<juce::String> kWithKickTimesOnly {
        "Bicycle Kick",     "Fade-Away Header",  "Keeper Punt", "Kick Launcher",  "Last-Minute Winner",
        "Penalty Shootout", "Slow Burn Striker", "Stepovers",   "Strobe Striker", "Volley Snap",
    };

    // Presets whose file holds a holdPos entry. The processor has no such parameter, so loading
    // skips it.
    const std::set<juce::String> kWithHoldPosition {
        "AG Slap Back",     "Drum Exciter",  "EP Tremolo Tight", "Guitar Delay Vibe",
        "Guitar Dot Delay", "Guitar Heaven", "Guitar Shimmer",
    };

    // The four ids whose presence the group test checks, and whose kept or loaded values the load
    // test checks.
    const char* const kLevelIds[] { "kickAttack", "kickRelease", "saveLevel", "outputLevel" };

    juce::String displayName (int index)
    {
        // dropLastCharacters (4) removes the ".xml" extension, so "Kick-Off.xml" becomes
        // "Kick-Off".
        return juce::String (juce::CharPointer_UTF8 (PresetData::originalFilenames[index])).dropLastCharacters (4);
    }

    juce::String bytesOf (int index)
    {
        int size = 0;
        // The lookup goes by the resource name at the same index, not the file name; it reports
        // the length through size.
        const auto* data = PresetData::getNamedResource (PresetData::namedResourceList[index], size);
        return juce::String::fromUTF8 (data, size);
    }

    std::unique_ptr<juce::XmlElement> presetXml (int index) { return selmo::state::parseStateText (bytesOf (index)); }

    int indexOf (const juce::String& name)
    {
        // A linear search by display name. On a miss the test is marked failed but goes on with
        // index 0, so the lines after it still run.
        for (int i = 0; i < kPresetCount; ++i)
            if (displayName (i) == name)
                return i;
        ADD_FAILURE() << "no preset " << name;
        return 0;
    }

    //==============================================================================

    TEST (FactoryPresetTable, HoldsTheSixtySixPresetsInByteOrder)
    {
        // ASSERT rather than EXPECT, so the loops below never read past the table.
        ASSERT_EQ (PresetData::namedResourceListSize, kPresetCount);

        std::set<juce::String> names;
        for (int i = 0; i < kPresetCount; ++i)
        {
            names.insert (displayName (i));
            if (i > 0)
            {
                // strcmp compares raw bytes, so digits sort before capitals and capitals before
                // lower case, with "808 Bass Exciter" first. Being strictly less also rules out a
                // repeated file name.
                EXPECT_LT (std::strcmp (PresetData::originalFilenames[i - 1], PresetData::originalFilenames[i]), 0);
            }
        }
        std::set<juce::String> expected;
        for (const auto& [name, category] : categories())
            expected.insert (name);
        // Every preset must have a category, and every name in the category table must have a
        // preset.
        EXPECT_EQ (names, expected);
    }

    TEST (FactoryPresetTable, ResourceNamesDropPunctuation)
    {
        // The rules these pairs show: a space or dot becomes an underscore, while '&', the
        // apostrophe and '-' are dropped. A leading digit gets an underscore in front, so "808
        // Dive-Bomb.xml" becomes "_808_DiveBomb_xml".
        const std::pair<const char*, const char*> pairs[] { { "Chop & Change.xml", "Chop__Change_xml" },
                                                            { "Keeper's Save.xml", "Keepers_Save_xml" },
                                                            { "808 Dive-Bomb.xml", "_808_DiveBomb_xml" },
                                                            { "Kick-Off.xml", "KickOff_xml" } };
        for (const auto& [file, resource] : pairs)
        {
            // indexOf finds the index by display name, so each file name and its resource name are
            // checked at that same index.
            const auto i = indexOf (juce::String (file).dropLastCharacters (4));
            EXPECT_STREQ (PresetData::originalFilenames[i], file);
            EXPECT_STREQ (PresetData::namedResourceList[i], resource);
        }
    }

    TEST (FactoryPresetTable, LooksUpResourceNamesOnly)
    {
        int size = -1;
        const auto* data = PresetData::getNamedResource ("KickOff_xml", size);
        ASSERT_NE (data, nullptr);
        EXPECT_EQ (size, 1324);
        // The byte just past the reported size is zero, so the text is also null-terminated.
        EXPECT_EQ (data[size], 0);

        // The file name, an empty name and a name in the wrong case all miss, so the lookup is
        // exact and case-sensitive. A miss also sets size to 0.
        for (const char* name : { "Kick-Off.xml", "", "kickoff_xml" })
        {
            size = -1;
            EXPECT_EQ (PresetData::getNamedResource (name, size), nullptr) << name;
            EXPECT_EQ (size, 0) << name;
        }
        size = -1;
        EXPECT_EQ (PresetData::getNamedResource (nullptr, size), nullptr);
        EXPECT_EQ (size, 0);
    }

    TEST (FactoryPresetTable, KickOffIsExactlyTheDefaultPreset)
    {
        // The Kick-Off file's parameters in its own order. The expected text below is built from
        // them, so the comparison also checks the order, the layout and the number format.
        const std::pair<const char*, int> values[] {
            { "spin", 60 },
            { "loft", 55 },
            { "speed", 2 },
            { "power", 50 },
            { "mix", 63 },
            { "color", 38 },
            { "panRange", 55 },
            { "filterRange", 50 },
            { "dopplerRange", 25 },
            { "save", 55 },
            { "keeperPos", 60 },
            { "saveTime", 300 },
            { "saveFeedback", 45 },
            { "saveTone", 50 },
            { "shimmerPitch", 12 },
            { "width", 100 },
            { "kickSensitivity", 55 },
            { "strikerChaos", 0 },
            { "keeperChance", 0 },
            { "lfoWave", 0 },
            { "mode", 0 },
            { "background", 1 },
            { "voicing", 0 },
            { "character", 0 },
            { "keeper", 0 },
            { "space", 0 },
            { "saveTimeMode", 0 },
            { "syncDiv", 4 },
            { "saveSyncDiv", 7 },
            { "tempoSync", 0 },
            { "trigger", 0 },
            { "pencilActive", 0 },
            { "pencilLock", 0 },
            { "lowAnchor", 0 },
        };
        // An XML declaration, then a blank line, then a root element with Category written before
        // selmoStateVersion, and children indented by two spaces.
        juce::String expected = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n"
                                "<SelmoState Category=\"Featured\" selmoStateVersion=\"2\">\n";
        for (const auto& [id, value] : values)
            expected << "  <PARAM id=\"" << id << "\" value=\"" << value << "\"/>\n";
        expected << "</SelmoState>\n";

        const auto actual = bytesOf (indexOf ("Kick-Off"));
        // The same 1324 bytes the raw lookup reported for "KickOff_xml".
        EXPECT_EQ (actual.getNumBytesAsUTF8(), (size_t) 1324);
        EXPECT_EQ (actual, expected);
    }

    TEST (FactoryPresetTable, OnlySynthLaidbackWritesItsVersionFirst)
    {
        for (int i = 0; i < kPresetCount; ++i)
        {
            const auto rootLine = juce::StringArray::fromLines (bytesOf (i))[2];
            const bool versionFirst = rootLine.startsWith ("<SelmoState selmoStateVersion=");
            EXPECT_EQ (versionFirst, displayName (i) == "Synth Laidback SC") << displayName (i);
        }
    }

    //==============================================================================

    class FactoryPreset : public StateFixture, public ::testing::WithParamInterface<int>
    {
    protected:
        // The test parameter is a preset's index in the PresetData tables.
        juce::String name() const { return displayName (GetParam()); }
    };

    TEST_P (FactoryPreset, HasItsCategoryVersionAndCurveMark)
    {
        auto xml = presetXml (GetParam());
        ASSERT_NE (xml, nullptr) << name();
        EXPECT_EQ (xml->getTagName(), "SelmoState");
        EXPECT_EQ (xml->getStringAttribute ("Category"), categories().at (name()));
        EXPECT_EQ (xml->getStringAttribute ("selmoStateVersion"), "2");
        EXPECT_FALSE (xml->hasAttribute ("selmoPreset"));

        const bool marked = kWithCurve.count (name()) > 0;
        auto* curve = xml->getChildByName ("PencilCurve");
        EXPECT_EQ (curve != nullptr, marked);
        if (curve != nullptr)
        {
            // The curve must be the last child. Its n and dims attributes say 256 points of two
            // values each, and its text always has the same length.
            EXPECT_EQ (curve, xml->getChildElement (xml->getNumChildElements() - 1));
            EXPECT_EQ (curve->getStringAttribute ("n"), "256");
            EXPECT_EQ (curve->getStringAttribute ("dims"), "2");
            EXPECT_EQ (curve->getAllSubText().length(), 2732);
        }

        const auto* active = xml->getChildByAttribute ("id", "pencilActive");
        const auto* lock = xml->getChildByAttribute ("id", "pencilLock");
        ASSERT_TRUE (active != nullptr && lock != nullptr);
        // Both ids are present in every preset, and both are on (above 0.5) exactly when the
        // preset has a curve.
        EXPECT_EQ (active->getDoubleAttribute ("value") > 0.5, marked);
        EXPECT_EQ (lock->getDoubleAttribute ("value") > 0.5, marked);
    }

    TEST_P (FactoryPreset, CarriesTheLevelsAndEnvelopeTimesItsGroupCarries)
    {
        auto xml = presetXml (GetParam());
        ASSERT_NE (xml, nullptr);

        std::set<juce::String> present;
        for (auto* id : kLevelIds)
            if (xml->getChildByAttribute ("id", id) != nullptr)
                present.insert (id);

        EXPECT_EQ (xml->getChildByAttribute ("id", "holdPos") != nullptr, kWithHoldPosition.count (name()) > 0);

        // Kick-times presets carry only kickAttack and kickRelease. Any other preset carries none
        // of the four ids, all four, or only the two levels.
        if (kWithKickTimesOnly.count (name()) > 0)
        {
            EXPECT_EQ (present, (std::set<juce::String> { "kickAttack", "kickRelease" }));
        }
        else if (! present.empty())
        {
            const std::set<juce::String> levelsOnly { "saveLevel", "outputLevel" };
            EXPECT_TRUE (present.size() == 4 || present == levelsOnly) << name();
        }
    }

    TEST_P (FactoryPreset, LoadsAndKeepsWhatItDoesNotCarry)
    {
        // These values are set before loading, so that an id the file leaves out can be seen to
        // keep its value rather than fall back to a default.
        setParam ("kickAttack", 120.0f);
        setParam ("kickRelease", 400.0f);
        setParam ("saveLevel", 130.0f);
        setParam ("outputLevel", -6.0f);
        std::map<juce::String, float> before;
        for (auto* id : kLevelIds)
            before[id] = valueOf (id);

        auto xml = presetXml (GetParam());
        ASSERT_NE (xml, nullptr);
        // Loading state must not rename the current preset.
        processor->setCurrentPresetName ("Untouched");
        processor->applyStateXml (*xml);

        EXPECT_EQ (processor->getCurrentPresetName(), "Untouched");
        EXPECT_EQ (processor->hasDrawnCurve(), kWithCurve.count (name()) > 0);

        for (auto* id : kLevelIds)
        {
            const auto* element = xml->getChildByAttribute ("id", id);
            // There are three cases: an id the file leaves out keeps its prior value, an id with
            // no value returns to its default, and an id with a value takes it. The tolerance of
            // 0.051 allows for snapping to the parameter's step.
            if (element == nullptr)
            {
                EXPECT_FLOAT_EQ (valueOf (id), before[id]) << name() << " " << id;
            }
            else if (! element->hasAttribute ("value"))
            {
                EXPECT_FLOAT_EQ (valueOf (id), defaultOf (*processor, id)) << name() << " " << id;
            }
            else
            {
                EXPECT_NEAR (valueOf (id), element->getDoubleAttribute ("value"), 0.051) << name() << " " << id;
            }
        }

        // Every parameter the file names holds the file's value (snapped to its step).
        for (auto* child : xml->getChildWithTagNameIterator ("PARAM"))
        {
            const auto id = child->getStringAttribute ("id");
            // holdPos is skipped because the processor has no parameter by that name, as the Drum
            // Exciter test shows.
            if (id == "holdPos" || ! child->hasAttribute ("value"))
                continue;
            EXPECT_NEAR (valueOf (id.toRawUTF8()), child->getDoubleAttribute ("value"), 0.051) << name() << " " << id;
        }
    }

    // One instance runs per index from 0 to 65. The name generator keeps only ASCII letters and
    // digits, because Google Test accepts only those and underscores; for example, "Keeper's Save"
    // becomes "KeepersSave".
    INSTANTIATE_TEST_SUITE_P (All, FactoryPreset, ::testing::Range (0, kPresetCount),
                              [] (const auto& test)
                              {
                                  return displayName (test.param)
                                      .retainCharacters (
                                          "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789")
                                      .toStdString();
                              });

    //==============================================================================
    // The presets sound like their names.

    using FactoryPresetSound = StateFixture;

    TEST_F (FactoryPresetSound, TellingPresetsMakeTheirMainChoices)
    {
        // Each case loads one preset and checks a few of its ids for exact values.
        const std::pair<const char*, std::map<const char*, float>> cases[] {
            { "Zigzag Runner", { { "pencilActive", 1 }, { "pencilLock", 1 }, { "tempoSync", 1 }, { "syncDiv", 10 } } },
            { "Phantom Cathedral", { { "keeper", 4 }, { "space", 3 }, { "voicing", 2 }, { "save", 70 } } },
            { "Wall Slap", { { "keeper", 1 }, { "saveTimeMode", 2 }, { "tempoSync", 1 } } },
            { "Kick Launcher", { { "mode", 1 } } },
            { "Sunday League", { { "character", 3 }, { "keeperChance", 60 }, { "strikerChaos", 100 } } },
            { "Sub Anchor", { { "lowAnchor", 1 }, { "voicing", 1 }, { "background", 3 } } },
        };
        for (const auto& [preset, expected] : cases)
        {
            processor->applyStateXml (*presetXml (indexOf (preset)));
            for (const auto& [id, value] : expected)
                EXPECT_FLOAT_EQ (valueOf (id), value) << preset << " " << id;
        }
    }

    TEST_F (FactoryPresetSound, KickTimedPresetsLaunchOnKicks)
    {
        // Every preset that carries only the envelope times must set mode to 1, the same mode Kick
        // Launcher sets.
        for (const auto& preset : kWithKickTimesOnly)
        {
            processor->applyStateXml (*presetXml (indexOf (preset)));
            EXPECT_FLOAT_EQ (valueOf ("mode"), 1.0f) << preset;
        }
    }

    TEST_F (FactoryPresetSound, ZigzagRunnerZigzags)
    {
        processor->applyStateXml (*presetXml (indexOf ("Zigzag Runner")));
        const auto numbers = juce::StringArray::fromTokens (processor->getPencilCurve(), ",", {});
        // 256 points of two values each, comma-separated; the loop reads the even tokens, the
        // first value of each point.
        ASSERT_EQ (numbers.size(), 512);

        // A turn is a change between rising and falling, and flat steps keep the last direction.
        // For example, 0.2, 0.5, 0.5, 0.3 counts one turn.
        int turns = 0, direction = 0;
        float low = 1.0f, high = 0.0f;
        for (int k = 1; k < 256; ++k)
        {
            const auto x = numbers[2 * k].getFloatValue(), previous = numbers[2 * k - 2].getFloatValue();
            low = juce::jmin (low, x);
            high = juce::jmax (high, x);
            const int now = x > previous ? 1 : (x < previous ? -1 : 0);
            if (now != 0 && direction != 0 && now != direction)
                ++turns;
            if (now != 0)
                direction = now;
        }
        EXPECT_GE (turns, 4);
        EXPECT_GT (high - low, 0.6f); // it crosses most of the stereo field
    }

    TEST_F (FactoryPresetSound, PhantomCathedralIsAShimmeringPlateBehindTheSound)
    {
        processor->applyStateXml (*presetXml (indexOf ("Phantom Cathedral")));
        EXPECT_GE (valueOf ("save"), 50.0f); // the echo is open
        EXPECT_GT (valueOf ("mix"), 0.0f);
        EXPECT_NE (valueOf ("shimmerPitch"), 0.0f);
    }

    TEST_F (FactoryPresetSound, DrumExciterResetsTheEnvelopeTimesAndIgnoresHoldPos)
    {
        setParam ("kickAttack", 250.0f);
        setParam ("kickRelease", 700.0f);
        processor->applyStateXml (*presetXml (indexOf ("Drum Exciter")));
        // Drum Exciter carries its envelope times, so they replace the 250 and 700 set just
        // before.
        EXPECT_FLOAT_EQ (valueOf ("kickAttack"), 5.0f);
        EXPECT_FLOAT_EQ (valueOf ("kickRelease"), 50.0f);
        // Its file holds a holdPos entry, yet no parameter by that name exists after loading.
        EXPECT_EQ (processor->apvts.getParameter ("holdPos"), nullptr);
    }

    TEST_F (FactoryPresetSound, KickOffKeepsTheOutputLevel)
    {
        setParam ("outputLevel", -6.0f);
        processor->applyStateXml (*presetXml (indexOf ("Kick-Off")));
        // Kick-Off's file has no outputLevel entry, so the level set before loading survives.
        EXPECT_FLOAT_EQ (valueOf ("outputLevel"), -6.0f);
    }

    TEST_F (FactoryPresetSound, PresetWithoutCurveRemovesTheDrawnOne)
    {
        // Rainbow Throw is loaded first, so that a drawn curve and pencilActive are on before a
        // curveless preset has to clear them.
        processor->applyStateXml (*presetXml (indexOf ("Rainbow Throw")));
        EXPECT_TRUE (processor->hasDrawnCurve());
        EXPECT_FLOAT_EQ (valueOf ("pencilActive"), 1.0f);

        processor->applyStateXml (*presetXml (indexOf ("Long Ball")));
        EXPECT_FALSE (processor->hasDrawnCurve());
        EXPECT_FLOAT_EQ (valueOf ("pencilActive"), 0.0f);
    }
} // namespace
} // namespace selmo::test
