#include "DeflectionEcho.h"
#include "FiniteSample.h"

#include "MicroDoppler.h"

#include <algorithm>
#include <cmath>

namespace selmo
{
namespace
{
    constexpr double kMaxEchoSeconds = 1.5; // longest echo time
    constexpr float kGrainSeconds = 0.11f; // pitch-shifter grain length
    constexpr int kRingGuard = 4; // samples beyond the longest read, for the cubic's neighbours
    constexpr float kSmoothingSeconds = 0.03f; // level, feedback, filters, cross-feed, pitch
    constexpr float kCrossfadeSeconds = 0.01f; // head crossfade after a time change
    constexpr float kSwitchSeconds = 0.002f; // smaller time changes keep the head
    constexpr float kStartSeconds = 0.25f; // both heads after preparation
    constexpr float kSilent = 0.0001f; // level at or below which the echo is idle
    constexpr float kFilterOn = 0.0001f; // high-pass pole below which it is off
    constexpr float kShimmerOn = 0.001f; // pitch ratio distance from 1 that starts the grains
    constexpr float kMinWindowSum = 1.0e-6f;
    constexpr int kNumGrains = 3;
    constexpr float kFeedbackLimit = 3.0f; // the soft clip reaches ±1 here
    constexpr float kRingLimit = 4.0f; // bound of every ring sample
    constexpr float kSendLimit = 2.0f; // bound of the reverb sends
    constexpr float kToneOctaves = 6.0f; // tone 0..100 % spans ±3 octaves
    constexpr float kMinToneHz = 220.0f;
    constexpr float kMaxToneHz = 18000.0f;
    constexpr float kWideningTrim = 0.18f; // level trim per unit of width above 100 %
    constexpr float kMaxWidth = 2.0f;
    constexpr float kPi = 3.14159265359f;
    constexpr float kTwoPi = 6.28318530718f;

    float poleFor (float hz, float sampleRate) noexcept { return std::exp (-kTwoPi * hz / sampleRate); }

    /** Rational soft clip: follows u near 0 and reaches ±1 at ±3. */
    float softClip (float u) noexcept
    {
        const float u2 = u * u;
        return u * (u2 + 27.0f) / (9.0f * u2 + 27.0f);
    }

    float ringValue (float x) noexcept { return finiteClamped (x, kRingLimit); }

    float sendValue (float x) noexcept { return finiteClamped (x, kSendLimit); }
} // namespace

void DeflectionEcho::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    const auto sf = (float) newSampleRate;
    grainLength = kGrainSeconds * sf;

    // The grains read up to one grain length behind the head, so the ring holds the
    // longest echo time plus that span: a 1.5 s shimmer must not wrap round onto
    // what was written a moment ago.
    maxHeadDelay = (float) (int) (kMaxEchoSeconds * newSampleRate);
    size = (int) maxHeadDelay + (int) std::ceil (grainLength) + kRingGuard;
    ringL.assign ((size_t) size, 0.0f);
    ringR.assign ((size_t) size, 0.0f);
    writeIndex = 0;

    paramSmoothing = 1.0f - std::exp (-1.0f / (kSmoothingSeconds * sf));
    headDelay[0] = headDelay[1] = kStartSeconds * sf;
    activeHead = 0;
    crossfade = 1.0f;
    crossfadeStep = 1.0f / (kCrossfadeSeconds * sf);
    headSwitchThreshold = kSwitchSeconds * sf;

    profile = keeperProfileFor ((int) Keeper::classic);
    lowPassCoef = lowPassTarget = poleFor (profile.toneHz, sf);
    level = levelTarget = feedback = feedbackTarget = 0.0f;
    highPassCoef = highPassTarget = crossFeedAmount = crossFeedTarget = 0.0f;
    pitchRatio = pitchRatioTarget = 1.0f;
    shimmerSemitones = 0.0f;
    stereoWidth = widthTrim = 1.0f;
    lowPassState[0] = lowPassState[1] = highPassState[0] = highPassState[1] = 0.0f;
    grainPhase = 0.0f;
    resetRequested.store (false);
}

