// The shimmer's grains worked out a run at a time carry the same bits as one sample at a time,
// wherever the head lies, and the phase wraps exactly as fmod() wraps it.
#include "dsp/ShimmerGrains.h"
#include "ReferenceEcho.h"
#include "support/SameBits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace
{
using selmo::ShimmerGrains;
using selmo::test::ReferenceEcho;

// Ring length in samples for both channels; the head cases below are sized against it and the
// reference's write index wraps by it.
constexpr int kRingSize = 6000; // samples
constexpr float kGrainLength = 528.0f; // 11 ms at 48 kHz, samples

using selmo::test::sameBits;

// Fills one channel of the ring with a scaled sine plus a small repeating step of period 7; left
// uses scale 0.8 and right -0.3, so the two channels differ and a swapped channel would fail the
// comparison.
std::vector<float> rampedRing (float scale)
{
    std::vector<float> ring ((size_t) kRingSize);
    for (int i = 0; i < kRingSize; ++i)
        ring[(size_t) i] = scale * std::sin (0.013f * (float) i) + 0.001f * (float) (i % 7);
    return ring;
}

// One head position: the delay handed to both mix and the reference, and the ring index of the
// run's first sample.
struct GrainHeadCase
{
    const char* name;
    float headDelay;
    int writeIndex;
};

// Lets gtest print a failing case by its name instead of its raw bytes.
void PrintTo (const GrainHeadCase& c, std::ostream* os) { *os << c.name; }

class GrainRun : public ::testing::TestWithParam<GrainHeadCase>
{
};

TEST_P (GrainRun, MixesWhatOneSampleAtATimeWould)
{
    const auto& c = GetParam();
    const auto ringL = rampedRing (0.8f), ringR = rampedRing (-0.3f);
    // One full run of phases, each made from the last by the reference's own step, so mix and the
    // reference read identical phases.
    float phases[ShimmerGrains::kMaxRun];
    float phase = 17.25f;
    for (auto& p : phases)
    {
        p = phase;
        phase = ReferenceEcho::nextGrainPhase (phase, 1.4983071f, kGrainLength); // a fifth up
    }

    auto grains = std::make_unique<ShimmerGrains>();
    // The whole run is mixed in one call from writeIndex, while the reference below is asked one
    // sample at a time at (writeIndex + j) % kRingSize; for FractionalDelay, j = 10 gives (5990 +
    // 10) % 6000 = 0.
    grains->mix (phases, ShimmerGrains::kMaxRun, kGrainLength, c.headDelay, c.writeIndex, ringL.data(), ringR.data(),
                 kRingSize);
    for (int j = 0; j < ShimmerGrains::kMaxRun; ++j)
    {
        float expected[2];
        ReferenceEcho::mixGrains (ringL, ringR, (c.writeIndex + j) % kRingSize, c.headDelay, phases[j], kGrainLength,
                                  expected);
        // The comparison demands identical bits, so even the NaN and out-of-range heads must give
        // exactly what the reference gives.
        EXPECT_TRUE (sameBits (grains->left (j), expected[0])) << j << ": " << grains->left (j) << " / " << expected[0];
        EXPECT_TRUE (sameBits (grains->right (j), expected[1])) << j;
    }
}

// The test fixes no expected values of its own: whatever the reference makes of a whole,
// fractional, wrapping, too long, too short or NaN delay, the run must match it.
INSTANTIATE_TEST_SUITE_P (
    Heads, GrainRun,
    ::testing::Values (GrainHeadCase { "WholeDelay", 2000.0f, 3000 },
                       GrainHeadCase { "FractionalDelay", 1234.567f, 5990 }, // the write position wraps in the run
                       GrainHeadCase { "ReadsWrapBehindTheStart", 700.125f, 10 },
                       GrainHeadCase { "ShortestDelay", 1.0f, 2500 },
                       GrainHeadCase { "ReachingTheRingsEnd", (float) kRingSize - kGrainLength - 1.5f, 40 },
                       GrainHeadCase { "BeyondTheRing", (float) kRingSize + 0.5f, 100 },
                       GrainHeadCase { "BelowOneSample", 0.25f, 100 },
                       GrainHeadCase { "NotANumber", std::numeric_limits<float>::quiet_NaN(), 100 }),
    [] (const ::testing::TestParamInfo<GrainHeadCase>& run) { return std::string (run.param.name); });

// Every pair of the 7 phases and 13 ratios, 91 in all, must advance to the same bits as the
// reference's phase step.
TEST (GrainPhase, WrapsAsFmodDoes)
{
    constexpr float g = kGrainLength;
    // Both signed zeros and values just under g sit at the edges of the wrap.
    const float phases[] { 0.0f, -0.0f, 0.5f, 3.0f, g - 0.25f, g - 1.0e-4f, 263.9f };
    // Ratios near 1, ratios whose distance from 1 is a whole or half multiple of g, infinity and
    // NaN.
    const float ratios[] { 0.25f,
                           0.5f,
                           0.9999f,
                           1.0001f,
                           1.4983071f,
                           2.0f,
                           4.0f,
                           1.0f - g,
                           1.0f + g,
                           1.0f + 2.0f * g,
                           1.0f - 3.5f * g,
                           std::numeric_limits<float>::infinity(),
                           std::numeric_limits<float>::quiet_NaN() };
    for (float phase : phases)
        for (float ratio : ratios)
        {
            const float expected = ReferenceEcho::nextGrainPhase (phase, ratio, g);
            const float got = ShimmerGrains::advancePhase (phase, ratio, g);
            EXPECT_TRUE (sameBits (got, expected)) << phase << " at " << ratio << ": " << got << " / " << expected;
        }
}
} // namespace
