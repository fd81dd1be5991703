#pragma once

/** The reverb channel's 46 parameters, in their fixed order. Values reach a channel already
    scaled to physical units (see Verb::ScaleParameter). */
enum Parameter
{
    InputCrossMix,
    PreDelayMs,
    HighPassHz,
    LowPassHz,
    TapCount,
    TapLengthMs,
    TapGain,
    TapDecay,
    EarlyDiffusionEnabled,
    EarlyDiffusionStages,
    EarlyDiffusionDelayMs,
    EarlyDiffusionFeedback,
    LineCount,
    LineDelayMs,
    LineDecaySeconds,
    LateDiffusionEnabled,
    LateDiffusionStages,
    LateDiffusionDelayMs,
    LateDiffusionFeedback,
    LowShelfGain,
    LowShelfHz,
    HighShelfGain,
    HighShelfHz,
    CutoffHz,
    EarlyDiffusionModMs,
    EarlyDiffusionModHz,
    LineModMs,
    LineModHz,
    LateDiffusionModMs,
    LateDiffusionModHz,
    TapSeed,
    EarlyDiffusionSeed,
    LineDelaySeed,
    LateDiffusionSeed,
    SeedCrossMix,
    DryLevel,
    PreDelayLevel,
    EarlyLevel,
    LateLevel,
    HighPassEnabled,
    LowPassEnabled,
    LowShelfEnabled,
    HighShelfEnabled,
    CutoffEnabled,
    LateStageTap,
    Interpolation
};

namespace Verb
{
/** Number of Parameter values. */
constexpr int kParameterCount = 46;

/** The physical value a channel receives for parameter p at normalised value v (0..1). */
double ScaleParameter (Parameter p, double v) noexcept;
} // namespace Verb
