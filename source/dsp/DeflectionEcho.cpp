#include "DeflectionEcho.h"
#include "FiniteSample.h"
#include "WideRegisterClones.h"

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

    /** The ring position `count` (< size) samples after `index`. */
    int ringIndexAhead (int index, int count, int size) noexcept
    {
        index += count;
        return index >= size ? index - size : index;
    }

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

        /** The same delay `count` (< size) samples later. */
        void skip (int count, int size) noexcept
        {
            index = ringIndexAhead (index, count, size);
            next = ringIndexAhead (next, count, size);
        }

        float read (const float* ring) const noexcept
        {
            return (1.0f - fraction) * ring[index] + fraction * ring[next];
        }
    };

} // namespace

/** One block of the echo: the block's settings as constants and the voice in locals, so
    that nothing a ring write could touch has to be read back from memory. The block goes in
    runs of up to kMaxRun samples: nothing but the audio depends on the audio, and a run is
    shorter than the heads' delays, so its smoothed values are stepped and its echo read
    before any of it is written, and only the tone filters go sample by sample. What does not
    fit a run (a head closer than three samples) goes one sample at a time. */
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
        , grains (echo.grains)
    {
    }

    const Voice& voice() const noexcept { return v; }

    /** True when every sample of the block would take the full path with nothing to glide:
        all flying, each smoothed value at the point where its step no longer moves it, no
        crossfade and no shimmer running. */
    bool isSettled (const float* positions, int numSamples) const noexcept
    {
        return ! isShimmering (v) && glidesStay() && allFlying (positions, numSamples);
    }

    /** Up to `count` (≤ kMaxRun) samples of a settled block, the head's reads taken ahead;
        returns how many it ran: none when the head is too close for a run. */
    int runSettled (float* left, float* right, float* sendLeft, float* sendRight, int count) noexcept
    {
        count = std::min (count, longestRun (delayA));
        if (count <= 0)
            return 0;
        readHead (count);
        holdGlides (count);
        finishRun (left, right, sendLeft, sendRight, count);
        return count;
    }

    /** Up to `count` (≤ kMaxRun) samples on the full path, planned ahead: the smoothed
        values, the crossfade and the grain phase follow their targets and flight positions
        alone, never the audio, so they are stepped ahead and the echo of the whole run read
        before its feedback is written. A run keeps to one kind of read (grains or heads) and
        stays shorter than the heads' delays, so that its reads never reach what it writes.
        Returns how many samples it ran: none when the next one is idle or a head too close. */
    int runAhead (float* left, float* right, const float* positions, float* sendLeft, float* sendRight,
                  int count) noexcept
    {
        count = std::min (count, longestRun (delayA));
        if (isIdle (positions[0]))
            return runIdleAhead (left, right, positions, sendLeft, sendRight, count);
        if (! (v.crossfade >= 1.0f))
            count = std::min (count, longestRun (delayB));
        bool shimmer = false;
        count = planRun (positions, count, shimmer);
        if (count <= 0)
            return 0;
        if (shimmer)
        {
            grains.mix (phases, count, grainLength, delayA, v.writeIndex, ringL, ringR, size);
            for (int j = 0; j < count; ++j)
            {
                echoLeft[j] = grains.left (j);
                echoRight[j] = grains.right (j);
            }
        }
        else
        {
            readHeads (count);
        }
        finishRun (left, right, sendLeft, sendRight, count);
        return count;
    }

    /** True when the sample at flight position t takes the idle path. */
    bool isIdle (float t) const noexcept { return v.level <= kSilent && (t >= 0.0f ? levelTarget : 0.0f) <= kSilent; }

    /** Up to `count` samples on the idle path (nothing glides there), the head read ahead. */
    int runIdleAhead (const float* left, const float* right, const float* positions, float* sendLeft, float* sendRight,
                      int count) noexcept
    {
        int run = 0;
        while (run < count && isIdle (positions[run]))
            ++run;
        if (run <= 0)
            return 0;
        readHead (run);
        for (int j = 0; j < run; ++j)
        {
            toneFilter (0, echoLeft[j]);
            toneFilter (1, echoRight[j]);
        }
        float feedL[kMaxRun], feedR[kMaxRun];
        for (int j = 0; j < run; ++j)
        {
            feedL[j] = ringValue (left[j]);
            feedR[j] = ringValue (right[j]);
        }
        writeRun (feedL, feedR, run);
        std::fill (sendLeft, sendLeft + run, 0.0f);
        std::fill (sendRight, sendRight + run, 0.0f);
        return run;
    }

    /** Steps the smoothed values ahead over up to `count` samples on the full path that read
        alike (`shimmer`: all through the grains, or all through the heads), laying out what
        the audio will need; returns how many. */
    int planRun (const float* positions, int count, bool& shimmer) noexcept
    {
        if (glidesStay() && allFlying (positions, count))
            return planSteadyRun (count, shimmer);

        Voice ahead = v;
        int run = 0;
        for (; run < count; ++run)
        {
            const bool flying = positions[run] >= 0.0f;
            const float sampleLevelTarget = flying ? levelTarget : 0.0f;
            if (ahead.level <= kSilent && sampleLevelTarget <= kSilent)
                break;
            Voice next = ahead;
            smoothStep (next, sampleLevelTarget, flying ? feedbackTarget : 0.0f);
            if (run == 0)
                shimmer = isShimmering (next);
            else if (isShimmering (next) != shimmer)
                break;
            ahead = next;
            glides.level[run] = ahead.level;
            glides.feedback[run] = ahead.feedback;
            glides.lowPassCoef[run] = ahead.lowPassCoef;
            glides.highPassCoef[run] = ahead.highPassCoef;
            glides.crossFeedAmount[run] = ahead.crossFeedAmount;
            fades[run] = ahead.crossfade;
            phases[run] = ahead.grainPhase;
            if (shimmer)
                ahead.grainPhase = ShimmerGrains::advancePhase (ahead.grainPhase, ahead.pitchRatio, grainLength);
        }
        if (run > 0)
        {
            v.pitchRatio = ahead.pitchRatio;
            v.crossfade = ahead.crossfade;
            v.grainPhase = ahead.grainPhase;
        }
        return run;
    }

    /** planRun() for a run that flies throughout while every smoothed value stays where its
        step leaves it: only the grain phase moves. */
    int planSteadyRun (int count, bool& shimmer) noexcept
    {
        shimmer = isShimmering (v);
        holdGlides (count);
        std::fill (fades, fades + count, v.crossfade);
        float phase = v.grainPhase;
        for (int j = 0; j < count; ++j)
        {
            phases[j] = phase;
            if (shimmer)
                phase = ShimmerGrains::advancePhase (phase, v.pitchRatio, grainLength);
        }
        v.grainPhase = phase;
        return count;
    }

    /** The smoothed values as they stand, for every sample of a run. */
    void holdGlides (int count) noexcept
    {
        for (int j = 0; j < count; ++j)
        {
            glides.level[j] = v.level;
            glides.feedback[j] = v.feedback;
            glides.lowPassCoef[j] = v.lowPassCoef;
            glides.highPassCoef[j] = v.highPassCoef;
            glides.crossFeedAmount[j] = v.crossFeedAmount;
        }
    }

    /** True when a flying sample's smoothStep() would leave every value as it is, with no
        crossfade running and the echo not silent. */
    bool glidesStay() const noexcept
    {
        const auto stays = [this] (float value, float target)
        { return std::equal_to<float>() (value + c * (target - value), value); };
        if (! (v.crossfade >= 1.0f))
            return false;
        if (! (v.level > kSilent || levelTarget > kSilent))
            return false;
        return stays (v.level, levelTarget) && stays (v.feedback, feedbackTarget)
               && stays (v.lowPassCoef, lowPassTarget) && stays (v.highPassCoef, highPassTarget)
               && stays (v.crossFeedAmount, crossFeedTarget) && stays (v.pitchRatio, pitchRatioTarget);
    }

    static bool allFlying (const float* positions, int count) noexcept
    {
        for (int i = 0; i < count; ++i)
            if (! (positions[i] >= 0.0f))
                return false;
        return true;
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
    ReadPoint pointFor (float delay) const noexcept { return ReadPoint::at (delay, v.writeIndex, size); }

    /** The longest run whose reads, taken before it, cannot reach what it writes: the head's
        cubic or linear read reaches two samples nearer than its delay at most. */
    static int longestRun (float delay) noexcept { return std::min (kMaxRun, (int) delay - 2); }

    /** The active head's linear reads of the next `count` samples into the echo. */
    void readHead (int count) noexcept
    {
        const float fraction = pointA.fraction, rest = 1.0f - fraction;
        const int start = pointA.index;
        const int straight = std::min (count, size - 1 - start); // reads whose next sample does not wrap
        for (int j = 0; j < straight; ++j)
        {
            echoLeft[j] = rest * ringL[start + j] + fraction * ringL[start + j + 1];
            echoRight[j] = rest * ringR[start + j] + fraction * ringR[start + j + 1];
        }
        ReadPoint point = pointA;
        point.skip (straight, size);
        for (int j = straight; j < count; ++j)
        {
            echoLeft[j] = point.read (ringL);
            echoRight[j] = point.read (ringR);
            point.step (size);
        }
    }

    /** Both heads' linear reads of the next `count` samples into the echo, crossfading while
        the plan's crossfade runs. */
    void readHeads (int count) noexcept
    {
        ReadPoint a = pointA, b = pointB;
        for (int j = 0; j < count; ++j)
        {
            readHeadsAt (a, b, fades[j], echoLeft[j], echoRight[j]);
            a.step (size);
            b.step (size);
        }
    }

    /** The full path of a run whose echo is read and whose smoothed values are laid out:
        sends, tone filters, feedback into the ring, output. Only the filters go sample by
        sample; the rest runs over the whole run at once. */
    SELMO_WIDE_REGISTER_AND_VECTOR_CLONES void finishRun (float* left, float* right, float* sendLeft, float* sendRight,
                                                          int count) noexcept
    {
        for (int j = 0; j < count; ++j)
        {
            sendLeft[j] = sendValue (echoLeft[j]);
            sendRight[j] = sendValue (echoRight[j]);
        }

        float yL[kMaxRun], yR[kMaxRun];
        filterRun (count, yL, yR);

        float feedL[kMaxRun], feedR[kMaxRun];
        for (int j = 0; j < count; ++j)
        {
            const float q = glides.crossFeedAmount[j], fb = glides.feedback[j];
            const float fL = ((1.0f - q) * yL[j] + q * yR[j]) * fb;
            const float fR = ((1.0f - q) * yR[j] + q * yL[j]) * fb;
            feedL[j] = ringValue (left[j] + softClip (std::clamp (fL, -kFeedbackLimit, kFeedbackLimit)));
            feedR[j] = ringValue (right[j] + softClip (std::clamp (fR, -kFeedbackLimit, kFeedbackLimit)));
        }
        writeRun (feedL, feedR, count);

        for (int j = 0; j < count; ++j)
        {
            const float mid = 0.5f * (yL[j] + yR[j]);
            const float side = 0.5f * (yL[j] - yR[j]) * width;
            left[j] += glides.level[j] * trim * (mid + side);
            right[j] += glides.level[j] * trim * (mid - side);
        }

        const int last = count - 1;
        v.level = glides.level[last];
        v.feedback = glides.feedback[last];
        v.lowPassCoef = glides.lowPassCoef[last];
        v.highPassCoef = glides.highPassCoef[last];
        v.crossFeedAmount = glides.crossFeedAmount[last];
    }

    /** The tone filters over a run: the one part that depends on the sample before. */
    void filterRun (int count, float* yL, float* yR) noexcept
    {
        float lowL = v.lowPassState[0], lowR = v.lowPassState[1];
        float highL = v.highPassState[0], highR = v.highPassState[1];
        for (int j = 0; j < count; ++j)
        {
            const float lowPass = glides.lowPassCoef[j], highPass = glides.highPassCoef[j];
            lowL = (1.0f - lowPass) * echoLeft[j] + lowPass * lowL;
            lowR = (1.0f - lowPass) * echoRight[j] + lowPass * lowR;
            if (highPass > kFilterOn)
            {
                highL = (1.0f - highPass) * lowL + highPass * highL;
                highR = (1.0f - highPass) * lowR + highPass * highR;
                yL[j] = lowL - highL;
                yR[j] = lowR - highR;
            }
            else
            {
                yL[j] = lowL;
                yR[j] = lowR;
            }
        }
        v.lowPassState[0] = lowL;
        v.lowPassState[1] = lowR;
        v.highPassState[0] = highL;
        v.highPassState[1] = highR;
    }

    /** Writes a run's ring samples and moves the write position and both heads on past it. */
    void writeRun (const float* feedL, const float* feedR, int count) noexcept
    {
        const int start = v.writeIndex;
        const int first = std::min (count, size - start);
        std::copy (feedL, feedL + first, ringL + start);
        std::copy (feedR, feedR + first, ringR + start);
        std::copy (feedL + first, feedL + count, ringL);
        std::copy (feedR + first, feedR + count, ringR);
        v.writeIndex = ringIndexAhead (start, count, size);
        pointA.skip (count, size);
        pointB.skip (count, size);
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
        else
        {
            readHeadsAt (pointA, pointB, v.crossfade, echo[0], echo[1]);
        }
    }

    /** Both channels at the heads: the active one alone, or an equal-power crossfade from the
        old head to the new one while `crossfade` runs. */
    void readHeadsAt (const ReadPoint& a, const ReadPoint& b, float crossfade, float& left, float& right) const noexcept
    {
        if (crossfade >= 1.0f)
        {
            left = a.read (ringL);
            right = a.read (ringR);
            return;
        }
        const float gA = std::sin (crossfade * 0.5f * kPi);
        const float gB = std::cos (crossfade * 0.5f * kPi);
        left = gA * a.read (ringL) + gB * b.read (ringL);
        right = gA * a.read (ringR) + gB * b.read (ringR);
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
    ShimmerGrains& grains;
    /** The smoothed values the audio reads, per sample of a run. */
    struct Glides
    {
        float level[kMaxRun], feedback[kMaxRun], lowPassCoef[kMaxRun], highPassCoef[kMaxRun], crossFeedAmount[kMaxRun];
    } glides;
    float fades[kMaxRun]; // the head crossfade per sample of a run
    float phases[kMaxRun]; // grain 0's phase per sample of a run
    float echoLeft[kMaxRun], echoRight[kMaxRun]; // a run's echo before the tone filters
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
    const bool settled = run.isSettled (positions, numSamples);
    for (int i = 0; i < numSamples;)
    {
        const int count = std::min (kMaxRun, numSamples - i);
        const int ran = settled ? run.runSettled (left + i, right + i, sendLeft + i, sendRight + i, count)
                                : run.runAhead (left + i, right + i, positions + i, sendLeft + i, sendRight + i, count);
        if (ran > 0)
        {
            i += ran;
            continue;
        }
        const auto sends = run.sample (left[i], right[i], positions[i]);
        sendLeft[i] = sends.left;
        sendRight[i] = sends.right;
        ++i;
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
