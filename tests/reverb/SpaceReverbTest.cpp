/*
 * Exercises the reverb's behaviour at 48 kHz and other rates: output and writes when unprepared or
 * given empty lengths, rate rounding, the engine values each space configures, bit-identical
 * output however the input is split or aliased, the exact first wet sample, differing sides,
 * clearing, non-finite input, decay order and length, low-rate stability and rejection of unusable
 * rates. render feeds one input to both sides in repeating block lengths; measuredDecay, energy
 * and bitIdentical reduce outputs to figures the tests check. PreparedReverb gives each test a
 * reverb already prepared at 48 kHz with 512-sample blocks.
 */
#include "reverb/SpaceReverb.h"
#include "ImpulseRender.h"
#include "reverb/ValueTables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

using vrb::SpaceReverb;

namespace
{
constexpr int kReverbRate = 48000; // Hz

// Uniform noise within plus or minus level; the seed makes every run repeat the same signal.
std::vector<float> reverbNoise (size_t length, unsigned seed, float level = 0.5f)
{
    std::mt19937 generator (seed);
    std::uniform_real_distribution<float> uniform (-level, level);
    std::vector<float> signal (length);
    for (auto& sample : signal)
        sample = uniform (generator);
    return signal;
}

struct Stereo
{
    std::vector<float> left, right;
};

/** Renders the input (used for both sides) in blocks of the given lengths, repeated. */
Stereo render (SpaceReverb& reverb, const std::vector<float>& input, const std::vector<int>& blocks)
{
    // Outputs are sized to the input and are fully overwritten by the blocks.
    Stereo out { std::vector<float> (input.size()), std::vector<float> (input.size()) };
    size_t start = 0;
    for (size_t k = 0; start < input.size(); ++k)
    {
        // Block lengths cycle, so {3, 900} gives 3, 900, 3, 900, and so on, with the last block
        // cut to what remains; the list must be non-empty and hold positive lengths, or the loop
        // divides by zero or never advances.
        const auto n = std::min<size_t> (static_cast<size_t> (blocks[k % blocks.size()]), input.size() - start);
        reverb.processWet (input.data() + start, input.data() + start, out.left.data() + start,
                           out.right.data() + start, static_cast<int> (n));
        start += n;
    }
    return out;
}

bool bitIdentical (const std::vector<float>& a, const std::vector<float>& b)
{
    // Sizes must match before memcmp compares raw bytes.
    return a.size() == b.size() && std::memcmp (a.data(), b.data(), a.size() * sizeof (float)) == 0;
}

double energy (const std::vector<float>& signal, size_t from, size_t to)
{
    double sum = 0.0;
    for (size_t i = from; i < to; ++i)
        sum += double (signal[i]) * signal[i];
    return sum;
}

/** Decay time in seconds from the Schroeder integral of a stereo impulse response (the -5 to
    -35 dB span, doubled). */
double measuredDecay (const Stereo& response, int rate)
{
    const size_t n = response.left.size();
    // remaining[i] holds the combined stereo energy from sample i to the end; the extra element is
    // the zero beyond the last sample.
    std::vector<double> remaining (n + 1, 0.0);
    for (size_t i = n; i-- > 0;)
        remaining[i] = remaining[i + 1] + double (response.left[i]) * response.left[i]
                       + double (response.right[i]) * response.right[i];
    double start = -1.0;
    for (size_t i = 0; i < n; ++i)
    {
        // Level relative to the total energy: remaining[i] = remaining[0] / 1000 gives -30 dB.
        const double level = 10.0 * std::log10 (remaining[i] / remaining[0]);
        if (start < 0.0 && level <= -5.0)
            start = double (i);
        if (level <= -35.0)
            return (double (i) - start) / rate * 2.0;
    }
    // A tail that never falls 35 dB reports infinity; a silent response gives NaN levels, which
    // compare false, and ends here too.
    return std::numeric_limits<double>::infinity();
}

class PreparedReverb : public ::testing::Test
{
protected:
    void SetUp() override { reverb.prepare (kReverbRate, 512); }
    SpaceReverb reverb;
};
} // namespace

