// A lazy clear (histories zeroed only as reads come to them) must read exactly like the
// eager one that zeroes every sample at once. Each case runs two twins through the same
// input and settings; one clears lazily, the other eagerly, and every output must match
// bit for bit, also when a clear comes back to back, when reads jump to older samples
// without a clear, and when a block is longer than the ring.
#include "reverb/ModulatedAllpass.h"
#include "reverb/ModulatedDelay.h"
#include "reverb/MultitapDiffuser.h"
#include "reverb/SampleArena.h"
#include "reverb/SpaceReverb.h"
#include "reverb/ValueTables.h"
#include "support/SameBits.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <vector>

using namespace Verb;

namespace
{
constexpr int kRing = 300; // samples of history in the ring-level cases
constexpr int kLongestBlock = 512; // samples

std::vector<double> lazyClearNoise (int length, std::mt19937& generator)
{
    std::uniform_real_distribution<double> uniform (-0.5, 0.5);
    std::vector<double> block (static_cast<size_t> (length));
    for (auto& x : block)
        x = uniform (generator);
    return block;
}

using selmo::test::sameBits;

/** What every twin does with its ring: run a block (zeroing what it can read first), clear
    lazily, clear eagerly. */
template <class Twin>
struct TwinActions
{
    const double* run (const double* input, int n)
    {
        auto& ring = static_cast<Twin&> (*this).ring;
        ring.ZeroBeforeReads (n);
        ring.Process (input, n);
        return ring.output;
    }
    void forget (int written) { static_cast<Twin&> (*this).ring.ForgetHistory (written); }
    void idle (int budget) { static_cast<Twin&> (*this).ring.ZeroWhileIdle (budget); }
    void clear() { static_cast<Twin&> (*this).ring.ClearBuffers(); }
};

struct DelayTwin : TwinActions<DelayTwin>
{
    SampleArena arena { static_cast<size_t> (kRing + kLongestBlock) };
    ModulatedDelay ring { arena.Take (kRing), kRing, arena.Take (kLongestBlock), kLongestBlock, 40 };

    DelayTwin() { ring.modRate = 0.0021; } // cycles per sample: a few updates sweep the depth
    void set (int delay, double depth)
    {
        ring.SetSampleDelay (delay);
        ring.SetModAmount (depth);
    }
};

struct AllpassTwin : TwinActions<AllpassTwin>
{
    explicit AllpassTwin (bool modulated)
    {
        ring.Attach (arena.Take (kRing), kRing, arena.Take (kLongestBlock), kLongestBlock);
        ring.modulationEnabled = modulated;
        ring.modRate = 0.0017; // cycles per sample
        ring.feedback = 0.6;
    }
    void set (int delay, double depth)
    {
        ring.SetSampleDelay (delay);
        ring.SetModAmount (depth);
    }
    const double* run (const double* input, int n)
    {
        ring.ZeroBeforeReads (n);
        if (ring.modulationEnabled)
            ring.ProcessWithMod (input, n);
        else
            ring.ProcessPlain (input, n);
        return ring.output;
    }

    SampleArena arena { static_cast<size_t> (kRing + kLongestBlock) };
    ModulatedAllpass ring;
};

struct MultitapTwin : TwinActions<MultitapTwin>
{
    MultitapTwin()
    {
        ring.gain = 0.7;
        ring.decay = 0.3;
    }
    void set (int span, double taps)
    {
        ring.lengthSamples = span;
        ring.count = static_cast<int> (taps);
        ring.Update();
    }

    SampleArena arena { static_cast<size_t> (kRing + kLongestBlock) };
    MultitapDiffuser ring { arena, kRing, kLongestBlock };
};

/** Settings in turn: near reads, reads at the ring's far end, reads of the sample just
    written or about to be overwritten, a depth as long as the delay, and jumps to older
    samples without a clear. */
const std::vector<std::pair<int, double>> kDelaySettings { { 40, 6.0 },   { 290, 9.0 }, { 0, 0.0 }, { 150, 149.0 },
                                                           { 10, 40.0 },  { 299, 0.0 }, { 1, 0.0 }, { 298, 1.0 },
                                                           { 120, 30.0 }, { 5, 300.0 } };
/** The multitap's (span, tap count) in turn, from short to the whole history. */
const std::vector<std::pair<int, double>> kTapSettings { { 40, 5.0 },   { 290, 20.0 }, { 3, 3.0 },
                                                         { 150, 50.0 }, { 299, 8.0 },  { 60, 1.0 } };

/** Block sizes: single samples, odd, a host's usual, and longer than the ring. */
const int kBlockSizes[] = { 1, 7, 64, 97, kLongestBlock };

/** Runs lazy and eager twins through the settings, clearing at fixed points; false at the
    first output that differs. With an idle budget, the lazy twin also zeroes ahead that many
    samples now and then between blocks, as a ring that does not run for a while does. */
template <class Make>
void expectLazyMatchesEager (Make make, const std::vector<std::pair<int, double>>& settings, int idleBudget = 0)
{
    for (const int block : kBlockSizes)
    {
        auto lazy = make();
        auto eager = make();
        std::mt19937 generator (static_cast<unsigned> (block));
        int written = 0; // samples of output since the last clear (the longest block)
        int step = 0;
        for (const auto& [delay, depth] : settings)
        {
            lazy->set (delay, depth);
            eager->set (delay, depth);
            for (int b = 0; b < 6; ++b, ++step)
            {
                // Clear now and then: twice in a row, and after runs long and short.
                if (step % 7 == 3 || step % 7 == 4 || step % 11 == 0)
                {
                    lazy->forget (written);
                    eager->clear();
                    written = 0;
                }
                // Right after a clear, and in the middle of a lazy one.
                if (idleBudget > 0 && step % 3 != 2)
                    lazy->idle (idleBudget);
                const auto input = lazyClearNoise (block, generator);
                const double* a = lazy->run (input.data(), block);
                const double* b2 = eager->run (input.data(), block);
                ASSERT_TRUE (sameBits (a, b2, block))
                    << "block " << block << ", delay " << delay << ", depth " << depth << ", step " << step;
                written = std::max (written, block);
            }
        }
    }
}
} // namespace

