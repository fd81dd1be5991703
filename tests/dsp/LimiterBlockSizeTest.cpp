#include "dsp/StereoLookaheadLimiter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace
{
using selmo::StereoLookaheadLimiter;

/** Quiet music, a burst over the ceiling, broken samples, a long quiet stretch in which the
    gain settles, and lone peaks at many offsets: every way in and out of the relaxed state. */
constexpr int kSettled = 120000;
constexpr int kLength = kSettled + 60000;

std::vector<float> testSignal (int n, float phaseOffset)
{
    std::vector<float> x ((size_t) n);
    for (int i = 0; i < n; ++i)
        x[(size_t) i] = 0.3f * std::sin (0.01f * (float) i + phaseOffset);
    for (int i = 2000; i < 2600; ++i)
        x[(size_t) i] *= 4.5f;
    const float broken[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                             -std::numeric_limits<float>::infinity(), 1.0e30f, -3.0f };
    for (int k = 0; k < 5; ++k)
        x[(size_t) (3000 + 41 * k)] = broken[k];
    // After the release has settled (about a second and a half), lone peaks land at many offsets
    // from the block and ring boundaries.
    for (int k = 0; k < 40; ++k)
        x[(size_t) (kSettled + 997 * k + k * k)] = k % 2 == 0 ? 1.2f : -0.99f;
    return x;
}

void renderInBlocks (StereoLookaheadLimiter& limiter, std::vector<float>& left, std::vector<float>& right, int block)
{
    // The limiter is off for a while in the middle, as when the output stage bypasses it.
    struct Stretch
    {
        int begin, end;
        bool limiting;
    };
    const int n = (int) left.size();
    for (const auto& stretch :
         { Stretch { 0, 30000, true }, Stretch { 30000, 32000, false }, Stretch { 32000, n, true } })
        for (int start = stretch.begin; start < stretch.end; start += block)
            limiter.process (left.data() + start, right.data() + start, std::min (block, stretch.end - start),
                             stretch.limiting);
}

struct Case
{
    double rate;
    int block;
};

class LimiterBlockSizes : public ::testing::TestWithParam<Case>
{
};

TEST_P (LimiterBlockSizes, GiveTheSameBitsAsOneSampleAtATime)
{
    const auto [rate, block] = GetParam();
    auto expectedL = testSignal (kLength, 0.0f), expectedR = testSignal (kLength, 1.3f);
    auto left = expectedL, right = expectedR;

    StereoLookaheadLimiter reference, limiter;
    reference.prepare (rate);
    limiter.prepare (rate);
    renderInBlocks (reference, expectedL, expectedR, 1);
    renderInBlocks (limiter, left, right, block);

    for (int i = 0; i < kLength; ++i)
    {
        ASSERT_EQ (std::memcmp (&left[(size_t) i], &expectedL[(size_t) i], sizeof (float)), 0) << "left, sample " << i;
        ASSERT_EQ (std::memcmp (&right[(size_t) i], &expectedR[(size_t) i], sizeof (float)), 0)
            << "right, sample " << i;
    }
}

INSTANTIATE_TEST_SUITE_P (Blocks, LimiterBlockSizes,
                          ::testing::Values (Case { 48000.0, 7 }, Case { 48000.0, 64 }, Case { 48000.0, 97 },
                                             Case { 48000.0, 512 }, Case { 44100.0, 4096 }, Case { 192000.0, 512 }),
                          [] (const auto& testCase) {
                              return std::to_string ((int) testCase.param.rate) + "Hz_"
                                     + std::to_string (testCase.param.block);
                          });
} // namespace