//==============================================================================
TEST (SpaceReverbUnprepared, RendersZerosAndIgnoresConfigurationAndClearing)
{
    SpaceReverb reverb;
    EXPECT_FALSE (reverb.hasEngine());
    // Before prepare there is no space row and the wet gain is 1.
    EXPECT_EQ (reverb.configId, -1);
    EXPECT_EQ (reverb.wetGain, 1.0f);

    reverb.applyConfigBody (SpaceReverb::kConfigs[3]);
    reverb.clearBuffers();
    // Configuring and clearing without an engine leave the gain unchanged.
    EXPECT_EQ (reverb.wetGain, 1.0f);

    const auto input = reverbNoise (700, 1);
    // Outputs start at 7, so the zeros below prove they were written.
    std::vector<float> left (700, 7.0f), right (700, 7.0f);
    reverb.processWet (input.data(), input.data(), left.data(), right.data(), 700);
    for (size_t i = 0; i < left.size(); ++i)
    {
        ASSERT_EQ (left[i], 0.0f);
        ASSERT_EQ (right[i], 0.0f);
    }
}

TEST (SpaceReverbUnprepared, ZeroOrNegativeLengthWritesNothing)
{
    for (bool prepared : { false, true })
    {
        SpaceReverb reverb;
        if (prepared)
            reverb.prepare (kReverbRate, 512);
        std::vector<float> input (16, 1.0f), left (16, 7.0f), right (16, 7.0f);
        reverb.processWet (input.data(), input.data(), left.data(), right.data(), 0);
        // A negative length is treated like zero.
        reverb.processWet (input.data(), input.data(), left.data(), right.data(), -5);
        for (size_t i = 0; i < left.size(); ++i)
        {
            ASSERT_EQ (left[i], 7.0f);
            ASSERT_EQ (right[i], 7.0f);
        }
    }
}

TEST (SpaceReverbPrepare, RoundsTheRateToWholeHertz)
{
    SpaceReverb reverb;
    reverb.prepare (44100.5, 256);
    ASSERT_TRUE (reverb.hasEngine());
    // The rate is rounded, not truncated: 44100.5 becomes 44101, and the engine's channels receive
    // it.
    EXPECT_EQ (reverb.sampleRate, 44101);
    EXPECT_EQ (reverb.engine->left.sampleRate, 44101);
}

TEST_F (PreparedReverb, StartsWithRowZeroWarmedUpAndSilent)
{
    EXPECT_EQ (reverb.configId, 0);
    EXPECT_EQ (reverb.wetGain, 0.135f);
    // Prepare applies row zero itself, with its gain and 12 delay lines.
    EXPECT_EQ (reverb.engine->left.lineCount, 12);

    const std::vector<float> silence (4096, 0.0f);
    const auto out = render (reverb, silence, { 512 });
    for (size_t i = 0; i < silence.size(); ++i)
    {
        ASSERT_EQ (out.left[i], 0.0f);
        ASSERT_EQ (out.right[i], 0.0f);
    }
    // The warm-up has moved the modulation on from its starting phase.
    EXPECT_NE (reverb.engine->left.lines[0].delay.modPhase, 0.5);
}

//==============================================================================
namespace
{
struct EngineValues
{
    int id; // -1 Ethereal, else the kConfigs row
    int lines;
    double lineDelayMs, decaySeconds;
    int taps;
    double spanMs, lowShelfGain, lowShelfHz, highShelfGain, highShelfHz, dampingHz, inputLowPassHz, earlyLevel;
};

// Failure messages name the space by id instead of printing every field.
void PrintTo (const EngineValues& values, std::ostream* os) { *os << "space " << values.id; }
} // namespace

class ConfiguredEngine : public ::testing::TestWithParam<EngineValues>
{
};

TEST_P (ConfiguredEngine, RunsAtTheDocumentedValues)
{
    const auto& expected = GetParam();
    SpaceReverb reverb;
    reverb.prepare (kReverbRate, 512);
    // Id -1 selects kEthereal; other ids index kConfigs.
    const auto& config =
        expected.id < 0 ? SpaceReverb::kEthereal : SpaceReverb::kConfigs[static_cast<size_t> (expected.id)];
    reverb.applyConfigBody (config);
    EXPECT_EQ (reverb.wetGain, config.wetGain);

    // Both channels must carry the same values.
    for (const auto* channel : { &reverb.engine->left, &reverb.engine->right })
    {
        const auto& line = channel->lines[5];
        EXPECT_EQ (channel->lineCount, expected.lines);
        EXPECT_EQ (channel->parameters[LineDelayMs], expected.lineDelayMs);
        EXPECT_NEAR (channel->parameters[LineDecaySeconds], expected.decaySeconds, 1e-4);
        EXPECT_EQ (channel->multitap.count, expected.taps);
        // The span is stored in samples: 174 ms at 48000 Hz is 8352.
        EXPECT_EQ (channel->multitap.lengthSamples, expected.spanMs * kReverbRate / 1000.0);
        EXPECT_NEAR (line.lowShelf.gain, expected.lowShelfGain, 1e-4);
        EXPECT_NEAR (line.lowShelf.frequency, expected.lowShelfHz, 0.05);
        EXPECT_NEAR (line.highShelf.gain, expected.highShelfGain, 1e-4);
        EXPECT_NEAR (line.highShelf.frequency, expected.highShelfHz, 0.05);
        EXPECT_NEAR (line.lowPass.cutoff, expected.dampingHz, 0.05);
        EXPECT_NEAR (channel->lowPass.cutoff, expected.inputLowPassHz, 0.05);
        EXPECT_NEAR (channel->earlyOut, expected.earlyLevel, 1e-4);
    }
}

