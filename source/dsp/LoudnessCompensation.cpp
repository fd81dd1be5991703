#include "LoudnessCompensation.h"
#include "WideRegisterClones.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#if SELMO_WIDE_TARGET_VERSIONS
#include <immintrin.h>
#endif

namespace Delka::Saturation
{
namespace
{
    constexpr double kSmoothingSeconds = 0.03; // both powers and the gain
    constexpr double kSilentPower = 1.0e-12; // below this no ratio is formed
    constexpr double kMinGain = 0.25; // -12 dB
    constexpr double kMaxGain = 4.0; // +12 dB
    // Power of a sample 40 dB above full scale. A louder burst pins the gain at a
    // limit just the same, and a cap this low lets it recover within half a second
    // instead of waiting for an astronomically large average to decay.
    constexpr double kMaxPower = 1.0e4;
    constexpr int kRun = 64; // samples whose powers and gains are worked out together

    double framePower (float left, float right) noexcept
    {
        return 0.5 * ((double) left * (double) left + (double) right * (double) right);
    }

    // The passes that go side by side, apart from the smoothing, which goes sample by sample.
    SELMO_WIDE_REGISTER_AND_VECTOR_CLONES void cappedInputPowers (const float* left, const float* right, float* power,
                                                                  int count) noexcept
    {
        for (int i = 0; i < count; ++i)
            power[i] = (float) std::min (framePower (left[i], right[i]), kMaxPower);
    }

    SELMO_WIDE_REGISTER_AND_VECTOR_CLONES void cappedOutputPowers (const float* left, const float* right, double* power,
                                                                   int count) noexcept
    {
        for (int j = 0; j < count; ++j)
            power[j] = std::min (framePower (left[j], right[j]), kMaxPower);
    }

    SELMO_WIDE_REGISTER_AND_VECTOR_CLONES void scaleByGains (float* left, float* right, const double* gains,
                                                             int count) noexcept
    {
        for (int j = 0; j < count; ++j)
        {
            left[j] = (float) (left[j] * gains[j]);
            right[j] = (float) (right[j] * gains[j]);
        }
    }

    /** The gain that a pair of smoothed powers asks for. */
    double targetFor (double inputPower, double outputPower) noexcept
    {
        if (inputPower > kSilentPower && outputPower > kSilentPower)
            return std::clamp (std::sqrt (inputPower / outputPower), kMinGain, kMaxGain);
        return 1.0;
    }

    // The gains a run of smoothed powers asks for. No sample depends on another, so they go
    // several at a time where the instructions exist: the compiler keeps each square root to one
    // sample (with a library call beside it for errno), and the divisions and square roots are
    // the slowest part of the loudness match. Each lane rounds as the single sample does, so the
    // gains are the same to the bit. Max and min give the clamp's values wherever the root is a
    // number, which it is wherever both powers are heard; elsewhere the lane takes unity.

    /** The targets from `j` on, two at a time; returns the first one left. */
    int targetsInPairs (const double* inputPower, const double* outputPower, double* targets, int j, int count) noexcept
    {
#if defined(__SSE2__)
        const __m128d silent = _mm_set1_pd (kSilentPower), lowest = _mm_set1_pd (kMinGain);
        const __m128d highest = _mm_set1_pd (kMaxGain), unity = _mm_set1_pd (1.0);
        for (; j + 2 <= count; j += 2)
        {
            const __m128d in = _mm_loadu_pd (inputPower + j), out = _mm_loadu_pd (outputPower + j);
            const __m128d heard = _mm_and_pd (_mm_cmpgt_pd (in, silent), _mm_cmpgt_pd (out, silent));
            const __m128d root = _mm_sqrt_pd (_mm_div_pd (in, out));
            const __m128d clamped = _mm_min_pd (_mm_max_pd (root, lowest), highest);
            _mm_storeu_pd (targets + j, _mm_or_pd (_mm_and_pd (heard, clamped), _mm_andnot_pd (heard, unity)));
        }
#endif
        return j;
    }

    void remainingTargets (const double* inputPower, const double* outputPower, double* targets, int j,
                           int count) noexcept
    {
        j = targetsInPairs (inputPower, outputPower, targets, j, count);
        for (; j < count; ++j)
            targets[j] = targetFor (inputPower[j], outputPower[j]);
    }

#if SELMO_WIDE_TARGET_VERSIONS
    // Built for the widest registers this CPU has, the loader picking the version (so the audio
    // thread never chooses at first use): a divider that takes eight lanes at once takes them
    // in about the time of one.
#if SELMO_WIDE_X86_64_V4_VERSIONS
    __attribute__ ((target ("arch=x86-64-v4"))) void gainTargets (const double* inputPower, const double* outputPower,
                                                                  double* targets, int count) noexcept
    {
        const __m512d silent = _mm512_set1_pd (kSilentPower), lowest = _mm512_set1_pd (kMinGain);
        const __m512d highest = _mm512_set1_pd (kMaxGain), unity = _mm512_set1_pd (1.0);
        int j = 0;
        for (; j + 8 <= count; j += 8)
        {
            const __m512d in = _mm512_loadu_pd (inputPower + j), out = _mm512_loadu_pd (outputPower + j);
            const __mmask8 heard =
                (__mmask8) (_mm512_cmp_pd_mask (in, silent, _CMP_GT_OQ) & _mm512_cmp_pd_mask (out, silent, _CMP_GT_OQ));
            // Lanes not heard keep unity through every step.
            const __m512d root = _mm512_mask_sqrt_pd (unity, heard, _mm512_mask_div_pd (unity, heard, in, out));
            const __m512d floor = _mm512_mask_max_pd (unity, heard, root, lowest);
            _mm512_storeu_pd (targets + j, _mm512_mask_min_pd (unity, heard, floor, highest));
        }
        remainingTargets (inputPower, outputPower, targets, j, count);
    }
#endif

