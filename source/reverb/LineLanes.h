#pragma once

#include "DelayLine.h"

#include <array>
#include <cstdint>

namespace Verb
{
/** Runs the delay lines of one channel side by side: each line is one lane of the SIMD
    registers, and every lane goes through exactly the operations, in exactly the order,
    that DelayLine::ProcessSample gives it, so each line's output is bit for bit the same.
    The lines stay the owners of their state: Process() copies it in, runs the block and
    copies it back, and the modulation updates run the lines' own code.

    Runs with the reverb's one instruction-set choice (InstructionSet). Lives inside its
    channel and never allocates; one channel's thread at a time. */
class LineLanes
{
public:
    static constexpr int kMaxLanes = 16; // 12 lines, padded to whole registers of any width
    static constexpr int kStages = AllpassDiffuser::kStages;
    /** The longest stage ring the lanes take, samples: a stage position plus a run or two
        then still fits in 32 bits with room to spare. */
    static constexpr int kMaxStageRing = 1 << 28;

    /** True when the first count lines can run as lanes: the feedback path taps after the
        delay, every filter and the diffuser are on, and every running stage is modulated
        and interpolated, with the same stage count on every line, and no stage ring is
        longer than kMaxStageRing. Anything else runs line by line. */
    static bool Suits (const DelayLine* lines, int count) noexcept;

    /** Runs n samples (n <= each line's output size) of input u through the first count
        lines (which must suit); each line's output[] gets its taps as ProcessSample would. */
    void Process (DelayLine* lines, int count, const double* u, int n) noexcept;

    /** Lane-major state: index [lane], or [stage][lane]. Public for the kernel only. */
    struct State
    {
        alignas (64) std::array<double, kMaxLanes> x {};
        alignas (64) std::array<double, kMaxLanes> feedback {}, lastOut {};
        alignas (64) std::array<double, kMaxLanes> delayGainA {}, delayGainB {};
        alignas (64) std::array<std::array<double, kMaxLanes>, kStages> gainA {}, gainB {}, allpass {};
        alignas (64) std::array<double, kMaxLanes> lowB0 {}, lowB1 {}, lowB2 {}, lowA1 {}, lowA2 {};
        alignas (64) std::array<double, kMaxLanes> lowX1 {}, lowX2 {}, lowY1 {}, lowY2 {};
        alignas (64) std::array<double, kMaxLanes> highB0 {}, highB1 {}, highB2 {}, highA1 {}, highA2 {};
        alignas (64) std::array<double, kMaxLanes> highX1 {}, highX2 {}, highY1 {}, highY2 {};
        alignas (64) std::array<double, kMaxLanes> dampIn {}, dampFeedback {}, dampState {};

        // Ring positions, in samples from base (every ring of a channel lives in one arena).
        alignas (64) std::array<int64_t, kMaxLanes> delayStart {}, delaySize {}, delayWrite {};
        alignas (64) std::array<int64_t, kMaxLanes> delayReadA {}, delayReadB {};
        alignas (64) std::array<std::array<int64_t, kMaxLanes>, kStages> start {};
        // Within a stage's ring (at most kMaxStageRing samples), 32 bits wide: twice the lanes
        // per register of 64-bit ones, with the CPU's own minimum and maximum.
        alignas (64) std::array<std::array<int32_t, kMaxLanes>, kStages> ringSize {}, write {};
        alignas (64) std::array<std::array<int32_t, kMaxLanes>, kStages> distanceA {}, distanceB {};

        // Modulation: samples since the last update, phase, rate, depth and nominal delay.
        alignas (64) std::array<int64_t, kMaxLanes> delayCounter {};
        alignas (64) std::array<double, kMaxLanes> delayPhase {}, delayRate {}, delayDepth {}, delayNominal {};
        alignas (64) std::array<double, kMaxLanes> delayLength {}; // ring sizes as doubles
        alignas (64) std::array<std::array<int64_t, kMaxLanes>, kStages> counter {};
        alignas (64) std::array<std::array<double, kMaxLanes>, kStages> phase {}, rate {}, depth {}, nominal {};
        alignas (64) std::array<std::array<double, kMaxLanes>, kStages> ringLength {};
        std::array<double*, kMaxLanes> output {};
        double* base = nullptr;
        int lanes = 0;
        int stages = 0;
        bool stageRingsHoldARun = false; // every live lane's stage rings are at least kRun long
    };

    static constexpr int kRun = ModulatedAllpass::kUpdateInterval; // samples between modulation updates
    static constexpr int kSpanRuns = 8; // runs that go along time together
    static constexpr int kSpan = kSpanRuns * kRun; // the longest span, samples

    /** Scratch of a span of runs: what each run's audio needs, worked out ahead for all lanes
        at once, and the span's samples by lane and by sample. Public for the kernel only. */
    struct Span
    {
        struct Run
        {
            alignas (64) std::array<int64_t, kMaxLanes> delayReadA {}, delayReadB {};
            alignas (64) std::array<double, kMaxLanes> delayGainA {}, delayGainB {};
            // Unsigned (ring positions are never negative): an address from one needs no
            // sign extension.
            // Tap B lies one sample behind tap A (TapBehind), so only tap A is kept.
            alignas (64) std::array<std::array<uint32_t, kMaxLanes>, kStages> tapA {}, write {};
            alignas (64) std::array<std::array<int32_t, kMaxLanes>, kStages> straight {}; // all bits set: straight
            alignas (64) std::array<std::array<double, kMaxLanes>, kStages> gainA {}, gainB {};
            int start = 0, count = 0; // samples from the span's start
        };
        std::array<Run, kSpanRuns> runs {};
        alignas (64) std::array<int64_t, kMaxLanes> delayWrite {}; // at the span's start
        alignas (64) double rows[kMaxLanes][kSpan] {}; // [lane][sample]
        alignas (64) double columns[kSpan][kMaxLanes] {}; // [sample][lane]
    };

private:
    void Gather (const DelayLine* lines, int lanes, int stages) noexcept;
    void Scatter (DelayLine* lines) const noexcept;

    State state;
    Span span;
};
} // namespace Verb