INSTANTIATE_TEST_SUITE_P (
    Spaces, ConfiguredEngine,
    ::testing::Values (
        EngineValues { -1, 11, 109, 3.4452, 20, 150, 0.5456, 359.9, 0.8486, 8269.5, 13602.5, 17870.3, 0.0405 },
        EngineValues { 0, 12, 109, 4.1465, 20, 174, 1.0, 253.4, 0.5964, 9331.5, 13602.5, 18940.9, 0.2009 },
        EngineValues { 3, 11, 49, 4.4437, 23, 79, 1.0, 253.4, 0.7987, 1332.4, 4534.4, 13602.5, 0.0405 },
        EngineValues { 12, 10, 57, 1.0413, 18, 100, 0.9501, 253.4, 0.5964, 4534.4, 8269.5, 14676.2, 0.1171 },
        EngineValues { 13, 7, 39, 0.22, 15, 70, 0.7987, 359.9, 0.7175, 5068.1, 7198.8, 15736.9, 0.1359 },
        EngineValues { 14, 12, 134, 5.4504, 21, 174, 1.0, 253.4, 0.8486, 13602.5, 16808.2, 20000.0, 0.1007 }));

//==============================================================================
class Chunking : public ::testing::TestWithParam<std::vector<int>>
{
};

TEST_P (Chunking, OutputIsBitIdenticalHoweverTheInputIsSplit)
{
    const auto input = reverbNoise (30000, 7);
    SpaceReverb whole, split;
    for (auto* reverb : { &whole, &split })
    {
        reverb->prepare (kReverbRate, 512);
        // Both reverbs start from the same row with empty buffers.
        reverb->applyConfigBody (SpaceReverb::kConfigs[14]);
        reverb->clearBuffers();
    }
    const auto reference = render (whole, input, { 30000 });
    const auto pieces = render (split, input, GetParam());
    EXPECT_TRUE (bitIdentical (reference.left, pieces.left));
    EXPECT_TRUE (bitIdentical (reference.right, pieces.right));
}

// Lengths around the prepared 512, plus a mixed repeating pattern.
INSTANTIATE_TEST_SUITE_P (Blocks, Chunking,
                          ::testing::Values (std::vector<int> { 1 }, std::vector<int> { 7 }, std::vector<int> { 511 },
                                             std::vector<int> { 512 }, std::vector<int> { 513 },
                                             std::vector<int> { 1300 }, std::vector<int> { 3, 900, 64, 2048, 1 }));

TEST_F (PreparedReverb, InPlaceAndSharedInputsRenderLikeSeparateArrays)
{
    SpaceReverb separate;
    separate.prepare (kReverbRate, 512);
    const auto input = reverbNoise (3000, 3);
    const auto expected = render (separate, input, { 1000 });

    std::vector<float> left = input, right (input.size());
    for (size_t start = 0; start < input.size(); start += 1000)
        reverb.processWet (left.data() + start, left.data() + start, left.data() + start, right.data() + start, 1000);
    EXPECT_TRUE (bitIdentical (left, expected.left));
    EXPECT_TRUE (bitIdentical (right, expected.right));
}