class LazyClear : public ::testing::Test
{
protected:
    void SetUp() override { DspLib::ValueTables::Build(); }
};

TEST_F (LazyClear, ModulatedDelayReadsAsIfZeroedAtOnce)
{
    expectLazyMatchesEager ([] { return std::make_unique<DelayTwin>(); }, kDelaySettings);
}

TEST_F (LazyClear, ModulatedAllpassReadsAsIfZeroedAtOnce)
{
    expectLazyMatchesEager ([] { return std::make_unique<AllpassTwin> (true); }, kDelaySettings);
}

TEST_F (LazyClear, PlainAllpassReadsAsIfZeroedAtOnce)
{
    expectLazyMatchesEager ([] { return std::make_unique<AllpassTwin> (false); }, kDelaySettings);
}

TEST_F (LazyClear, MultitapReadsAsIfZeroedAtOnce)
{
    expectLazyMatchesEager ([] { return std::make_unique<MultitapTwin>(); }, kTapSettings);
}

/** Zeroing ahead while idle: a sample at a time, odd shares, and the whole ring at once. */
const int kIdleBudgets[] = { 1, 37, 150, kRing };

TEST_F (LazyClear, ModulatedDelayZeroedAheadWhileIdleReadsAsIfZeroedAtOnce)
{
    for (const int budget : kIdleBudgets)
        expectLazyMatchesEager ([] { return std::make_unique<DelayTwin>(); }, kDelaySettings, budget);
}

TEST_F (LazyClear, AllpassZeroedAheadWhileIdleReadsAsIfZeroedAtOnce)
{
    for (const bool modulated : { true, false })
        for (const int budget : kIdleBudgets)
            expectLazyMatchesEager ([modulated] { return std::make_unique<AllpassTwin> (modulated); }, kDelaySettings,
                                    budget);
}

TEST_F (LazyClear, MultitapZeroedAheadWhileIdleReadsAsIfZeroedAtOnce)
{
    for (const int budget : kIdleBudgets)
        expectLazyMatchesEager ([] { return std::make_unique<MultitapTwin>(); }, kTapSettings, budget);
}

/** A delay that ran a block of noise and was then cleared lazily. */
std::unique_ptr<DelayTwin> forgottenAfterABlock (unsigned seed)
{
    auto twin = std::make_unique<DelayTwin>();
    std::mt19937 generator (seed);
    const auto input = lazyClearNoise (64, generator);
    twin->run (input.data(), 64);
    twin->forget (64);
    return twin;
}

TEST_F (LazyClear, ZeroingAheadEndsOnceTheWholeRingIsSilent)
{
    const auto forgotten = forgottenAfterABlock (9);
    auto& twin = *forgotten;
    ASSERT_TRUE (twin.ring.HistoryPending());
    int zeroed = 0;
    for (int call = 0; call < kRing && twin.ring.HistoryPending(); ++call)
        zeroed += twin.ring.ZeroWhileIdle (7);
    EXPECT_FALSE (twin.ring.HistoryPending());
    EXPECT_EQ (zeroed, kRing);
    for (int i = 0; i < kRing; ++i)
        ASSERT_EQ (twin.ring.delayBuffer[i], 0.0) << i;
    EXPECT_EQ (twin.ring.ZeroWhileIdle (7), 0); // nothing left to do
}

TEST_F (LazyClear, ForgottenOutputIsZeroedAtOnce)
{
    const auto twin = forgottenAfterABlock (5);
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ (twin->ring.output[i], 0.0);
}

