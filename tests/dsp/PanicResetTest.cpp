#include "dsp/SampleGuard.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
using selmo::SampleGuard;

TEST (SampleGuard, CallsForAPanicAfter150MsOfBrokenSamples)
{
    SampleGuard guard;
    guard.prepare (48000);
    ASSERT_EQ (guard.getPanicThreshold(), 7200);

    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (int i = 0; i < 7199; ++i)
    {
        float l = nan, r = 0.1f;
        guard.guard (l, r, 1.0f);
        ASSERT_EQ (l, 0.0f);
        ASSERT_EQ (r, 0.1f);
    }
    EXPECT_FALSE (guard.panicDue());
    float l = 9.0f, r = 0.0f; // beyond full scale counts too, and is bounded
    guard.guard (l, r, 1.0f);
    EXPECT_EQ (l, 2.0f);
    EXPECT_TRUE (guard.panicDue());
    guard.clear();
    EXPECT_FALSE (guard.panicDue());
}

TEST (SampleGuard, AGoodSampleOrZeroMixRestartsTheCount)
{
    SampleGuard guard;
    guard.prepare (1000); // 150 samples
    const float inf = std::numeric_limits<float>::infinity();
    auto feedBroken = [&guard, inf] (int n, float mix)
    {
        for (int i = 0; i < n; ++i)
        {
            float l = inf, r = -inf;
            guard.guard (l, r, mix);
        }
    };

    feedBroken (149, 1.0f);
    float l = 0.5f, r = 0.5f;
    guard.guard (l, r, 1.0f);
    feedBroken (149, 1.0f);
    EXPECT_FALSE (guard.panicDue());

    feedBroken (10, 0.0f);
    feedBroken (149, 1.0f);
    EXPECT_FALSE (guard.panicDue());

    // At zero mix the frame passes as it is.
    float x = 5.0f, y = -7.0f;
    guard.guard (x, y, 0.0f);
    EXPECT_EQ (x, 5.0f);
    EXPECT_EQ (y, -7.0f);
}

TEST (SampleGuard, VeryLowRatesStillNeedAtLeastOneSample)
{
    SampleGuard guard;
    guard.prepare (1.0);
    EXPECT_EQ (guard.getPanicThreshold(), 1);
}
} // namespace