//==============================================================================
TEST_F (PreparedReverb, FirstWetSampleOfAnImpulseIsTheEarlyAllpassPath)
{
    // At the first sample only the direct path is heard: input high-pass and low-pass, tap 0 of
    // the multitap (1 - 9/99), the eight early allpasses (each -g) and the early level.
    const auto& config = SpaceReverb::kConfigs[0];
    reverb.applyConfigBody (config);
    reverb.clearBuffers();

    // gainOf returns 1 - a, where a = b - sqrt(b² - 1) is the coefficient for the cutoff; at 0 Hz
    // b = 1 and a = 1, giving gain 0.
    auto gainOf = [] (double hz)
    {
        const double b = 2.0 - std::cos (6.283185307179586 * hz / kReverbRate);
        return 1.0 - (b - std::sqrt (b * b - 1.0));
    };
    // The 20 Hz input high-pass passes the complement of the 20 Hz low-pass gain on the first
    // sample.
    const double highPassed = 1.0 - gainOf (20.0);
    const double lowPassed = highPassed * gainOf (reverb.engine->left.lowPass.cutoff);
    const double g = static_cast<double> (config.diffusionFeedback);
    const double early =
        DspLib::ValueTables::Get (DspLib::ValueTables::Response2Dec, static_cast<double> (config.earlyLevel));
    // The eight -g factors multiply to g^8, so their signs cancel; 90/99 equals 1 - 9/99.
    const double expected = early * std::pow (g, 8.0) * (90.0 / 99.0) * lowPassed * config.wetGain;

    std::vector<float> input (64, 0.0f);
    input[0] = 1.0f;
    const auto out = render (reverb, input, { 64 });
    // The tolerance is relative, one part in a million of the expected value.
    EXPECT_NEAR (out.left[0], expected, std::abs (expected) * 1e-6);
    EXPECT_NEAR (out.right[0], expected, std::abs (expected) * 1e-6);
}

TEST_F (PreparedReverb, IdenticalInputsGiveDifferentSidesBecauseOnlyTheRightIsCrossSeeded)
{
    reverb.applyConfigBody (SpaceReverb::kEthereal);
    reverb.clearBuffers();
    const auto out = render (reverb, reverbNoise (8000, 5), { 512 });
    // With the same input on both sides, only the right's cross seed can make the sides differ.
    EXPECT_FALSE (bitIdentical (out.left, out.right));
    // Energy in the second half shows the tail is really running.
    EXPECT_GT (energy (out.left, 4000, 8000), 0.0);
}

TEST_F (PreparedReverb, ClearingGivesExactSilenceAtOnce)
{
    for (const auto& space : reverb_fixture::spaces())
    {
        reverb.applyConfigBody (space.config);
        // Fills the buffers before they are cleared.
        render (reverb, reverbNoise (20000, 11), { 480 });
        reverb.clearBuffers();
        // Every sample after the clear must be exactly zero, not merely small.
        const auto out = render (reverb, std::vector<float> (20000, 0.0f), { 480 });
        for (size_t i = 0; i < out.left.size(); ++i)
        {
            ASSERT_EQ (out.left[i], 0.0f) << "space " << space.id << " sample " << i;
            ASSERT_EQ (out.right[i], 0.0f) << "space " << space.id << " sample " << i;
        }
    }
}

TEST_F (PreparedReverb, NonFiniteInputIsTakenAsSilence)
{
    auto input = reverbNoise (4096, 9);
    // A NaN and both infinities are placed inside ordinary noise.
    input[100] = std::numeric_limits<float>::quiet_NaN();
    input[2000] = std::numeric_limits<float>::infinity();
    input[3000] = -std::numeric_limits<float>::infinity();
    auto out = render (reverb, input, { 512 });
    // A fresh render after the bad samples must be finite throughout, so none of them reached the
    // reverb's state.
    out = render (reverb, reverbNoise (48000, 10), { 512 });
    for (size_t i = 0; i < out.left.size(); ++i)
        ASSERT_TRUE (std::isfinite (out.left[i]) && std::isfinite (out.right[i])) << i;
    EXPECT_GT (energy (out.left, 0, out.left.size()), 0.0);
}

//==============================================================================
TEST (SpaceReverbDecay, SpacesDecayInTheOrderOfTheirConfiguredTimes)
{
    // The diffusers inside the loops lengthen every tail beyond its configured figure, the
    // short-lined plate most of all, so the check is the order of the spaces the plate is not
    // part of, and that no tail is shorter than configured.
    SpaceReverb reverb;
    reverb.prepare (kReverbRate, 512);
    // 14 seconds of output, so the longest tails can fall 35 dB.
    std::vector<float> input (static_cast<size_t> (kReverbRate) * 14, 0.0f); // 14 s
    input[0] = 1.0f;

    std::vector<std::pair<int, double>> decays;
    for (const auto& space : reverb_fixture::spaces())
    {
        reverb.applyConfigBody (space.config);
        reverb.clearBuffers();
        const double decay = measuredDecay (render (reverb, input, { 512 }), kReverbRate);
        // No tail may be shorter than its configured time.
        EXPECT_GT (decay, space.config.decaySeconds) << "space " << space.id;
        decays.emplace_back (space.id, decay);
    }
    auto decayOf = [&decays] (int id)
    {
        for (const auto& [space, decay] : decays)
            if (space == id)
                return decay;
        // An absent id gives 0.0, which fails the orderings below.
        return 0.0;
    };
    EXPECT_LT (decayOf (13), decayOf (12));
    EXPECT_LT (decayOf (12), decayOf (-1));
    EXPECT_LT (decayOf (-1), decayOf (0));
    EXPECT_LT (decayOf (0), decayOf (14));
    // Space 3 is ordered only against 12.
    EXPECT_LT (decayOf (12), decayOf (3));
}

