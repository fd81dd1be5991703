/*
 * Times SelmoProcessor::processBlock on 512-sample stereo blocks at 48 kHz under a range of
 * parameter settings, beside a bare buffer copy. Each case hands runProcessBlock a configure
 * function, which runs before prepareToPlay, and can add an input shaper and a per-block hook.
 * runProcessBlock then feeds the same fixed noise block on every iteration and turns Google
 * Benchmark's elapsed time into nanoseconds per sample and percent of real time. Parameters are
 * set in their own units through setParameter.
 */
#include <benchmark/benchmark.h>

#include "processor/PluginProcessor.h"

#include <juce_events/juce_events.h>

namespace
{
constexpr double kRate = 48000.0; // Hz
constexpr int kBlock = 512; // samples

// Fills every channel with uniform values in [-0.25, 0.25); because the caller passes a seeded
// Random, the block is the same on every run.
void fillNoise (juce::AudioBuffer<float>& buffer, juce::Random& random)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (c, i, random.nextFloat() * 0.5f - 0.25f);
}

/** A host transport that plays on at 120 bpm, one block further at every question. */
class RunningPlayHead final : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (120.0);
        info.setIsPlaying (true);
        info.setPpqPosition (quarterNotes);
        // The position moves on every call, not on every block. At 120 bpm two quarter notes pass
        // per second, so each call adds 512 / 48000 × 2 ≈ 0.0213 quarter notes.
        quarterNotes += kBlock / kRate * 2.0; // quarter notes per block at 120 bpm
        return info;
    }

private:
    // This is mutable because getPosition is const yet still has to advance the transport.
    mutable double quarterNotes = 0.0;
};

