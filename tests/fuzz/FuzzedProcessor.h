#pragma once

#include "editor/SelmoPlugin.h"

#include <cstddef>
#include <cstdint>

// libFuzzer's entry points, defined by each target (the first one optional).
extern "C" int LLVMFuzzerInitialize (int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);

/** One prepared processor that a fuzz target feeds its inputs to, and the
    check every target makes after each input: the processor still renders
    finite audio. It lives for the whole run, so an input that breaks the
    engine for good also shows in the inputs after it. Message thread only. */
class FuzzedProcessor
{
public:
    FuzzedProcessor();

    /** The run's one instance, built with the framework's runtime on first use. */
    static FuzzedProcessor& shared();

    /** The processor under test. */
    SelmoProcessor& get() noexcept { return processor; }

    /** Renders a block of noise and aborts the run (a crash that libFuzzer
        records with its input) if any sample that comes out is not finite. */
    void requireFiniteOutput();

    /** Aborts the run unless every parameter the host can see holds a finite
        value inside its range, as the host reads it (normalised and as text)
        and as the engine reads it. */
    void requireParametersInRange();

    /** Aborts the run unless the state the host saves restores to what was
        there: the host sees the same values, the page the same curve and
        preset name, and saved again the state is the same bytes. */
    void requireStateRoundTrip();

    /** The checks every state target makes after each input: parameters, the
        saved state's round trip, and finite audio. */
    void requireSoundState();

    /** Aborts the run with the reason when the condition does not hold. */
    static void require (bool condition, const char* reason);

    static constexpr double kSampleRate = 48000.0; // Hz
    // Samples: two of the engine's control-rate steps. The reverbs' work grows
    // with every sample and was a third of each input's time at 64.
    static constexpr int kBlockSize = 32;
    // One block: the parameters themselves are checked after every input, so a
    // bad value no longer has to travel through the smoothers to be seen, and
    // the run stays fast enough to reach many inputs.
    static constexpr int kBlocksPerCheck = 1;

private:
    SelmoPlugin processor; // with its editor, for the page's native functions
    juce::AudioBuffer<float> buffer { 2, kBlockSize };
    juce::MidiBuffer midi;
    juce::Random random { 1 };
};
