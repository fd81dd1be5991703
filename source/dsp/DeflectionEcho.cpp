#include "DeflectionEcho.h"
#include "FiniteSample.h"

#include "ShimmerGrains.h"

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
    constexpr int kMaxRun = ShimmerGrains::kMaxRun;

    float poleFor (float hz, float sampleRate) noexcept { return std::exp (-kTwoPi * hz / sampleRate); }

    /** Rational soft clip: follows u near 0 and reaches ±1 at ±3. */
    float softClip (float u) noexcept
    {
        const float u2 = u * u;
        return u * (u2 + 27.0f) / (9.0f * u2 + 27.0f);
    }

    float ringValue (float x) noexcept { return finiteClamped (x, kRingLimit); }

    float sendValue (float x) noexcept { return finiteClamped (x, kSendLimit); }

    /** A read position split into its sample and the fraction towards the next one. */
    struct ReadPoint
    {
        int index = 0, next = 0;
        float fraction = 0.0f;

        static ReadPoint at (float delay, int writeIndex, int size) noexcept
        {
            const auto tap = ShimmerGrains::tapAt (delay, writeIndex, size);
            return { tap.index, tap.index + 1 == size ? 0 : tap.index + 1, tap.fraction };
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

    /** How many of the next `count` (≤ kMaxRun) samples take the full path with the grains
        running, with their grains mixed ahead: the smoothed values and the grain phase follow
        their targets and flight positions alone, never the audio, and a run stays shorter
        than the head's delay, so that its grains never read what it writes. */
    int planShimmer (const float* positions, int count) noexcept
    {
        if (! (isShimmering (v) || std::abs (pitchRatioTarget - 1.0f) > kShimmerOn))
            return 0;
        count = std::min (count, (int) delayA - 2);
        Voice ahead = v;
        float phases[kMaxRun];
        int run = 0;
        for (; run < count; ++run)
        {
            const bool flying = positions[run] >= 0.0f;
            const float sampleLevelTarget = flying ? levelTarget : 0.0f;
            if (ahead.level <= kSilent && sampleLevelTarget <= kSilent)
                break;
            Voice next = ahead;
            smoothStep (next, sampleLevelTarget, flying ? feedbackTarget : 0.0f);
            if (! isShimmering (next))
                break;
            ahead = next;
            glides[run] = { ahead.level, ahead.feedback, ahead.lowPassCoef, ahead.highPassCoef, ahead.crossFeedAmount };
            phases[run] = ahead.grainPhase;
            ahead.grainPhase = ShimmerGrains::advancePhase (ahead.grainPhase, ahead.pitchRatio, grainLength);
        }
        if (run > 0)
        {
            grains.mix (phases, run, grainLength, delayA, v.writeIndex, ringL, ringR, size);
            // The run ends where the plan does; what the audio changes stays as it is.
            v.pitchRatio = ahead.pitchRatio;
            v.crossfade = ahead.crossfade;
            v.grainPhase = ahead.grainPhase;
        }
        return run;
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

    /** Sample j of a planned shimmer run: the same steps as the full path, with the grains
        taken from the plan. */
    Sends runPlanned (float& left, float& right, int j) noexcept
    {
        const auto& glide = glides[j];
        v.level = glide.level;
        v.feedback = glide.feedback;
        v.lowPassCoef = glide.lowPassCoef;
        v.highPassCoef = glide.highPassCoef;
        v.crossFeedAmount = glide.crossFeedAmount;
        const float echo[2] { grains.left (j), grains.right (j) };
        return finishFull (left, right, echo);
    }

private:
    ReadPoint pointFor (float delay) const noexcept { return ReadPoint::at (delay, v.writeIndex, size); }

    void runIdle (float left, float right) noexcept
    {
        // The ring keeps recording while the echo is silent, and the filters stay warm.
        ringL[v.writeIndex] = ringValue (left);
        ringR[v.writeIndex] = ringValue (right);
        toneFilter (0, pointA.read (ringL));
        toneFilter (1, pointA.read (ringR));
        advance();
    }

    /** Moves every smoothed value one sample towards its target. */
    void smoothStep (Voice& voice, float sampleLevelTarget, float sampleFeedbackTarget) const noexcept
    {
        voice.level += c * (sampleLevelTarget - voice.level);
        voice.feedback += c * (sampleFeedbackTarget - voice.feedback);
        voice.lowPassCoef += c * (lowPassTarget - voice.lowPassCoef);
        voice.highPassCoef += c * (highPassTarget - voice.highPassCoef);
        voice.crossFeedAmount += c * (crossFeedTarget - voice.crossFeedAmount);
        voice.pitchRatio += c * (pitchRatioTarget - voice.pitchRatio);
        voice.crossfade = std::min (1.0f, voice.crossfade + crossfadeStep);
    }

    static bool isShimmering (const Voice& voice) noexcept { return std::abs (voice.pitchRatio - 1.0f) > kShimmerOn; }

    Sends runFull (float& left, float& right, float sampleLevelTarget, float sampleFeedbackTarget) noexcept
    {
        smoothStep (v, sampleLevelTarget, sampleFeedbackTarget);
        float echo[2];
        readEcho (echo);
        return finishFull (left, right, echo);
    }

    /** The full path once the echo is read: sends, tone, feedback into the ring, output. */
    Sends finishFull (float& left, float& right, const float (&echo)[2]) noexcept
    {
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
        if (isShimmering (v))
        {
            // Only the active head is read while the grains run.
            grains.mix (&v.grainPhase, 1, grainLength, delayA, v.writeIndex, ringL, ringR, size);
            echo[0] = grains.left (0);
            echo[1] = grains.right (0);
            v.grainPhase = ShimmerGrains::advancePhase (v.grainPhase, v.pitchRatio, grainLength);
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
    ShimmerGrains grains;
    /** The smoothed values the audio reads, per sample of a planned run. */
    struct Glide
    {
        float level, feedback, lowPassCoef, highPassCoef, crossFeedAmount;
    };
    Glide glides[kMaxRun];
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
    return ShimmerGrains::read (ring.data(), size, ShimmerGrains::tapAt (delay, voice.writeIndex, size));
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
    for (int i = 0; i < numSamples;)
    {
        const int planned = run.planShimmer (positions + i, std::min (kMaxRun, numSamples - i));
        for (int j = 0; j < planned; ++j, ++i)
        {
            const auto sends = run.runPlanned (left[i], right[i], j);
            sendLeft[i] = sends.left;
            sendRight[i] = sends.right;
        }
        if (planned == 0)
        {
            const auto sends = run.sample (left[i], right[i], positions[i]);
            sendLeft[i] = sends.left;
            sendRight[i] = sends.right;
            ++i;
        }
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
