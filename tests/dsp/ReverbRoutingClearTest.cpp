// Every clear of the keepers' reverbs (a change of space, a reverb going dormant, the panic
// reset) must leave them exactly as silent as freshly prepared ones: from the clear on, a
// routing that heard a drum loop renders the very bits of a twin that only heard silence.
#include "dsp/ReverbRouting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
using selmo::ReverbRouting;

constexpr double kSampleRate = 48000.0; // Hz
constexpr int kPhantom = ReverbRouting::kPhantomKeeper;
constexpr int kWall = ReverbRouting::kWallKeeper;
constexpr int kEpicHall = 4; // space choice

enum class Event
{
    SpaceChange,
    Dormancy,
    Panic
};

struct ClearCase
{
    Event event;
    int blockSize;
};

ReverbRouting::BlockSettings keeper (int k, int space = 0)
{
    ReverbRouting::BlockSettings s;
    s.keeper = k;
    s.space = space;
    s.engaged = true;
    return s;
}

/** Drum-like sends: a decaying click every quarter second over quiet noise. */
float drum (long sample)
{
    const long sinceHit = sample % 12000;
    const float noise =
        0.02f * (float) std::sin ((double) sample * 12.9898) * (float) std::sin ((double) sample * 4.1414);
    return 0.8f * std::exp (-(float) sinceHit / 400.0f) * std::sin (0.02f * (float) sinceHit) + noise;
}

/** A routing fed the drum loop and one fed silence, driven by the same settings. */
class Twins : public ::testing::TestWithParam<ClearCase>
{
protected:
    void SetUp() override
    {
        heard.prepare (kSampleRate, n);
        silent.prepare (kSampleRate, n);
    }

    /** One block for both; from the moment the clear has happened, both must match. */
    void block (const ReverbRouting::BlockSettings& s, bool panic = false)
    {
        for (int i = 0; i < n; ++i)
        {
            const float send = drum (sample + i);
            heard.sendLeft()[i] = send;
            heard.sendRight()[i] = 0.5f * send;
            silent.sendLeft()[i] = cleared ? send : 0.0f;
            silent.sendRight()[i] = cleared ? 0.5f * send : 0.0f;
        }
        sample += n;
        std::vector<float> heardL ((size_t) n), heardR ((size_t) n), silentL ((size_t) n), silentR ((size_t) n);
        if (panic)
        {
            heard.clearAfterPanic();
            silent.clearAfterPanic();
        }
        heard.process (heardL.data(), heardR.data(), n, s);
        silent.process (silentL.data(), silentR.data(), n, s);
        if (cleared)
        {
            ++comparedBlocks;
            ASSERT_EQ (std::memcmp (heardL.data(), silentL.data(), (size_t) n * sizeof (float)), 0) << sample;
            ASSERT_EQ (std::memcmp (heardR.data(), silentR.data(), (size_t) n * sizeof (float)), 0) << sample;
            audible = audible || std::any_of (heardL.begin(), heardL.end(), [] (float x) { return x != 0.0f; });
        }
    }

    void blocksFor (double seconds, const ReverbRouting::BlockSettings& s)
    {
        for (int b = std::max (1, (int) (seconds * kSampleRate) / n); b > 0; --b)
            block (s);
    }

    const int n = GetParam().blockSize;
    ReverbRouting heard, silent;
    long sample = 0;
    bool cleared = false; // the event has cleared what the twins heard differently
    int comparedBlocks = 0;
    bool audible = false;
};

TEST_P (Twins, AfterTheClearTheTailIsThatOfAFreshReverb)
{
    switch (GetParam().event)
    {
        case Event::SpaceChange:
            blocksFor (0.2, keeper (kPhantom, 0));
            cleared = true; // the next block changes the space, which clears first
            blocksFor (0.6, keeper (kPhantom, kEpicHall));
            break;
        case Event::Dormancy:
            blocksFor (0.2, keeper (kPhantom));
            while (heard.spaceWasRunning())
                block (keeper (0)); // fading out, then cleared as it goes dormant
            cleared = true;
            blocksFor (0.1, keeper (0));
            blocksFor (0.6, keeper (kPhantom)); // the same space: no new clear on the way back
            break;
        case Event::Panic:
            blocksFor (0.2, keeper (kWall));
            blocksFor (0.2, keeper (kPhantom)); // the burst still fades while the space runs
            cleared = true;
            block (keeper (kPhantom), true);
            blocksFor (0.6, keeper (kPhantom));
            break;
    }
    EXPECT_GT (comparedBlocks, 10);
    EXPECT_TRUE (audible); // the reverb did sound after the clear
}

INSTANTIATE_TEST_SUITE_P (EventsAndBlockSizes, Twins,
                          ::testing::Values (ClearCase { Event::SpaceChange, 64 },
                                             ClearCase { Event::SpaceChange, 512 },
                                             ClearCase { Event::SpaceChange, 97 }, ClearCase { Event::Dormancy, 64 },
                                             ClearCase { Event::Dormancy, 512 }, ClearCase { Event::Dormancy, 97 },
                                             ClearCase { Event::Panic, 64 }, ClearCase { Event::Panic, 512 },
                                             ClearCase { Event::Panic, 97 }));
} // namespace