/** Runs processBlock on noise and reports time per sample and share of real time. */
void runProcessBlock (benchmark::State& state, const std::function<void (SelmoProcessor&)>& configure,
                      const std::function<void (juce::AudioBuffer<float>&)>& shapeInput = {},
                      const std::function<void (SelmoProcessor&, int)>& beforeBlock = {})
{
    // Keeps the framework runtime alive for as long as the processor exists; it is declared first,
    // so it is destroyed last.
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    SelmoProcessor processor;
    configure (processor);
    processor.prepareToPlay (kRate, kBlock);

    juce::AudioBuffer<float> input (2, kBlock), buffer (2, kBlock);
    juce::Random random (1);
    // The input is generated once, outside the timed loop, with seed 1, so every block and every
    // run process the same samples.
    fillNoise (input, random);
    if (shapeInput)
        shapeInput (input);
    juce::MidiBuffer midi;

    int block = 0;
    for (auto _ : state)
    {
        // block counts only calls of the hook, starting at 0, so a hook sees 0, 1, 2 and so on,
        // once per iteration.
        if (beforeBlock)
            beforeBlock (processor, block++);
        // processBlock works in place, so each iteration first restores the untouched input;
        // passing true keeps buffer's existing allocation. This copy falls inside the timed loop,
        // and BM_CopyBaseline times it on its own.
        buffer.makeCopyOf (input, true);
        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    const double samples = (double) state.iterations() * kBlock;
    // kIsRate divides each value by the elapsed seconds and kInvert turns the result over, giving
    // seconds / (samples × 1e-9), which is ns per sample, and 100 × seconds / (samples / kRate).
    // For example, 1000 blocks are 512000 samples, or 10.67 s of audio, so 0.107 s of work reads
    // as 1 %.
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

void setParameter (SelmoProcessor& processor, const char* id, float realValue)
{
    // An unknown id does nothing. convertTo0to1 maps the value from the parameter's own range to
    // the normalised value that setValueNotifyingHost takes.
    if (auto* parameter = processor.apvts.getParameter (id))
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (realValue));
}

/** Each saturation voicing at full strength and half colour (argument: voicing choice 1..5). */
void BM_ProcessBlockVoicing (benchmark::State& state)
{
    // Indexed by the voicing argument; index 0, Auto, is never used because the registration
    // covers only 1 to 5.
    static const char* const names[] { "Auto", "Luminescent", "Iridescent", "Radiant", "Luster", "Dark Essence" };
    const auto voicing = (int) state.range (0);
    state.SetLabel (names[voicing]);
    runProcessBlock (state,
                     [voicing] (SelmoProcessor& p)
                     {
                         setParameter (p, "power", 100.0f);
                         setParameter (p, "color", 50.0f);
                         setParameter (p, "voicing", (float) voicing);
                     });
}

/** Each keeper with its save echo running and feeding back (argument: keeper choice 0..4). */
void BM_ProcessBlockKeeper (benchmark::State& state)
{
    // Indexed directly by the keeper argument, 0 to 4.
    static const char* const names[] { "Classic", "Wall", "Turbo", "Bounce", "Phantom" };
    const auto keeper = (int) state.range (0);
    state.SetLabel (names[keeper]);
    runProcessBlock (state,
                     [keeper] (SelmoProcessor& p)
                     {
                         setParameter (p, "save", 100.0f);
                         setParameter (p, "saveFeedback", 60.0f);
                         setParameter (p, "keeper", (float) keeper);
                     });
}

void BM_ProcessBlockMoveFullDepth (benchmark::State& state)
{
    runProcessBlock (state,
                     [] (SelmoProcessor& p)
                     {
                         setParameter (p, "power", 100.0f);
                         setParameter (p, "panRange", 100.0f);
                         setParameter (p, "filterRange", 100.0f);
                     });
}

void BM_ProcessBlockKickFlights (benchmark::State& state)
{
    runProcessBlock (
        state, [] (SelmoProcessor& p) { setParameter (p, "mode", 1.0f); }, {},
        [] (SelmoProcessor& p, int block)
        {
            // "Kick!" pressed every 24 blocks (256 ms): each flight is relaunched before it ends.
            constexpr int kPeriod = 24, kHeld = 12; // blocks
            // At 512 samples a block, 24 blocks are 12288 samples. The trigger goes to 1 on block
            // 0 of each period and back to 0 on block 12, so it is held for 128 ms and then
            // released for 128 ms.
            if (block % kPeriod == 0 || block % kPeriod == kHeld)
                setParameter (p, "trigger", block % kPeriod == 0 ? 1.0f : 0.0f);
        });
}

void BM_ProcessBlockKickIdle (benchmark::State& state)
{
    // Uses the same mode as the flights case, but the input is cleared, so every block processes
    // silence and the trigger is never set.
    runProcessBlock (
        state, [] (SelmoProcessor& p) { setParameter (p, "mode", 1.0f); },
        [] (juce::AudioBuffer<float>& input) { input.clear(); });
}

void BM_ProcessBlockTempoSync (benchmark::State& state)
{
    // Static so that the play head outlives the processor holding its address; its position keeps
    // running across repeated runs of this case.
    static RunningPlayHead playHead;
    runProcessBlock (state,
                     [] (SelmoProcessor& p)
                     {
                         setParameter (p, "tempoSync", 1.0f);
                         setParameter (p, "syncDiv", 10.0f); // 1/16: a new cycle every eighth of a second
                         p.setPlayHead (&playHead);
                     });
}

void BM_ProcessBlockChaos (benchmark::State& state)
{
    runProcessBlock (state,
                     [] (SelmoProcessor& p)
                     {
                         setParameter (p, "strikerChaos", 100.0f);
                         setParameter (p, "character", 4.0f);
                         setParameter (p, "keeperChance", 50.0f);
                         setParameter (p, "speed", 20.0f); // Hz: the dice are thrown twenty times a second
                     });
}

// Times only the per-block copy that runProcessBlock makes, with no processor, as a figure to set
// against the other cases.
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
BENCHMARK (BM_ProcessBlockVoicing)->DenseRange (1, 5);
BENCHMARK (BM_ProcessBlockKeeper)->DenseRange (0, 4);
BENCHMARK (BM_ProcessBlockMoveFullDepth);
BENCHMARK (BM_ProcessBlockKickFlights);
BENCHMARK (BM_ProcessBlockKickIdle);
BENCHMARK (BM_ProcessBlockTempoSync);
BENCHMARK (BM_ProcessBlockChaos);

// Defines main() for the benchmark executable; the other benchmark files register their cases
// without one.
BENCHMARK_MAIN();
