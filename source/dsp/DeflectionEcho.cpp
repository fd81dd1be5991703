#include "DeflectionEcho.h"
#include "FiniteSample.h"

#include "MicroDoppler.h"

#include <algorithm>
#include <cmath>
#include <functional>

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

    /** Where `delay` samples behind the write position falls in the ring, 0 ≤ r < size. */
    double wrappedReadPosition (float delay, int writeIndex, int size) noexcept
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

    /** A read position split into its sample and the fraction towards the next one. */
    struct ReadPoint
    {
        int index = 0, next = 0;
        float fraction = 0.0f;

        static ReadPoint at (double position, int size) noexcept
        {
            int n = (int) position;
            const auto f = (float) (position - (double) n);
            if (n >= size)
                n -= size;
            return { n, n + 1 == size ? 0 : n + 1, f };
        }

        /** The same delay one sample later. The position moves by exactly one sample (all of
            it is exact in double), so the fraction stays and only the indices move on. */
        void step (int size) noexcept
        {
            index = next;
            next = next + 1 == size ? 0 : next + 1;
        }

        float read (const float* ring) const noexcept
        {
            return (1.0f - fraction) * ring[index] + fraction * ring[next];
        }
    };

    float hermiteAt (const float* ring, int size, double position) noexcept
    {
        const auto point = ReadPoint::at (position, size);
        return MicroDoppler::catmullRom (ring, size, point.index, point.fraction);
    }
} // namespace

/** One block of the echo: the block's settings as constants and the voice in locals, so
    that nothing a ring write could touch has to be read back from memory. */
class DeflectionEcho::BlockRun
{
public:
    explicit BlockRun (DeflectionEcho& echo) noexcept
        : ringL (echo.ringL.data())
        , ringR (echo.ringR.data())
        , size (echo.size)
        , c (echo.paramSmoothing)
        , crossfadeStep (echo.crossfadeStep)
        , levelTarget (echo.levelTarget)
        , feedbackTarget (echo.feedbackTarget)
        , lowPassTarget (echo.lowPassTarget)
        , highPassTarget (echo.highPassTarget)
        , crossFeedTarget (echo.crossFeedTarget)
        , pitchRatioTarget (echo.pitchRatioTarget)
        , grainLength (echo.grainLength)
        , width (echo.stereoWidth)
        , trim (echo.widthTrim)
        , delayA (std::clamp (echo.headDelay[echo.activeHead], 1.0f, echo.maxHeadDelay))
        , delayB (std::clamp (echo.headDelay[1 - echo.activeHead], 1.0f, echo.maxHeadDelay))
        , v (echo.voice)
        , pointA (pointFor (delayA))
        , pointB (pointFor (delayB))
    {
    }

    const Voice& voice() const noexcept { return v; }

    /** True when every sample of the block would take the full path with nothing to glide:
        all flying, each smoothed value at the point where its step no longer moves it, no
        crossfade and no shimmer running. */
    bool isSettled (const float* positions, int numSamples) const noexcept
    {
        const auto stays = [this] (float value, float target)
        { return std::equal_to<float>() (value + c * (target - value), value); };
        if (! (v.crossfade >= 1.0f) || std::abs (v.pitchRatio - 1.0f) > kShimmerOn)
            return false;
        if (! (v.level > kSilent || levelTarget > kSilent))
            return false;
        if (! (stays (v.level, levelTarget) && stays (v.feedback, feedbackTarget)
               && stays (v.lowPassCoef, lowPassTarget) && stays (v.highPassCoef, highPassTarget)
               && stays (v.crossFeedAmount, crossFeedTarget) && stays (v.pitchRatio, pitchRatioTarget)))
            return false;
        for (int i = 0; i < numSamples; ++i)
            if (! (positions[i] >= 0.0f))
                return false;
        return true;
    }

    /** The full path for a settled block: the same arithmetic per sample, with every value
        that cannot change over the block worked out once. */
    void runSettled (float* left, float* right, float* sendLeft, float* sendRight, int numSamples) noexcept
    {
        const float lowPass = v.lowPassCoef, lowPassIn = 1.0f - lowPass;
        const float highPass = v.highPassCoef, highPassIn = 1.0f - highPass;
        const bool highPassOn = highPass > kFilterOn;
        const float q = v.crossFeedAmount, keep = 1.0f - q, fb = v.feedback;
        const float gain = v.level * trim;
        const float fraction = pointA.fraction, rest = 1.0f - fraction;
        float lowL = v.lowPassState[0], lowR = v.lowPassState[1];
        float highL = v.highPassState[0], highR = v.highPassState[1];
        int write = v.writeIndex, index = pointA.index, next = pointA.next;

        for (int i = 0; i < numSamples; ++i)
        {
            const float eL = rest * ringL[index] + fraction * ringL[next];
            const float eR = rest * ringR[index] + fraction * ringR[next];
            sendLeft[i] = sendValue (eL);
            sendRight[i] = sendValue (eR);

            lowL = lowPassIn * eL + lowPass * lowL;
            lowR = lowPassIn * eR + lowPass * lowR;
            float yL = lowL, yR = lowR;
            if (highPassOn)
            {
                highL = highPassIn * lowL + highPass * highL;
                highR = highPassIn * lowR + highPass * highR;
                yL = lowL - highL;
                yR = lowR - highR;
            }

            const float fL = (keep * yL + q * yR) * fb;
            const float fR = (keep * yR + q * yL) * fb;
            ringL[write] = ringValue (left[i] + softClip (std::clamp (fL, -kFeedbackLimit, kFeedbackLimit)));
            ringR[write] = ringValue (right[i] + softClip (std::clamp (fR, -kFeedbackLimit, kFeedbackLimit)));
            write = write + 1 >= size ? 0 : write + 1;
            index = next;
            next = next + 1 == size ? 0 : next + 1;

            const float mid = 0.5f * (yL + yR);
            const float side = 0.5f * (yL - yR) * width;
            left[i] += gain * (mid + side);
            right[i] += gain * (mid - side);
        }

        v.lowPassState[0] = lowL;
        v.lowPassState[1] = lowR;
        v.highPassState[0] = highL;
        v.highPassState[1] = highR;
        v.writeIndex = write;
    }

