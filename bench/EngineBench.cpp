// The whole engine under realistic settings, and the worst single block
// when spaces change and the panic reset fires.
#include <benchmark/benchmark.h>

#include "PresetData.h"
#include "processor/PluginProcessor.h"

#include <juce_events/juce_events.h>

#include <chrono>

namespace
{
constexpr double kRate = 48000.0; // Hz
constexpr int kBlock = 512; // samples
constexpr double kBlockSeconds = kBlock / kRate;

void setParameter (SelmoProcessor& processor, const char* id, float realValue)
{
    if (auto* parameter = processor.apvts.getParameter (id))
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (realValue));
}

void loadKickOff (SelmoProcessor& processor)
{
    int size = 0;
    const auto* data = PresetData::getNamedResource ("KickOff_xml", size);
    if (data == nullptr)
        return;
    if (auto xml = juce::parseXML (juce::String::fromUTF8 (data, size)))
        processor.applyStateXml (*xml);
}

/** Drum-like input: a decaying click every quarter second over quiet noise. */
juce::AudioBuffer<float> drumLoop (int numSamples)
{
    juce::AudioBuffer<float> buffer (2, numSamples);
    juce::Random random (3);
    for (int i = 0; i < numSamples; ++i)
    {
        const int sinceHit = i % (int) (kRate / 4);
        const float hit = 0.8f * std::exp (-(float) sinceHit / 400.0f) * std::sin (0.02f * (float) sinceHit);
        const float bed = 0.02f * (random.nextFloat() - 0.5f);
        buffer.setSample (0, i, hit + bed);
        buffer.setSample (1, i, hit - bed);
    }
    return buffer;
}

struct Scenario
{
    const char* label;
    std::function<void (SelmoProcessor&)> configure;
};

/** Kick-Off with a keeper that brings a reverb, saving every flight. */
std::function<void (SelmoProcessor&)> savingKeeper (int keeper, int space = 0)
{
    return [keeper, space] (SelmoProcessor& p)
    {
        loadKickOff (p);
        setParameter (p, "keeper", (float) keeper);
        setParameter (p, "save", 70.0f);
        setParameter (p, "space", (float) space);
    };
}

constexpr int kWall = 1;
constexpr int kPhantom = 4;

const std::vector<Scenario>& scenarios()
{
    static const std::vector<Scenario> list {
        { "Kick-Off", [] (SelmoProcessor& p) { loadKickOff (p); } },
        { "Phantom Ethereal", savingKeeper (kPhantom, 0) },
        { "Phantom Gated Space", savingKeeper (kPhantom, 1) },
        { "Phantom Gated Amb.", savingKeeper (kPhantom, 2) },
        { "Phantom Long Plate", savingKeeper (kPhantom, 3) },
        { "Phantom Epic Hall", savingKeeper (kPhantom, 4) },
        { "Wall", savingKeeper (kWall) },
    };
    return list;
}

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

    for (auto _ : state)
    {
        for (int c = 0; c < 2; ++c)
            buffer.copyFrom (c, 0, loop, c, position, kBlock);
        position = (position + kBlock) % (loop.getNumSamples() - kBlock);
        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    const double samples = (double) state.iterations() * kBlock;
    state.counters["pct_realtime"] =
        benchmark::Counter (samples / kRate / 100.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

/** Phantom keeper cycling through all five spaces every few blocks: reports
    the slowest block, space changes and tail clears included. */
void BM_EngineWorstBlock (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    SelmoProcessor processor;
    savingKeeper (kPhantom) (processor);
    processor.prepareToPlay (kRate, kBlock);

    const auto loop = drumLoop ((int) kRate);
    juce::AudioBuffer<float> buffer (2, kBlock);
    juce::MidiBuffer midi;
    double worst = 0.0;
    int block = 0;

    // First touches of freshly prepared memory are not what a running session sees.
    for (int warm = 0; warm < 16; ++warm)
        processor.processBlock (buffer, midi);

    for (auto _ : state)
    {
        if (block % 8 == 0)
            setParameter (processor, "space", (float) ((block / 8) % 5));
        for (int c = 0; c < 2; ++c)
            buffer.copyFrom (c, 0, loop, c, (block * kBlock) % (loop.getNumSamples() - kBlock), kBlock);
        const auto start = std::chrono::steady_clock::now();
        processor.processBlock (buffer, midi);
        const double seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        worst = std::max (worst, seconds);
        ++block;
    }
    state.counters["worst_block_pct"] = worst / kBlockSeconds * 100.0;
}
} // namespace

BENCHMARK (BM_Engine)->DenseRange (0, 6);
BENCHMARK (BM_EngineWorstBlock)->Iterations (2000);
