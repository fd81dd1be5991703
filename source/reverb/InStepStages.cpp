#include "reverb/HighwayTargets.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "reverb/InStepStages.cpp"
#include <hwy/foreach_target.h> // IWYU pragma: keep

#include <hwy/highway.h>

#include "reverb/InStepStages.h"
#include "reverb/InstructionSet.h"

#include <algorithm>

HWY_BEFORE_NAMESPACE();
namespace Verb
{
namespace HWY_NAMESPACE
{
    namespace hn = hwy::HWY_NAMESPACE;

    constexpr int kRun = ModulatedAllpass::kUpdateInterval;

    /** One stage over a whole run held in registers x: straight through the ring with
        unaligned loads of both taps and an unaligned store of what it writes, or, where the
        ring does not allow that, through the stage's own code by way of spill. */
    template <class D, size_t kVectors>
    HWY_INLINE void RunStage (D d, ModulatedAllpass& stage, hn::VFromD<D> (&x)[kVectors], double* spill)
    {
        constexpr size_t kStep = hn::MaxLanes (D());
        int tapA = 0, tapB = 0;
        if (! stage.WholeRunApart (tapA, tapB))
        {
            for (size_t m = 0; m < kVectors; ++m)
                hn::Store (x[m], d, spill + m * kStep);
            stage.RunInPlace (spill, kRun);
            for (size_t m = 0; m < kVectors; ++m)
                x[m] = hn::Load (d, spill + m * kStep);
            return;
        }
        const double* atA = stage.delayBuffer + tapA;
        const double* atB = stage.delayBuffer + tapB;
        double* write = stage.delayBuffer + stage.writeIndex;
        const auto gainA = hn::Set (d, stage.gainA), gainB = hn::Set (d, stage.gainB);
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
        for (int i = 0; i < n;)
        {
            // In step: the first stage's counter is every stage's.
            const bool due = stages[0].UpdateDue();
            const int run = std::min (n - i, due ? kRun : kRun - stages[0].samplesSinceUpdate);
            if (run < kRun)
            {
                RunShort (stages, count, due, input + i, output + i, run);
                i += run;
                continue;
            }
            hn::VFromD<decltype (d)> x[kVectors];
            for (size_t m = 0; m < kVectors; ++m)
                x[m] = hn::LoadU (d, input + i + m * kStep);
            for (int k = 0; k < count; ++k)
            {
                if (due)
                    stages[k].AdvanceModulation();
                RunStage (d, stages[k], x, spill);
            }
            for (size_t m = 0; m < kVectors; ++m)
                hn::StoreU (x[m], d, output + i + m * kStep);
            i += run;
        }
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