    /** One frame at flight position t (−1 when idle): the echo added in place, its sends returned. */
    Sends sample (float& left, float& right, float t) noexcept
    {
        const bool flying = t >= 0.0f;
        const float sampleLevelTarget = flying ? levelTarget : 0.0f;
        const float sampleFeedbackTarget = flying ? feedbackTarget : 0.0f;
        if (v.level <= kSilent && sampleLevelTarget <= kSilent)
        {
            runIdle (left, right);
            return {};
        }
        return runFull (left, right, sampleLevelTarget, sampleFeedbackTarget);
    }

private:
    ReadPoint pointFor (float delay) const noexcept
    {
        return ReadPoint::at (wrappedReadPosition (delay, v.writeIndex, size), size);
    }

    void runIdle (float left, float right) noexcept
    {
        // The ring keeps recording while the echo is silent, and the filters stay warm.
        ringL[v.writeIndex] = ringValue (left);
        ringR[v.writeIndex] = ringValue (right);
        toneFilter (0, pointA.read (ringL));
        toneFilter (1, pointA.read (ringR));
        advance();
    }

    Sends runFull (float& left, float& right, float sampleLevelTarget, float sampleFeedbackTarget) noexcept
    {
        v.level += c * (sampleLevelTarget - v.level);
        v.feedback += c * (sampleFeedbackTarget - v.feedback);
        v.lowPassCoef += c * (lowPassTarget - v.lowPassCoef);
        v.highPassCoef += c * (highPassTarget - v.highPassCoef);
        v.crossFeedAmount += c * (crossFeedTarget - v.crossFeedAmount);
        v.pitchRatio += c * (pitchRatioTarget - v.pitchRatio);
        v.crossfade = std::min (1.0f, v.crossfade + crossfadeStep);

        float echo[2];
        readEcho (echo);
        const Sends sends { sendValue (echo[0]), sendValue (echo[1]) };

        toneFilter (0, echo[0]);
        toneFilter (1, echo[1]);
        const float yL = filtered (0);
        const float yR = filtered (1);

        const float q = v.crossFeedAmount;
        const float fL = ((1.0f - q) * yL + q * yR) * v.feedback;
        const float fR = ((1.0f - q) * yR + q * yL) * v.feedback;
        ringL[v.writeIndex] = ringValue (left + softClip (std::clamp (fL, -kFeedbackLimit, kFeedbackLimit)));
        ringR[v.writeIndex] = ringValue (right + softClip (std::clamp (fR, -kFeedbackLimit, kFeedbackLimit)));
        advance();

        const float mid = 0.5f * (yL + yR);
        const float side = 0.5f * (yL - yR) * width;
        left += v.level * trim * (mid + side);
        right += v.level * trim * (mid - side);
        return sends;
    }

    void readEcho (float (&echo)[2]) noexcept
    {
        if (std::abs (v.pitchRatio - 1.0f) > kShimmerOn)
        {
            // Only the active head is read while the grains run.
            readShimmer (echo);
            advanceGrainPhase();
        }
        else if (v.crossfade >= 1.0f)
        {
            echo[0] = pointA.read (ringL);
            echo[1] = pointA.read (ringR);
        }
        else
        {
            // Equal-power crossfade from the old head to the new one.
            const float gA = std::sin (v.crossfade * 0.5f * kPi);
            const float gB = std::cos (v.crossfade * 0.5f * kPi);
            echo[0] = gA * pointA.read (ringL) + gB * pointB.read (ringL);
            echo[1] = gA * pointA.read (ringR) + gB * pointB.read (ringR);
        }
    }

