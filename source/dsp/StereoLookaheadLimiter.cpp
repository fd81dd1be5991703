#include "StereoLookaheadLimiter.h"
#include "FiniteSample.h"
#include "reverb/WideVectorClones.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <limits>

namespace selmo
{
namespace
{
    constexpr double kDefaultRate = 48000.0; // Hz, used when the host rate is not finite
    constexpr double kMinRate = 8000.0; // Hz
    constexpr double kMaxRate = 192000.0; // Hz
    constexpr double kLookaheadSeconds = 0.002;
    constexpr double kReleaseSeconds = 0.08;
    constexpr float kReductionTarget = 0.984999f; // just under the ceiling so rounding never lands above it
    constexpr float kInputBound = 2.0f;
    constexpr int kStretch = 32; // samples checked against the ceiling at once while relaxed

    double clampedRate (double sampleRate) noexcept
    {
        if (! std::isfinite (sampleRate))
            return kDefaultRate;
        return std::clamp (sampleRate, kMinRate, kMaxRate);
    }

    float sanitised (float x) noexcept { return finiteClamped (x, kInputBound); }

    // The same values as sanitised() and as its check against the ceiling, written without
    // branches so that a stretch of samples goes through side by side.
    bool isFinite (float x) noexcept { return std::abs (x) <= std::numeric_limits<float>::max(); }

    float sanitisedSideBySide (float x) noexcept
    {
        const float clamped = x < -kInputBound ? -kInputBound : (x > kInputBound ? kInputBound : x);
        return isFinite (x) ? clamped : 0.0f;
    }

