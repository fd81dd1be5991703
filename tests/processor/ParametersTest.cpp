/*
 * Checks the parameter layout a fresh SelmoProcessor gives the host against a table of IDs, names,
 * kinds, ranges, steps, skews, defaults and labels, compared entry by entry in host order. Further
 * tests check three things. Each ParamIndex constant must find the parameter named after it. The
 * skewed ranges must map their defaults and midpoints to the stated normalised and real values.
 * Choice items, step snapping and value text must come out as expected. Each test uses its
 * fixture's own processor, so nothing set in one test reaches another.
 */
#include "state/Parameters.h"
#include "processor/ParameterSnapshot.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
// Which JUCE class an entry must be: Float is checked as AudioParameterFloat, Choice as
// AudioParameterChoice, Switch as AudioParameterBool; only Float entries have their interval and
// skew compared.
enum class Kind
{
    Float,
    Choice,
    Switch
};

// One row of the expected layout, holding real values and not normalised ones: minimum and maximum
// are compared with the range's start and end, and defaultValue with the stored default converted
// back from 0..1.
struct Expected
{
    const char* id;
    const char* name;
    Kind kind;
    // interval and skew are read only for Kind::Float; for choices and switches the test never
    // compares them.
    float minimum, maximum, interval, skew, defaultValue;
    // Compared with getLabel(); choices and switches carry an empty label.
    const char* label;
};

// The host-visible layout, in host order. Choices list their item count as
// maximum and their default index; switches are 0..1, default off.
const Expected kLayout[] = {
    { "spin", "Spin", Kind::Float, -100, 100, 0.1f, 1, 50, "%" },
    { "speed", "Speed", Kind::Float, 0.1f, 20, 0.01f, 0.4f, 2, "Hz" },
    { "power", "Power", Kind::Float, 0, 100, 0.1f, 1, 45, "%" },
    { "mix", "Mix", Kind::Float, 0, 100, 0.1f, 1, 100, "%" },
    { "color", "Color", Kind::Float, 0, 100, 0.1f, 1, 0, "%" },
    { "lfoWave", "LFO Wave", Kind::Choice, 0, 2, 1, 1, 0, "" },
    { "tempoSync", "Tempo Sync", Kind::Switch, 0, 1, 1, 1, 0, "" },
    { "syncDiv", "Sync Division", Kind::Choice, 0, 12, 1, 1, 4, "" },
    { "mode", "Mode", Kind::Choice, 0, 1, 1, 1, 0, "" },
    { "panRange", "Pan Range", Kind::Float, 0, 100, 0.1f, 1, 80, "%" },
    { "filterRange", "Filter Range", Kind::Float, 0, 100, 0.1f, 1, 60, "%" },
    { "dopplerRange", "Doppler Range", Kind::Float, 0, 100, 0.1f, 1, 30, "%" },
    { "trigger", "Kick!", Kind::Switch, 0, 1, 1, 1, 0, "" },
    { "kickSensitivity", "Kick Sensitivity", Kind::Float, 0, 100, 0.1f, 1, 55, "%" },
    { "kickAttack", "Kick Attack", Kind::Float, 0, 500, 0.1f, 0.35f, 5, "ms" },
    { "kickRelease", "Kick Release", Kind::Float, 0, 1000, 0.1f, 0.35f, 50, "ms" },
    { "save", "Save", Kind::Float, 0, 100, 0.1f, 1, 0, "%" },
    { "keeperPos", "Keeper Pos", Kind::Float, 0, 100, 0.1f, 1, 64, "%" },
    { "saveTimeMode", "Save Time Mode", Kind::Choice, 0, 2, 1, 1, 0, "" },
    { "saveTime", "Save Time", Kind::Float, 10, 1500, 1, 0.4f, 300, "ms" },
    { "saveSyncDiv", "Save Sync Division", Kind::Choice, 0, 12, 1, 1, 7, "" },
    { "saveFeedback", "Save Feedback", Kind::Float, 0, 100, 0.1f, 1, 60, "%" },
    { "saveTone", "Save Tone", Kind::Float, 0, 100, 0.1f, 1, 50, "%" },
    { "saveLevel", "Save Level", Kind::Float, 0, 150, 0.1f, 1, 100, "%" },
    { "outputLevel", "Output Level", Kind::Float, -24, 12, 0.1f, 1, 0, "dB" },
    { "shimmerPitch", "Shimmer Pitch", Kind::Float, -24, 24, 1, 1, 12, "st" },
    { "space", "Space", Kind::Choice, 0, 4, 1, 1, 0, "" },
    { "width", "Width", Kind::Float, 0, 200, 1, 1, 100, "%" },
    { "lowAnchor", "Low Anchor", Kind::Switch, 0, 1, 1, 1, 0, "" },
    { "background", "Background", Kind::Choice, 0, 3, 1, 1, 1, "" },
    { "voicing", "Voicing", Kind::Choice, 0, 5, 1, 1, 0, "" },
    { "pencilActive", "Pencil", Kind::Switch, 0, 1, 1, 1, 0, "" },
    { "pencilLock", "Pencil Lock", Kind::Switch, 0, 1, 1, 1, 0, "" },
    { "loft", "Loft", Kind::Float, -100, 100, 0.1f, 1, 0, "%" },
    { "character", "Character", Kind::Choice, 0, 4, 1, 1, 0, "" },
    { "strikerChaos", "Striker Chaos", Kind::Float, 0, 100, 0.1f, 1, 0, "%" },
    { "keeperChance", "Keeper Chance", Kind::Float, 0, 100, 0.1f, 1, 0, "%" },
    { "keeper", "Keeper", Kind::Choice, 0, 4, 1, 1, 0, "" },
};

