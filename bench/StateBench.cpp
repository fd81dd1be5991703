// Costs of the state and drawn-curve paths: what a host save and restore take
// on its thread, and what a newly drawn curve costs the audio thread.

#include <benchmark/benchmark.h>

#include "processor/PluginProcessor.h"

#include <juce_events/juce_events.h>

namespace
{
constexpr double kRate = 48000.0; // Hz
constexpr int kBlock = 512; // samples

juce::String drawnCurveText()
{
    juce::String text;
    for (int k = 0; k < SelmoProcessor::kPencilPoints; ++k)
        text << (k > 0 ? "," : "") << juce::String (k / 255.0, 4) << ","
             << juce::String (0.5 + 0.4 * std::sin (k * 0.1), 4);
    return text;
}

/** A block while the page keeps sending curves (argument 1) or none (argument 0). */
void BM_BlockWithCurveTakeOver (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    SelmoProcessor processor;
    processor.apvts.getParameter ("pencilActive")->setValueNotifyingHost (1.0f);
    processor.prepareToPlay (kRate, kBlock);
    processor.setPencilCurve (drawnCurveText());

    const bool newCurveEveryBlock = state.range (0) != 0;
    state.SetLabel (newCurveEveryBlock ? "new curve every block" : "curve unchanged");
    const auto text = drawnCurveText();
    juce::AudioBuffer<float> buffer (2, kBlock);
    juce::MidiBuffer midi;

    for (auto _ : state)
    {
        if (newCurveEveryBlock)
        {
            state.PauseTiming(); // the page's side runs on another thread in the plug-in
            processor.setPencilCurve (text);
            state.ResumeTiming();
        }
        buffer.clear();
        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
}

/** A host's save: the state element with a drawn curve, wrapped into its chunk. */
void BM_HostSave (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    SelmoProcessor processor;
    processor.setPencilCurve (drawnCurveText());
    for (auto _ : state)
    {
        juce::MemoryBlock chunk;
        processor.getStateInformation (chunk);
        benchmark::DoNotOptimize (chunk.getData());
    }
}

/** A host's restore of that chunk into a running instance. */
void BM_HostRestore (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    SelmoProcessor source, processor;
    source.setPencilCurve (drawnCurveText());
    juce::MemoryBlock chunk;
    source.getStateInformation (chunk);
    for (auto _ : state)
        processor.setStateInformation (chunk.getData(), (int) chunk.getSize());
}

/** The page's curve text read into a curve and handed over. */
void BM_SetPencilCurve (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    SelmoProcessor processor;
    const auto text = drawnCurveText();
    for (auto _ : state)
        processor.setPencilCurve (text);
}
} // namespace

BENCHMARK (BM_BlockWithCurveTakeOver)->Arg (0)->Arg (1);
BENCHMARK (BM_HostSave);
BENCHMARK (BM_HostRestore);
BENCHMARK (BM_SetPencilCurve);