    void readShimmer (float (&echo)[2]) const noexcept
    {
        // Three grains a third of a grain apart; their windows are shared by both channels.
        const float third = grainLength / (float) kNumGrains;
        float sumL = 0.0f, sumR = 0.0f, weights = 0.0f;
        for (int k = 0; k < kNumGrains; ++k)
        {
            float p = v.grainPhase + (float) k * third;
            if (p >= grainLength)
                p -= grainLength;
            const float w = 0.5f - 0.5f * std::cos (kTwoPi * p / grainLength);
            const double position = wrappedReadPosition (delayA + p, v.writeIndex, size);
            sumL += w * hermiteAt (ringL, size, position);
            sumR += w * hermiteAt (ringR, size, position);
            weights += w;
        }
        echo[0] = weights > kMinWindowSum ? sumL / weights : 0.0f;
        echo[1] = weights > kMinWindowSum ? sumR / weights : 0.0f;
    }

    void advanceGrainPhase() noexcept
    {
        // The grain delay shrinks by (ratio − 1) samples per sample, so the grains play
        // back `pitchRatio` times faster than they were written.
        float phase = std::fmod (v.grainPhase + (1.0f - v.pitchRatio), grainLength);
        if (phase < 0.0f)
            phase += grainLength;
        v.grainPhase = phase < grainLength ? phase : 0.0f;
    }

    void toneFilter (int channel, float input) noexcept
    {
        v.lowPassState[channel] = (1.0f - v.lowPassCoef) * input + v.lowPassCoef * v.lowPassState[channel];
        if (v.highPassCoef > kFilterOn)
            v.highPassState[channel] =
                (1.0f - v.highPassCoef) * v.lowPassState[channel] + v.highPassCoef * v.highPassState[channel];
    }

    float filtered (int channel) const noexcept
    {
        return v.highPassCoef > kFilterOn ? v.lowPassState[channel] - v.highPassState[channel]
                                          : v.lowPassState[channel];
    }

    void advance() noexcept
    {
        if (++v.writeIndex >= size)
            v.writeIndex = 0;
        pointA.step (size);
        pointB.step (size);
    }

    float* const ringL;
    float* const ringR;
    const int size;
    const float c, crossfadeStep;
    const float levelTarget, feedbackTarget, lowPassTarget, highPassTarget, crossFeedTarget, pitchRatioTarget;
    const float grainLength, width, trim;
    const float delayA, delayB; // the active head and the one fading out, both held for the block
    Voice v;
    ReadPoint pointA, pointB;
};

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

    paramSmoothing = 1.0f - std::exp (-1.0f / (kSmoothingSeconds * sf));
    headDelay[0] = headDelay[1] = kStartSeconds * sf;
    activeHead = 0;
    crossfadeStep = 1.0f / (kCrossfadeSeconds * sf);
    headSwitchThreshold = kSwitchSeconds * sf;

    profile = keeperProfileFor ((int) Keeper::classic);
    voice = {};
    voice.lowPassCoef = lowPassTarget = poleFor (profile.toneHz, sf);
    levelTarget = feedbackTarget = highPassTarget = crossFeedTarget = 0.0f;
    pitchRatioTarget = 1.0f;
    shimmerSemitones = 0.0f;
    stereoWidth = widthTrim = 1.0f;
    resetRequested.store (false);
}

void DeflectionEcho::reset() noexcept
{
    std::fill (ringL.begin(), ringL.end(), 0.0f);
    std::fill (ringR.begin(), ringR.end(), 0.0f);
    voice.writeIndex = 0;
    voice.lowPassState[0] = voice.lowPassState[1] = voice.highPassState[0] = voice.highPassState[1] = 0.0f;
    headDelay[1 - activeHead] = headDelay[activeHead];
    voice.crossfade = 1.0f;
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
    if (voice.crossfade >= 1.0f && std::isfinite (d))
    {
        const float target = std::clamp (d, 1.0f, maxHeadDelay);
        if (std::abs (target - headDelay[activeHead]) > headSwitchThreshold)
        {
            activeHead = 1 - activeHead;
            headDelay[activeHead] = target;
            voice.crossfade = 0.0f;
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
float DeflectionEcho::readHermite (int channel, float delay) const noexcept
{
    const auto& ring = channel == 0 ? ringL : ringR;
    return hermiteAt (ring.data(), size, wrappedReadPosition (delay, voice.writeIndex, size));
}

void DeflectionEcho::processBlock (float* left, float* right, const float* positions, float* sendLeft, float* sendRight,
                                   int numSamples) noexcept
{
    BlockRun run (*this);
    if (run.isSettled (positions, numSamples))
    {
        run.runSettled (left, right, sendLeft, sendRight, numSamples);
        voice = run.voice();
        return;
    }
    for (int i = 0; i < numSamples; ++i)
    {
        const auto sends = run.sample (left[i], right[i], positions[i]);
        sendLeft[i] = sends.left;
        sendRight[i] = sends.right;
    }
    voice = run.voice();
}

DeflectionEcho::Sends DeflectionEcho::processSample (float& left, float& right, float t) noexcept
{
    Sends sends;
    processBlock (&left, &right, &t, &sends.left, &sends.right, 1);
    return sends;
}
} // namespace selmo
