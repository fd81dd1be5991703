// Applying a space's parameters as one set (each layout worked out once) must leave the reverb
// rendering exactly what applying them one by one leaves, from every space to every other,
// with and without a clear, at odd rates and block sizes.
#include "reverb/SpaceReverb.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace
{
using vrb::SpaceReverb;

struct RateBlock
{
    double rate; // Hz
    int block; // samples
};

/** Every fixed space and Ethereal, by index (the last one is Ethereal). */
const SpaceReverb::Config& space (int index)
{
    return index < SpaceReverb::kConfigCount ? SpaceReverb::kConfigs[(size_t) index] : SpaceReverb::kEthereal;
}

class ConfigSet : public ::testing::TestWithParam<RateBlock>
{
protected:
    void SetUp() override
    {
        asSet.prepare (GetParam().rate, GetParam().block);
        oneByOne.prepare (GetParam().rate, GetParam().block);
        ASSERT_TRUE (asSet.hasEngine());
    }

    void apply (int index, bool clear)
    {
        asSet.applyConfigBody (space (index), SpaceReverb::Applying::AsOneSet);
        oneByOne.applyConfigBody (space (index), SpaceReverb::Applying::OneByOne);
        if (clear)
        {
            asSet.clearBuffers();
            oneByOne.clearBuffers();
        }
    }

    /** One block of noise through both; false when any bit differs. */
    bool sameBlock()
    {
        const int n = GetParam().block;
        std::uniform_real_distribution<float> uniform (-0.5f, 0.5f);
        std::vector<float> in ((size_t) n), setL ((size_t) n), setR ((size_t) n), oneL ((size_t) n), oneR ((size_t) n);
        for (auto& x : in)
            x = uniform (generator);
        asSet.processWet (in.data(), in.data(), setL.data(), setR.data(), n);
        oneByOne.processWet (in.data(), in.data(), oneL.data(), oneR.data(), n);
        const auto bytes = (size_t) n * sizeof (float);
        return std::memcmp (setL.data(), oneL.data(), bytes) == 0 && std::memcmp (setR.data(), oneR.data(), bytes) == 0;
    }

    /** Enough blocks for anything a change left different in the rings to come round. */
    int blocksBeyondTheLongestLine() const
    {
        constexpr double kSeconds = 1.6; // beyond the longest line and its spread
        return (int) (kSeconds * GetParam().rate) / GetParam().block + 1;
    }

    SpaceReverb asSet, oneByOne;
    std::mt19937 generator { 23 };
};

TEST_P (ConfigSet, EveryChangeOfSpaceRendersAsOneByOne)
{
    // Without clears, whatever a change left different would stay in the rings and, once the
    // longest lines have gone round, be heard: so only a few changes clear, and a long
    // stretch follows the last one.
    constexpr int kSpaces = SpaceReverb::kConfigCount + 1; // the fixed ones and Ethereal
    int changes = 0;
    for (int from = 0; from < kSpaces; ++from)
        for (int to = 0; to < kSpaces; ++to)
        {
            apply (from, ++changes % 37 == 0);
            ASSERT_TRUE (sameBlock()) << "in space " << from;
            apply (to, ++changes % 37 == 0);
            ASSERT_TRUE (sameBlock()) << "from space " << from << " to " << to;
        }
    for (int b = 0; b < blocksBeyondTheLongestLine(); ++b)
        ASSERT_TRUE (sameBlock()) << "block " << b << " after the last change";
}

TEST_P (ConfigSet, ASetThatReseedsBetweenLineSettingsRendersAsOneByOne)
{
    // The line layout owed by the first setting depends on the diffuser seeds that the second
    // one changes: it has to be worked out before them, as one by one.
    for (auto* reverb : { &asSet, &oneByOne })
    {
        const bool set = reverb == &asSet;
        auto& core = *reverb->engine;
        if (set)
        {
            core.left.BeginSettings();
            core.right.BeginSettings();
        }
        core.SetNormalisedParameter (LineDelayMs, 0.3);
        core.SetNormalisedParameter (LateDiffusionSeed, 0.555);
        core.SetNormalisedParameter (LineDecaySeconds, 0.6);
        core.SetNormalisedParameter (TapLengthMs, 0.2);
        core.SetNormalisedParameter (TapSeed, 0.777);
        if (set)
        {
            core.left.EndSettings();
            core.right.EndSettings();
        }
    }
    for (int b = 0; b < blocksBeyondTheLongestLine(); ++b)
        ASSERT_TRUE (sameBlock()) << "block " << b;
}

INSTANTIATE_TEST_SUITE_P (RatesAndBlocks, ConfigSet,
                          ::testing::Values (RateBlock { 48000.0, 64 }, RateBlock { 44100.0, 97 },
                                             RateBlock { 96000.0, 512 }, RateBlock { 3414.0, 7 }));
} // namespace
