/*
 * Checks that selmo::TptLowPass, with two channels in one object, gives bit-identical samples to
 * two single-channel juce::dsp::StateVariableTPTFilter low-passes. Noise is fed through all of
 * them while the cutoff sweeps exponentially down and back up at four sample rates. Each step sets
 * the same cutoff on all three filters before filtering that step's samples, and halfway through
 * all three are reset together. Channels 0 and 1 of the one TptLowPass stand in turn for the left
 * and right reference filters, so its per-channel state must stay apart.
 */
#include "dsp/TptLowPass.h"
#include "support/SameBits.h"

#include <juce_dsp/juce_dsp.h>

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

namespace
{
/** The sweep filter's own low-pass must give the framework's filter's samples to the bit:
    the flight's sound and the engine's recorded renders depend on it. */
struct Sweep
{
    // Sample rate in hertz, the sweep's ends in hertz, and the number of samples filtered between
    // cutoff changes.
    double rate;
    float lowHz, highHz;
    int samplesPerCutoff;
};

class TptLowPassMatchesFramework : public ::testing::TestWithParam<Sweep>
{
};

using selmo::test::sameBits;

TEST_P (TptLowPassMatchesFramework, SampleForSampleAcrossACutoffSweep)
{
    const auto sweep = GetParam();
    juce::dsp::StateVariableTPTFilter<float> referenceL, referenceR;
    for (auto* f : { &referenceL, &referenceR })
    {
        // Each reference is prepared for one channel with blocks of up to 512, which is why there
        // are two of them.
        f->prepare ({ sweep.rate, 512, 1 });
        f->setType (juce::dsp::StateVariableTPTFilterType::lowpass);
    }
    selmo::TptLowPass lowPass;
    lowPass.prepare (sweep.rate);

    // Seed 7 makes the noise, and any failing step, the same on every run.
    std::mt19937 random (7);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    constexpr int kCutoffs = 400;
    for (int step = 0; step < kCutoffs; ++step)
    {
        // An exponential sweep down and back up, as the flight's height moves the cutoff.
        const float along = std::abs (1.0f - 2.0f * (float) step / (float) (kCutoffs - 1));
        // along runs from 1 down to near 0 and back to 1, so hz starts at highHz, comes close to
        // lowHz at the middle and climbs back; at step 199, along = |1 - 398/399| ≈ 0.0025.
        const float hz = sweep.lowHz * std::pow (sweep.highHz / sweep.lowHz, along);
        referenceL.setCutoffFrequency (hz);
        referenceR.setCutoffFrequency (hz);
        lowPass.setCutoffFrequency (hz);
        // At step 200 all three are reset after the new cutoff is set, so a cleared state must
        // also match.
        if (step == kCutoffs / 2)
        {
            referenceL.reset();
            referenceR.reset();
            lowPass.reset();
        }
        for (int i = 0; i < sweep.samplesPerCutoff; ++i)
        {
            const float inL = noise (random);
            // On every third step both channels get the same input.
            const float inR = step % 3 == 0 ? inL : noise (random);
            const float expectedL = referenceL.processSample (0, inL);
            const float expectedR = referenceR.processSample (0, inR);
            const float outL = lowPass.processSample (0, inL);
            const float outR = lowPass.processSample (1, inR);
            ASSERT_TRUE (sameBits (outL, expectedL)) << "left, cutoff " << hz << " Hz, step " << step;
            ASSERT_TRUE (sameBits (outR, expectedR)) << "right, cutoff " << hz << " Hz, step " << step;
        }
    }
}

// Each top cutoff stays under half its rate; the 22050 Hz sweep filters one sample per cutoff, so
// the cutoff changes on every sample.
INSTANTIATE_TEST_SUITE_P (Rates, TptLowPassMatchesFramework,
                          ::testing::Values (Sweep { 44100.0, 150.0f, 19845.0f, 32 },
                                             Sweep { 48000.0, 150.0f, 20000.0f, 32 },
                                             Sweep { 96000.0, 150.0f, 20000.0f, 7 },
                                             Sweep { 22050.0, 20.0f, 9922.0f, 1 }),
                          [] (const auto& test) { return std::to_string ((int) test.param.rate) + "Hz"; });
} // namespace
