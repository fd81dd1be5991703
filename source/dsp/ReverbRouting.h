#pragma once

#include "reverb/SpaceReverb.h"

#include <vector>

namespace selmo
{
/** The keepers' reverbs: the space reverb heard with the Phantom keeper and
    the gated burst heard with the Wall keeper. Both are fed from the save
    echo's sends and added to the output in mid/side with the width. A reverb
    that is no longer selected is fed silence until its fade dies away and is
    then cleared. Audio thread only after prepare(). */
class ReverbRouting
{
public:
    /** Keeper indices that bring a reverb. */
    static constexpr int kWallKeeper = 1;
    static constexpr int kPhantomKeeper = 4;

    /** What one block asks of the reverbs. */
    struct BlockSettings
    {
        float mix = 1.0f; // fraction
        int keeper = 0; // choice index
        int space = 0; // choice index
        float width = 1.0f; // fraction, 0..2
        bool engaged = false; // the keeper saves in this cycle
    };

    void prepare (double sampleRate, int maxBlockSize);

    /** Grows the block arrays; only for blocks longer than prepared. */
    void ensureBlockSize (int numSamples);

    /** The echo writes its reverb sends here, one entry per sample of the block. */
    float* sendLeft() noexcept { return reverbSendL.data(); }
    float* sendRight() noexcept { return reverbSendR.data(); }

    /** Adds the returns to a block of output in place. */
    void process (float* left, float* right, int numSamples, const BlockSettings& settings) noexcept;

    /** Panic: both reverbs cleared, the burst gate and fade closed. */
    void clearAfterPanic() noexcept;

    /** For tests: whether each reverb was processed in the last block. */
    bool spaceWasRunning() const noexcept { return spaceRan; }
    bool burstWasRunning() const noexcept { return burstRan; }
    int getCurrentSpace() const noexcept { return currentSpace; }

    vrb::SpaceReverb spaceReverb;
    vrb::SpaceReverb burstReverb;

private:
    static constexpr int kBurstConfigRow = 12;
    static constexpr float kDormant = 0.0001f; // fade level below which a reverb is cleared and skipped

    void configureSpace (int space) noexcept;
    bool fadeHasSettled (float fade, float fadeTarget) const noexcept;
    void processBurst (float* left, float* right, int n, const BlockSettings& s) noexcept;
    void processSpace (float* left, float* right, int n, const BlockSettings& s) noexcept;
    /** Mixes a run of a reverb's return into the output at an amount per sample. */
    static void addReturns (float* left, float* right, const float* returnL, const float* returnR, const float* amounts,
                            int count, float width) noexcept;

    std::vector<float> reverbSendL, reverbSendR, spaceReturnL, spaceReturnR;
    float spaceFade = 0.0f;
    float reverbFadeSmoothing = 0.0002f;
    int currentSpace = -1;
    std::vector<float> burstReturnL, burstReturnR, silenceBuffer;
    float gateEnvelope = 0.0f;
    int gateHold = 0;
    float burstFade = 0.0f;
    float gateAttack = 0.4f;
    float gateRelease = 0.02f;
    int gateHoldSamples = 9600;
    float gateThreshold = 0.02f;
    bool spaceRan = false, burstRan = false;
    bool panicked = false; // a panic reset came since the last block: that block has enough to do
};
} // namespace selmo
