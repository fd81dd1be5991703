#pragma once

#include "CatmullRom.h"

namespace selmo
{
/** The save echo's pitch shifter, worked out for a run of samples ahead of the audio loop:
    three grains a third of a grain apart, each with its Hann window, read from the rings by
    four-point Catmull-Rom interpolation and mixed by their windows. None of the windows or
    read positions depend on the audio, and while the head lies further back than the run is
    long, neither do the ring samples the grains read, so a whole run is worked out at once:
    the window cosines together, and the reads and their arithmetic over many samples side by
    side. Audio thread only. */
class ShimmerGrains
{
public:
    static constexpr int kNumGrains = 3;
    /** Longest run worked out at once, samples. */
    static constexpr int kMaxRun = 64;

    /** Where one read falls: the ring sample and the fraction towards the next one. */
    struct Tap
    {
        int index;
        float fraction;
    };

    /** Where `delay` samples behind `writeIndex` falls in a ring of `size` samples; any delay,
        even one that is not a number, lands inside the ring. */
    static Tap tapAt (float delay, int writeIndex, int size) noexcept;

    /** Four-point Catmull-Rom read of a ring at a tap. */
    static float read (const float* ring, int size, const Tap& tap) noexcept;

    /** The grain phase one sample on: the grains play `ratio` times faster than they were written. */
    static float advancePhase (float phase, float ratio, float grainLength) noexcept;

    /** The mixed grains of `count` (1..kMaxRun) samples. `phases[j]` is grain 0's phase at
        sample j; the head reads `headDelay` samples behind the write position, which is
        `writeIndex` at sample 0 and moves on by one per sample round rings of `size` samples.
        The rings are read now, so a run longer than one sample needs a head at least
        count + 2 samples back: then none of its reads reach what the run itself writes. */
    void mix (const float* phases, int count, float grainLength, float headDelay, int writeIndex, const float* ringL,
              const float* ringR, int size) noexcept;

    /** Left channel of sample j of the last mix(). */
    float left (int j) const noexcept { return mixedLeft[j]; }
    /** Right channel of sample j of the last mix(). */
    float right (int j) const noexcept { return mixedRight[j]; }

private:
    void placeGrains (const float* phases, int count, float grainLength, float headDelay, int writeIndex,
                      int size) noexcept;
    void placeTaps (int k, const float* delays, const int* writes, int count, int size) noexcept;
    void readGrain (int k, int count, const float* ringL, const float* ringR, int size) noexcept;
    void mixChannel (const float (&grains)[kNumGrains][kMaxRun], int count, float* out) const noexcept;

    // Grain by grain, sample by sample, so the loops over samples run on contiguous data.
    int index[kNumGrains][kMaxRun] {};
    float fraction[kNumGrains][kMaxRun] {};
    float window[kNumGrains][kMaxRun] {};
    catmull_rom::Quad quadsL[kMaxRun] {}, quadsR[kMaxRun] {};
    float grainLeft[kNumGrains][kMaxRun] {};
    float grainRight[kNumGrains][kMaxRun] {};
    float mixedLeft[kMaxRun] {};
    float mixedRight[kMaxRun] {};
};
} // namespace selmo
