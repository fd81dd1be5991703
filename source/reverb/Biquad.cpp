/*
 * Designs and runs the shelving biquads. Update turns kind, rate, gain, frequency and slope into
 * normalised coefficients. SameDesignInputs and TakeDesign let one filter copy another's finished
 * coefficients when their inputs match bit for bit, instead of recomputing them.
 */
#include "Biquad.h"

#include <cmath>
#include <cstring>

namespace DspLib
{
Biquad::Biquad (Kind k, double rate) noexcept : sampleRate (rate), kind (k), frequency (rate / 4.0) { Update(); }

namespace
{
    // This compares bits, not values: -0 differs from +0, and identical NaNs match. Identical bits
    // guarantee that Update computes identical coefficients.
    bool sameBits (double a, double b) noexcept { return std::memcmp (&a, &b, sizeof (double)) == 0; }
} // namespace

bool Biquad::SameDesignInputs (const Biquad& other) const noexcept
{
    return kind == other.kind && sameBits (sampleRate, other.sampleRate) && sameBits (gain, other.gain)
           && sameBits (frequency, other.frequency) && sameBits (slope, other.slope);
}

void Biquad::TakeDesign (const Biquad& designed) noexcept
{
    // The frequency is copied too, because Update may have lowered it below half the rate.
    frequency = designed.frequency;
    a1 = designed.a1;
    a2 = designed.a2;
    b0 = designed.b0;
    b1 = designed.b1;
    b2 = designed.b2;
}

void Biquad::Update() noexcept
{
    constexpr double kTwoPi = 6.283185307179586;
    if (frequency >= 0.5 * sampleRate)
        frequency = 0.499 * sampleRate;

    const double A = gain;
    const double w0 = kTwoPi * frequency / sampleRate;
    const double c = std::cos (w0);
    // With slope 1 the square root is sqrt(2), so alpha = sin(w0) / sqrt(2).
    const double alpha = (std::sin (w0) / 2.0) * std::sqrt ((A + 1.0 / A) * (1.0 / slope - 1.0) + 2.0);
    const double k = 2.0 * std::sqrt (A) * alpha;

    double nb0, nb1, nb2, na0, na1, na2;
    if (kind == Kind::LowShelf)
    {
        nb0 = A * ((A + 1.0) - (A - 1.0) * c + k);
        nb1 = 2.0 * A * ((A - 1.0) - (A + 1.0) * c);
        nb2 = A * ((A + 1.0) - (A - 1.0) * c - k);
        na0 = (A + 1.0) + (A - 1.0) * c + k;
        na1 = -2.0 * ((A - 1.0) + (A + 1.0) * c);
        na2 = (A + 1.0) + (A - 1.0) * c - k;
    }
    else
    {
        nb0 = A * ((A + 1.0) + (A - 1.0) * c + k);
        nb1 = -2.0 * A * ((A - 1.0) + (A + 1.0) * c);
        nb2 = A * ((A + 1.0) + (A - 1.0) * c - k);
        na0 = (A + 1.0) - (A - 1.0) * c + k;
        na1 = 2.0 * ((A - 1.0) - (A + 1.0) * c);
        na2 = (A + 1.0) - (A - 1.0) * c - k;
    }

    // Dividing by na0 makes a0 equal 1, which is why Process has no a0 term.
    a1 = na1 / na0;
    a2 = na2 / na0;
    b0 = nb0 / na0;
    b1 = nb1 / na0;
    b2 = nb2 / na0;
}
} // namespace DspLib
