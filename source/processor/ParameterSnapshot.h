#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>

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

/** Reads parameters through cached raw atomics; safe on the audio thread.
    This is the one place where the engine meets the parameter values, so it
    is where they are made safe: the framework's range clamps let a NaN from a
    host or a state file through, and a single one would poison every smoother
    and delay read downstream for good. */
class ParameterSnapshot
{
public:
    explicit ParameterSnapshot (juce::AudioProcessorValueTreeState& state);

    /** The seventeen values read at the start of a block. */
    BlockParameters readBlockStart() const noexcept;

    /** Value (in the parameter's own range) of a parameter read later in the block:
        always finite and inside the range; a NaN or an infinity reads as the default.
        A parameter at its default reads the same number however it got there. */
    float raw (int index) const noexcept
    {
        const auto& limits = ranges[(size_t) index];
        const float value = values[(size_t) index]->load (std::memory_order_relaxed);
        if (! std::isfinite (value))
            return limits.defaultValue;
        const float inRange =
            value < limits.minimum ? limits.minimum : (value > limits.maximum ? limits.maximum : value);
        // The tree holds a parameter it has not moved yet at its default taken through the range
        // unrounded (60.0000038 for 60 %), and every value it stores later rounded to the step
        // (60). It ignores a new value within a rounding error of the one it holds, so which of
        // the two a parameter brought back to its default holds depends on its history.
        return juce::approximatelyEqual (inRange, limits.defaultValue) ? limits.defaultValue : inRange;
    }

    /** Switch reading: on above one half. */
    bool isOn (int index) const noexcept { return raw (index) > 0.5f; }

    /** Choice reading: index truncated toward zero. */
    int choice (int index) const noexcept { return (int) raw (index); }

private:
    struct Limits
    {
        float minimum, maximum;
        float defaultValue; // as the tree holds it before the parameter first moves
    };

    std::vector<std::atomic<float>*> values;
    std::vector<Limits> ranges; // same order as values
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