void DeflectionEcho::reset() noexcept
{
    std::fill (ringL.begin(), ringL.end(), 0.0f);
    std::fill (ringR.begin(), ringR.end(), 0.0f);
    writeIndex = 0;
    lowPassState[0] = lowPassState[1] = highPassState[0] = highPassState[1] = 0.0f;
    headDelay[1 - activeHead] = headDelay[activeHead];
    crossfade = 1.0f;
}

void DeflectionEcho::setBlockSettings (const Settings& s) noexcept
{
    const auto sf = (float) sampleRate;
    profile = s.profile;
    shimmerSemitones = s.shimmerSemitones;
    stereoWidth = std::clamp (s.widthPercent / 100.0f, 0.0f, kMaxWidth);
    widthTrim = stereoWidth <= 1.0f ? 1.0f : 1.0f / (1.0f + kWideningTrim * (stereoWidth - 1.0f));

    // A time change waits for a running crossfade; small ones keep the head.
    const float d = s.timeSeconds * sf;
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
    const float toneHz = profile.toneHz * std::pow (2.0f, (s.tonePercent / 100.0f - 0.5f) * kToneOctaves);
    lowPassTarget = poleFor (std::clamp (toneHz, kMinToneHz, kMaxToneHz), sf);
    highPassTarget = profile.highPassHz > 0.0f ? poleFor (profile.highPassHz, sf) : 0.0f;
    crossFeedTarget = profile.crossFeed;
    pitchRatioTarget = std::abs (profile.shimmer) > 0.0f ? std::pow (2.0f, shimmerSemitones / 12.0f) : 1.0f;
}

//==============================================================================
double DeflectionEcho::wrappedReadPosition (float delay) const noexcept
{
    // Any delay lands inside the ring: it is limited to the ring's length before it is wrapped once.
    double d = delay;
    if (! (d >= 0.0))
        d = 0.0; // also a not-a-number delay
    else if (d > (double) size - 1.0)
        d = (double) size - 1.0;
    const double r = (double) writeIndex - d;
    return r < 0.0 ? r + (double) size : r;
}

DeflectionEcho::ReadPoint DeflectionEcho::readPointFor (float delay) const noexcept
{
    const double r = wrappedReadPosition (delay);
    int n = (int) r;
    const auto f = (float) (r - (double) n);
    if (n >= size)
        n -= size;
    return { n, n + 1 == size ? 0 : n + 1, f };
}

float DeflectionEcho::readLinear (const std::vector<float>& ring, ReadPoint point) noexcept
{
    return (1.0f - point.fraction) * ring[(size_t) point.index] + point.fraction * ring[(size_t) point.next];
}

float DeflectionEcho::readHermite (int channel, float delay) const noexcept
{
    const double r = wrappedReadPosition (delay);
    int n = (int) r;
    const auto f = (float) (r - (double) n);
    if (n >= size)
        n -= size;
    const auto& ring = channel == 0 ? ringL : ringR;
    return MicroDoppler::catmullRom (ring.data(), size, n, f);
}

void DeflectionEcho::readShimmer (float delay, float& left, float& right) const noexcept
{
    // Three grains a third of a grain apart; their windows are shared by both channels.
    const float third = grainLength / (float) kNumGrains;
    float sumL = 0.0f, sumR = 0.0f, weights = 0.0f;
    for (int k = 0; k < kNumGrains; ++k)
    {
        float p = grainPhase + (float) k * third;
        if (p >= grainLength)
            p -= grainLength;
        const float w = 0.5f - 0.5f * std::cos (kTwoPi * p / grainLength);
        sumL += w * readHermite (0, delay + p);
        sumR += w * readHermite (1, delay + p);
        weights += w;
    }
    left = weights > kMinWindowSum ? sumL / weights : 0.0f;
    right = weights > kMinWindowSum ? sumR / weights : 0.0f;
}

void DeflectionEcho::advanceGrainPhase() noexcept
{
    // The grain delay shrinks by (ratio − 1) samples per sample, so the grains play
    // back `pitchRatio` times faster than they were written.
    grainPhase += 1.0f - pitchRatio;
    grainPhase = std::fmod (grainPhase, grainLength);
    if (grainPhase < 0.0f)
        grainPhase += grainLength;
    if (! (grainPhase < grainLength))
        grainPhase = 0.0f;
}

