#include "state/StateTestSupport.h"

#include <limits>

// A NaN or an infinity may reach a parameter from a host state, a preset file
// or a host's automation. It must never reach the engine: the output stays
// finite while it is there, and once the values are valid again the plug-in
// sounds exactly as an instance that never saw it.

namespace selmo::test
{
namespace
{
    constexpr double kRate = 48000.0;
    constexpr int kBlock = 512;
    constexpr int kStretch = 16 * kBlock; // samples rendered before, during and after the bad value

    /** A state far from the defaults, with the echo, the shimmer, the Phantom
        keeper's reverb and the low anchor all busy. */
    const std::pair<const char*, double> kBusyState[] {
        { "spin", 70.0 },        { "speed", 3.7 },          { "power", 80.0 },       { "mix", 90.0 },
        { "color", 40.0 },       { "lfoWave", 1.0 },        { "tempoSync", 0.0 },    { "syncDiv", 6.0 },
        { "mode", 0.0 },         { "panRange", 60.0 },      { "filterRange", 45.0 }, { "dopplerRange", 70.0 },
        { "trigger", 0.0 },      { "kickSensitivity", 40 }, { "kickAttack", 12.0 },  { "kickRelease", 120.0 },
        { "save", 100.0 },       { "keeperPos", 40.0 },     { "saveTimeMode", 1.0 }, { "saveTime", 180.0 },
        { "saveSyncDiv", 5.0 },  { "saveFeedback", 70.0 },  { "saveTone", 35.0 },    { "saveLevel", 120.0 },
        { "outputLevel", -3.0 }, { "shimmerPitch", 7.0 },   { "space", 3.0 },        { "width", 150.0 },
        { "lowAnchor", 1.0 },    { "background", 2.0 },     { "voicing", 3.0 },      { "pencilActive", 0.0 },
        { "pencilLock", 0.0 },   { "loft", 35.0 },          { "character", 0.0 },    { "strikerChaos", 0.0 },
        { "keeperChance", 0.0 }, { "keeper", 4.0 },
    };

    enum class Path
    {
        hostState, // a PARAM value in the host's state chunk
        rawValue // the parameter's value itself, whatever put it there
    };

    struct BadValue
    {
        const char* text;
        float value;
    };

    const BadValue kBadValues[] { { "nan", std::numeric_limits<float>::quiet_NaN() },
                                  { "inf", std::numeric_limits<float>::infinity() },
                                  { "-inf", -std::numeric_limits<float>::infinity() } };

    struct Case
    {
        int parameter; // host order
        BadValue bad;
        Path path;
    };

    std::vector<Case> allCases()
    {
        std::vector<Case> cases;
        for (int index = 0; index < kNumParameters; ++index)
            for (const auto& bad : kBadValues)
                for (auto path : { Path::hostState, Path::rawValue })
                    cases.push_back ({ index, bad, path });
        return cases;
    }

    juce::String busyStateText (const juce::String& badId = {}, const char* badText = nullptr)
    {
        auto xml = StateFixture::stateWith ({});
        for (const auto& [id, value] : kBusyState)
        {
            auto* child = xml->createNewChildElement ("PARAM");
            child->setAttribute ("id", id);
            if (badId == id)
                child->setAttribute ("value", badText);
            else
                child->setAttribute ("value", value);
        }
        return xml->toString();
    }

    class NonFiniteParameter : public StateFixture, public ::testing::WithParamInterface<Case>
    {
    protected:
        const char* id() const { return kBusyState[GetParam().parameter].first; }

        void restore (SelmoProcessor& p, const juce::String& text)
        {
            const auto chunk = chunkOfText (text);
            p.setStateInformation (chunk.getData(), (int) chunk.getSize());
        }

        /** Busy state, a stretch, then the bad value (or, for the reference, what it
            must act as), a stretch, then valid values again and a last stretch, whose
            output is returned. */
        juce::AudioBuffer<float> play (bool withBadValue)
        {
            processor = std::make_unique<SelmoProcessor>();
            prepare (kRate, kBlock);
            restore (*processor, busyStateText());
            EXPECT_TRUE (allFinite (render (noise (kStretch, 1, 0.3f), kBlock)));

            const auto& c = GetParam();
            auto* raw = processor->apvts.getRawParameterValue (id());
            if (c.path == Path::hostState)
            {
                // The bad PARAM keeps the value in force.
                const float before = raw->load();
                restore (*processor, withBadValue ? busyStateText (id(), c.bad.text) : busyStateText());
                EXPECT_EQ (raw->load(), before);
            }
            else
            {
                raw->store (withBadValue ? c.bad.value : defaultOf (*processor, id()));
            }

            EXPECT_TRUE (allFinite (render (noise (kStretch, 2, 0.3f), kBlock)));

            setParam (id(), (float) kBusyState[c.parameter].second);
            restore (*processor, busyStateText());
            return render (noise (kStretch, 3, 0.3f), kBlock);
        }
    };

    TEST_P (NonFiniteParameter, OutputStaysFiniteAndSoundsFreshOnceValid)
    {
        ASSERT_STREQ (id(), parameterIDsInOrder()[GetParam().parameter].toRawUTF8());

        const auto reference = play (false);
        const auto output = play (true);
        ASSERT_TRUE (allFinite (output));

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < kStretch; ++i)
                ASSERT_EQ (output.getSample (c, i), reference.getSample (c, i)) << "channel " << c << ", sample " << i;
    }

    std::string caseName (const ::testing::TestParamInfo<Case>& info)
    {
        const auto& c = info.param;
        const juce::String bad = c.bad.text[0] == '-' ? "MinusInf" : (c.bad.text[0] == 'n' ? "NaN" : "Inf");
        const juce::String path = c.path == Path::hostState ? "InHostState" : "AsRawValue";
        return (juce::String (kBusyState[c.parameter].first) + bad + path).toStdString();
    }

    INSTANTIATE_TEST_SUITE_P (EveryParameter, NonFiniteParameter, ::testing::ValuesIn (allCases()), caseName);
} // namespace
} // namespace selmo::test
