// The whole engine under realistic settings, with the slowest block of each case, and the
// worst single block when spaces change, a reverb goes dormant and the panic reset fires.
#include <benchmark/benchmark.h>

#include "EngineScenarios.h"
#include "dsp/ReverbRouting.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <limits>
#include <vector>

namespace
{
using namespace engine_scenarios;
using Clock = std::chrono::steady_clock;

double secondsSince (Clock::time_point start) { return std::chrono::duration<double> (Clock::now() - start).count(); }

/** CPU time of the calling thread: unlike the wall clock it leaves out the time the thread
    was preempted, which on a shared machine otherwise decides the slowest block. */
double threadCpuSeconds()
{
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return (double) now.tv_sec + (double) now.tv_nsec * 1.0e-9;
}

/** One block's time by the wall clock and by the thread's CPU time (seconds). */
struct BlockTime
{
    double wall, cpu;
};

/** The slowest block by the wall clock and by the thread's CPU time. */
struct WorstBlock
{
    template <class Block>
    BlockTime time (Block&& block)
    {
        const double cpuStart = threadCpuSeconds();
        const auto start = Clock::now();
        block();
        const BlockTime taken { secondsSince (start), threadCpuSeconds() - cpuStart };
        wall = std::max (wall, taken.wall);
        cpu = std::max (cpu, taken.cpu);
        return taken;
    }

    void report (benchmark::State& state, int blockSize) const
    {
        state.counters["worst_block_pct"] = percentOfRealTime (wall, blockSize);
        state.counters["worst_block_cpu_pct"] = percentOfRealTime (cpu, blockSize);
    }

    double wall = 0.0, cpu = 0.0;
};

/** Average and slowest block, as shares of the real-time budget (percent). */
void reportBlocks (benchmark::State& state, double totalSeconds, double worstSeconds, int blockSize)
{
    const double samples = (double) state.iterations() * blockSize;
    state.counters["pct_realtime"] = percentOfRealTime (totalSeconds, samples);
    state.counters["worst_block_pct"] = percentOfRealTime (worstSeconds, blockSize);
}

/** Each block of the reverbs' run with what happened in it, for the typical (median) cost of
    each kind of event: unlike the slowest block, a median hardly moves when a busy machine
    preempts a few blocks. */
class EventBlocks
{
public:
    void add (double seconds, bool spaceChanged, bool panic, bool spaceRan, bool burstRan)
    {
        blocks.push_back ({ seconds, spaceChanged, panic, spaceRan, burstRan });
    }

    void report (benchmark::State& state, int blockSize) const
    {
        std::vector<double> spaceChanges, dormancies, panics, plain;
        for (size_t b = 0; b < blocks.size(); ++b)
        {
            const auto& block = blocks[b];
            // A reverb goes dormant (and is cleared) in the last block it runs.
            const bool last =
                b + 1 < blocks.size()
                && ((block.spaceRan && ! blocks[b + 1].spaceRan) || (block.burstRan && ! blocks[b + 1].burstRan));
            auto& kind = block.panic ? panics : (block.spaceChanged ? spaceChanges : (last ? dormancies : plain));
            kind.push_back (block.seconds);
        }
        state.counters["space_change_median_pct"] = percentOfRealTime (median (spaceChanges), blockSize);
        state.counters["dormant_median_pct"] = percentOfRealTime (median (dormancies), blockSize);
        state.counters["panic_median_pct"] = percentOfRealTime (median (panics), blockSize);
        state.counters["plain_median_pct"] = percentOfRealTime (median (plain), blockSize);
    }

private:
    struct Block
    {
        double seconds;
        bool spaceChanged, panic, spaceRan, burstRan;
    };

    static double median (std::vector<double> values)
    {
        if (values.empty())
            return 0.0;
        const auto middle = values.begin() + (std::ptrdiff_t) (values.size() / 2);
        std::nth_element (values.begin(), middle, values.end());
        return *middle;
    }

