#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <vector>

/** Measurements on rendered audio shared by the colour and echo tests. */
namespace selmo::test::measure
{
inline double rms (const float* x, int n)
{
    double sum = 0.0;
    for (int i = 0; i < n; ++i)
        sum += (double) x[i] * x[i];
    return n > 0 ? std::sqrt (sum / n) : 0.0;
}

inline double rms (const juce::AudioBuffer<float>& b, int channel, int start, int n)
{
    return rms (b.getReadPointer (channel, start), n);
}

inline double decibels (double ratio) { return 20.0 * std::log10 (std::max (ratio, 1.0e-30)); }

/** Amplitude of the component at `hz` in a Hann-windowed stretch (a full-scale sine reads about 1). */
inline double toneAmplitude (const float* x, int n, double hz, double rate)
{
    double re = 0.0, im = 0.0, windowSum = 0.0;
    for (int i = 0; i < n; ++i)
    {
        const double w = 0.5 - 0.5 * std::cos (juce::MathConstants<double>::twoPi * i / (n - 1));
        const double phase = juce::MathConstants<double>::twoPi * hz * i / rate;
        re += w * x[i] * std::cos (phase);
        im -= w * x[i] * std::sin (phase);
        windowSum += w;
    }
    return 2.0 * std::sqrt (re * re + im * im) / windowSum;
}

/** Frequency of the strongest component between lo and hi hertz (coarse scan, then a fine one). */
inline double dominantFrequency (const float* x, int n, double rate, double lo, double hi)
{
    auto scan = [&] (double from, double to, double step)
    {
        double best = from, bestAmplitude = -1.0;
        for (double hz = from; hz <= to; hz += step)
        {
            const double a = toneAmplitude (x, n, hz, rate);
            if (a > bestAmplitude)
            {
                bestAmplitude = a;
                best = hz;
            }
        }
        return best;
    };
    const double coarseStep = rate / n;
    const double coarse = scan (lo, hi, coarseStep);
    return scan (coarse - coarseStep, coarse + coarseStep, coarseStep / 50.0);
}

/** Index of the largest magnitude in [start, end) of a channel. */
inline int peakIndex (const juce::AudioBuffer<float>& b, int channel, int start, int end)
{
    int best = start;
    for (int i = start; i < end; ++i)
        if (std::abs (b.getSample (channel, i)) > std::abs (b.getSample (channel, best)))
            best = i;
    return best;
}

/** A channel's samples from start, n long. */
inline std::vector<float> slice (const juce::AudioBuffer<float>& b, int channel, int start, int n)
{
    const float* p = b.getReadPointer (channel, start);
    return std::vector<float> (p, p + n);
}
} // namespace selmo::test::measure