// Holds one default-constructed processor; gtest builds a new fixture for each test, so a value
// changed in one test never shows in another.
class ParameterLayout : public ::testing::Test
{
protected:
    SelmoProcessor processor;
};

TEST_F (ParameterLayout, HostSeesEveryParameterInOrderWithItsRangeDefaultAndLabel)
{
    const auto& params = processor.getParameters();
    // ASSERT ends the test on a count mismatch, so kLayout[index] in the loop below is always in
    // range.
    ASSERT_EQ (params.size(), (int) std::size (kLayout));

    for (int index = 0; index < params.size(); ++index)
    {
        const auto& expected = kLayout[index];
        SCOPED_TRACE (expected.id);
        // Every host parameter must be a RangedAudioParameter; ASSERT_NE ends the test before a
        // null pointer would be used.
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (params[index]);
        ASSERT_NE (ranged, nullptr);
        EXPECT_EQ (ranged->getParameterID(), expected.id);
        EXPECT_EQ (selmo::parameterIDsInOrder()[index], expected.id); // the engine's reads go by this list
        // getName takes a maximum length; 100 is more than any name in the table, so the whole
        // name is compared.
        EXPECT_EQ (ranged->getName (100), expected.name);
        EXPECT_EQ (ranged->getLabel(), expected.label);
        EXPECT_EQ (ranged->getVersionHint(), 1);
        EXPECT_TRUE (ranged->isAutomatable());
        EXPECT_FALSE (ranged->isMetaParameter());

        const auto& range = ranged->getNormalisableRange();
        EXPECT_FLOAT_EQ (range.start, expected.minimum);
        EXPECT_FLOAT_EQ (range.end, expected.maximum);
        // The default is held normalised; converting it back through the range gives the real
        // default, so speed's stored 0.3908 must come back as 2 Hz.
        EXPECT_FLOAT_EQ (range.convertFrom0to1 (ranged->getDefaultValue()), expected.defaultValue);

        switch (expected.kind)
        {
            case Kind::Float:
                ASSERT_NE (dynamic_cast<juce::AudioParameterFloat*> (ranged), nullptr);
                EXPECT_FLOAT_EQ (range.interval, expected.interval);
                EXPECT_FLOAT_EQ (range.skew, expected.skew);
                // The skew runs from the range's start and is not mirrored about its centre; the
                // midpoint values in the skew test depend on that.
                EXPECT_FALSE (range.symmetricSkew);
                break;
            case Kind::Choice:
                ASSERT_NE (dynamic_cast<juce::AudioParameterChoice*> (ranged), nullptr);
                break;
            case Kind::Switch:
                ASSERT_NE (dynamic_cast<juce::AudioParameterBool*> (ranged), nullptr);
                break;
        }
    }
    // Ties kNumParameters to the length of the ID list that the loop above checked entry by entry.
    EXPECT_EQ (selmo::parameterIDsInOrder().size(), selmo::kNumParameters);
}

