#pragma once

#include "ReverbCore.h"

#include <array>
#include <memory>

namespace vrb
{
/** The stereo reverb as the processor sees it: an engine of two channels, a reverb character
    described by one Config, and wet rendering of float blocks of any length in chunks of 512.

    Threads: prepare() runs on the preparation thread, never overlapping the audio calls.
    processWet(), applyConfigBody() and clearBuffers() run on the audio thread and neither
    allocate nor lock: prepare() sizes every buffer for all fixed configurations (kConfigs and
    kEthereal) at the prepared rate, so a space change only recomputes layouts in place. */
class SpaceReverb
{
public:
    /** A reverb character: seconds and hertz are physical, amounts normalised 0..1, shelf
        gains linear (0.01..1). */
    struct Config
    {
        float decaySeconds;
        float lineCountAmount;
        float lineDelayAmount;
        float diffusionFeedback;
        float tapCountAmount;
        float tapLengthAmount;
        float lowShelfGain;
        float lowShelfHz;
        float highShelfGain;
        float highShelfHz;
        float cutoffHz;
        float lowPassHz;
        float seedCrossMix;
        float earlyLevel;
        float wetGain;
    };

    static constexpr int kConfigCount = 15;
    static constexpr int kChunk = Verb::ChannelCapacity::kBlock; // samples rendered per pass
    static constexpr int kMinSampleRate = 3414; // Hz; below it 0.15 s holds less than one chunk
    static constexpr int kMaxSampleRate = 768000; // Hz

    /** The fixed configurations; row 0 is applied by prepare(). */
    static const std::array<Config, kConfigCount> kConfigs;
    /** The custom "Ethereal" space (configuration id -1). */
    static const Config kEthereal;

    /** How prepare() sizes the engine's buffers. */
    enum class Sizing
    {
        Planned, /**< each buffer as long as the fixed configurations need at the rate */
        Unplanned /**< generous configuration-independent sizes (about 66 MB at 48 kHz); the
                       reference the planned layout is checked against */
    };

    /** Builds a fresh engine for sampleRate (rounded to whole Hz), applies row 0 and leaves it
        warmed up and silent; configId becomes 0. blockSize is not needed: any length is
        rendered in chunks. A rate that is not finite or outside kMinSampleRate..kMaxSampleRate
        leaves no engine (the reverb renders silence). If memory runs out, the previous engine
        is kept when it was built for the same rate, otherwise there is none; nothing throws. */
    void prepare (double sampleRate, int blockSize, Sizing sizing = Sizing::Planned) noexcept;

    /** How applyConfigBody() works out the engine's layouts. */
    enum class Applying
    {
        AsOneSet, /**< each layout once, after the last parameter it depends on */
        OneByOne /**< after every parameter, as single changes would; the reference the set is
                      checked against, and how the layouts are planned */
    };

    /** Sets the configuration-dependent parameters and wetGain. Does not clear and does not
        touch configId. Ignored without an engine. Both ways leave the engine rendering the
        same bits. */
    void applyConfigBody (const Config& config, Applying applying = Applying::AsOneSet) noexcept;

    /** Renders n wet samples per side. Inputs may be the same array and an output may be its
        own input. Without an engine, n zeros; n <= 0 writes nothing. Non-finite input samples
        are taken as silence. */
    void processWet (const float* inL, const float* inR, float* outL, float* outR, int n) noexcept;

    /** Cuts the tail: silences both channels (nothing without an engine). Takes constant
        time: the histories are zeroed lazily, as the following blocks' reads reach them. */
    void clearBuffers() noexcept;

    /** Call for a block of n samples in which the reverb is not processed: zeroes a share of
        the history that the last clear left to be zeroed lazily (a few times n samples), so a
        reverb that wakes after a while finds it already silent. Changes nothing it renders. */
    void zeroWhileIdle (int n) noexcept;

    /** True once prepare() has built an engine. */
    bool hasEngine() const noexcept { return engine != nullptr; }

    /** Bytes of memory the reverb holds, engine included. */
    size_t getMemoryBytes() const noexcept;

    std::unique_ptr<ReverbCore> engine; /**< null until a successful prepare() */
    int sampleRate = 48000; /**< rate of the current engine, Hz */
    int configId = -1; /**< configuration last applied, kept by the caller; -1 for Ethereal */
    float wetGain = 1.0f; /**< gain of both wet outputs */

private:
    struct Layout
    {
        Verb::ChannelCapacity left, right;
    };

    static Layout PlanLayout (int rate);
    static void Rehearse (ReverbCore& core) noexcept;
    static DspLib::SeedCache* SharedSeeds();
    static Layout UnplannedLayout (int rate) noexcept;
    static void SetFixedParameters (ReverbCore& core) noexcept;
    static void ApplyConfig (ReverbCore& core, const Config& config) noexcept;
    void RenderChunk (int m) noexcept;
    void WarmUp() noexcept;

    std::array<float, kChunk> scratchInL {}, scratchInR {};
    std::array<float, kChunk> scratchOutL {}, scratchOutR {};
};
} // namespace vrb