void DeflectionEcho::toneFilter (int channel, float input) noexcept
{
    lowPassState[channel] = (1.0f - lowPassCoef) * input + lowPassCoef * lowPassState[channel];
    if (highPassCoef > kFilterOn)
        highPassState[channel] = (1.0f - highPassCoef) * lowPassState[channel] + highPassCoef * highPassState[channel];
}

float DeflectionEcho::filtered (int channel) const noexcept
{
    return highPassCoef > kFilterOn ? lowPassState[channel] - highPassState[channel] : lowPassState[channel];
}

void DeflectionEcho::writeAndAdvance (float left, float right) noexcept
{
    ringL[(size_t) writeIndex] = ringValue (left);
    ringR[(size_t) writeIndex] = ringValue (right);
    if (++writeIndex >= size)
        writeIndex = 0;
}

void DeflectionEcho::runIdlePath (float left, float right) noexcept
{
    // The ring keeps recording while the echo is silent, and the filters stay warm.
    ringL[(size_t) writeIndex] = ringValue (left);
    ringR[(size_t) writeIndex] = ringValue (right);
    const float d = std::clamp (headDelay[activeHead], 1.0f, maxHeadDelay);
    const auto point = readPointFor (d);
    toneFilter (0, readLinear (ringL, point));
    toneFilter (1, readLinear (ringR, point));
    if (++writeIndex >= size)
        writeIndex = 0;
}

DeflectionEcho::Sends DeflectionEcho::processSample (float& left, float& right, float t) noexcept
{
    const bool flying = t >= 0.0f;
    const float sampleLevelTarget = flying ? levelTarget : 0.0f;
    const float sampleFeedbackTarget = flying ? feedbackTarget : 0.0f;

    if (level <= kSilent && sampleLevelTarget <= kSilent)
    {
        runIdlePath (left, right);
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
    const float dA = std::clamp (headDelay[activeHead], 1.0f, maxHeadDelay);

    float echo[2];
    if (std::abs (pitchRatio - 1.0f) > kShimmerOn)
    {
        // Only the active head is read while the grains run.
        readShimmer (dA, echo[0], echo[1]);
        advanceGrainPhase();
    }
    else if (crossfade >= 1.0f)
    {
        const auto point = readPointFor (dA);
        echo[0] = readLinear (ringL, point);
        echo[1] = readLinear (ringR, point);
    }
    else
    {
        // Equal-power crossfade from the old head to the new one.
        const float dB = std::clamp (headDelay[1 - activeHead], 1.0f, maxHeadDelay);
        const float gA = std::sin (crossfade * 0.5f * kPi);
        const float gB = std::cos (crossfade * 0.5f * kPi);
        const auto pointA = readPointFor (dA);
        const auto pointB = readPointFor (dB);
        echo[0] = gA * readLinear (ringL, pointA) + gB * readLinear (ringL, pointB);
        echo[1] = gA * readLinear (ringR, pointA) + gB * readLinear (ringR, pointB);
    }

    const Sends sends { sendValue (echo[0]), sendValue (echo[1]) };

    toneFilter (0, echo[0]);
    toneFilter (1, echo[1]);
    const float yL = filtered (0);
    const float yR = filtered (1);

    const float q = crossFeedAmount;
    const float fL = ((1.0f - q) * yL + q * yR) * feedback;
    const float fR = ((1.0f - q) * yR + q * yL) * feedback;
    writeAndAdvance (left + softClip (std::clamp (fL, -kFeedbackLimit, kFeedbackLimit)),
                     right + softClip (std::clamp (fR, -kFeedbackLimit, kFeedbackLimit)));

    const float w = stereoWidth;
    const float trim = widthTrim;
    const float mid = 0.5f * (yL + yR);
    const float side = 0.5f * (yL - yR) * w;
    left += level * trim * (mid + side);
    right += level * trim * (mid - side);
    return sends;
}
} // namespace selmo
