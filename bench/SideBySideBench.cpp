// SELMO beside a peer reverb in the same run: Debian's Dragonfly Hall (dragonfly-reverb-lv2)
// loaded through the framework's LV2 hosting, each fed the same drum loop block by block,
// alternating, so both see the same machine load.
#include <benchmark/benchmark.h>

#include "EngineScenarios.h"
#include "Lv2Host.h"

#include <juce_events/juce_events.h>

#include <chrono>
#include <functional>
#include <string>

namespace
{
using namespace engine_scenarios;
using Clock = std::chrono::steady_clock;

const char* const kPeerUri = "https://github.com/michaelwillis/dragonfly-reverb"; // Dragonfly Hall Reverb

/** Time and slowest block of one side. */
struct Side
{
    double total = 0.0, worst = 0.0;

    template <typename Work>
    void time (Work&& work)
    {
        const auto start = Clock::now();
        work();
        const double seconds = std::chrono::duration<double> (Clock::now() - start).count();
        total += seconds;
        worst = std::max (worst, seconds);
    }
};

/** SELMO under the given settings against Dragonfly Hall at its defaults; counters: each
    side's share of a core, SELMO's cost over the peer's, and each side's slowest block as a
    share of its budget. */
void runSideBySide (benchmark::State& state, const char* label, const std::function<void (SelmoProcessor&)>& configure)
{
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    juce::String error;
    auto peer = loadLv2Plugin (kPeerUri, kRate, kBlock, error);
    if (peer == nullptr)
    {
        state.SkipWithError (("Dragonfly Hall not loaded (install dragonfly-reverb-lv2): " + error).toRawUTF8());
        return;
    }
    state.SetLabel (std::string (label) + " vs " + peer->getName().toStdString());

    SelmoProcessor selmo;
    configure (selmo);
    selmo.prepareToPlay (kRate, kBlock);

    const auto loop = drumLoop ((int) kRate);
    juce::AudioBuffer<float> selmoBuffer (2, kBlock),
        peerBuffer (std::max (2, peer->getTotalNumOutputChannels()), kBlock);
    juce::MidiBuffer midi;
    Side selmoSide, peerSide;
    int position = 0;

    for (auto _ : state)
    {
        for (int c = 0; c < 2; ++c)
        {
            selmoBuffer.copyFrom (c, 0, loop, c, position, kBlock);
            peerBuffer.copyFrom (c, 0, loop, c, position, kBlock);
        }
        position = (position + kBlock) % (loop.getNumSamples() - kBlock);
        selmoSide.time ([&] { selmo.processBlock (selmoBuffer, midi); });
        peerSide.time ([&] { peer->processBlock (peerBuffer, midi); });
        benchmark::DoNotOptimize (selmoBuffer.getReadPointer (0));
        benchmark::DoNotOptimize (peerBuffer.getReadPointer (0));
    }

    const double samples = (double) state.iterations() * kBlock;
    state.counters["selmo_pct"] = percentOfRealTime (selmoSide.total, samples);
    state.counters["peer_pct"] = percentOfRealTime (peerSide.total, samples);
    state.counters["selmo_over_peer"] = peerSide.total > 0.0 ? selmoSide.total / peerSide.total : 0.0;
    state.counters["selmo_worst_block_pct"] = percentOfRealTime (selmoSide.worst, kBlock);
    state.counters["peer_worst_block_pct"] = percentOfRealTime (peerSide.worst, kBlock);
    peer->releaseResources();
}

/** The Phantom keeper in Epic Hall, saving every flight (Save 100 %). */
void BM_SideBySideDragonflyHall (benchmark::State& state)
{
    runSideBySide (state, "Phantom Epic Hall, Save 100 %", savingKeeper (kPhantom, kEpicHall, 100.0f));
}

/** The default preset, which brings no reverb. */
void BM_SideBySideDragonflyHallKickOff (benchmark::State& state)
{
    runSideBySide (state, "Kick-Off", [] (SelmoProcessor& p) { loadKickOff (p); });
}
} // namespace

BENCHMARK (BM_SideBySideDragonflyHall)->Iterations (2000)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_SideBySideDragonflyHallKickOff)->Iterations (2000)->Unit (benchmark::kMillisecond);
