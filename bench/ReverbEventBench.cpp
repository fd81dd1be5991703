// The cost of each reverb event on its own: the one block in which the space changes, a
// reverb goes dormant, or the panic reset clears both reverbs, each after a realistic run-up.
#include <benchmark/benchmark.h>

#include "EngineScenarios.h"
#include "dsp/ReverbRouting.h"

#include <chrono>

namespace
{
using namespace engine_scenarios;
using Clock = std::chrono::steady_clock;
using Settings = selmo::ReverbRouting::BlockSettings;

enum Event
{
    kSpaceChange, // Ethereal, then Epic Hall
    kDormant, // the space reverb's fade drops below the dormant level
    kPanic // both reverbs have run; the panic reset clears them
};

constexpr int kRunUp = 4096; // samples of each keeper before the event
constexpr int kEpicHallSpace = 4; // space choice

Settings keeperBlock (int keeper, int space = 0)
{
    Settings settings;
    settings.keeper = keeper;
    settings.space = space;
    settings.engaged = true;
    return settings;
}

/** Reverbs with the drum loop in their sends, run block by block. */
struct EventRun
{
    explicit EventRun (int blockSizeToUse)
        : blockSize (blockSizeToUse)
        , loop (drumLoop ((int) kRate))
        , left ((size_t) blockSizeToUse)
        , right ((size_t) blockSizeToUse)
    {
        reverbs.prepare (kRate, blockSize);
    }

    void feed()
    {
        std::copy_n (loop.getReadPointer (0, position), blockSize, reverbs.sendLeft());
        std::copy_n (loop.getReadPointer (1, position), blockSize, reverbs.sendRight());
        std::fill (left.begin(), left.end(), 0.0f);
        std::fill (right.begin(), right.end(), 0.0f);
        position = (position + blockSize) % (loop.getNumSamples() - blockSize);
    }

    void block (const Settings& settings)
    {
        feed();
        reverbs.process (left.data(), right.data(), blockSize, settings);
    }

    void runUp (const Settings& settings)
    {
        for (int done = 0; done < kRunUp; done += blockSize)
            block (settings);
    }

    /** The event block, timed; out of line so that callgrind can count just it
        (--toggle-collect='*timedEventBlock*'). */
    [[gnu::noinline]] double timedEventBlock (const Settings& settings, bool panic)
    {
        feed();
        const auto start = Clock::now();
        if (panic)
            reverbs.clearAfterPanic();
        reverbs.process (left.data(), right.data(), blockSize, settings);
        benchmark::DoNotOptimize (left.data());
        return std::chrono::duration<double> (Clock::now() - start).count();
    }

    int blockSize;
    selmo::ReverbRouting reverbs;
    juce::AudioBuffer<float> loop;
    std::vector<float> left, right;
    int position = 0;
};

/** Fading blocks after the run-up before the one in which the space reverb goes dormant
    (the same in every fresh run: the fade is a fixed sequence). */
int fadingBlocksBeforeDormant (int blockSize)
{
    EventRun probe (blockSize);
    probe.runUp (keeperBlock (kPhantom));
    int blocks = 0;
    for (;; ++blocks)
    {
        probe.block (keeperBlock (0));
        if (! probe.reverbs.spaceWasRunning())
            return blocks - 1;
    }
}

/** Only the event block is timed; everything before it runs in a fresh set of reverbs. */
void BM_ReverbEventBlock (benchmark::State& state)
{
    const auto event = (Event) state.range (0);
    const int blockSize = (int) state.range (1);
    const int fading = event == kDormant ? fadingBlocksBeforeDormant (blockSize) : 0;
    double worst = 0.0;

    for (auto _ : state)
    {
        EventRun run (blockSize);
        double seconds = 0.0;
        switch (event)
        {
            case kSpaceChange:
                run.runUp (keeperBlock (kPhantom, 0));
                seconds = run.timedEventBlock (keeperBlock (kPhantom, kEpicHallSpace), false);
                break;
            case kDormant:
                run.runUp (keeperBlock (kPhantom));
                for (int b = 0; b < fading; ++b)
                    run.block (keeperBlock (0));
                seconds = run.timedEventBlock (keeperBlock (0), false);
                break;
            case kPanic:
                run.runUp (keeperBlock (kWall));
                run.runUp (keeperBlock (kPhantom));
                seconds = run.timedEventBlock (keeperBlock (kPhantom), true);
                break;
        }
        state.SetIterationTime (seconds);
        worst = std::max (worst, seconds);
    }
    state.counters["worst_block_pct"] = percentOfRealTime (worst, blockSize);
}
} // namespace

BENCHMARK (BM_ReverbEventBlock)
    ->ArgNames ({ "event", "block" })
    ->ArgsProduct ({ { kSpaceChange, kDormant, kPanic }, { 64, kBlock } })
    ->UseManualTime()
    ->Iterations (10);
