/*
 * Maps each normalised parameter value (0..1) to the unit a channel uses: linear spans, truncated
 * whole counts, on/off thresholds, six-digit seeds, or curves read from shared value tables. Any
 * parameter without its own case returns v unchanged.
 */
#include "Parameter.h"

#include "ValueTables.h"

#include <cmath>

namespace Verb
{
namespace
{
    using DspLib::ValueTables;

    // Curve lookups in ValueTables at v; the scalings below add offsets and spans around their
    // results.
    double r2Dec (double v) noexcept { return ValueTables::Get (ValueTables::Response2Dec, v); }
    double r3Dec (double v) noexcept { return ValueTables::Get (ValueTables::Response3Dec, v); }
    double r4Oct (double v) noexcept { return ValueTables::Get (ValueTables::Response4Oct, v); }
    double trunc (double v) noexcept { return std::trunc (v); }
    // Threshold at one half: 0.5 switches on, 0.4999 stays off.
    double onOff (double v) noexcept { return v >= 0.5 ? 1.0 : 0.0; }
    // The 0.001 lets values such as 0.111 give exactly 111000.
    double seedValue (double v) noexcept { return std::floor (1000000.0 * v + 0.001); }
    double lowHz (double v) noexcept { return 20.0 + 980.0 * r4Oct (v); } // 20 Hz .. 1 kHz
    double highHz (double v) noexcept { return 400.0 + 19600.0 * r4Oct (v); } // 400 Hz .. 20 kHz
    double modMs (double v) noexcept { return 2.5 * v; } // up to 2.5 ms
    double modHz (double v) noexcept { return 5.0 * r2Dec (v); } // up to 5 Hz
    // 7.999 keeps v = 1 at 8 stages rather than 9, since trunc (7.999) = 7.
    double stages (double v) noexcept { return 1.0 + trunc (7.999 * v); } // 1..8
    double diffusionMs (double v) noexcept { return trunc (10.0 + 90.0 * v); } // 10..100 ms
} // namespace

double ScaleParameter (Parameter p, double v) noexcept
{
    switch (p)
    {
        case PreDelayMs:
            // Whole milliseconds only: v = 0.2505 gives 250.
            return trunc (1000.0 * v);
        case HighPassHz:
            return lowHz (v);
        case LowPassHz:
            return highHz (v);
        case TapCount:
            // No margin here: v = 1 gives exactly 50 taps, the diffuser's tap limit, while v =
            // 0.99 gives 1 + trunc (48.51) = 49.
            return 1.0 + trunc (49.0 * v);
        case TapLengthMs:
            return trunc (500.0 * v);
        case TapGain:
            return r2Dec (v);
        case EarlyDiffusionStages:
        case LateDiffusionStages:
            return stages (v);
        case EarlyDiffusionDelayMs:
        case LateDiffusionDelayMs:
            return diffusionMs (v);
        case LineCount:
            // 11.999 keeps v = 1 at 12 lines; a factor of 12 would reach 13.
            return 1.0 + trunc (11.999 * v);
        case LineDelayMs:
            // Truncated after the offset, so the delay is a whole number of milliseconds.
            return trunc (20.0 + 980.0 * r2Dec (v));
        case LineDecaySeconds:
            // Not truncated: the decay time stays continuous, starting from 0.05 s at a zero curve
            // value.
            return 0.05 + 59.95 * r3Dec (v);
        case LowShelfGain:
        case HighShelfGain:
        case DryLevel:
        case PreDelayLevel:
        case EarlyLevel:
        case LateLevel:
            return r2Dec (v);
        case LowShelfHz:
            return lowHz (v);
        case HighShelfHz:
        case CutoffHz:
            return highHz (v);
        case EarlyDiffusionModMs:
        case LineModMs:
        case LateDiffusionModMs:
            return modMs (v);
        case EarlyDiffusionModHz:
        case LineModHz:
        case LateDiffusionModHz:
            return modHz (v);
        case TapSeed:
        case EarlyDiffusionSeed:
        case LineDelaySeed:
        case LateDiffusionSeed:
            return seedValue (v);
        case EarlyDiffusionEnabled:
        case LateDiffusionEnabled:
        case HighPassEnabled:
        case LowPassEnabled:
        case LowShelfEnabled:
        case HighShelfEnabled:
        case CutoffEnabled:
        case LateStageTap:
        case Interpolation:
            return onOff (v);
        case InputCrossMix:
        case TapDecay:
        case EarlyDiffusionFeedback:
        case LateDiffusionFeedback:
        case SeedCrossMix:
        // Parameters with no case of their own also fall through to here and keep v unscaled.
        default:
            return v;
    }
}
} // namespace Verb
