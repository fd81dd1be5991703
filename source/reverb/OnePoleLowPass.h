#pragma once

#include "ExactZero.h"

namespace DspLib
{
/** One-pole low-pass: the reverb channel's input low-pass and each delay line's damping.
    One channel's thread at a time. */
class OnePoleLowPass
{
public:
    /** Sets the rate in Hz and recomputes the coefficient for the stored cutoff. */
    void SetSampleRate (double rate) noexcept;
    /** Sets the cutoff in Hz; at or above half the rate it is stored as 0.499 x rate. */
    void SetCutoff (double hz) noexcept;

    /** One sample. An exact 0 input on a state below 1e-12 (signed) snaps the state to 0,
        so the filter falls silent instead of decaying through denormals. */
    double Process (double x) noexcept
    {
        if (IsExactlyZero (x) && output < 1e-12)
        {
            output = 0.0;
            return 0.0;
        }
        output = x * inputGain + output * feedback;
        return output;
    }

    /** Zeroes the state. */
    void Clear() noexcept { output = 0.0; }

    double output = 0.0; /**< last output, also the state */
    double sampleRate = 48000.0; /**< Hz */
    double inputGain = 1.0; /**< 1 - feedback */
    double feedback = 0.0; /**< pole coefficient */
    double cutoff = 1000.0; /**< Hz, as stored after clamping */

private:
    void UpdateCoefficients() noexcept;
};
} // namespace DspLib
