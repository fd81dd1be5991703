#pragma once

#include "AllpassDiffuser.h"
#include "ChannelCapacity.h"
#include "DelayLine.h"
#include "LineLanes.h"
#include "ModulatedDelay.h"
#include "MultitapDiffuser.h"
#include "OnePoleHighPass.h"
#include "OnePoleLowPass.h"
#include "Parameter.h"
#include "SampleArena.h"

#include <array>
#include <vector>

namespace Verb
{
/** Which side a channel is; only the right one applies the cross seed. */
enum ChannelLR
{
    Left = 0,
    Right = 1
};

/** One channel of the stereo reverb: input filters, pre-delay, multitap diffuser, early
    allpass diffuser, twelve feedback delay lines (the first lineCount run) and an output mix.
    Built with all its memory on the preparation thread; afterwards SetParameter, Process and
    ClearBuffers allocate nothing, so the audio thread may call them. One thread at a time. */
class ReverbChannel
{
public:
    static constexpr int kLines = ChannelCapacity::kLines;
    static constexpr int kBlock = ChannelCapacity::kBlock;

    /** Builds every part for sampleRate (Hz) with the given history sizes; seeded layouts come
        through seeds when given (it must outlive the channel). Throws std::bad_alloc when
        memory is short. */
    ReverbChannel (int sampleRate, ChannelLR side, const ChannelCapacity& capacity, DspLib::SeedCache* seeds = nullptr);

    ReverbChannel (const ReverbChannel&) = delete;
    ReverbChannel& operator= (const ReverbChannel&) = delete;

    /** Stores the scaled value of p and applies it. */
    void SetParameter (Parameter p, double scaled) noexcept;

    /** Recomputes every delay line's length, feedback and modulation from the parameters. */
    void UpdateLines() noexcept;

    /** Until EndSettings(), the parameters set are applied as one set: the delay lines' and
        the taps' layouts are worked out once, at the last setting of the set that needs them,
        instead of after every setting. The channel ends up exactly as if they had been set one
        by one; only the longest delays noted for planning a layout may be fewer. */
    void BeginSettings() noexcept { settingAsSet = true; }
    /** Works out what the set left pending and goes back to applying every setting at once. */
    void EndSettings() noexcept;

    /** Runs n samples (0 <= n <= kBlock) of input; the result is in outputBuffer[0 .. n-1]. */
    void Process (const double* input, int n) noexcept;

    /** Silences the channel; layout, positions, phases and parameters are kept. Costs little:
        filter states and the outputs written since the last clear are zeroed at once, the
        histories lazily, each sample just before a read can first reach it (so a clear never
        writes megabytes in one audio block). Costs nothing when the channel has not run
        since the last clear. */
    void ClearBuffers() noexcept;

    /** For a channel that is not running (nothing is processed until it wakes): zeroes up to
        budget samples of the history a clear left to be zeroed lazily, so that the blocks after
        it wakes find less or nothing left to zero. The output is exactly as without it. */
    void ZeroWhileIdle (int budget) noexcept;

    /** The history sizes that every setting applied so far needs (for planning a layout). */
    ChannelCapacity Demand() const noexcept;

    /** Bytes of memory held by the channel. */
    size_t Bytes() const noexcept;

private:
    SampleArena arena; // first: every part below takes its history from it

public:
    std::array<double, kParameterCount> parameters {}; /**< every scaled value received */
    int sampleRate; /**< Hz */
    ModulatedDelay preDelay;
    MultitapDiffuser multitap;
    AllpassDiffuser earlyDiffuser;
    std::vector<DelayLine> lines;
    DspLib::OnePoleHighPass highPass;
    DspLib::OnePoleLowPass lowPass;
    double* tempBuffer; /**< working block */
    double* outputBuffer; /**< the channel's output block */
    int lineDelaySeed = 1;
    int lateDiffusionSeed = 1;
    int lineCount = 8; /**< delay lines that run, 1..12 */
    bool highPassEnabled = false, lowPassEnabled = false, earlyDiffusionEnabled = false;
    double dryOut = 0.0, predelayOut = 0.0, earlyOut = 0.0, mainOut = 0.0;
    double crossSeed = 0.0; /**< cross seed of every layout (always 0 on the left) */
    ChannelLR channelLr;

private:
    /** Before n samples run: zeroes what they can read of the history a clear forgot. */
    void ZeroForgottenHistory (int n) noexcept;
    /** tempBuffer[0 .. n-1] = input through the enabled input filters, near-silence flushed to 0. */
    void FilterInput (const double* input, int n) noexcept;
    /** tempBuffer[0 .. n-1] = the sum of the running lines' outputs. */
    void SumLines (int n) noexcept;
    bool AnyHistoryPending() const noexcept;
    void ReseedLineDiffusers() noexcept;
    void ReseedMultitap() noexcept;
    /** The taps' or the lines' layout is due: now, or at the end of a set of settings. */
    void UpdateTaps() noexcept;
    void LinesDue() noexcept;
    /** Parameters whose only effect is a new line layout. */
    static bool OnlyReshapesLines (Parameter p) noexcept;
    static bool LeavesLinesAlone (Parameter p) noexcept;
    template <class Change>
    void ChangeShelves (DspLib::Biquad DelayLine::*shelf, Change change) noexcept;
    int Milliseconds (double ms) const noexcept;

    DspLib::SeedCache* seedCache;
    LineLanes lineLanes; // runs the delay lines side by side whenever they share one shape
    bool silent = true; // nothing has run since the last clear (the arena starts zeroed)
    bool historyForgotten = false; // some ring still holds forgotten samples
    int outputsWritten = 0; // longest block run since the last clear
    bool settingAsSet = false; // between BeginSettings() and EndSettings()
    bool linesPending = false, tapsPending = false; // layouts a set of settings still owes
};
} // namespace Verb