// The engine reads a parameter later in the block by its place in the host
// order (ParamIndex): each index, by its name, must find the parameter of that
// ID. The list is by name, in any order; the names are the IDs themselves.
TEST_F (ParameterLayout, EveryEngineIndexFindsTheParameterItIsNamedAfter)
{
    // Pairs a ParamIndex constant with its own name as text; that text is the parameter ID the
    // index must lead to.
    struct Index
    {
        int index;
        const char* id;
    };
// #name turns the argument into a string, so SELMO_INDEX (spin) gives { selmo::ParamIndex::spin,
// "spin" } and the index and its ID can never be spelled differently.
#define SELMO_INDEX(name) \
    Index { selmo::ParamIndex::name, #name }
    const Index indices[] = {
        SELMO_INDEX (spin),         SELMO_INDEX (speed),
        SELMO_INDEX (power),        SELMO_INDEX (mix),
        SELMO_INDEX (color),        SELMO_INDEX (lfoWave),
        SELMO_INDEX (tempoSync),    SELMO_INDEX (syncDiv),
        SELMO_INDEX (mode),         SELMO_INDEX (panRange),
        SELMO_INDEX (filterRange),  SELMO_INDEX (dopplerRange),
        SELMO_INDEX (trigger),      SELMO_INDEX (kickSensitivity),
        SELMO_INDEX (kickAttack),   SELMO_INDEX (kickRelease),
        SELMO_INDEX (save),         SELMO_INDEX (keeperPos),
        SELMO_INDEX (saveTimeMode), SELMO_INDEX (saveTime),
        SELMO_INDEX (saveSyncDiv),  SELMO_INDEX (saveFeedback),
        SELMO_INDEX (saveTone),     SELMO_INDEX (saveLevel),
        SELMO_INDEX (outputLevel),  SELMO_INDEX (shimmerPitch),
        SELMO_INDEX (space),        SELMO_INDEX (width),
        SELMO_INDEX (lowAnchor),    SELMO_INDEX (background),
        SELMO_INDEX (voicing),      SELMO_INDEX (pencilActive),
        SELMO_INDEX (pencilLock),   SELMO_INDEX (loft),
        SELMO_INDEX (character),    SELMO_INDEX (strikerChaos),
        SELMO_INDEX (keeperChance), SELMO_INDEX (keeper),
    };
#undef SELMO_INDEX

    const auto& params = processor.getParameters();
    // Three checks together mean the indices cover every parameter exactly once: the counts are
    // equal, each index is in range, and no index repeats.
    ASSERT_EQ ((int) std::size (indices), params.size()); // an index for every parameter
    std::set<int> taken;
    for (const auto& entry : indices)
    {
        SCOPED_TRACE (entry.id);
        // The range checks come before params[entry.index] is read, so a bad index fails the test
        // instead of reading past the array.
        ASSERT_GE (entry.index, 0);
        ASSERT_LT (entry.index, params.size());
        EXPECT_EQ (dynamic_cast<juce::RangedAudioParameter*> (params[entry.index])->getParameterID(), entry.id);
        // std::set::insert sets .second to false when the index is already present, which catches
        // two names mapped to one index.
        EXPECT_TRUE (taken.insert (entry.index).second) << "two names share index " << entry.index;
    }
}

// Covers the four Float ranges with a skew other than 1; with skew s, convertTo0to1 gives ((v -
// start) / (end - start)) raised to s.
TEST_F (ParameterLayout, SkewedDefaultsAndMidpointsMatchTheirNormalisedValues)
{
    struct Case
    {
        const char* id;
        float real;
        float normalised;
    };
    // For speed: (2 - 0.1) / 19.9 = 0.0955, raised to 0.4, gives 0.3908. For kickAttack: 5 / 500 =
    // 0.01, raised to 0.35, gives 0.1995. The 1e-4 tolerance matches the four digits given.
    const Case cases[] = { { "speed", 2.0f, 0.3908f },
                           { "kickAttack", 5.0f, 0.1995f },
                           { "kickRelease", 50.0f, 0.3505f },
                           { "saveTime", 300.0f, 0.5196f } };
    for (const auto& c : cases)
    {
        auto* p = processor.apvts.getParameter (c.id);
        EXPECT_NEAR (p->convertTo0to1 (c.real), c.normalised, 1.0e-4f) << c.id;
        // The stored default must sit at that same normalised point, so the table's real default
        // and its skewed position agree.
        EXPECT_NEAR (p->getDefaultValue(), c.normalised, 1.0e-4f) << c.id;
    }

    // Gives the real value at normalised 0.5 through the skew, either as it comes out or snapped
    // to the range's interval.
    const auto midpoint = [this] (const char* id, bool snapped)
    {
        const auto& range = processor.apvts.getParameter (id)->getNormalisableRange();
        const float value = range.convertFrom0to1 (0.5f);
        return snapped ? range.snapToLegalValue (value) : value;
    };
    // 0.5 raised to 1 / 0.4 is 0.1768, and 0.1 + 0.1768 * 19.9 = 3.618; speed's 0.01 step snaps
    // that to 3.62.
    EXPECT_NEAR (midpoint ("speed", false), 3.618f, 1.0e-3f);
    EXPECT_NEAR (midpoint ("speed", true), 3.62f, 1.0e-4f);
    // saveTime: 10 + 0.1768 * 1490 = 273.4, which its 1 ms step snaps to 273.
    EXPECT_NEAR (midpoint ("saveTime", false), 273.4f, 0.05f);
    EXPECT_NEAR (midpoint ("saveTime", true), 273.0f, 1.0e-4f);
}

TEST_F (ParameterLayout, ChoicesListTheirItemsAndValuesSnapToTheirSteps)
{
    // Reads the item list straight from the AudioParameterChoice; the cast is to that class
    // because the layout test checks each of these IDs is a choice.
    auto items = [this] (const char* id)
    { return dynamic_cast<juce::AudioParameterChoice*> (processor.apvts.getParameter (id))->choices; };
    EXPECT_EQ (items ("syncDiv").joinIntoString (","), "1/1,1/2,1/2D,1/2T,1/4,1/4D,1/4T,1/8,1/8D,1/8T,1/16,1/16T,1/32");
    // Both sync-division parameters must offer the same item list.
    EXPECT_EQ (items ("saveSyncDiv"), items ("syncDiv"));
    EXPECT_EQ (items ("space").joinIntoString (","), "Ethereal,Gated Space,Gated Amb.,Long Plate,Epic Hall");
    EXPECT_EQ (items ("voicing").joinIntoString (","), "Auto,Luminescent,Iridescent,Radiant,Luster,Dark Essence");
    EXPECT_EQ (items ("keeper").joinIntoString (","), "Classic,Wall,Turbo,Bounce,Phantom");
    EXPECT_EQ (items ("character").joinIntoString (","), "Manual,Curly,Rocket,Lofty,Jinx");
    EXPECT_EQ (items ("background").joinIntoString (","), "Dawn,Noon,Dusk,Night");
    EXPECT_EQ (items ("lfoWave").joinIntoString (","), "Sine,Triangle,Saw");
    EXPECT_EQ (items ("saveTimeMode").joinIntoString (","), "Flight,Free,Sync");

    auto* saveTime = processor.apvts.getParameter ("saveTime");
    // Asks for 300.4 ms; the 1 ms interval snaps it, so the raw value the tree stores reads
    // exactly 300.
    saveTime->setValueNotifyingHost (saveTime->convertTo0to1 (300.4f));
    EXPECT_FLOAT_EQ (processor.apvts.getRawParameterValue ("saveTime")->load(), 300.0f);

    // The text carries no decimals for saveTime, two for speed and one for spin, in line with
    // their steps of 1, 0.01 and 0.1; speed and spin are still at their defaults of 2 and 50.
    EXPECT_EQ (processor.apvts.getParameter ("saveTime")->getCurrentValueAsText(), "300");
    EXPECT_EQ (processor.apvts.getParameter ("speed")->getCurrentValueAsText(), "2.00");
    EXPECT_EQ (processor.apvts.getParameter ("spin")->getCurrentValueAsText(), "50.0");
}
} // namespace
