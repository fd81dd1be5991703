/*
 * Tests the reverb's filter building blocks: exact-zero detection, one-pole low- and high-pass
 * cutoff clamping and silence handling, and biquad shelves. Shelf tests build filters through
 * shelf() and judge them by evaluating the transfer function with magnitude() and the pole test
 * stable(). Only the impulse-tail check actually runs audio. A parameterised suite feeds shelf
 * frequencies at or above half of low sample rates and expects them held below Nyquist and stable.
 */
#include "reverb/Biquad.h"
#include "reverb/ExactZero.h"
#include "reverb/OnePoleHighPass.h"
#include "reverb/OnePoleLowPass.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>

using DspLib::Biquad;

namespace
{
constexpr double kPi = 3.141592653589793;

/** Magnitude of a biquad's response at hz. */
double magnitude (const Biquad& filter, double hz)
{
    // Point on the unit circle for hz; for example 12000 Hz at 48000 Hz gives angle pi/2. The
    // response is evaluated in powers of its inverse, with a0 taken as 1.
    const auto z = std::polar (1.0, 2.0 * kPi * hz / filter.sampleRate);
    const auto zi = 1.0 / z;
    const auto numerator = filter.b0 + filter.b1 * zi + filter.b2 * zi * zi;
    const auto denominator = 1.0 + filter.a1 * zi + filter.a2 * zi * zi;
    return std::abs (numerator / denominator);
}

/** True when both poles lie strictly inside the unit circle (the stability triangle). */
bool stable (const Biquad& filter) { return std::abs (filter.a2) < 1.0 && std::abs (filter.a1) < 1.0 + filter.a2; }

// Update() runs after both setters so the coefficients read by magnitude() and stable() reflect
// the gain and frequency.
Biquad shelf (Biquad::Kind kind, double rate, double hz, double gain)
{
    Biquad filter (kind, rate);
    filter.SetGain (gain);
    filter.frequency = hz;
    filter.Update();
    return filter;
}
} // namespace

TEST (ExactZero, HoldsForBothZerosAndNothingElse)
{
    using Limits = std::numeric_limits<double>;
    EXPECT_TRUE (DspLib::IsExactlyZero (0.0));
    // Negative zero must count as well, since it compares equal to zero.
    EXPECT_TRUE (DspLib::IsExactlyZero (-0.0));
    // Denormals, the smallest normal, infinities, NaNs of both signs and 2^1023 must all be
    // rejected.
    for (const double x :
         { Limits::denorm_min(), -Limits::denorm_min(), Limits::min(), 1.0e-300, -1.0, Limits::max(),
           Limits::infinity(), -Limits::infinity(), Limits::quiet_NaN(), -Limits::quiet_NaN(), std::ldexp (1.0, 1023) })
        EXPECT_FALSE (DspLib::IsExactlyZero (x)) << x;
}

TEST (OnePole, CutoffAtOrAboveHalfTheRateIsStoredAt0499OfTheRate)
{
    DspLib::OnePoleLowPass lowPass;
    lowPass.SetSampleRate (48000.0);
    lowPass.SetCutoff (30000.0);
    // 30000 Hz is above 24000, so the cutoff is held at 0.499 × 48000 = 23952.
    EXPECT_DOUBLE_EQ (lowPass.cutoff, 23952.0);
    EXPECT_GT (lowPass.feedback, 0.0);
    EXPECT_LT (lowPass.feedback, 1.0);

    DspLib::OnePoleHighPass highPass;
    highPass.SetSampleRate (16000.0);
    highPass.SetCutoff (8000.0);
    // Exactly half the rate is clamped too: 0.499 × 16000 = 7984.
    EXPECT_DOUBLE_EQ (highPass.cutoff, 7984.0);
}

TEST (OnePole, LowPassSnapsANegativeStateToZeroOnExactSilence)
{
    DspLib::OnePoleLowPass lowPass;
    lowPass.SetSampleRate (48000.0);
    lowPass.SetCutoff (1000.0);
    lowPass.output = -0.3;
    // Zero input with a negative stored output gives exactly 0, not a decaying negative value.
    EXPECT_EQ (lowPass.Process (0.0), 0.0);
    EXPECT_EQ (lowPass.output, 0.0);
}

