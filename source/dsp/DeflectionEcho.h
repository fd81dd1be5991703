#pragma once

#include "KeeperProfile.h"
#include "ShimmerGrains.h"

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

    /** Adds the echo to a block of dry frames in place, at the flight positions (−1 where idle),
        and writes the echo before its tone filters to the reverb sends (finite, ±2). */
    void processBlock (float* left, float* right, const float* positions, float* sendLeft, float* sendRight,
                       int numSamples) noexcept;

    /** One frame of processBlock(): returns the frame's sends. */
    Sends processSample (float& left, float& right, float t) noexcept;

    /** Four-point Catmull-Rom read of a channel (0 left, 1 right), `delay` samples behind the write position. */
    float readHermite (int channel, float delay) const noexcept;

    /** Ring length in samples. */
    int getSize() const noexcept { return size; }
    /** Delay of the head that is faded in, samples. */
    float getActiveHeadDelay() const noexcept { return headDelay[activeHead]; }
    /** True while the heads crossfade after a time change. */
    bool isCrossfading() const noexcept { return voice.crossfade < 1.0f; }
    /** Smoothed output level. */
    float getLevel() const noexcept { return voice.level; }
    /** The profile of the last block settings. */
    const KeeperProfile& getProfile() const noexcept { return profile; }
    /** Grain length of the pitch shifter, samples. */
    float getGrainLength() const noexcept { return grainLength; }

private:
    /** What every sample changes. A block works on a copy of it in registers: the rings
        are written through plain pointers, which could otherwise alias any member. */
    struct Voice
    {
        int writeIndex = 0;
        float level = 0.0f;
        float feedback = 0.0f;
        float lowPassCoef = 0.0f;
        float highPassCoef = 0.0f;
        float crossFeedAmount = 0.0f;
        float pitchRatio = 1.0f;
        float crossfade = 1.0f; // 0..1; 1 = no crossfade running
        float lowPassState[2] {};
        float highPassState[2] {}; // the low-passed signal's slow part
        float grainPhase = 0.0f; // 0 ≤ phase < grainLength
    };

    class BlockRun;

    double sampleRate = 44100.0;
    int size = 66150;
    float maxHeadDelay = 66150.0f; // longest head delay: 1.5 s, leaving room behind it for the grains
    std::vector<float> ringL, ringR;
    float paramSmoothing = 0.0f;
    float headDelay[2] { 11025.0f, 11025.0f }; // 250 ms at 44.1 kHz
    int activeHead = 0;
    float crossfadeStep = 0.0f;
    float headSwitchThreshold = 0.0f;
    KeeperProfile profile {};
    float levelTarget = 0.0f;
    float feedbackTarget = 0.0f;
    float lowPassTarget = 0.0f;
    float highPassTarget = 0.0f;
    float crossFeedTarget = 0.0f;
    float pitchRatioTarget = 1.0f;
    float shimmerSemitones = 0.0f;
    float stereoWidth = 1.0f;
    float widthTrim = 1.0f; // level trim of a widened echo, set with the width once per block
    float grainLength = 4851.0f; // 110 ms at 44.1 kHz
    Voice voice;
    ShimmerGrains grains; // a run's grains, kept here rather than on the audio thread's stack

    std::atomic<bool> resetRequested { false };
};
} // namespace selmo
