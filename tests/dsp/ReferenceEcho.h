#pragma once

#include "dsp/DeflectionEcho.h"

#include <vector>

namespace selmo::test
{
/** The save echo written the plain way: one sample at a time, every smoothed value, read
    and filter in the order the sound was first tuned with. The optimised echo must give
    the same bits, sample for sample, on every path (idle, crossfade, shimmer, settled). */
class ReferenceEcho
{
public:
    void prepare (double sampleRate);
    void reset();
    void setBlockSettings (const DeflectionEcho::Settings& settings);
    DeflectionEcho::Sends processSample (float& left, float& right, float t);

    /** The three grains at `phase`, read `headDelay` behind `writeIndex` and mixed by their windows. */
    static void mixGrains (const std::vector<float>& ringL, const std::vector<float>& ringR, int writeIndex,
                           float headDelay, float phase, float grainLength, float (&echo)[2]);

    /** The grain phase one sample on at a pitch ratio, wrapped by fmod(). */
    static float nextGrainPhase (float phase, float ratio, float grainLength);

private:
    float linearRead (const std::vector<float>& ring, float delay) const;
    void readEcho (float (&echo)[2]);
    void toneFilter (int channel, float input);
    float filtered (int channel) const;
    void advance();

    double sampleRate = 44100.0;
    int size = 0;
    float maxHeadDelay = 0.0f;
    std::vector<float> ringL, ringR;
    int writeIndex = 0;
    float paramSmoothing = 0.0f;
    float headDelay[2] {};
    int activeHead = 0;
    float crossfade = 1.0f, crossfadeStep = 0.0f, headSwitchThreshold = 0.0f;
    KeeperProfile profile {};
    float level = 0.0f, levelTarget = 0.0f;
    float feedback = 0.0f, feedbackTarget = 0.0f;
    float lowPassCoef = 0.0f, lowPassTarget = 0.0f;
    float highPassCoef = 0.0f, highPassTarget = 0.0f;
    float crossFeedAmount = 0.0f, crossFeedTarget = 0.0f;
    float pitchRatio = 1.0f, pitchRatioTarget = 1.0f;
    float stereoWidth = 1.0f, widthTrim = 1.0f;
    float lowPassState[2] {}, highPassState[2] {};
    float grainLength = 0.0f, grainPhase = 0.0f;
};
} // namespace selmo::test
