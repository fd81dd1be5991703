/*
 * Pins single behaviours of DeflectionEcho, one sample at a time. It covers how recording bounds
 * what is written, that reads at any delay stay finite, how large the ring is at each rate, that
 * profile 1 answers once at full feedback, and when a time change keeps the head or crossfades.
 * Each test calls prepare and then setBlockSettings before processing or reading.
 */
#include "dsp/DeflectionEcho.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
using selmo::DeflectionEcho;
using selmo::keeperProfileFor;

constexpr float kFlying = 0.5f; // any valid flight position

// Level 0 with profile 0. Under these settings the first test expects both sends to stay 0 while
// the ring still records.
DeflectionEcho::Settings silentClassic()
{
    DeflectionEcho::Settings s;
    s.level = 0.0f;
    s.profile = keeperProfileFor (0);
    return s;
}

TEST (DeflectionEcho, IdlePathBoundsWhatItRecordsLikeTheFullPath)
{
    DeflectionEcho echo;
    echo.prepare (48000.0);
    echo.setBlockSettings (silentClassic());

    // Each input goes in as x on the left and -x on the right. The values cover one above the ±4
    // clamp, a huge negative, infinity and NaN.
    const float inputs[] { 100.0f, -1.0e30f, std::numeric_limits<float>::infinity(),
                           std::numeric_limits<float>::quiet_NaN(), 3.5f };
    for (float x : inputs)
    {
        float l = x, r = -x;
        const auto sends = echo.processSample (l, r, kFlying);
        EXPECT_EQ (sends.left, 0.0f);
        EXPECT_EQ (sends.right, 0.0f);
    }
    // Newest first: 3.5, then the NaN and the infinity recorded as 0, then the two clamped to ±4.
    const float expected[] { 3.5f, 0.0f, 0.0f, -4.0f, 4.0f };
    for (int k = 0; k < 5; ++k)
    {
        // A delay of k + 1 samples reads the k-th newest recorded sample. The right channel holds
        // the negated values.
        EXPECT_EQ (echo.readHermite (0, (float) (k + 1)), expected[k]) << k;
        EXPECT_EQ (echo.readHermite (1, (float) (k + 1)), k == 0 ? -3.5f : -expected[k]) << k;
    }
}

TEST (DeflectionEcho, ReadsAtAnyDelayStayInsideTheRing)
{
    DeflectionEcho echo;
    echo.prepare (8000.0);
    echo.setBlockSettings (silentClassic());
    const int size = echo.getSize();
    // Writing size + 10 samples fills the whole ring and carries the write position past its end.
    for (int i = 0; i < size + 10; ++i)
    {
        float l = 0.001f * (float) (i % 1000), r = l;
        echo.processSample (l, r, kFlying);
    }

    // The delays run below 0, across and beyond the ring's size, and on to huge, infinite and NaN.
    // Each one must still give a finite, bounded value.
    const float delays[] { -5.0f,
                           0.0f,
                           0.5f,
                           1.0f,
                           (float) size - 3.0f,
                           (float) size - 1.0f,
                           (float) size,
                           (float) size + 0.75f,
                           1.0e9f,
                           std::numeric_limits<float>::infinity(),
                           std::numeric_limits<float>::quiet_NaN() };
    for (float d : delays)
        for (int channel = 0; channel < 2; ++channel)
        {
            const float v = echo.readHermite (channel, d);
            EXPECT_TRUE (std::isfinite (v)) << d;
            EXPECT_LE (std::abs (v), 1.5f) << d; // a cubic overshoots the ramp's wrap a little at most
        }

    // Whole delays read exactly what was written that long ago.
    const int last = size + 9;
    // The last sample written is number size + 9. Delay k reads sample last - k + 1, so k = 1
    // reads the newest, 0.001 × ((size + 9) % 1000).
    for (int k : { 1, 2, 17, size - 3 })
        EXPECT_FLOAT_EQ (echo.readHermite (0, (float) k), 0.001f * (float) ((last - k + 1) % 1000)) << k;
}

TEST (DeflectionEcho, RingHoldsTheLongestEchoWithRoomForTheGrainsBehindIt)
{
    for (double rate : { 22050.0, 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        DeflectionEcho echo;
        echo.prepare (rate);
        // The ring must hold 1.5 s of samples plus one grain plus 3. At 48 kHz that is 72000 +
        // grain + 3.
        EXPECT_GE ((double) echo.getSize(), 1.5 * rate + echo.getGrainLength() + 3.0) << rate;
    }
}

TEST (DeflectionEcho, WallAnswersOnceWhateverTheFeedback)
{
    DeflectionEcho echo;
    echo.prepare (48000.0);
    DeflectionEcho::Settings settings;
    settings.level = 1.0f;
    settings.profile = keeperProfileFor (1);
    settings.timeSeconds = 0.016f;
    settings.feedbackPercent = 100.0f;
    echo.setBlockSettings (settings);

    // 9600 samples is 200 ms at 48 kHz, with the single impulse at 4800, 100 ms in.
    std::vector<float> out (9600);
    for (size_t i = 0; i < out.size(); ++i)
    {
        float l = i == 4800 ? 0.5f : 0.0f, r = l;
        echo.processSample (l, r, kFlying);
        out[i] = l;
    }
    const size_t slap = 4800 + 768; // 16 ms later
    EXPECT_GT (out[slap], 0.05f);
    // Past the slap and its tone filter's tail, nothing comes back: the ring only holds the dry signal.
    for (size_t i = slap + 400; i < out.size(); ++i)
        ASSERT_LT (std::abs (out[i]), 1.0e-4f) << i;
}

TEST (DeflectionEcho, TimeChangesOfTwoMillisecondsOrLessKeepTheHead)
{
    DeflectionEcho echo;
    echo.prepare (48000.0);
    auto settings = silentClassic();
    settings.timeSeconds = 0.25f; // where the heads start
    echo.setBlockSettings (settings);
    EXPECT_FALSE (echo.isCrossfading());

    // 0.252 s is 12096 samples, only 96 (2 ms) from the starting 12000, so the head stays at
    // 12000.
    settings.timeSeconds = 0.252f;
    echo.setBlockSettings (settings);
    EXPECT_FALSE (echo.isCrossfading());
    EXPECT_FLOAT_EQ (echo.getActiveHeadDelay(), 12000.0f);

    // 0.253 s is 12144 samples, 3 ms away, so the active head moves there and a crossfade starts.
    settings.timeSeconds = 0.253f;
    echo.setBlockSettings (settings);
    EXPECT_TRUE (echo.isCrossfading());
    EXPECT_FLOAT_EQ (echo.getActiveHeadDelay(), 12144.0f);

    // A change that arrives during the crossfade waits for it to finish.
    settings.timeSeconds = 0.4f;
    echo.setBlockSettings (settings);
    EXPECT_FLOAT_EQ (echo.getActiveHeadDelay(), 12144.0f);
    settings.level = 1.0f;
    echo.setBlockSettings (settings);
    for (int i = 0; i < 480; ++i) // 10 ms
    {
        float l = 0.0f, r = 0.0f;
        echo.processSample (l, r, kFlying);
    }
    EXPECT_FALSE (echo.isCrossfading());
    // The waiting 0.4 s takes effect on the first setBlockSettings after the crossfade ends: 0.4 ×
    // 48000 = 19200.
    echo.setBlockSettings (settings);
    EXPECT_FLOAT_EQ (echo.getActiveHeadDelay(), 19200.0f);
}
} // namespace
