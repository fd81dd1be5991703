#include "reverb/HighwayTargets.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "reverb/InStepStages.cpp"
#include <hwy/foreach_target.h> // IWYU pragma: keep

#include <hwy/highway.h>

#include "reverb/InStepStages.h"
#include "reverb/InstructionSet.h"
#include "reverb/TableEntries-inl.h"
#include "reverb/TruncatedInside-inl.h"

#include <algorithm>
#include <cmath>

HWY_BEFORE_NAMESPACE();
namespace Verb
{
namespace HWY_NAMESPACE
{
    namespace hn = hwy::HWY_NAMESPACE;

    constexpr int kRun = ModulatedAllpass::kUpdateInterval;

    /** What the modulation updates of a whole run give each stage (index: stage), and
        where and whether it then goes straight through its ring in registers. Within a
        block the stages' phases, distances and weights may stay here (pending) and reach
        the stages only where their own code needs them, and at the block's end. */
    struct WholeRun
    {
        alignas (64) double phase[InStepStages::kMaxStages];
        alignas (64) double gainA[InStepStages::kMaxStages];
        alignas (64) double gainB[InStepStages::kMaxStages];
        alignas (64) int32_t delayA[InStepStages::kMaxStages];
        alignas (64) int32_t tapA[InStepStages::kMaxStages];
        alignas (64) int32_t tapB[InStepStages::kMaxStages];
        alignas (64) int32_t straight[InStepStages::kMaxStages]; // all bits set: straight
        // Bytes from the first stage to each stage (past the last stage: to the last).
        alignas (64) int32_t offset[InStepStages::kMaxStages];
        // Each stage's fields that no update of a block changes (past the last stage: the
        // last's), copied out once per block: read in place they would be gathered anew at
        // every update, and a gather costs more than a load.
        alignas (64) double rate[InStepStages::kMaxStages];
        alignas (64) double depth[InStepStages::kMaxStages];
        alignas (64) int32_t nominal[InStepStages::kMaxStages];
        alignas (64) int32_t size[InStepStages::kMaxStages];
        bool pending = false; // the last update's results are not yet the stages'
    };

    /** Hands stage k the results of the last update if they are still pending. */
    HWY_INLINE void TakePending (ModulatedAllpass& stage, const WholeRun& plan, int k)
    {
        if (plan.pending)
            stage.TakeUpdate (plan.phase[k], plan.delayA[k], plan.gainA[k], plan.gainB[k]);
    }

    /** Hands every stage the results of the last update if they are still pending. */
    HWY_INLINE void TakeAllPending (ModulatedAllpass* stages, int count, WholeRun& plan)
    {
        for (int k = 0; plan.pending && k < count; ++k)
            TakePending (stages[k], plan, k);
        plan.pending = false;
    }

    /** FastSin::Get for every lane: truncated lookup, NaN and phases out of range held at
        the table's ends. */
    template <class D>
    HWY_INLINE hn::VFromD<D> TableSine (D d, hn::VFromD<D> phase)
    {
        const auto last = hn::Set (d, FastSin::kSize - 1);
        auto position = hn::Mul (phase, hn::Set (d, 32767.99999)); // FastSin::Get's scale
        position = hn::IfThenElseZero (hn::Gt (position, hn::Zero (d)), position);
        position = hn::Min (position, last); // no NaN left to tell the two orders apart
        return TableEntries (d, FastSin::data.data(), position);
    }

