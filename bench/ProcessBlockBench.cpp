#include <benchmark/benchmark.h>

#include "PluginProcessor.h"

#include <juce_events/juce_events.h>

namespace
{
constexpr double kRate = 48000.0; // Hz
constexpr int kBlock = 512; // samples

void fillNoise (juce::AudioBuffer<float>& buffer, juce::Random& random)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (c, i, random.nextFloat() * 0.5f - 0.25f);
}

/** Runs processBlock on noise and reports time per sample and share of real time. */
void runProcessBlock (benchmark::State& state, const std::function<void (SelmoProcessor&)>& configure)
{
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    SelmoProcessor processor;
    configure (processor);
    processor.prepareToPlay (kRate, kBlock);

    juce::AudioBuffer<float> input (2, kBlock), buffer (2, kBlock);
    juce::Random random (1);
    fillNoise (input, random);
    juce::MidiBuffer midi;

    for (auto _ : state)
    {
        buffer.makeCopyOf (input, true);
        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    const double samples = (double) state.iterations() * kBlock;
    state.counters["ns_per_sample"] =
        benchmark::Counter (samples * 1e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // Real time available for the processed samples, divided into the time they took.
    state.counters["pct_realtime"] =
        benchmark::Counter (samples / kRate / 100.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_ProcessBlockDefaults (benchmark::State& state)
{
    runProcessBlock (state, [] (SelmoProcessor&) {});
}

void BM_CopyBaseline (benchmark::State& state)
{
    juce::AudioBuffer<float> input (2, kBlock), buffer (2, kBlock);
    for (auto _ : state)
    {
        buffer.makeCopyOf (input, true);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
}
} // namespace

BENCHMARK (BM_CopyBaseline);
BENCHMARK (BM_ProcessBlockDefaults);

BENCHMARK_MAIN();