    __attribute__ ((target ("avx2"))) void gainTargets (const double* inputPower, const double* outputPower,
                                                        double* targets, int count) noexcept
    {
        const __m256d silent = _mm256_set1_pd (kSilentPower), lowest = _mm256_set1_pd (kMinGain);
        const __m256d highest = _mm256_set1_pd (kMaxGain), unity = _mm256_set1_pd (1.0);
        int j = 0;
        for (; j + 4 <= count; j += 4)
        {
            const __m256d in = _mm256_loadu_pd (inputPower + j), out = _mm256_loadu_pd (outputPower + j);
            const __m256d heard =
                _mm256_and_pd (_mm256_cmp_pd (in, silent, _CMP_GT_OQ), _mm256_cmp_pd (out, silent, _CMP_GT_OQ));
            const __m256d root = _mm256_sqrt_pd (_mm256_div_pd (in, out));
            const __m256d clamped = _mm256_min_pd (_mm256_max_pd (root, lowest), highest);
            _mm256_storeu_pd (targets + j, _mm256_blendv_pd (unity, clamped, heard));
        }
        remainingTargets (inputPower, outputPower, targets, j, count);
    }

    __attribute__ ((target ("default")))
#endif
    void gainTargets (const double* inputPower, const double* outputPower, double* targets, int count) noexcept
    {
        remainingTargets (inputPower, outputPower, targets, 0, count);
    }

    /** The smoothed powers of a run, sample by sample. */
    struct RunTrack
    {
        double input[kRun], output[kRun];
    };
} // namespace

void LoudnessCompensation::prepare (double sampleRate) noexcept
{
    powerSmoothing = 1.0 - std::exp (-1.0 / (kSmoothingSeconds * sampleRate));
    gainSmoothing = powerSmoothing;
    reset();
}

void LoudnessCompensation::reset() noexcept
{
    smoothedInputPower = smoothedOutputPower = 0.0;
    loudnessGain = 1.0f;
}

void LoudnessCompensation::measureInputPower (const float* left, const float* right, float* power,
                                              int numSamples) noexcept
{
    cappedInputPowers (left, right, power, numSamples);
}

void LoudnessCompensation::apply (float* left, float* right, const float* inputPower, int numSamples) noexcept
{
    // Three recursions: the two smoothed powers, and the gain following the target that they
    // ask for. The target in between (a division and a square root per sample) goes side by
    // side over a run. The powers run one run ahead of the gain, in the same loop, so that the
    // two recursions overlap instead of one waiting for the other.
    double inputSmoothed = smoothedInputPower, outputSmoothed = smoothedOutputPower;
    const double powerCoef = powerSmoothing, gainCoef = gainSmoothing;
    double gain = loudnessGain;

    RunTrack tracks[2];
    double outputPower[kRun], targets[kRun], gains[kRun];
    const auto smoothPower = [&] (RunTrack& track, const float* runInputPower, int j) noexcept
    {
        inputSmoothed += powerCoef * ((double) runInputPower[j] - inputSmoothed);
        outputSmoothed += powerCoef * (outputPower[j] - outputSmoothed);
        track.input[j] = inputSmoothed;
        track.output[j] = outputSmoothed;
    };
    const auto followTarget = [&] (int j) noexcept
    {
        gain += gainCoef * (targets[j] - gain);
        gains[j] = gain;
    };

    int count = std::min (kRun, numSamples);
    if (count > 0)
        cappedOutputPowers (left, right, outputPower, count);
    for (int j = 0; j < count; ++j)
        smoothPower (tracks[0], inputPower, j);

    for (int start = 0, current = 0; start < numSamples; start += kRun, current = 1 - current)
    {
        count = std::min (kRun, numSamples - start);
        gainTargets (tracks[current].input, tracks[current].output, targets, count);

        // The next run's output powers before this run is scaled: they are the shaper's.
        const int nextStart = start + kRun;
        const int nextCount = std::clamp (numSamples - nextStart, 0, kRun);
        if (nextCount > 0)
            cappedOutputPowers (left + nextStart, right + nextStart, outputPower, nextCount);

        RunTrack& next = tracks[1 - current];
        const float* const nextInputPower = inputPower + std::min (nextStart, numSamples);
        int j = 0;
        for (; j < nextCount; ++j) // never beyond count: only the last run is short
        {
            smoothPower (next, nextInputPower, j);
            followTarget (j);
        }
        for (; j < count; ++j)
            followTarget (j);

        scaleByGains (left + start, right + start, gains, count);
    }
    smoothedInputPower = inputSmoothed;
    smoothedOutputPower = outputSmoothed;
    loudnessGain = (float) gain;

    // Inputs are finite, so this only guards against what cannot be foreseen.
    if (! std::isfinite (smoothedInputPower) || ! std::isfinite (smoothedOutputPower) || ! std::isfinite (gain))
        reset();
}
} // namespace Delka::Saturation
