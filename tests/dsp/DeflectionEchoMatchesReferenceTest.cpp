// The echo's block code, with its fast paths, against the plain one-sample-at-a-time echo:
// every output and send sample must carry the same bits.
#include "ReferenceEcho.h"
#include "support/SameBits.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <ostream>
#include <vector>

namespace
{
using selmo::DeflectionEcho;
using selmo::keeperProfileFor;
using selmo::test::ReferenceEcho;

/** One run: the settings cycle through these lists, one step every `blocksPerStep` blocks. */
struct EchoCase
{
    const char* name;
    double rate;
    std::vector<int> blockSizes; // cycled
    std::vector<int> keepers;
    std::vector<float> shimmerSemitones;
    std::vector<float> timesMs;
    std::vector<float> levels;
    int blocksPerStep;
    bool kickGaps; // stretches of idle flight (t = −1) that fade the echo out and in
    bool hotInput; // loud noise with broken samples
    int resetEvery; // blocks; 0 = never
};

void PrintTo (const EchoCase& c, std::ostream* os) { *os << c.name; }

template <class T>
const T& cycled (const std::vector<T>& list, int step)
{
    return list[(size_t) step % list.size()];
}

DeflectionEcho::Settings settingsFor (const EchoCase& c, int step)
{
    DeflectionEcho::Settings s;
    s.profile = keeperProfileFor (cycled (c.keepers, step));
    s.shimmerSemitones = cycled (c.shimmerSemitones, step);
    s.timeSeconds = cycled (c.timesMs, step) / 1000.0f;
    s.level = cycled (c.levels, step);
    s.feedbackPercent = step % 3 == 0 ? 95.0f : 60.0f;
    s.tonePercent = step % 4 == 1 ? 10.0f : 70.0f;
    s.widthPercent = step % 2 == 0 ? 100.0f : 180.0f;
    return s;
}

/** Exact arithmetic noise in −1..1, the same on every machine. */
class Noise
{
public:
    float next()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return (float) (state >> 8) * (2.0f / 16777216.0f) - 1.0f;
    }

private:
    uint32_t state = 0x9e3779b9u;
};

using selmo::test::sameBits;

class EchoAgainstReference : public ::testing::TestWithParam<EchoCase>
{
};

TEST_P (EchoAgainstReference, EverySampleCarriesTheSameBits)
{
    const auto& c = GetParam();
    constexpr double kSeconds = 2.5; // longer than the ring, so reads and writes wrap round it
    const int total = (int) (kSeconds * c.rate);

    DeflectionEcho echo;
    ReferenceEcho reference;
    echo.prepare (c.rate);
    reference.prepare (c.rate);

    Noise noise;
    std::vector<float> left, right, positions, sendLeft, sendRight;
    int done = 0, block = 0, audible = 0;
    while (done < total)
    {
        const int n = std::min (cycled (c.blockSizes, block), total - done);
        if (c.resetEvery > 0 && block % c.resetEvery == c.resetEvery - 1)
        {
            echo.reset();
            reference.reset();
        }
        const auto settings = settingsFor (c, block / c.blocksPerStep);
        echo.setBlockSettings (settings);
        reference.setBlockSettings (settings);

        left.resize ((size_t) n);
        right.resize ((size_t) n);
        positions.resize ((size_t) n);
        sendLeft.assign ((size_t) n, -9.0f);
        sendRight.assign ((size_t) n, -9.0f);
        for (int i = 0; i < n; ++i)
        {
            const int at = done + i;
            const bool gap = c.kickGaps && (at / 7000) % 3 == 2;
            positions[(size_t) i] = gap ? -1.0f : (float) (at % 9000) / 9000.0f;
            const float hit = at % 6000 < 40 ? 0.7f : 0.0f;
            const float scale = c.hotInput ? 3.0f : 0.05f;
            left[(size_t) i] = hit + scale * noise.next();
            right[(size_t) i] = -hit + scale * noise.next();
            if (c.hotInput && at % 10007 == 5)
                left[(size_t) i] = std::numeric_limits<float>::quiet_NaN();
            if (c.hotInput && at % 15013 == 9)
                right[(size_t) i] = -std::numeric_limits<float>::infinity();
        }

        const auto dryLeft = left, dryRight = right;
        echo.processBlock (left.data(), right.data(), positions.data(), sendLeft.data(), sendRight.data(), n);
        for (int i = 0; i < n; ++i)
        {
            float l = dryLeft[(size_t) i], r = dryRight[(size_t) i];
            const auto sends = reference.processSample (l, r, positions[(size_t) i]);
            const bool same = sameBits (left[(size_t) i], l) && sameBits (right[(size_t) i], r)
                              && sameBits (sendLeft[(size_t) i], sends.left)
                              && sameBits (sendRight[(size_t) i], sends.right);
            ASSERT_TRUE (same) << "sample " << done + i << " (block " << block << ", at " << i << " of " << n
                               << "): " << left[(size_t) i] << " / " << l << ", " << right[(size_t) i] << " / " << r
                               << ", sends " << sendLeft[(size_t) i] << " / " << sends.left;
            if (! sameBits (l, dryLeft[(size_t) i]))
                ++audible;
        }
        done += n;
        ++block;
    }
    // A run whose echo never sounded would pin nothing.
    EXPECT_GT (audible, total / 4);
}

