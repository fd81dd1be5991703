#pragma once

#include "ExactZero.h"

namespace DspLib
{
/** One-pole high-pass (input minus an internal one-pole low-pass): the channel's input
    high-pass. One channel's thread at a time. */
class OnePoleHighPass
{
public:
    /** Sets the rate in Hz and recomputes the coefficient for the stored cutoff. */
    void SetSampleRate (double rate) noexcept;
    /** Sets the cutoff in Hz; at or above half the rate it is stored as 0.499 x rate. */
    void SetCutoff (double hz) noexcept;

    /** One sample. An exact 0 input on a low state below 1e-12 (signed) gives 0 and leaves the state. */
    double Process (double x) noexcept
    {
        if (IsExactlyZero (x) && lowState < 1e-12)
            return 0.0;
        lowState = inputGain * x + lowState * feedback;
        return x - lowState;
    }

    /** Zeroes the state. */
    void Clear() noexcept { lowState = 0.0; }

    double sampleRate = 48000.0; /**< Hz */
    double inputGain = 1.0; /**< 1 - feedback */
    double feedback = 0.0; /**< pole coefficient of the internal low-pass */
    double lowState = 0.0; /**< state of the internal low-pass */
    double cutoff = 1000.0; /**< Hz, as stored after clamping */

private:
    void UpdateCoefficients() noexcept;
};
} // namespace DspLib
