/*
 * Tests one reverb channel at 48 kHz with a fixed setting by checking its state and derived values
 * more than its sound: line feedback against the decay time, exact zeros after a clear or on very
 * quiet input, what a clear or a smaller line count leaves untouched, the cross seed's reach, and
 * how out-of-range parameters are held. SetUp makes a fresh left channel for each test. make
 * builds either side from the same settings list. run feeds input through Process in blocks of
 * ReverbChannel::kBlock and copies outputBuffer out after each call.
 */
#include "reverb/ReverbChannel.h"
#include "reverb/ValueTables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace Verb;

namespace
{
constexpr int kChannelRate = 48000; // Hz

/** A channel with the reference sizes and a typical setting (values as the wrapper scales them). */
class Channel : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The value tables are built in every test before any channel exists.
        DspLib::ValueTables::Build();
        left = make (Left);
    }

    static std::unique_ptr<ReverbChannel> make (ChannelLR side)
    {
        auto channel = std::make_unique<ReverbChannel> (kChannelRate, side, ChannelCapacity::Unplanned (kChannelRate));
        const std::pair<Parameter, double> settings[] = {
            { HighPassHz, 20.0 },
            { HighPassEnabled, 1.0 },
            { LowPassHz, 18000.0 },
            { LowPassEnabled, 1.0 },
            { EarlyDiffusionEnabled, 1.0 },
            { EarlyDiffusionStages, 8.0 },
            { EarlyDiffusionDelayMs, 28.0 },
            { EarlyDiffusionFeedback, 0.7 },
            { LateDiffusionEnabled, 1.0 },
            { LateDiffusionStages, 8.0 },
            { LateDiffusionDelayMs, 28.0 },
            { LateDiffusionFeedback, 0.7 },
            { LineCount, 12.0 },
            { LineDelayMs, 100.0 },
            { LineDecaySeconds, 3.5 },
            { TapCount, 20.0 },
            { TapLengthMs, 150.0 },
            { TapGain, 9.0 / 99.0 },
            { TapDecay, 0.5 },
            { EarlyLevel, 0.1 },
            { LateLevel, 1.0 },
            { LowShelfGain, 0.8 },
            { LowShelfHz, 250.0 },
            { HighShelfGain, 0.7 },
            { HighShelfHz, 8000.0 },
            { CutoffHz, 12000.0 },
            { LowShelfEnabled, 1.0 },
            { HighShelfEnabled, 1.0 },
            { CutoffEnabled, 1.0 },
        };
        // Settings go through SetParameter in array order, so each entry sees the state the
        // earlier ones left.
        for (const auto& [parameter, value] : settings)
            channel->SetParameter (parameter, value);
        return channel;
    }

    /** Runs the input through in 512-sample blocks and returns the output. */
    static std::vector<double> run (ReverbChannel& channel, const std::vector<double>& input)
    {
        std::vector<double> output (input.size());
        for (size_t start = 0; start < input.size(); start += ReverbChannel::kBlock)
        {
            // The last block takes whatever remains, so an input length that is not a multiple of
            // kBlock still gets every sample processed.
            const int n = static_cast<int> (std::min<size_t> (ReverbChannel::kBlock, input.size() - start));
            channel.Process (input.data() + start, n);
            std::copy (channel.outputBuffer, channel.outputBuffer + n, output.begin() + static_cast<long> (start));
        }
        return output;
    }

    static std::vector<double> impulse (size_t length)
    {
        std::vector<double> signal (length, 0.0);
        signal[0] = 1.0;
        return signal;
    }

    std::unique_ptr<ReverbChannel> left;
};
} // namespace

TEST_F (Channel, LineFeedbackLosesSixtyDecibelsOverTheDecayTime)
{
    // A line of d samples loses 60 dB in the decay time: feedback = 10^(-3 d / (T rate)).
    for (const auto& line : left->lines)
    {
        const double d = line.delay.sampleDelay; // trunc (d) is close enough at 1e-4
        // Worked case: a line of 4800 samples with T = 3.5 s gives 10^(-3·4800/168000) =
        // 10^(-0.0857), about 0.821.
        EXPECT_NEAR (line.feedback, std::pow (10.0, -3.0 * d / (3.5 * kChannelRate)), 1e-4);
    }
}

TEST_F (Channel, ClearedChannelFedSilenceGivesExactZeros)
{
    run (*left, impulse (20000));
    // After the clear, 20000 samples of silence must give exact zeros rather than a fading tail,
    // so the clear has to reach every buffer the output can read in that time.
    left->ClearBuffers();
    const auto output = run (*left, std::vector<double> (20000, 0.0));
    for (double value : output)
        ASSERT_EQ (value, 0.0);
}

TEST_F (Channel, ClearKeepsTheLayout)
{
    run (*left, impulse (3000));
    // Delay, write position, phase and the stored decay setting are recorded before the clear; the
    // clear must change none of them.
    const int delay = left->lines[4].delay.sampleDelay;
    const int position = left->lines[4].delay.writeIndex;
    const double phase = left->earlyDiffuser.stages[2].modPhase;
    left->ClearBuffers();
    EXPECT_EQ (left->lines[4].delay.sampleDelay, delay);
    EXPECT_EQ (left->lines[4].delay.writeIndex, position);
    EXPECT_EQ (left->earlyDiffuser.stages[2].modPhase, phase);
    EXPECT_EQ (left->parameters[LineDecaySeconds], 3.5);
}