EchoCase shimmerCase (const char* name, std::vector<float> semitones, bool gaps)
{
    return { name,
             48000.0,
             { 512 },
             { 4 },
             std::move (semitones),
             { 400.0f, 403.0f, 650.0f, 1500.0f, 30.0f },
             { 0.8f, 1.0f },
             6,
             gaps,
             false,
             0 };
}

INSTANTIATE_TEST_SUITE_P (
    Paths, EchoAgainstReference,
    ::testing::Values (
        // Grains an octave up, then a fifth, two octaves up and down, across head switches.
        shimmerCase ("ShimmerAcrossTimeChanges", { 12.0f, 7.0f, 24.0f, -24.0f, -12.0f }, false),
        // The pitch gliding through a ratio of 1, where the grains stop and the heads crossfade.
        shimmerCase ("ShimmerOnAndOff", { 12.0f, 0.0f, 0.0f, -5.0f, 0.0f }, false),
        // Heads closer than a run is long, down to the shortest delay, with and without grains.
        EchoCase { "ShortDelays",
                   48000.0,
                   { 512, 100 },
                   { 4, 4, 0 },
                   { 12.0f, -7.0f },
                   { 1.0f, 300.0f, 0.5f, 5.0f, 0.02f, 40.0f, 2.5f },
                   { 1.0f },
                   5,
                   false,
                   false,
                   0 },
        // Flights that end: the echo fades out, goes idle and comes back while shimmering.
        shimmerCase ("ShimmerWithIdleFlight", { 12.0f, -7.0f }, true),
        // Settings that hold for the whole run, so the glides come to rest between flights
        // that end inside a block.
        EchoCase { "SteadyShimmerWithIdleFlight",
                   48000.0,
                   { 512 },
                   { 4 },
                   { 12.0f },
                   { 400.0f },
                   { 0.8f },
                   1000,
                   true,
                   false,
                   0 },
        // Long steady stretches (the settled block), widened, crossfades, Bounce's cross-feed, Wall.
        EchoCase { "SteadyKeepers",
                   48000.0,
                   { 512 },
                   { 0, 0, 3, 1, 2 },
                   { 12.0f },
                   { 320.0f, 320.0f, 250.0f },
                   { 0.063f, 0.5f, 1.0f },
                   40,
                   false,
                   false,
                   0 },
        // Awkward block sizes at another rate, the echo silenced and reopened, resets.
        EchoCase { "OddBlocksAndResets",
                   44100.0,
                   { 256, 1, 37, 0, 200, 600, 15, 16 },
                   { 4, 0, 4, 3 },
                   { 12.0f, 3.0f },
                   { 20.0f, 22.0f, 900.0f },
                   { 0.9f, 0.0f, 0.00005f, 0.4f },
                   9,
                   true,
                   false,
                   23 },
        // Long silences: the idle path records and keeps the filters warm, heads switch meanwhile.
        EchoCase { "SilentStretches",
                   48000.0,
                   { 512, 333 },
                   { 4, 3 },
                   { 12.0f },
                   { 300.0f, 40.0f, 700.0f },
                   { 0.0f, 0.0f, 0.7f },
                   20,
                   true,
                   false,
                   0 },
        // Loud, broken input at full feedback: every bound and the soft clip at work.
        EchoCase { "HotInput",
                   96000.0,
                   { 480, 64 },
                   { 4, 3, 0 },
                   { 19.0f },
                   { 100.0f, 700.0f },
                   { 1.0f },
                   20,
                   false,
                   true,
                   0 }),
    [] (const ::testing::TestParamInfo<EchoCase>& run) { return std::string (run.param.name); });
} // namespace