    /** AdvanceModulation() of the stages from v on, one per lane, with each stage's own
        operations in its own order; lanes past the last stage repeat it and are dropped.
        The stages' fields are read in place (one stage size apart). */
    template <class D>
    HWY_INLINE void UpdateLanes (D d, ModulatedAllpass* stages, int count, int v, WholeRun& plan)
    {
        const hn::Rebind<int32_t, D> d32;
        const hn::RebindToSigned<D> di;
        const auto& first = stages[0];
        const auto offset32 = hn::Load (d32, plan.offset + v);
        const auto offset = hn::PromoteTo (di, offset32);

        const auto lastPhase =
            plan.pending ? hn::Load (d, plan.phase + v) : hn::GatherOffset (d, &first.modPhase, offset);
        auto phase = hn::Add (hn::Mul (hn::Load (d, plan.rate + v), hn::Set (d, 8.0)), lastPhase);
        if (! hn::AllFalse (d, hn::Gt (phase, hn::Set (d, 1.0))))
        {
            // A phase past the cycle (once a period) wraps through the stage's own remainder.
            hn::Store (phase, d, plan.phase + v);
            for (int k = v; k < std::min (count, v + static_cast<int> (hn::Lanes (d))); ++k)
                if (plan.phase[k] > 1.0)
                    plan.phase[k] = std::fmod (plan.phase[k], 1.0);
            phase = hn::Load (d, plan.phase + v);
        }

        // The depth was settled before (SettleDepthIfChanged), as UpdateModulation does first.
        const auto depth = hn::Load (d, plan.depth + v);
        const auto nominal = hn::PromoteTo (d, hn::Load (d32, plan.nominal + v));
        const auto sizeI = hn::Load (d32, plan.size + v);
        const auto size = hn::PromoteTo (d, sizeI);
        const auto one = hn::Set (d, 1.0);
        auto delay = hn::Add (hn::Mul (depth, TableSine (d, phase)), nominal);
        delay = hn::IfThenElse (hn::Le (delay, hn::Zero (d)), one, delay);
        delay = hn::IfThenElse (hn::Lt (delay, size), delay, hn::Sub (size, one));
        const auto whole = TruncatedInside (d32, delay); // held inside the ring above
        const auto fraction = hn::Sub (delay, hn::PromoteTo (d, whole));
        hn::Store (phase, d, plan.phase + v);
        hn::Store (hn::Sub (one, fraction), d, plan.gainA + v);
        hn::Store (fraction, d, plan.gainB + v);
        hn::Store (whole, d32, plan.delayA + v);

        // WholeRunApart() for the new taps.
        const auto run = hn::Set (d32, kRun);
        const auto write = hn::GatherOffset (d32, &first.writeIndex, offset32);
        const auto behind = [&] (hn::VFromD<decltype (d32)> distance)
        {
            const auto position = hn::Sub (write, distance);
            return hn::Add (position, hn::IfThenElseZero (hn::Lt (position, hn::Zero (d32)), sizeI));
        };
        const auto wholeB = hn::Add (whole, hn::Set (d32, 1));
        const auto tapA = behind (whole), tapB = behind (wholeB);
        const auto furthest = hn::Max (write, hn::Max (tapA, tapB));
        const auto straight =
            hn::And (hn::Lt (hn::Add (furthest, run), sizeI), hn::Not (hn::Lt (hn::Min (whole, wholeB), run)));
        hn::Store (tapA, d32, plan.tapA + v);
        hn::Store (tapB, d32, plan.tapB + v);
        hn::Store (hn::VecFromMask (d32, straight), d32, plan.straight + v);
    }

    /** The updates of a whole run for every stage at once, left pending. Only a setter
        unsettles a depth, and none runs within a block: settled tells whether an update of
        this block already settled them. */
    template <class D>
    HWY_INLINE void UpdateStages (D d, ModulatedAllpass* stages, int count, bool& settled, WholeRun& plan)
    {
        if (! settled)
        {
            for (int k = 0; k < count; ++k)
                stages[k].SettleDepthIfChanged();
            for (int k = 0; k < InStepStages::kMaxStages; ++k)
            {
                const auto& stage = stages[std::min (k, count - 1)];
                plan.rate[k] = stage.modRate;
                plan.depth[k] = stage.modAmount;
                plan.nominal[k] = stage.sampleDelay;
                plan.size[k] = stage.bufferSize;
            }
        }
        settled = true;
        for (int v = 0; v < count; v += static_cast<int> (hn::Lanes (d)))
            UpdateLanes (d, stages, count, v, plan);
        plan.pending = true;
        for (int k = 0; k < count; ++k)
            stages[k].samplesSinceUpdate = 0; // as the update would
    }

    /** The taps and weights of stages with no update due now, and whether each run goes
        straight. */
    HWY_INLINE void PlanStages (ModulatedAllpass* stages, int count, WholeRun& plan)
    {
        TakeAllPending (stages, count, plan);
        for (int k = 0; k < count; ++k)
        {
            plan.gainA[k] = stages[k].gainA;
            plan.gainB[k] = stages[k].gainB;
            int tapA = 0, tapB = 0;
            plan.straight[k] = stages[k].WholeRunApart (tapA, tapB) ? -1 : 0;
            plan.tapA[k] = tapA;
            plan.tapB[k] = tapB;
        }
    }

