// The Doppler worked out a run at a time carries the same bits as one sample at a time, and so
// does it with the head's delays glided ahead of the audio, as the engine's motion pass does,
// wherever its head lies: far back, right behind the write position, at the ring's far end,
// across the ring's wrap, and after a velocity that is not a number.
#include "dsp/MicroDoppler.h"
#include "support/SameBits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
using selmo::MicroDoppler;

constexpr double kDopplerRunRate = 48000.0; // Hz
constexpr int kTick = 16; // samples between head targets, as the engine sets them
constexpr int kRunLength = 6000; // samples: the 40 ms ring wraps three times

using selmo::test::sameBits;

struct DopplerHeadCase
{
    const char* name;
    float velocity, depth;
    int run; // samples handed over per call
};

void PrintTo (const DopplerHeadCase& c, std::ostream* os) { *os << c.name; }

class DopplerRun : public ::testing::TestWithParam<DopplerHeadCase>
{
};

TEST_P (DopplerRun, SoundsAsOneSampleAtATime)
{
    const auto& c = GetParam();
    MicroDoppler byRun, bySample, glidedAhead;
    byRun.prepare (kDopplerRunRate);
    bySample.prepare (kDopplerRunRate);
    glidedAhead.prepare (kDopplerRunRate);

    std::vector<float> left ((size_t) kRunLength), right ((size_t) kRunLength);
    for (int i = 0; i < kRunLength; ++i)
    {
        left[(size_t) i] = std::sin (0.031f * (float) i) + 0.001f * (float) (i % 5);
        right[(size_t) i] = -0.5f * std::sin (0.017f * (float) i);
    }
    std::vector<float> runLeft (left), runRight (right), aheadLeft (left), aheadRight (right);
    std::vector<float> delays;

    for (int start = 0; start < kRunLength; start += c.run)
    {
        // The head swings from the resting delay towards the case's and back, slowly enough to get there.
        const int count = std::min (c.run, kRunLength - start);
        if (start % kTick == 0)
        {
            const float swing = std::sin ((float) start / (200.0f * (float) kTick) * 6.2831853f);
            const float velocity = std::isnan (c.velocity) ? c.velocity : c.velocity * swing;
            byRun.updateTarget (velocity, c.depth);
            bySample.updateTarget (velocity, c.depth);
            glidedAhead.updateTarget (velocity, c.depth);
        }
        // The outputs are the inputs, as in the engine.
        byRun.process (runLeft.data() + start, runRight.data() + start, runLeft.data() + start, runRight.data() + start,
                       count);
        for (int i = start; i < start + count; ++i)
            bySample.processSample (left[(size_t) i], right[(size_t) i]);

        // The whole call's delays first, then the audio.
        delays.resize ((size_t) count);
        auto head = glidedAhead.headGlide();
        for (auto& delay : delays)
            delay = head.next();
        glidedAhead.setHead (head);
        glidedAhead.processWithDelays (aheadLeft.data() + start, aheadRight.data() + start, aheadLeft.data() + start,
                                       aheadRight.data() + start, delays.data(), count);
    }

    for (int i = 0; i < kRunLength; ++i)
    {
        ASSERT_TRUE (sameBits (runLeft[(size_t) i], left[(size_t) i]))
            << "left at " << i << ": " << runLeft[(size_t) i] << " / " << left[(size_t) i];
        ASSERT_TRUE (sameBits (runRight[(size_t) i], right[(size_t) i])) << "right at " << i;
        ASSERT_TRUE (sameBits (aheadLeft[(size_t) i], left[(size_t) i]))
            << "left glided ahead at " << i << ": " << aheadLeft[(size_t) i] << " / " << left[(size_t) i];
        ASSERT_TRUE (sameBits (aheadRight[(size_t) i], right[(size_t) i])) << "right glided ahead at " << i;
    }
}

INSTANTIATE_TEST_SUITE_P (
    Heads, DopplerRun,
    ::testing::Values (DopplerHeadCase { "Resting", 0.0f, 0.0f, kTick },
                       DopplerHeadCase { "Swinging", 1.0f, 1.0f, kTick }, DopplerHeadCase { "OddRuns", 0.7f, 1.0f, 7 },
                       DopplerHeadCase { "LongRuns", 1.0f, 1.0f, 100 },
                       // the head comes within a sample of the write position: reads reach the run's own writes
                       DopplerHeadCase { "RightBehindTheWrite", 1.0f, 1.3f, kTick },
                       // the head reaches the ring's far end: reads wrap round it
                       DopplerHeadCase { "AtTheRingsEnd", 1.0e6f, 1.0f, kTick },
                       DopplerHeadCase { "NotANumber", std::numeric_limits<float>::quiet_NaN(), 1.0f, kTick }),
    [] (const ::testing::TestParamInfo<DopplerHeadCase>& run) { return std::string (run.param.name); });
} // namespace