TEST (OnePole, LowPassPassesDcAndHighPassRemovesIt)
{
    DspLib::OnePoleLowPass lowPass;
    lowPass.SetSampleRate (48000.0);
    lowPass.SetCutoff (500.0);
    DspLib::OnePoleHighPass highPass;
    highPass.SetSampleRate (48000.0);
    highPass.SetCutoff (20.0);

    double low = 0.0, high = 1.0;
    for (int i = 0; i < 48000; ++i) // one second of DC
    {
        low = lowPass.Process (1.0);
        high = highPass.Process (1.0);
    }
    // After one second the low pass has settled to the DC level; the looser tolerance on the high
    // pass allows for its slow 20 Hz decay.
    EXPECT_NEAR (low, 1.0, 1e-9);
    EXPECT_NEAR (high, 0.0, 1e-3);
}

TEST (OnePole, HighPassKeepsItsStateOnExactSilenceBelowTheThreshold)
{
    DspLib::OnePoleHighPass highPass;
    highPass.SetSampleRate (48000.0);
    highPass.SetCutoff (20.0);
    highPass.lowState = -0.25;
    // Unlike the low pass, exact silence leaves the high pass's internal low state untouched.
    EXPECT_EQ (highPass.Process (0.0), 0.0);
    EXPECT_EQ (highPass.lowState, -0.25);
}

TEST (Biquad, ShelvesReachTheSquareOfTheirAmplitudeAtTheFarEnd)
{
    const auto low = shelf (Biquad::Kind::LowShelf, 48000.0, 250.0, 0.5);
    // A low shelf of amplitude 0.5 reaches 0.5² = 0.25 far below 250 Hz and unity near the top of
    // the band.
    EXPECT_NEAR (magnitude (low, 1.0), 0.25, 1e-4);
    EXPECT_NEAR (magnitude (low, 20000.0), 1.0, 1e-3);

    const auto high = shelf (Biquad::Kind::HighShelf, 48000.0, 4000.0, 0.6);
    // Likewise 0.6² = 0.36 just under Nyquist, unity at 10 Hz.
    EXPECT_NEAR (magnitude (high, 23999.0), 0.36, 1e-3);
    EXPECT_NEAR (magnitude (high, 10.0), 1.0, 1e-4);
}

TEST (Biquad, ZeroGainIsStoredAsAThousandth)
{
    Biquad filter (Biquad::Kind::LowShelf, 48000.0);
    filter.SetGain (0.0);
    // Zero gain is floored at 0.001.
    EXPECT_EQ (filter.gain, 0.001);
}

TEST (Biquad, ConstructionIsAUnityShelfAtAQuarterOfTheRate)
{
    const Biquad filter (Biquad::Kind::HighShelf, 44100.0);
    // 44100 / 4 = 11025; with unity gain the response is flat at any frequency, and the history
    // starts cleared.
    EXPECT_EQ (filter.frequency, 11025.0);
    EXPECT_NEAR (magnitude (filter, 3000.0), 1.0, 1e-12);
    EXPECT_EQ (filter.x1 + filter.x2 + filter.y1 + filter.y2, 0.0);
}

namespace
{
struct ShelfAtRate
{
    double rate, hz;
};

void PrintTo (const ShelfAtRate& value, std::ostream* os) { *os << value.hz << " Hz at " << value.rate << " Hz"; }
} // namespace

class ShelfBeyondNyquist : public ::testing::TestWithParam<ShelfAtRate>
{
};

TEST_P (ShelfBeyondNyquist, IsHeldBelowHalfTheRateAndStaysStable)
{
    const auto [rate, hz] = GetParam();
    for (auto kind : { Biquad::Kind::LowShelf, Biquad::Kind::HighShelf })
    {
        auto filter = shelf (kind, rate, hz, 0.6);
        EXPECT_LT (filter.frequency, 0.5 * rate);
        EXPECT_TRUE (stable (filter)) << "a1 " << filter.a1 << " a2 " << filter.a2;

        // A unit impulse, then 4096 zeros; the largest magnitude over the last 95 samples must
        // have decayed below 1e-6.
        double y = filter.Process (1.0);
        double tail = 0.0;
        for (int i = 0; i < 4096; ++i) // samples
        {
            y = filter.Process (0.0);
            if (i > 4000)
                tail = std::max (tail, std::abs (y));
        }
        EXPECT_TRUE (std::isfinite (y));
        EXPECT_LT (tail, 1e-6);
    }
}

// The brightest configured shelf (13602.5 Hz) and damping cutoff (16808.2 Hz) exceed half of
// these rates.
INSTANTIATE_TEST_SUITE_P (LowRates, ShelfBeyondNyquist,
                          ::testing::Values (ShelfAtRate { 22050.0, 13602.5 }, ShelfAtRate { 22050.0, 16808.2 },
                                             ShelfAtRate { 16000.0, 13602.5 }, ShelfAtRate { 8000.0, 4000.0 }));
