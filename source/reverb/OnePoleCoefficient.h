#pragma once

#include <cmath>

namespace DspLib
{
/** Pole of the reverb's one-pole filters, shared by the low-pass and the high-pass. */
struct OnePoleCoefficient
{
    /** The cutoff actually used: at or above half the rate it becomes 0.499 x rate, so the
        pole stays inside the unit circle at any rate. */
    static double ClampCutoff (double hz, double rate) noexcept { return hz >= 0.5 * rate ? 0.499 * rate : hz; }

    /** Pole coefficient a for a cutoff: b = 2 - cos w, a = b - sqrt (b^2 - 1). */
    static double Feedback (double hz, double rate) noexcept
    {
        constexpr double kTwoPi = 6.283185307179586;
        const double w = kTwoPi * hz / rate;
        const double b = 2.0 - std::cos (w);
        return b - std::sqrt (b * b - 1.0);
    }
};
} // namespace DspLib