    /** Stage k over a whole run held in registers x: straight through the ring with
        unaligned loads of both taps and an unaligned store of what it writes, or, where the
        plan says the ring does not allow that, through the stage's own code by way of spill. */
    template <class D, size_t kVectors>
    HWY_INLINE void RunStage (D d, ModulatedAllpass& stage, const WholeRun& plan, int k, hn::VFromD<D> (&x)[kVectors],
                              double* spill)
    {
        constexpr size_t kStep = hn::MaxLanes (D());
        if (plan.straight[k] == 0)
        {
            TakePending (stage, plan, k);
            for (size_t m = 0; m < kVectors; ++m)
                hn::Store (x[m], d, spill + m * kStep);
            stage.RunInPlace (spill, kRun);
            for (size_t m = 0; m < kVectors; ++m)
                x[m] = hn::Load (d, spill + m * kStep);
            return;
        }
        const double* atA = stage.delayBuffer + plan.tapA[k];
        const double* atB = stage.delayBuffer + plan.tapB[k];
        double* write = stage.delayBuffer + stage.writeIndex;
        const auto gainA = hn::Set (d, plan.gainA[k]), gainB = hn::Set (d, plan.gainB[k]);
        const auto g = hn::Set (d, stage.feedback);
        // The stage's own Step: r = a gainA + b gainB, written = g r + x, out = r - written g.
        // Every load of a register comes before its store, as each sample reads before it writes.
        for (size_t m = 0; m < kVectors; ++m)
        {
            const auto r = hn::Add (hn::Mul (hn::LoadU (d, atA + m * kStep), gainA),
                                    hn::Mul (hn::LoadU (d, atB + m * kStep), gainB));
            const auto written = hn::Add (hn::Mul (g, r), x[m]);
            hn::StoreU (written, d, write + m * kStep);
            x[m] = hn::Sub (r, hn::Mul (written, g));
        }
        stage.MoveOnByWholeRun();
    }

    /** A run shorter than an update interval (cut by the block's end, or begun inside an
        interval): stage by stage through the stages' own code. */
    HWY_INLINE void RunShort (ModulatedAllpass* stages, int count, bool due, const double* input, double* output,
                              int run)
    {
        alignas (64) double x[kRun];
        std::copy (input, input + run, x);
        for (int k = 0; k < count; ++k)
        {
            if (due)
                stages[k].AdvanceModulation();
            stages[k].RunInPlace (x, run);
        }
        std::copy (x, x + run, output);
    }

    void Run (ModulatedAllpass* stages, int count, const double* input, double* output, int n)
    {
        const hn::ScalableTag<double> d;
        constexpr size_t kStep = hn::MaxLanes (d);
        static_assert (kRun % kStep == 0, "a run fills whole registers");
        constexpr size_t kVectors = kRun / kStep;
        alignas (64) double spill[kRun];
        WholeRun plan;
        for (int k = 0; k < InStepStages::kMaxStages; ++k)
            plan.offset[k] =
                static_cast<int32_t> (static_cast<size_t> (std::min (k, count - 1)) * sizeof (ModulatedAllpass));
        bool settled = false;
        for (int i = 0; i < n;)
        {
            // In step: the first stage's counter is every stage's.
            const bool due = stages[0].UpdateDue();
            const int run = std::min (n - i, due ? kRun : kRun - stages[0].samplesSinceUpdate);
            if (run < kRun)
            {
                TakeAllPending (stages, count, plan);
                RunShort (stages, count, due, input + i, output + i, run);
                i += run;
                continue;
            }
            hn::VFromD<decltype (d)> x[kVectors];
            for (size_t m = 0; m < kVectors; ++m)
                x[m] = hn::LoadU (d, input + i + m * kStep);
            if (due)
                UpdateStages (d, stages, count, settled, plan);
            else
                PlanStages (stages, count, plan);
            for (int k = 0; k < count; ++k)
                RunStage (d, stages[k], plan, k, x, spill);
            for (size_t m = 0; m < kVectors; ++m)
                hn::StoreU (x[m], d, output + i + m * kStep);
            i += run;
        }
        TakeAllPending (stages, count, plan);
    }
} // namespace HWY_NAMESPACE
} // namespace Verb
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace Verb
{
void InStepStages::Process (ModulatedAllpass* stages, int count, const double* input, double* output, int n) noexcept
{
#if (HWY_TARGETS & HWY_AVX2) && HWY_STATIC_TARGET != HWY_AVX2
    if (InstructionSet::Chosen() == HWY_AVX2)
    {
        N_AVX2::Run (stages, count, input, output, n);
        return;
    }
#endif
    HWY_NAMESPACE::Run (stages, count, input, output, n);
}
} // namespace Verb
#endif
