#pragma once

#include "ExactZero.h"

namespace DspLib
{
/** Direct-form-I biquad with the shelving designs the delay lines use inside their feedback
    loops. Set gain, frequency or sampleRate, then call Update(). One channel's thread at a time. */
class Biquad
{
public:
    enum class Kind
    {
        LowShelf,
        HighShelf
    };

    /** A pass-through at rate (Hz) with frequency rate / 4, gain 1 and slope 1, coefficients updated. */
    Biquad (Kind kind, double rate) noexcept;

    /** Sets the linear shelf amplitude A; 0 becomes 0.001 so the design stays defined. */
    void SetGain (double amplitude) noexcept { gain = IsExactlyZero (amplitude) ? 0.001 : amplitude; }

    /** Recomputes the coefficients (cookbook shelf, far-end gain A^2); the state is kept.
        A frequency at or above half the rate is stored as 0.499 x rate, so a shelf can
        never fold over Nyquist and turn the loop unstable at low rates. */
    void Update() noexcept;

    /** True when other's design inputs (kind, rate, gain, frequency, slope) are bit for bit
        these: Update() would then give both the same coefficients. */
    bool SameDesignInputs (const Biquad& other) const noexcept;

    /** Takes the coefficients (and the frequency as Update() held it) of designed, whose
        design inputs match this one's; the state is kept. */
    void TakeDesign (const Biquad& designed) noexcept;

    /** One sample. */
    double Process (double x) noexcept
    {
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        y2 = y1;
        x1 = x;
        y1 = y;
        return y;
    }

    /** Zeroes the state. */
    void Clear() noexcept { x1 = x2 = y1 = y2 = 0.0; }

    double sampleRate; /**< Hz */
    double a1 = 0.0, a2 = 0.0, b0 = 1.0, b1 = 0.0, b2 = 0.0; /**< normalised coefficients */
    double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0; /**< last two inputs and outputs */
    double gain = 1.0; /**< linear shelf amplitude A */
    Kind kind; /**< low or high shelf */
    double frequency; /**< shelf frequency, Hz */
    double slope = 1.0; /**< shelf slope S */
};
} // namespace DspLib
