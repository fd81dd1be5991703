/*
 * Exercises ReverbRouting, which owns two send buffers and adds reverb returns into a stereo pair
 * according to a keeper, space, width, mix and engaged flag. The fixture prepares it at 48 kHz
 * with 480-sample blocks. runBlock loads the sends, processes one block and reduces the output to
 * its energy, so each test reads sound as a single number.
 */
#include "dsp/ReverbRouting.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
using selmo::ReverbRouting;

constexpr double kRoutingRate = 48000.0; // Hz
constexpr int kBlock = 480; // samples, 10 ms

class Routing : public ::testing::Test
{
protected:
    void SetUp() override { routing.prepare (kRoutingRate, kBlock); }

    /** Runs one block with an optional send impulse; returns the output's energy. */
    double runBlock (const ReverbRouting::BlockSettings& s, float impulse = 0.0f)
    {
        // Both sends are cleared on every call, so an impulse lives in one block only and later
        // calls with impulse 0 hear just what the engines still hold.
        std::fill (routing.sendLeft(), routing.sendLeft() + kBlock, 0.0f);
        std::fill (routing.sendRight(), routing.sendRight() + kBlock, 0.0f);
        routing.sendLeft()[0] = impulse;
        // The right send gets half the left so the channels differ; only a mono sum of the returns
        // can make them bit-equal, which the width test relies on.
        routing.sendRight()[0] = impulse * 0.5f;
        // Outputs start at zero so the energy counts only what process adds to them.
        std::fill (left.begin(), left.end(), 0.0f);
        std::fill (right.begin(), right.end(), 0.0f);
        routing.process (left.data(), right.data(), kBlock, s);
        double energy = 0.0;
        for (int i = 0; i < kBlock; ++i)
            energy += (double) left[(size_t) i] * left[(size_t) i] + (double) right[(size_t) i] * right[(size_t) i];
        return energy;
    }

    // Builds engaged settings for one keeper; fields not set here keep their BlockSettings
    // defaults.
    static ReverbRouting::BlockSettings keeper (int k, int space = 0, float width = 1.0f)
    {
        ReverbRouting::BlockSettings s;
        s.keeper = k;
        s.space = space;
        s.width = width;
        s.engaged = true;
        return s;
    }

    ReverbRouting routing;
    std::vector<float> left = std::vector<float> (kBlock), right = std::vector<float> (kBlock);
};

TEST_F (Routing, KeepersWithoutAReverbAddNothing)
{
    // Keepers 0, 2 and 3 have no reverb: even with an impulse the output must be exactly zero and
    // neither engine may report having run.
    for (int k : { 0, 2, 3 })
    {
        EXPECT_EQ (runBlock (keeper (k), 0.8f), 0.0) << k;
        EXPECT_FALSE (routing.spaceWasRunning());
        EXPECT_FALSE (routing.burstWasRunning());
    }
}

TEST_F (Routing, EachReverbSoundsOnlyWhileItsKeeperIsEngaged)
{
    struct Case
    {
        int keeper;
        bool engaged;
        float mix;
        bool expectSound;
    };
    for (const auto& c : { Case { ReverbRouting::kPhantomKeeper, true, 1.0f, true },
                           Case { ReverbRouting::kWallKeeper, true, 1.0f, true },
                           Case { ReverbRouting::kPhantomKeeper, false, 1.0f, false },
                           Case { ReverbRouting::kWallKeeper, false, 1.0f, false },
                           Case { ReverbRouting::kPhantomKeeper, true, 0.0f, false } })
    {
        // Re-preparing for each case keeps one case's tail from leaking into the next.
        routing.prepare (kRoutingRate, kBlock);
        auto s = keeper (c.keeper);
        s.engaged = c.engaged;
        s.mix = c.mix;
        double energy = runBlock (s, 0.8f);
        // One impulse block plus 20 tail blocks, 210 ms in all, must pass 1e-6 only in the
        // engaged, full-mix cases.
        for (int b = 0; b < 20; ++b)
            energy += runBlock (s);
        EXPECT_EQ (energy > 1.0e-6, c.expectSound) << "keeper " << c.keeper << " engaged " << c.engaged;
    }
}

TEST_F (Routing, ASpaceChangeCutsTheTailAndAllocatesNothing)
{
    const auto phantom = keeper (ReverbRouting::kPhantomKeeper, 0);
    // An impulse and ten tail blocks leave a tail still audible in the twelfth block, so the
    // silence after each change comes from the change and not from decay.
    runBlock (phantom, 0.8f);
    for (int b = 0; b < 10; ++b)
        runBlock (phantom);
    EXPECT_GT (runBlock (phantom), 1.0e-8);

    // Starting from space 0, the order 4, 1, 2, 3, 0 makes every step a real change.
    for (int space : { 4, 1, 2, 3, 0 })
    {
        // Scoped to one iteration, so it counts only allocations made while that single block
        // runs.
        selmo::test::ScopedAllocationCounter allocations;
        // No new input: right after the change only the cleared engine speaks, so silence.
        EXPECT_EQ (runBlock (keeper (ReverbRouting::kPhantomKeeper, space)), 0.0) << space;
        EXPECT_EQ (allocations.count(), 0) << space;
        EXPECT_EQ (routing.getCurrentSpace(), space);
        const int expectedRows[] { -1, 12, 13, 3, 14 };
        EXPECT_EQ (routing.spaceReverb.configId, expectedRows[space]);
    }
}

TEST_F (Routing, AnUnselectedReverbFadesOutThenGoesDormant)
{
    runBlock (keeper (ReverbRouting::kPhantomKeeper), 0.8f);
    for (int b = 0; b < 300; ++b) // 3 s: the fade reaches full level
        runBlock (keeper (ReverbRouting::kPhantomKeeper));
    // 166 blocks of 480 samples make 1.66 s, consistent with 0.18 s × ln(10000) ≈ 1.658 s.
    int fadingBlocks = 0;
    while (fadingBlocks < 1000)
    {
        // Keeper 0 deselects the phantom; blocks are counted until spaceWasRunning turns false,
        // with 1000 as a bound.
        runBlock (keeper (0));
        if (! routing.spaceWasRunning())
            break;
        ++fadingBlocks;
    }
    // A 180 ms fade falls below 0.0001 after about 1.66 s.
    EXPECT_NEAR (fadingBlocks * kBlock / kRoutingRate, 1.66, 0.05);
}

TEST_F (Routing, WidthZeroAddsTheReturnsInMono)
{
    const auto s = keeper (ReverbRouting::kPhantomKeeper, 3, 0.0f);
    runBlock (s, 0.8f);
    for (int b = 0; b < 10; ++b)
    {
        runBlock (s);
        for (int i = 0; i < kBlock; ++i)
            ASSERT_EQ (left[(size_t) i], right[(size_t) i]);
    }
}

TEST_F (Routing, TheWallsBurstIsGatedShutAfterTheHoldAndRelease)
{
    const auto wall = keeper (ReverbRouting::kWallKeeper);
    runBlock (wall, 0.8f);
    // 200 ms hold plus a few release time constants of 20 ms, in 10 ms blocks.
    for (int b = 0; b < 35; ++b)
        runBlock (wall);
    // The impulse block plus 35 blocks puts this one at 360 to 370 ms: past the 200 ms hold and
    // more than eight 20 ms release constants.
    EXPECT_LT (runBlock (wall), 1.0e-10);
}
} // namespace
