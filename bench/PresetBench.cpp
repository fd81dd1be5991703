// Costs of the preset files on the message thread: the factory installation
// that every editor opening runs, the list that every save, delete and page
// start asks for, and loading one preset by name.

#include <benchmark/benchmark.h>

#include "presets/FactoryPresetInstaller.h"
#include "presets/PresetList.h"
#include "presets/PresetManager.h"
#include "processor/PluginProcessor.h"

#include <juce_events/juce_events.h>

namespace
{
/** A presets folder of its own under the temporary folder, removed afterwards. */
struct ScratchPresets
{
    ScratchPresets() { folder.createDirectory(); }
    ~ScratchPresets() { folder.deleteRecursively(); }

    const juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                  .getChildFile ("selmo-preset-bench-" + juce::Uuid().toString());
};

/** Rewrites and checks all 66 factory files, as every editor construction does. */
void BM_InstallFactoryPresets (benchmark::State& state)
{
    ScratchPresets scratch;
    for (auto _ : state)
        selmo::presets::installFactoryPresets (scratch.folder);
}

/** A processor and a preset manager on a scratch folder with the factory presets installed. */
struct InstalledPresets
{
    InstalledPresets() { manager.installFactoryPresets(); }

    juce::ScopedJuceInitialiser_GUI juceRuntime;
    ScratchPresets scratch;
    SelmoProcessor processor;
    selmo::presets::PresetManager manager { processor, scratch.folder, nullptr, nullptr };
};

/** The list with the 66 factory presets and as many user presets as the argument. */
void BM_PresetList (benchmark::State& state)
{
    InstalledPresets presets;
    for (int i = 0; i < state.range (0); ++i)
        presets.manager.savePreset ("User " + juce::String (i));

    for (auto _ : state)
        benchmark::DoNotOptimize (presets.manager.getPresetList());
}

/** Loading a factory preset by name: find, read, parse and apply. */
void BM_LoadPreset (benchmark::State& state)
{
    InstalledPresets presets;
    for (auto _ : state)
        benchmark::DoNotOptimize (presets.manager.loadPreset ("Zigzag Runner"));
}
} // namespace

BENCHMARK (BM_InstallFactoryPresets)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_PresetList)->Arg (0)->Arg (100)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_LoadPreset)->Unit (benchmark::kMicrosecond);