namespace
{
struct RateAndSpace
{
    double rate;
    int space; // index into reverb_fixture::spaces()
};

void PrintTo (const RateAndSpace& value, std::ostream* os)
{
    *os << value.rate << " Hz, space " << reverb_fixture::spaces()[static_cast<size_t> (value.space)].id;
}
} // namespace

class LowRateStability : public ::testing::TestWithParam<RateAndSpace>
{
};

TEST_P (LowRateStability, TailStaysFiniteAndDiesAway)
{
    const auto [rate, index] = GetParam();
    SpaceReverb reverb;
    reverb.prepare (rate, 512);
    ASSERT_TRUE (reverb.hasEngine());
    reverb.applyConfigBody (reverb_fixture::spaces()[static_cast<size_t> (index)].config);
    reverb.clearBuffers();

    // One second in samples: 22050 at 22050 Hz, 3414 at 3414 Hz.
    const auto second = static_cast<size_t> (rate);
    auto input = reverbNoise (second / 2, 21);
    // Half a second of noise followed by silence, 30 seconds in total.
    input.resize (second * 30, 0.0f); // half a second of noise, then silence
    const auto out = render (reverb, input, { 512 });

    double peak = 0.0;
    for (size_t i = 0; i < out.left.size(); ++i)
    {
        ASSERT_TRUE (std::isfinite (out.left[i]) && std::isfinite (out.right[i])) << "sample " << i;
        peak = std::max (peak, double (std::abs (out.left[i])));
    }
    EXPECT_LT (peak, 1.0);
    const double first = energy (out.left, 0, second);
    const double last = energy (out.left, out.left.size() - second, out.left.size());
    // A ratio of 1e-4 is 40 dB.
    EXPECT_LT (last, first * 1e-4); // at least 40 dB down after 30 s
}

// 3414 Hz is accepted here, while 3413.4 Hz is rejected in UnusableRate below.
INSTANTIATE_TEST_SUITE_P (Rates, LowRateStability,
                          ::testing::Values (RateAndSpace { 22050, 0 }, RateAndSpace { 22050, 1 },
                                             RateAndSpace { 22050, 2 }, RateAndSpace { 22050, 3 },
                                             RateAndSpace { 22050, 4 }, RateAndSpace { 22050, 5 },
                                             RateAndSpace { 16000, 5 }, RateAndSpace { 8000, 5 },
                                             RateAndSpace { 3414, 1 }));

//==============================================================================
class UnusableRate : public ::testing::TestWithParam<double>
{
};

TEST_P (UnusableRate, LeavesNoEngineAndRendersSilence)
{
    SpaceReverb reverb;
    reverb.prepare (kReverbRate, 512);
    // A working space, with its row set explicitly, before the bad rate arrives.
    reverb.applyConfigBody (SpaceReverb::kConfigs[12]);
    reverb.configId = 12;
    render (reverb, reverbNoise (2000, 4), { 512 }); // a tail that must not survive

    reverb.prepare (GetParam(), 512);
    EXPECT_FALSE (reverb.hasEngine());
    EXPECT_EQ (reverb.configId, -1);
    // Memory shrinks to the object alone, so no engine storage is kept.
    EXPECT_EQ (reverb.getMemoryBytes(), sizeof (SpaceReverb));

    const auto out = render (reverb, reverbNoise (1500, 4), { 512 });
    for (size_t i = 0; i < out.left.size(); ++i)
        ASSERT_EQ (out.left[i] + out.right[i], 0.0f);
}

// NaN, infinities, zero, a negative rate, rates below 3414 and an enormous one must all leave no
// engine.
INSTANTIATE_TEST_SUITE_P (Rates, UnusableRate,
                          ::testing::Values (std::numeric_limits<double>::quiet_NaN(),
                                             std::numeric_limits<double>::infinity(),
                                             -std::numeric_limits<double>::infinity(), 0.0, -48000.0, 1000.0, 3413.4,
                                             1.0e12));