    int isOverCeiling (float x) noexcept
    {
        return (int) (std::abs (x) > StereoLookaheadLimiter::kCeiling) & (int) isFinite (x);
    }
} // namespace

int StereoLookaheadLimiter::lookaheadForRate (double rate) noexcept
{
    const auto samples = (int) std::lround (kLookaheadSeconds * clampedRate (rate));
    return std::clamp (samples, 1, kMaxLookaheadSamples);
}

void StereoLookaheadLimiter::prepare (double rate) noexcept
{
    sampleRate = clampedRate (rate);
    lookahead = lookaheadForRate (rate);

    const double pi = std::acos (-1.0);
    for (int k = 0; k <= lookahead; ++k)
        window[k] = (float) (0.5 - 0.5 * std::cos (pi * k / lookahead));
    window[0] = 0.0f;
    window[lookahead] = 1.0f;

    releaseCoef = (float) (1.0 - std::exp (-1.0 / (kReleaseSeconds * sampleRate)));
    reset();
}

void StereoLookaheadLimiter::reset() noexcept
{
    std::fill (std::begin (delayL), std::end (delayL), 0.0f);
    std::fill (std::begin (delayR), std::end (delayR), 0.0f);
    std::fill (std::begin (limited), std::end (limited), false);
    std::fill (std::begin (gainRing), std::end (gainRing), 1.0f);
    writePos = 0;
    gainPos = 0;
    gain = 1.0f;
    samplesSinceReduction = kMaxLookaheadSamples + 1;
}

void StereoLookaheadLimiter::planReduction (float peak) noexcept
{
    // One float step below the exact ratio, so the limited sample lands under the ceiling.
    const float g = std::nextafter (kReductionTarget / peak, 0.0f);
    const float reduction = 1.0f - std::min (1.0f, g);
    samplesSinceReduction = 0;
    const int slots = lookahead + 1;
    for (int k = 0; k <= lookahead; ++k)
    {
        const int j = gainPos + k < slots ? gainPos + k : gainPos + k - slots;
        gainRing[j] = std::min (gainRing[j], 1.0f - window[k] * reduction);
    }
}

bool StereoLookaheadLimiter::isRelaxed() const noexcept
{
    // Every planned reduction has been played out (each touches the slots of the next
    // `lookahead` samples), so every slot reads 1, and the release has come as close to 1
    // as float steps allow: from here on the gain no longer moves.
    const float released = std::min (1.0f, gain + (1.0f - gain) * releaseCoef);
    return samplesSinceReduction > lookahead && ! (gain > 1.0f) && std::equal_to<float>() (released, gain);
}

int StereoLookaheadLimiter::passUnlimited (float* left, float* right, int start, int numSamples) noexcept
{
    // While relaxed, every delayed sample came in at or below the ceiling, and a gain that no
    // longer moves and is at most 1 keeps it there, so the clamp has nothing to do: the limiter
    // is a delay times a constant gain until a sample arrives that needs a reduction.
    // Returns the index of that sample, or numSamples.
    // Most often no sample in the rest of the block needs a reduction and every delayed one has
    // been through the gain: then the rest goes through at once, a stretch per ring wrap.
    if (! anyOverCeiling (left + start, right + start, numSamples - start) && allLimited (limited, lookahead))
    {
        for (int i = start; i < numSamples;)
        {
            const int stretch = std::min (numSamples - i, lookahead - writePos);
            delayStretch (left + i, right + i, stretch);
            i += stretch;
        }
        return numSamples;
    }

    int i = start;
    while (i < numSamples)
    {
        // A stretch within which neither ring wraps and no sample needs a reduction has no
        // sample depending on another, so it goes through in one pass.
        const int stretch = std::min ({ numSamples - i, lookahead - writePos, lookahead + 1 - gainPos, kStretch });
        // Right after a reset some delayed samples have never been through the gain.
        if (anyOverCeiling (left + i, right + i, stretch) || ! allLimited (limited + writePos, stretch))
        {
            const int stop = passUntilOverCeiling (left, right, i, i + stretch);
            if (stop < i + stretch)
                return stop;
            i = stop;
            continue;
        }
        delayStretch (left + i, right + i, stretch);
        i += stretch;
    }
    return i;
}

SELMO_WIDE_VECTOR_CLONES bool StereoLookaheadLimiter::anyOverCeiling (const float* left, const float* right,
                                                                      int n) noexcept
{
    int over = 0;
    for (int j = 0; j < n; ++j)
        over |= isOverCeiling (left[j]) | isOverCeiling (right[j]);
    return over != 0;
}

bool StereoLookaheadLimiter::allLimited (const bool* wasLimited, int n) noexcept
{
    int all = 1;
    for (int j = 0; j < n; ++j)
        all &= (int) wasLimited[j];
    return all != 0;
}

SELMO_WIDE_VECTOR_CLONES void StereoLookaheadLimiter::delayStretch (float* left, float* right, int n) noexcept
{
    const float g = gain;
    float* const dL = delayL + writePos;
    float* const dR = delayR + writePos;
    for (int j = 0; j < n; ++j)
    {
        const float xL = sanitisedSideBySide (left[j]);
        const float xR = sanitisedSideBySide (right[j]);
        left[j] = dL[j] * g;
        right[j] = dR[j] * g;
        dL[j] = xL;
        dR[j] = xR;
    }
    writePos += n;
    if (writePos >= lookahead)
        writePos = 0;
    // Every slot of the gain ring reads 1 while relaxed, so a stretch may pass its end.
    gainPos = (gainPos + n) % (lookahead + 1);
}

int StereoLookaheadLimiter::passUntilOverCeiling (float* left, float* right, int start, int end) noexcept
{
    const float g = gain;
    int pos = writePos, slot = gainPos;
    int i = start;
    for (; i < end; ++i)
    {
        const float xL = sanitised (left[i]);
        const float xR = sanitised (right[i]);
        if (std::max (std::abs (xL), std::abs (xR)) > kCeiling)
            break;
        left[i] = limited[pos] ? delayL[pos] * g : delayL[pos];
        right[i] = limited[pos] ? delayR[pos] * g : delayR[pos];
        delayL[pos] = xL;
        delayR[pos] = xR;
        limited[pos] = true;
        if (++pos >= lookahead)
            pos = 0;
        if (++slot > lookahead)
            slot = 0;
    }
    writePos = pos;
    gainPos = slot;
    return i;
}

void StereoLookaheadLimiter::process (float* left, float* right, int numSamples, bool limiting) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        if (limiting && isRelaxed())
        {
            i = passUnlimited (left, right, i, numSamples);
            if (i == numSamples)
                break;
        }
        processSample (left[i], right[i], limiting);
    }
}

void StereoLookaheadLimiter::processSample (float& left, float& right, bool limiting) noexcept
{
    float yL = delayL[writePos];
    float yR = delayR[writePos];
    const bool wasLimited = limited[writePos];

    if (limiting)
    {
        const float xL = sanitised (left);
        const float xR = sanitised (right);
        delayL[writePos] = xL;
        delayR[writePos] = xR;
        limited[writePos] = true;

        const float peak = std::max (std::abs (xL), std::abs (xR));
        if (peak > kCeiling)
            planReduction (peak);
    }
    else
    {
        delayL[writePos] = left;
        delayR[writePos] = right;
        limited[writePos] = false;
    }

    const float target = gainRing[gainPos];
    gain = gain > target ? target : std::min (target, gain + (1.0f - gain) * releaseCoef);

    if (wasLimited)
    {
        yL *= gain;
        yR *= gain;
        if (std::isfinite (yL))
            yL = std::clamp (yL, -kCeiling, kCeiling);
        if (std::isfinite (yR))
            yR = std::clamp (yR, -kCeiling, kCeiling);
    }

    gainRing[gainPos] = 1.0f;
    // Both positions stay inside their rings, so a compare replaces a division per sample.
    if (++writePos >= lookahead)
        writePos = 0;
    if (++gainPos > lookahead)
        gainPos = 0;
    if (samplesSinceReduction <= lookahead)
        ++samplesSinceReduction;
    left = yL;
    right = yR;
}
} // namespace selmo
