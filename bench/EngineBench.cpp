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

/** The slowest block by the wall clock and by the thread's CPU time. */
struct WorstBlock
{
    template <class Block>
    double time (Block&& block)
    {
        const double cpuStart = threadCpuSeconds();
        const auto start = Clock::now();
        block();
        const double seconds = secondsSince (start);
        wall = std::max (wall, seconds);
        cpu = std::max (cpu, threadCpuSeconds() - cpuStart);
        return seconds;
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
    out, goes dormant and is cleared; over and over, in host blocks of state.range (0) samples.
    Reports the slowest block, by the wall clock and by the thread's CPU time. */
void BM_EngineWorstBlock (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    const int blockSize = (int) state.range (0);
    SelmoProcessor processor;
    savingKeeper (kPhantom) (processor);
    processor.prepareToPlay (kRate, blockSize);

    const auto loop = drumLoop ((int) kRate);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    const int spaceEvery = 4096 / blockSize; // blocks
    const int phantomBlocks = (int) (2.0 * kRate) / blockSize;
    const int cycleBlocks = (int) (3.5 * kRate) / blockSize;
    double total = 0.0;
    WorstBlock worst;
    int block = 0;

    // First touches of freshly prepared memory are not what a running session sees.
    for (int warm = 0; warm < 16; ++warm)
        processor.processBlock (buffer, midi);

    for (auto _ : state)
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
        total += worst.time ([&] { processor.processBlock (buffer, midi); });
        ++block;
    }
    reportBlocks (state, total, worst.wall, blockSize);
    worst.report (state, blockSize);
}

/** The reverbs as the processor drives them, with the events that cost most in one block:
    space changes, each reverb going dormant after its keeper moves on, and the panic
    reset (both reverbs cleared) every 50 blocks of 512 samples, in host blocks of
    state.range (0) samples. Reports the slowest block, by the wall clock and by the thread's
    CPU time, and the median block of each kind of event. */
void BM_ReverbsWorstBlock (benchmark::State& state)
{
    const int blockSize = (int) state.range (0);
    selmo::ReverbRouting reverbs;
    reverbs.prepare (kRate, blockSize);
    const auto loop = drumLoop ((int) kRate);
    std::vector<float> left ((size_t) blockSize), right ((size_t) blockSize);
    const int eventEvery = 4096 / blockSize; // blocks between space changes
    const int panicEvery = 50 * kBlock / blockSize; // blocks
    double total = 0.0;
    WorstBlock worst;
    EventBlocks events;
    int block = 0;

    for (auto _ : state)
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
        const double seconds = worst.time (
            [&]
            {
                if (panic)
                    reverbs.clearAfterPanic();
                reverbs.process (left.data(), right.data(), blockSize, settings);
            });
        total += seconds;
        events.add (seconds, reverbs.getCurrentSpace() != spaceBefore, panic, reverbs.spaceWasRunning(),
                    reverbs.burstWasRunning());
        benchmark::DoNotOptimize (left.data());
        ++block;
    }
    reportBlocks (state, total, worst.wall, blockSize);
    worst.report (state, blockSize);
    events.report (state, blockSize);
}
} // namespace

BENCHMARK (BM_Engine)->DenseRange (0, (int) scenarios().size() - 1);
// The same blocks every run, for instruction counts under callgrind (the machine is shared).
BENCHMARK (BM_Engine)->DenseRange (0, (int) scenarios().size() - 1)->Iterations (400);
BENCHMARK (BM_EngineWorstBlock)->Arg (kBlock)->Iterations (1000);
BENCHMARK (BM_EngineWorstBlock)->Arg (64)->Iterations (8000);
BENCHMARK (BM_ReverbsWorstBlock)->Arg (kBlock)->Iterations (1000);
BENCHMARK (BM_ReverbsWorstBlock)->Arg (64)->Iterations (8000);
