/*
 * Times vrb::SpaceReverb on its own, outside the processor: wet rendering for each space, clearing
 * the buffers, switching spaces, a block that switches, clears and renders at two host block
 * sizes, and prepare under both sizing modes. RunningReverb brings a reverb to a live tail before
 * any timing starts. reportRealTime turns the elapsed time into nanoseconds per stereo sample and
 * percent of the budget of a 512-sample block at 48 kHz. Where set-up is needed between timed
 * calls, it is placed between PauseTiming and ResumeTiming.
 */
#include <benchmark/benchmark.h>

#include "reverb/SpaceReverb.h"

#include <random>
#include <vector>

namespace
{
constexpr double kRate = 48000.0; // Hz
constexpr int kBlock = 512; // samples

using vrb::SpaceReverb;

struct NamedSpace
{
    const char* name;
    // A reference to the reverb's own static configuration, not a copy of it.
    const SpaceReverb::Config& config;
};

// The order of the entries is the BM_ReverbProcess argument and the order in which the
// space-change cases step through.
const NamedSpace kSpaces[] = {
    { "Ethereal", SpaceReverb::kEthereal },    { "GatedSpace", SpaceReverb::kConfigs[12] },
    { "GatedAmb", SpaceReverb::kConfigs[13] }, { "LongPlate", SpaceReverb::kConfigs[3] },
    { "EpicHall", SpaceReverb::kConfigs[14] }, { "Preparation", SpaceReverb::kConfigs[0] },
};

std::vector<float> noise (int length)
{
    // Seed 1 makes every call return the same signal.
    std::mt19937 generator (1);
    std::uniform_real_distribution<float> uniform (-0.25f, 0.25f);
    std::vector<float> signal (static_cast<size_t> (length));
    for (auto& sample : signal)
        sample = uniform (generator);
    return signal;
}

/** Time per stereo sample and share of a block's real-time budget, for `blocks` blocks of kBlock. */
void reportRealTime (benchmark::State& state, double blocks)
{
    // blocks can be fractional: BM_ReverbBlockWithSpaceChange passes iterations × 64 / 512, so
    // 1000 iterations of 64 samples count as 125 blocks, or 64000 samples. Both counters divide by
    // the elapsed time and invert the result, as the processor bench does.
    const double samples = blocks * kBlock;
    state.counters["ns_per_stereo_sample"] =
        benchmark::Counter (samples * 1e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["pct_realtime"] =
        benchmark::Counter (samples / kRate / 100.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

/** A prepared reverb running the given space with a live tail. */
struct RunningReverb
{
    explicit RunningReverb (const SpaceReverb::Config& config) : input (noise (kBlock)), left (kBlock), right (kBlock)
    {
        reverb.prepare (kRate, kBlock);
        reverb.applyConfigBody (config);
        // The tail is then built up from silence in the new configuration.
        reverb.clearBuffers();
        // 200 blocks of 512 samples are 102400 samples, which is 2.13 s at 48 kHz.
        for (int i = 0; i < 200; ++i) // about two seconds of tail
            renderBlock();
    }

    void renderBlock() noexcept
    {
        // The same mono noise block feeds both inputs.
        reverb.processWet (input.data(), input.data(), left.data(), right.data(), kBlock);
        benchmark::DoNotOptimize (left.data());
        benchmark::DoNotOptimize (right.data());
    }

    SpaceReverb reverb;
    std::vector<float> input, left, right;
};

//==============================================================================
void BM_ReverbCopyBaseline (benchmark::State& state)
{
    const auto input = noise (kBlock);
    std::vector<float> left (kBlock), right (kBlock);
    for (auto _ : state)
    {
        std::copy (input.begin(), input.end(), left.begin());
        std::copy (input.begin(), input.end(), right.begin());
        benchmark::DoNotOptimize (left.data());
        benchmark::DoNotOptimize (right.data());
    }
    reportRealTime (state, static_cast<double> (state.iterations()));
}

void BM_ReverbProcess (benchmark::State& state)
{
    const auto& space = kSpaces[state.range (0)];
    state.SetLabel (space.name);
    RunningReverb running (space.config);
    for (auto _ : state)
        running.renderBlock();
    reportRealTime (state, static_cast<double> (state.iterations()));
}

void BM_ReverbClearBuffers (benchmark::State& state)
{
    // Each clear follows a block, so every clear silences a live tail.
    RunningReverb running (SpaceReverb::kConfigs[14]);
    // The render runs untimed, so only clearBuffers is measured, and it always clears a tail that
    // has just been fed.
    for (auto _ : state)
    {
        state.PauseTiming();
        running.renderBlock();
        state.ResumeTiming();
        running.reverb.clearBuffers();
    }
    reportRealTime (state, static_cast<double> (state.iterations()));
}

void BM_ReverbSpaceChange (benchmark::State& state)
{
    // The processor's space change: apply the new configuration and cut the tail; the counters
    // give its share of one block's budget.
    RunningReverb running (SpaceReverb::kConfigs[14]);
    size_t next = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        running.renderBlock();
        // Starts from EpicHall and steps through GatedSpace, GatedAmb, LongPlate, EpicHall,
        // Preparation and Ethereal, then around again. Each change is followed by an untimed block
        // in the new space.
        next = (next + 1) % std::size (kSpaces);
        state.ResumeTiming();
        running.reverb.applyConfigBody (kSpaces[next].config);
        running.reverb.clearBuffers();
    }
    reportRealTime (state, static_cast<double> (state.iterations()));
}

void BM_ReverbBlockWithSpaceChange (benchmark::State& state)
{
    // The worst block: a space change, a clear and the block's rendering together, for a
    // host block of state.range (0) samples.
    const int block = static_cast<int> (state.range (0));
    RunningReverb running (SpaceReverb::kConfigs[14]);
    size_t next = 0;
    // Nothing is paused here, so the configuration change, the clear and the render are timed
    // together. block must not exceed kBlock, the length of the input and output vectors.
    for (auto _ : state)
    {
        next = (next + 1) % std::size (kSpaces);
        running.reverb.applyConfigBody (kSpaces[next].config);
        running.reverb.clearBuffers();
        running.reverb.processWet (running.input.data(), running.input.data(), running.left.data(),
                                   running.right.data(), block);
        benchmark::DoNotOptimize (running.left.data());
    }
    reportRealTime (state, static_cast<double> (state.iterations()) * block / kBlock);
}

void BM_ReverbPrepare (benchmark::State& state)
{
    // Argument 0 selects Planned; any other value selects Unplanned.
    const auto sizing = state.range (0) == 0 ? SpaceReverb::Sizing::Planned : SpaceReverb::Sizing::Unplanned;
    state.SetLabel (sizing == SpaceReverb::Sizing::Planned ? "planned" : "reference sizes");
    SpaceReverb reverb;
    // The same reverb is prepared again on every iteration.
    for (auto _ : state)
        reverb.prepare (kRate, kBlock, sizing);
    // The memory size reported is the one left by the last prepare, under the chosen sizing mode.
    state.counters["bytes"] = static_cast<double> (reverb.getMemoryBytes());
}
} // namespace

BENCHMARK (BM_ReverbCopyBaseline);
BENCHMARK (BM_ReverbProcess)->DenseRange (0, static_cast<int> (std::size (kSpaces)) - 1);
BENCHMARK (BM_ReverbClearBuffers);
BENCHMARK (BM_ReverbSpaceChange);
// A 64-sample host block and the full 512-sample block.
BENCHMARK (BM_ReverbBlockWithSpaceChange)->Arg (64)->Arg (kBlock);
BENCHMARK (BM_ReverbPrepare)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond);