    std::vector<Block> blocks;
};

void BM_Engine (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    const auto& scenario = scenarios()[(size_t) state.range (0)];
    state.SetLabel (scenario.label);

    SelmoProcessor processor;
    scenario.configure (processor);
    processor.prepareToPlay (kRate, kBlock);
    const auto loop = drumLoop ((int) kRate);
    juce::AudioBuffer<float> buffer (2, kBlock);
    juce::MidiBuffer midi;
    int position = 0;
    double total = 0.0, worst = 0.0;

    for (auto _ : state)
    {
        for (int c = 0; c < 2; ++c)
            buffer.copyFrom (c, 0, loop, c, position, kBlock);
        position = (position + kBlock) % (loop.getNumSamples() - kBlock);
        const auto start = Clock::now();
        processor.processBlock (buffer, midi);
        const double seconds = secondsSince (start);
        total += seconds;
        worst = std::max (worst, seconds);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    reportBlocks (state, total, worst, kBlock);
}

/** Phantom keeper cycling through the five spaces (a change every 4096 samples) for two
    seconds, then another keeper for a second and a half, during which the space reverb fades
    out, goes dormant and is cleared; over and over, in host blocks of blockSize samples. */
class KeeperCycle
{
public:
    explicit KeeperCycle (int size) : blockSize (size), loop (drumLoop ((int) kRate)), buffer (2, size)
    {
        savingKeeper (kPhantom) (processor);
        processor.prepareToPlay (kRate, blockSize);
        // First touches of freshly prepared memory are not what a running session sees.
        for (int warm = 0; warm < 16; ++warm)
            processor.processBlock (buffer, midi);
    }

    /** Sets up and times the sequence's next block. */
    BlockTime runBlock (WorstBlock& worst)
    {
        const int inCycle = block % cycleBlocks;
        if (inCycle == 0)
            setParameter (processor, "keeper", (float) kPhantom);
        if (inCycle == phantomBlocks)
            setParameter (processor, "keeper", 0.0f);
        if (inCycle < phantomBlocks && inCycle % spaceEvery == 0)
            setParameter (processor, "space", (float) ((inCycle / spaceEvery) % 5));

        const int position = (block * blockSize) % (loop.getNumSamples() - blockSize);
        for (int c = 0; c < 2; ++c)
            buffer.copyFrom (c, 0, loop, c, position, blockSize);
        ++block;
        return worst.time ([&] { processor.processBlock (buffer, midi); });
    }

private:
    const int blockSize;
    const int spaceEvery = 4096 / blockSize; // blocks
    const int phantomBlocks = (int) (2.0 * kRate) / blockSize;
    const int cycleBlocks = (int) (3.5 * kRate) / blockSize;
    SelmoProcessor processor;
    const juce::AudioBuffer<float> loop;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
    int block = 0;
};

/** The reverbs as the processor drives them, with the events that cost most in one block:
    space changes, each reverb going dormant after its keeper moves on, and the panic
    reset (both reverbs cleared) every 50 blocks of 512 samples, in host blocks of
    blockSize samples. */
class ReverbEvents
{
public:
    explicit ReverbEvents (int size)
        : blockSize (size), loop (drumLoop ((int) kRate)), left ((size_t) size), right ((size_t) size)
    {
        reverbs.prepare (kRate, blockSize);
    }

    /** Sets up and times the sequence's next block; events (when given) learn what happened in it. */
    BlockTime runBlock (WorstBlock& worst, EventBlocks* events = nullptr)
    {
        // Per cycle of 4.5 s: the Phantom keeper for 2 s, the Wall for 1 s, then no reverb.
        const double second = std::fmod ((double) block * blockSize / kRate, 4.5);
        selmo::ReverbRouting::BlockSettings settings;
        settings.keeper = second < 2.0 ? kPhantom : (second < 3.0 ? kWall : 0);
        settings.space = (block / eventEvery) % 5;
        settings.engaged = true;

        const int position = (block * blockSize) % (loop.getNumSamples() - blockSize);
        std::copy_n (loop.getReadPointer (0, position), blockSize, reverbs.sendLeft());
        std::copy_n (loop.getReadPointer (1, position), blockSize, reverbs.sendRight());
        std::fill (left.begin(), left.end(), 0.0f);
        std::fill (right.begin(), right.end(), 0.0f);

        const bool panic = block % panicEvery == panicEvery - 1;
        const int spaceBefore = reverbs.getCurrentSpace();
        const auto time = worst.time (
            [&]
            {
                if (panic)
                    reverbs.clearAfterPanic();
                reverbs.process (left.data(), right.data(), blockSize, settings);
            });
        if (events != nullptr)
            events->add (time.wall, reverbs.getCurrentSpace() != spaceBefore, panic, reverbs.spaceWasRunning(),
                         reverbs.burstWasRunning());
        benchmark::DoNotOptimize (left.data());
        ++block;
        return time;
    }

private:
    const int blockSize;
    const int eventEvery = 4096 / blockSize; // blocks between space changes
    const int panicEvery = 50 * kBlock / blockSize; // blocks
    selmo::ReverbRouting reverbs;
    const juce::AudioBuffer<float> loop;
    std::vector<float> left, right;
    int block = 0;
};

/** Reports the slowest block of state.range (0) samples, by the wall clock and by the
    thread's CPU time. */
void BM_EngineWorstBlock (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    const int blockSize = (int) state.range (0);
    KeeperCycle cycle (blockSize);
    double total = 0.0;
    WorstBlock worst;
    for (auto _ : state)
        total += cycle.runBlock (worst).wall;
    reportBlocks (state, total, worst.wall, blockSize);
    worst.report (state, blockSize);
}

/** Reports the slowest block of state.range (0) samples, by the wall clock and by the
    thread's CPU time, and the median block of each kind of event. */
void BM_ReverbsWorstBlock (benchmark::State& state)
{
    const int blockSize = (int) state.range (0);
    ReverbEvents sequence (blockSize);
    double total = 0.0;
    WorstBlock worst;
    EventBlocks events;
    for (auto _ : state)
        total += sequence.runBlock (worst, &events).wall;
    reportBlocks (state, total, worst.wall, blockSize);
    worst.report (state, blockSize);
    events.report (state, blockSize);
}

/** The same sequence of blocks, afresh, once per iteration: each block's least CPU time over
    the runs is its own cost with what the rest of a shared machine adds left out (other
    tenants' interrupts and cache traffic land on single blocks at random, and decide a
    single run's slowest block). Reports the slowest block of that, beside the slowest block
    of all runs. */
template <class Sequence>
void reportLeastOfRuns (benchmark::State& state, int blocks)
{
    const int blockSize = (int) state.range (0);
    std::vector<double> least ((size_t) blocks, std::numeric_limits<double>::infinity());
    WorstBlock worst;
    for (auto _ : state)
    {
        state.PauseTiming();
        Sequence sequence (blockSize);
        state.ResumeTiming();
        for (auto& leastSoFar : least)
            leastSoFar = std::min (leastSoFar, sequence.runBlock (worst).cpu);
    }
    worst.report (state, blockSize);
    state.counters["worst_least_of_runs_pct"] =
        percentOfRealTime (*std::max_element (least.begin(), least.end()), blockSize);
}

constexpr int kRuns = 7;
constexpr int kSequenceSeconds = 10;

void BM_EngineWorstBlockLeastOfRuns (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    reportLeastOfRuns<KeeperCycle> (state, (int) (kSequenceSeconds * kRate) / (int) state.range (0));
}

void BM_ReverbsWorstBlockLeastOfRuns (benchmark::State& state)
{
    reportLeastOfRuns<ReverbEvents> (state, (int) (kSequenceSeconds * kRate) / (int) state.range (0));
}
} // namespace

BENCHMARK (BM_Engine)->DenseRange (0, (int) scenarios().size() - 1);
// The same blocks every run, for instruction counts under callgrind (the machine is shared);
// the difference between the two counts is what 300 blocks cost, without any set-up.
BENCHMARK (BM_Engine)->DenseRange (0, (int) scenarios().size() - 1)->Iterations (400);
BENCHMARK (BM_Engine)->DenseRange (0, (int) scenarios().size() - 1)->Iterations (100);
BENCHMARK (BM_EngineWorstBlock)->Arg (kBlock)->Iterations (1000);
BENCHMARK (BM_EngineWorstBlock)->Arg (64)->Iterations (8000);
BENCHMARK (BM_ReverbsWorstBlock)->Arg (kBlock)->Iterations (1000);
BENCHMARK (BM_ReverbsWorstBlock)->Arg (64)->Iterations (8000);
BENCHMARK (BM_EngineWorstBlockLeastOfRuns)->Arg (kBlock)->Arg (64)->Iterations (kRuns)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_ReverbsWorstBlockLeastOfRuns)->Arg (kBlock)->Arg (64)->Iterations (kRuns)->Unit (benchmark::kMillisecond);
