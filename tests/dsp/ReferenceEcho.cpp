/*
 * A save echo processed one sample at a time, giving the bit-exact reference for the optimised
 * echo. prepare() sizes two ring buffers and sets every smoothed value to its start. Once per
 * block, setBlockSettings() turns the settings into targets and may start a switch to a new delay
 * head. processSample() then, for each sample, smooths towards those targets, reads the echo,
 * tone-filters it, writes the input plus soft-clipped feedback back into the rings, and adds the
 * widened echo to the frame. The read takes one of three paths: granular shimmer when the pitch
 * ratio is off unity, an equal-power fade between two heads, or a plain linear read.
 */
#include "ReferenceEcho.h"

#include <algorithm>
#include <cmath>

namespace selmo::test
{
namespace
{
    constexpr float kPi = 3.14159265359f;
    constexpr float kTwoPi = 6.28318530718f;
    constexpr float kSilent = 0.0001f;
    constexpr float kFilterOn = 0.0001f;
    constexpr float kShimmerOn = 0.001f;

    // Non-finite values become 0 rather than the bound, so a NaN never enters a ring.
    float bounded (float x, float bound) { return std::isfinite (x) ? std::clamp (x, -bound, bound) : 0.0f; }

    float softClip (float u)
    {
        const float u2 = u * u;
        // Odd rational curve with slope 1 at zero; at u = ±3, the most its callers pass, it gives
        // ±3·36/108 = ±1.
        return u * (u2 + 27.0f) / (9.0f * u2 + 27.0f);
    }

    // One-pole coefficient exp(-2π·hz/rate): 1 kHz at 48 kHz gives about 0.877.
    float pole (float hz, float sampleRate) { return std::exp (-kTwoPi * hz / sampleRate); }

    double readPosition (int writeIndex, int size, float delay)
    {
        double d = delay;
        // Written as !(d >= 0) so a NaN delay also falls to 0; longer delays are held at size - 1,
        // and the position wraps once into 0..size.
        if (! (d >= 0.0))
            d = 0.0;
        else if (d > (double) size - 1.0)
            d = (double) size - 1.0;
        const double r = (double) writeIndex - d;
        return r < 0.0 ? r + (double) size : r;
    }