TEST_F (Channel, QuietInputReachesThePreDelayAsExactZero)
{
    // Below about 3.16e-5 (-90 dB) after the input filters, the input is flushed to zero.
    left->ClearBuffers();
    // 2e-5 lies below the flush threshold, so the whole 4096-sample output must be exactly zero.
    const auto quiet = run (*left, std::vector<double> (4096, 2.0e-5));
    for (double value : quiet)
        ASSERT_EQ (value, 0.0);

    left->ClearBuffers();
    // 4e-5 lies above the threshold, so after 4096 samples the last output must not be zero.
    const auto audible = run (*left, std::vector<double> (4096, 4.0e-5));
    EXPECT_NE (audible.back(), 0.0);
}

TEST_F (Channel, StoppedLinesKeepTheirStateAndResumeFromIt)
{
    run (*left, impulse (4096));
    left->SetParameter (LineCount, 7.0);
    const double tail = left->lines[9].lastOut;
    const int position = left->lines[9].delay.writeIndex;
    ASSERT_NE (tail, 0.0);

    // 2048 samples of silence must leave the stopped line's state exactly as it was.
    run (*left, std::vector<double> (2048, 0.0));
    EXPECT_EQ (left->lines[9].lastOut, tail);
    EXPECT_EQ (left->lines[9].delay.writeIndex, position);
    EXPECT_EQ (left->lineCount, 7);

    // The late sum is scaled by 1/sqrt(7): with everything but the late level off, the output
    // equals the seven running taps summed and scaled.
    left->SetParameter (EarlyLevel, 0.0);
    // One 64-sample block of silence; sample 10 of the seven running lines' outputs is summed and
    // compared with the channel output.
    left->Process (std::vector<double> (64, 0.0).data(), 64);
    double sum = 0.0;
    for (int m = 0; m < 7; ++m)
        sum += left->lines[static_cast<size_t> (m)].output[10];
    EXPECT_DOUBLE_EQ (left->outputBuffer[10], sum / std::sqrt (7.0));
}

TEST_F (Channel, CrossSeedOnlyActsOnTheRightChannel)
{
    // The right channel gets the same settings, and without a cross mix its first line's delay
    // equals the left's.
    auto right = make (Right);
    const int leftDelay = left->lines[0].delay.sampleDelay;
    const int rightDelay = right->lines[0].delay.sampleDelay;
    EXPECT_EQ (leftDelay, rightDelay);

    left->SetParameter (SeedCrossMix, 0.5);
    right->SetParameter (SeedCrossMix, 0.5);
    EXPECT_EQ (left->parameters[SeedCrossMix], 0.5);
    // The left channel stores the parameter but keeps its crossSeed at zero and its delays
    // unchanged.
    EXPECT_EQ (left->crossSeed, 0.0);
    EXPECT_EQ (left->lines[0].delay.sampleDelay, leftDelay);
    EXPECT_EQ (right->crossSeed, 0.5);
    int changed = 0;
    for (size_t i = 0; i < right->lines.size(); ++i)
        changed += right->lines[i].delay.sampleDelay != left->lines[i].delay.sampleDelay;
    // More than six of the right channel's lines must change their delay.
    EXPECT_GT (changed, 6);
}

TEST_F (Channel, RepeatingTheEarlySwitchClearsNothing)
{
    run (*left, impulse (2000));
    const auto& stage = left->earlyDiffuser.stages[0];
    // Sums the squares over the first early stage's whole ring as a measure of what it still
    // holds.
    auto energy = [&stage]
    {
        double sum = 0.0;
        for (int i = 0; i < stage.bufferSize; ++i)
            sum += stage.delayBuffer[i] * stage.delayBuffer[i];
        return sum;
    };
    ASSERT_GT (energy(), 0.0);
    // Enabling again while already enabled must keep the ring's content; only switching off zeroes
    // it.
    left->SetParameter (EarlyDiffusionEnabled, 1.0);
    EXPECT_GT (energy(), 0.0);
    left->SetParameter (EarlyDiffusionEnabled, 0.0);
    EXPECT_EQ (energy(), 0.0);
}

TEST_F (Channel, PreDelayOfTenMillisecondsIs480Samples)
{
    left->SetParameter (PreDelayMs, 10.0);
    // 10 ms at 48000 Hz is 0.010 × 48000 = 480 samples.
    EXPECT_EQ (left->preDelay.sampleDelay, 480);
}

TEST_F (Channel, OutOfRangeParametersAreHeldInsideTheChannel)
{
    // Line count 40 is held at 12 and -2 at 1; a stage count of 0 is held at 1.
    left->SetParameter (LineCount, 40.0);
    EXPECT_EQ (left->lineCount, 12);
    left->SetParameter (LineCount, -2.0);
    EXPECT_EQ (left->lineCount, 1);
    left->SetParameter (EarlyDiffusionStages, 0.0);
    EXPECT_EQ (left->earlyDiffuser.stageCount, 1);
    left->SetParameter (static_cast<Parameter> (46), 1.0); // beyond the table: ignored
    left->Process (impulse (512).data(), 512);
    // Every output sample must stay finite after the out-of-range settings and an impulse.
    for (int i = 0; i < 512; ++i)
        ASSERT_TRUE (std::isfinite (left->outputBuffer[i]));
}
