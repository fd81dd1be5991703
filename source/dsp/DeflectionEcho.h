#pragma once

#include "KeeperProfile.h"

#include <atomic>
#include <vector>

namespace selmo
{
/** The keeper's save echo: a stereo delay of up to 1.5 s with two read heads
    that crossfade when the time jumps, a three-grain pitch shifter for the
    shimmer, a tone low-pass and high-pass and a soft clip inside the feedback
    loop, and cross-feed for ping-pong.
    Audio thread only after prepare(); reset requests may come from any thread. */
class DeflectionEcho
{
public:
    /** What one block asks of the echo, as plain numbers. */
    struct Settings
    {
        float level = 0.0f; // echo level, clamped to 0..1
        KeeperProfile profile {}; // the keeper's character
        float timeSeconds = 0.25f; // echo time
        float feedbackPercent = 0.0f; // 0..100 of the profile's ceiling
        float tonePercent = 50.0f; // 50 puts the low-pass at the profile's cutoff, ±50 moves it ±3 octaves
        float shimmerSemitones = 0.0f; // pitch of each pass when the profile shimmers
        float widthPercent = 100.0f; // stereo width of the echo, 0..200
    };

    /** The echo's contribution to the reverb sends for one sample. */
    struct Sends
    {
        float left = 0.0f, right = 0.0f;
    };

    /** Sizes the rings for the rate and returns every state to its start: Classic, silent, heads at 250 ms. */
    void prepare (double sampleRate);

    /** Asks the audio thread to clear the echo at the start of its next block. */
    void requestReset() noexcept { resetRequested.store (true, std::memory_order_release); }

    /** True while a requested reset waits for the next block. */
    bool isResetPending() const noexcept { return resetRequested.load (std::memory_order_acquire); }

    /** Audio thread: clears the echo if a reset was requested. */
    void serviceResetRequest() noexcept
    {
        if (resetRequested.exchange (false, std::memory_order_acq_rel))
            reset();
    }

    /** Audio thread only: clears the rings and filters and settles the heads; settings stay. */
    void reset() noexcept;

    /** Block settings: targets for the smoothed values and, unless a crossfade is running, the head switch. */
    void setBlockSettings (const Settings& settings) noexcept;

    /** Adds the echo to the dry frame (dL, dR) in place, at flight position t (−1 when idle),
        and returns the echo before its tone filters, for the reverb sends (finite, ±2). */
    Sends processSample (float& left, float& right, float t) noexcept;

    /** Four-point Catmull-Rom read of a channel (0 left, 1 right), `delay` samples behind the write position. */
    float readHermite (int channel, float delay) const noexcept;

    /** Ring length in samples. */
    int getSize() const noexcept { return size; }
    /** Delay of the head that is faded in, samples. */
    float getActiveHeadDelay() const noexcept { return headDelay[activeHead]; }
    /** True while the heads crossfade after a time change. */
    bool isCrossfading() const noexcept { return crossfade < 1.0f; }
    /** Smoothed output level. */
    float getLevel() const noexcept { return level; }
    /** The profile of the last block settings. */
    const KeeperProfile& getProfile() const noexcept { return profile; }
    /** Grain length of the pitch shifter, samples. */
    float getGrainLength() const noexcept { return grainLength; }

private:
    /** Where a delay reads in the rings: both channels share it. */
    struct ReadPoint
    {
        int index = 0, next = 0;
        float fraction = 0.0f;
    };

    ReadPoint readPointFor (float delay) const noexcept;
    static float readLinear (const std::vector<float>& ring, ReadPoint point) noexcept;
    void readShimmer (float delay, float& left, float& right) const noexcept;
    void advanceGrainPhase() noexcept;
    void runIdlePath (float left, float right) noexcept;
    void toneFilter (int channel, float input) noexcept;
    float filtered (int channel) const noexcept;
    double wrappedReadPosition (float delay) const noexcept;
    void writeAndAdvance (float left, float right) noexcept;

    double sampleRate = 44100.0;
    int size = 66150;
    float maxHeadDelay = 66150.0f; // longest head delay: 1.5 s, leaving room behind it for the grains
    std::vector<float> ringL, ringR;
    int writeIndex = 0;
    float paramSmoothing = 0.0f;
    float headDelay[2] { 11025.0f, 11025.0f }; // 250 ms at 44.1 kHz
    int activeHead = 0;
    float crossfade = 1.0f;
    float crossfadeStep = 0.0f;
    float headSwitchThreshold = 0.0f;
    KeeperProfile profile {};
    float level = 0.0f, levelTarget = 0.0f;
    float feedback = 0.0f, feedbackTarget = 0.0f;
    float lowPassCoef = 0.0f, lowPassTarget = 0.0f;
    float highPassCoef = 0.0f, highPassTarget = 0.0f;
    float crossFeedAmount = 0.0f, crossFeedTarget = 0.0f;
    float pitchRatio = 1.0f, pitchRatioTarget = 1.0f;
    float shimmerSemitones = 0.0f;
    float stereoWidth = 1.0f;
    float widthTrim = 1.0f; // level trim of a widened echo, set with the width once per block
    float lowPassState[2] {};
    float highPassState[2] {};
    float grainLength = 4851.0f; // 110 ms at 44.1 kHz
    float grainPhase = 0.0f;

    std::atomic<bool> resetRequested { false };
};
} // namespace selmo