namespace
{
using vrb::SpaceReverb;

/** What the clear used to do at once: every ring of the channel zeroed. */
void zeroEveryRing (ReverbChannel& channel)
{
    channel.preDelay.ClearBuffers();
    channel.multitap.ClearBuffers();
    channel.earlyDiffuser.ClearBuffers();
    for (auto& line : channel.lines)
        line.ClearBuffers();
}

void clearEagerly (SpaceReverb& reverb)
{
    reverb.clearBuffers();
    zeroEveryRing (reverb.engine->left);
    zeroEveryRing (reverb.engine->right);
}

/** Two prepared reverbs that are told the same things; one clears lazily, the other eagerly. */
class ReverbTwins : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        for (auto* reverb : { &lazy, &eager })
        {
            reverb->prepare (48000.0, GetParam());
            reverb->applyConfigBody (SpaceReverb::kEthereal);
        }
        clear();
    }

    void apply (const SpaceReverb::Config& config)
    {
        lazy.applyConfigBody (config);
        eager.applyConfigBody (config);
    }

    void clear()
    {
        lazy.clearBuffers();
        clearEagerly (eager);
    }

    /** blocks host blocks of noise (or silence), expecting the same bits from both. */
    void run (int blocks, bool silent = false)
    {
        const int n = GetParam();
        std::uniform_real_distribution<float> uniform (-0.5f, 0.5f);
        std::vector<float> in ((size_t) n), lazyL ((size_t) n), lazyR ((size_t) n), eagerL ((size_t) n),
            eagerR ((size_t) n);
        for (int b = 0; b < blocks; ++b)
        {
            for (auto& x : in)
                x = silent ? 0.0f : uniform (generator);
            lazy.processWet (in.data(), in.data(), lazyL.data(), lazyR.data(), n);
            eager.processWet (in.data(), in.data(), eagerL.data(), eagerR.data(), n);
            ASSERT_EQ (std::memcmp (lazyL.data(), eagerL.data(), (size_t) n * sizeof (float)), 0) << "block " << b;
            ASSERT_EQ (std::memcmp (lazyR.data(), eagerR.data(), (size_t) n * sizeof (float)), 0) << "block " << b;
        }
    }

    /** Blocks that together last about the given seconds at 48 kHz. */
    int blocksOf (double seconds) const { return std::max (1, (int) (seconds * 48000.0) / GetParam()); }

    SpaceReverb lazy, eager;
    std::mt19937 generator { 11 };
};

TEST_P (ReverbTwins, SpaceChangesRenderAsAfterAnEagerClear)
{
    run (blocksOf (0.3));
    apply (SpaceReverb::kConfigs[14]); // Epic Hall: the longest lines
    clear();
    run (blocksOf (0.2));
    // Back to back, as fast automation would switch.
    for (const int row : { 13, 3, 12, 14 })
    {
        apply (SpaceReverb::kConfigs[(size_t) row]);
        clear();
        run (1);
    }
    run (blocksOf (0.3));
}

TEST_P (ReverbTwins, LongerLinesWithoutAClearReadWhatAnEagerClearLeft)
{
    run (blocksOf (0.3));
    apply (SpaceReverb::kConfigs[13]); // Gated Amb.: short lines
    clear();
    run (blocksOf (0.05));
    apply (SpaceReverb::kConfigs[14]); // the reads now reach far older samples
    run (blocksOf (0.4));
}

TEST_P (ReverbTwins, DormancyAndPanicRenderAsAfterAnEagerClear)
{
    run (blocksOf (0.3));
    run (blocksOf (0.5), true); // fading out on silence
    clear(); // dormant: nothing runs for a while
    run (blocksOf (0.3));
    clear(); // panic in the middle of a tail
    run (blocksOf (0.3));
    run (blocksOf (0.1), true);
}

TEST_P (ReverbTwins, ZeroingWhileIdleRendersAsAfterAnEagerClear)
{
    // A dormant reverb zeroes ahead for as many blocks as it sleeps: none, a few, most of its
    // history, all of it; then it wakes, or changes space on waking, or is cleared again.
    const int n = GetParam();
    for (const int idleBlocks : { 0, 1, 3, blocksOf (0.05), blocksOf (0.6) })
    {
        run (blocksOf (0.2));
        run (blocksOf (0.05), true);
        clear();
        for (int b = 0; b < idleBlocks; ++b)
            lazy.zeroWhileIdle (n);
        run (blocksOf (0.15));
        clear();
        for (int b = 0; b < idleBlocks; ++b)
            lazy.zeroWhileIdle (n);
        apply (SpaceReverb::kConfigs[(size_t) (idleBlocks % 2 == 0 ? 14 : 13)]);
        clear();
        for (int b = 0; b < idleBlocks / 2; ++b)
            lazy.zeroWhileIdle (n);
        run (blocksOf (0.15));
    }
}

INSTANTIATE_TEST_SUITE_P (BlockSizes, ReverbTwins, ::testing::Values (64, 512, 97, 1300));
} // namespace
