#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace selmo
{
/** Values read together at the start of every block, already converted:
    percentages as fractions, choices as indices, switches as bools. */
struct BlockParameters
{
    float spin = 0.5f, speed = 2.0f, power = 0.45f, mix = 1.0f;
    int lfoWave = 0;
    bool tempoSync = false;
    int syncDiv = 4;
    int mode = 0;
    float panRange = 0.8f, filterRange = 0.6f, dopplerRange = 0.3f;
    float save = 0.0f;
    float keeperPos = 64.0f; // percent; the chaos stage may replace it before it becomes a fraction
    int background = 1;
    int voicing = 0;
    bool pencilActive = false;
    float loft = 0.0f;

    bool isKickMode() const noexcept { return mode == 1; }
};

/** Reads parameters through cached raw atomics; safe on the audio thread. */
class ParameterSnapshot
{
public:
    explicit ParameterSnapshot (juce::AudioProcessorValueTreeState& state);

    /** The seventeen values read at the start of a block. */
    BlockParameters readBlockStart() const noexcept;

    /** Raw value (in the parameter's own range) of a parameter read later in the block. */
    float raw (int index) const noexcept { return values[(size_t) index]->load (std::memory_order_relaxed); }

    /** Switch reading: on above one half. */
    bool isOn (int index) const noexcept { return raw (index) > 0.5f; }

    /** Choice reading: index truncated toward zero. */
    int choice (int index) const noexcept { return (int) raw (index); }

private:
    std::vector<std::atomic<float>*> values;
};

/** Host-order indices, for reads through ParameterSnapshot::raw(). */
namespace ParamIndex
{
    enum : int
    {
        spin,
        speed,
        power,
        mix,
        color,
        lfoWave,
        tempoSync,
        syncDiv,
        mode,
        panRange,
        filterRange,
        dopplerRange,
        trigger,
        kickSensitivity,
        kickAttack,
        kickRelease,
        save,
        keeperPos,
        saveTimeMode,
        saveTime,
        saveSyncDiv,
        saveFeedback,
        saveTone,
        saveLevel,
        outputLevel,
        shimmerPitch,
        space,
        width,
        lowAnchor,
        background,
        voicing,
        pencilActive,
        pencilLock,
        loft,
        character,
        strikerChaos,
        keeperChance,
        keeper
    };
} // namespace ParamIndex
} // namespace selmo