    float hermiteRead (const std::vector<float>& ring, int writeIndex, float delay)
    {
        const int size = (int) ring.size();
        const double r = readPosition (writeIndex, size, delay);
        const int n = (int) r % size;
        const auto f = (float) (r - (double) (int) r);
        const float y0 = ring[(size_t) ((size + n - 1) % size)];
        const float y1 = ring[(size_t) n];
        const float y2 = ring[(size_t) ((n + 1) % size)];
        const float y3 = ring[(size_t) ((n + 2) % size)];
        const float c0 = y1;
        const float c1 = 0.5f * (y2 - y0);
        const float c2 = y0 - 2.5f * y1 + 2.0f * y2 - 0.5f * y3;
        const float c3 = 0.5f * (y3 - y0) + 1.5f * (y1 - y2);
        return ((c3 * f + c2) * f + c1) * f + c0;
    }
} // namespace

void ReferenceEcho::prepare (double rate)
{
    sampleRate = rate;
    const auto sf = (float) rate;
    // 110 ms grains; the ring holds the 1.5 s longest head plus one grain and four samples, since
    // grains read up to a grain length behind the head.
    grainLength = 0.11f * sf;
    maxHeadDelay = (float) (int) (1.5 * rate);
    size = (int) maxHeadDelay + (int) std::ceil (grainLength) + 4;
    ringL.assign ((size_t) size, 0.0f);
    ringR.assign ((size_t) size, 0.0f);
    writeIndex = 0;
    // Per-sample step of a one-pole smoother with a 30 ms time constant: at 48 kHz, 1 -
    // exp(-1/1440) ≈ 0.000694.
    paramSmoothing = 1.0f - std::exp (-1.0f / (0.03f * sf));
    headDelay[0] = headDelay[1] = 0.25f * sf;
    activeHead = 0;
    crossfade = 1.0f;
    // A head switch fades over 10 ms and starts only for a delay change above 2 ms (96 samples at
    // 48 kHz).
    crossfadeStep = 1.0f / (0.01f * sf);
    headSwitchThreshold = 0.002f * sf;
    profile = keeperProfileFor (0);
    lowPassCoef = lowPassTarget = pole (profile.toneHz, sf);
    level = levelTarget = feedback = feedbackTarget = 0.0f;
    highPassCoef = highPassTarget = crossFeedAmount = crossFeedTarget = 0.0f;
    pitchRatio = pitchRatioTarget = 1.0f;
    stereoWidth = widthTrim = 1.0f;
    lowPassState[0] = lowPassState[1] = highPassState[0] = highPassState[1] = 0.0f;
    grainPhase = 0.0f;
}

void ReferenceEcho::reset()
{
    std::fill (ringL.begin(), ringL.end(), 0.0f);
    std::fill (ringR.begin(), ringR.end(), 0.0f);
    writeIndex = 0;
    lowPassState[0] = lowPassState[1] = highPassState[0] = highPassState[1] = 0.0f;
    // Audio and filter states are cleared, but smoothed values stay; the idle head takes the
    // active delay and the fade ends, so no read reaches a stale delay.
    headDelay[1 - activeHead] = headDelay[activeHead];
    crossfade = 1.0f;
}

void ReferenceEcho::setBlockSettings (const DeflectionEcho::Settings& s)
{
    const auto sf = (float) sampleRate;
    profile = s.profile;
    stereoWidth = std::clamp (s.widthPercent / 100.0f, 0.0f, 2.0f);
    // Width above 100 % is trimmed: at 200 % the trim is 1/1.18 ≈ 0.847.
    widthTrim = stereoWidth <= 1.0f ? 1.0f : 1.0f / (1.0f + 0.18f * (stereoWidth - 1.0f));
    const float d = s.timeSeconds * sf;
    // A new head starts only once the last fade has finished, so a change made mid-fade waits for
    // a later block; non-finite times are ignored.
    if (crossfade >= 1.0f && std::isfinite (d))
    {
        const float target = std::clamp (d, 1.0f, maxHeadDelay);
        if (std::abs (target - headDelay[activeHead]) > headSwitchThreshold)
        {
            activeHead = 1 - activeHead;
            headDelay[activeHead] = target;
            crossfade = 0.0f;
        }
    }
    levelTarget = std::clamp (s.level, 0.0f, 1.0f);
    feedbackTarget = std::clamp (s.feedbackPercent / 100.0f * profile.feedbackMax, 0.0f, profile.feedbackMax);
    // Three octaves each way around the profile's tone: 50 % keeps it, 0 % divides by 8, 100 %
    // multiplies by 8, before the 220 Hz..18 kHz clamp.
    const float toneHz = profile.toneHz * std::pow (2.0f, (s.tonePercent / 100.0f - 0.5f) * 6.0f);
    lowPassTarget = pole (std::clamp (toneHz, 220.0f, 18000.0f), sf);
    highPassTarget = profile.highPassHz > 0.0f ? pole (profile.highPassHz, sf) : 0.0f;
    crossFeedTarget = profile.crossFeed;
    // A ratio other than 1 only for profiles with shimmer; 12 semitones gives 2.
    pitchRatioTarget = std::abs (profile.shimmer) > 0.0f ? std::pow (2.0f, s.shimmerSemitones / 12.0f) : 1.0f;
}

float ReferenceEcho::linearRead (const std::vector<float>& ring, float delay) const
{
    const double r = readPosition (writeIndex, size, delay);
    const int n = (int) r % size;
    const auto f = (float) (r - (double) (int) r);
    return (1.0f - f) * ring[(size_t) n] + f * ring[(size_t) ((n + 1) % size)];
}

void ReferenceEcho::mixGrains (const std::vector<float>& ringL, const std::vector<float>& ringR, int writeIndex,
                               float headDelay, float phase, float grainLength, float (&echo)[2])
{
    // Three grains a third apart, each weighted by a Hann window of its own phase; dividing by the
    // weights keeps the overlap from adding gain.
    const float third = grainLength / 3.0f;
    float sumL = 0.0f, sumR = 0.0f, weights = 0.0f;
    for (int k = 0; k < 3; ++k)
    {
        float p = phase + (float) k * third;
        if (p >= grainLength)
            p -= grainLength;
        const float w = 0.5f - 0.5f * std::cos (kTwoPi * p / grainLength);
        sumL += w * hermiteRead (ringL, writeIndex, headDelay + p);
        sumR += w * hermiteRead (ringR, writeIndex, headDelay + p);
        weights += w;
    }
    echo[0] = weights > 1.0e-6f ? sumL / weights : 0.0f;
    echo[1] = weights > 1.0e-6f ? sumR / weights : 0.0f;
}

float ReferenceEcho::nextGrainPhase (float phase, float ratio, float grainLength)
{
    // The offset moves by 1 - ratio per sample: at ratio 2 it shrinks by one each sample, so the
    // grain reads twice as fast. A result equal to grainLength after rounding falls back to 0.
    float next = std::fmod (phase + (1.0f - ratio), grainLength);
    if (next < 0.0f)
        next += grainLength;
    return next < grainLength ? next : 0.0f;
}

void ReferenceEcho::readEcho (float (&echo)[2])
{
    const float delayA = std::clamp (headDelay[activeHead], 1.0f, maxHeadDelay);
    if (std::abs (pitchRatio - 1.0f) > kShimmerOn)
    {
        mixGrains (ringL, ringR, writeIndex, delayA, grainPhase, grainLength, echo);
        grainPhase = nextGrainPhase (grainPhase, pitchRatio, grainLength);
    }
    else if (crossfade >= 1.0f)
    {
        echo[0] = linearRead (ringL, delayA);
        echo[1] = linearRead (ringR, delayA);
    }
    else
    {
        const float delayB = std::clamp (headDelay[1 - activeHead], 1.0f, maxHeadDelay);
        // Equal-power fade: at crossfade 0 the old head plays alone, at 1 the new one.
        const float gA = std::sin (crossfade * 0.5f * kPi);
        const float gB = std::cos (crossfade * 0.5f * kPi);
        echo[0] = gA * linearRead (ringL, delayA) + gB * linearRead (ringL, delayB);
        echo[1] = gA * linearRead (ringR, delayA) + gB * linearRead (ringR, delayB);
    }
}

void ReferenceEcho::toneFilter (int channel, float input)
{
    lowPassState[channel] = (1.0f - lowPassCoef) * input + lowPassCoef * lowPassState[channel];
    // The high-pass state is a second one-pole fed by the low-pass output, which filtered()
    // subtracts; below kFilterOn it is neither updated nor used.
    if (highPassCoef > kFilterOn)
        highPassState[channel] = (1.0f - highPassCoef) * lowPassState[channel] + highPassCoef * highPassState[channel];
}

float ReferenceEcho::filtered (int channel) const
{
    return highPassCoef > kFilterOn ? lowPassState[channel] - highPassState[channel] : lowPassState[channel];
}

void ReferenceEcho::advance()
{
    if (++writeIndex >= size)
        writeIndex = 0;
}

DeflectionEcho::Sends ReferenceEcho::processSample (float& left, float& right, float t)
{
    // A negative t means not flying, so level and feedback glide to zero.
    const bool flying = t >= 0.0f;
    const float sampleLevelTarget = flying ? levelTarget : 0.0f;
    const float sampleFeedbackTarget = flying ? feedbackTarget : 0.0f;
    // Idle path: the dry input still fills the rings and the tone filters still follow the active
    // head, but smoothing and the fade stand still and the sends are zero.
    if (level <= kSilent && sampleLevelTarget <= kSilent)
    {
        ringL[(size_t) writeIndex] = bounded (left, 4.0f);
        ringR[(size_t) writeIndex] = bounded (right, 4.0f);
        const float delayA = std::clamp (headDelay[activeHead], 1.0f, maxHeadDelay);
        toneFilter (0, linearRead (ringL, delayA));
        toneFilter (1, linearRead (ringR, delayA));
        advance();
        return {};
    }

    const float c = paramSmoothing;
    level += c * (sampleLevelTarget - level);
    feedback += c * (sampleFeedbackTarget - feedback);
    lowPassCoef += c * (lowPassTarget - lowPassCoef);
    highPassCoef += c * (highPassTarget - highPassCoef);
    crossFeedAmount += c * (crossFeedTarget - crossFeedAmount);
    pitchRatio += c * (pitchRatioTarget - pitchRatio);
    crossfade = std::min (1.0f, crossfade + crossfadeStep);

    float echo[2];
    readEcho (echo);
    // Sends carry the raw echo, before the tone filter, bounded to ±2.
    const DeflectionEcho::Sends sends { bounded (echo[0], 2.0f), bounded (echo[1], 2.0f) };

    toneFilter (0, echo[0]);
    toneFilter (1, echo[1]);
    const float yL = filtered (0), yR = filtered (1);
    const float q = crossFeedAmount;
    // A fraction q of each channel crosses into the other; the sum is clamped to ±3, soft-clipped
    // to ±1, added to the input and bounded to ±4 before it is written, and advance() must follow
    // the write.
    const float fL = ((1.0f - q) * yL + q * yR) * feedback;
    const float fR = ((1.0f - q) * yR + q * yL) * feedback;
    ringL[(size_t) writeIndex] = bounded (left + softClip (std::clamp (fL, -3.0f, 3.0f)), 4.0f);
    ringR[(size_t) writeIndex] = bounded (right + softClip (std::clamp (fR, -3.0f, 3.0f)), 4.0f);
    advance();

    // At width 1 the side is unchanged and the frame gains level·(yL, yR).
    const float mid = 0.5f * (yL + yR);
    const float side = 0.5f * (yL - yR) * stereoWidth;
    left += level * widthTrim * (mid + side);
    right += level * widthTrim * (mid - side);
    return sends;
}
} // namespace selmo::test
