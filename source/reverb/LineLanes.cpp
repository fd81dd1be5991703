#include "reverb/HighwayTargets.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "reverb/LineLanes.cpp"
#include <hwy/foreach_target.h> // IWYU pragma: keep

#include <hwy/cache_control.h>
#include <hwy/highway.h>

#include "reverb/InstructionSet.h"
#include "reverb/LineLanes.h"
#include "reverb/TableEntries-inl.h"
#include "reverb/TruncatedInside-inl.h"

#include <algorithm>
#include <initializer_list>
#include <utility>

HWY_BEFORE_NAMESPACE();
namespace Verb
{
namespace HWY_NAMESPACE
{
    namespace hn = hwy::HWY_NAMESPACE;

    /** Positions distance samples behind write, wrapped once into a ring of size samples. */
    template <class DI, class VI>
    HWY_INLINE VI Behind (DI di, VI write, VI distance, VI size)
    {
        const auto position = hn::Sub (write, distance);
        return hn::Add (position, hn::IfThenElseZero (hn::Lt (position, hn::Zero (di)), size));
    }

    /** The position after write in a ring of size samples. */
    template <class DI, class VI>
    HWY_INLINE VI Advanced (DI di, VI write, VI size)
    {
        const auto next = hn::Add (write, hn::Set (di, 1));
        return hn::IfThenElseZero (hn::Lt (next, size), next);
    }

    /** Writes each live lane's value at its position (the padding lanes own no ring). */
    template <class D, class DI, class V, class VI>
    HWY_INLINE void Scatter (D d, DI di, const LineLanes::State& s, int v, V values, VI positions)
    {
        constexpr size_t kStep = hn::MaxLanes (D());
        alignas (64) double value[kStep];
        alignas (64) int64_t at[kStep];
        hn::Store (values, d, value);
        hn::Store (positions, di, at);
        if (v + static_cast<int> (kStep) <= s.lanes)
        {
            for (size_t l = 0; l < kStep; ++l) // a whole register: a fixed count, unrolled
                s.base[at[l]] = value[l];
            return;
        }
        for (size_t l = 0; l < static_cast<size_t> (s.lanes - v); ++l)
            s.base[at[l]] = value[l];
    }

    template <class D, class V>
    HWY_INLINE V Shelf (D d, V x, int v, const double* b0, const double* b1, const double* b2, const double* a1,
                        const double* a2, double* x1, double* x2, double* y1, double* y2)
    {
        const auto ox1 = hn::Load (d, x1 + v);
        const auto oy1 = hn::Load (d, y1 + v);
        // b0 x + b1 x1 + b2 x2 - a1 y1 - a2 y2, summed left to right as Biquad::Process does.
        const auto y =
            hn::Sub (hn::Sub (hn::Add (hn::Add (hn::Mul (hn::Load (d, b0 + v), x), hn::Mul (hn::Load (d, b1 + v), ox1)),
                                       hn::Mul (hn::Load (d, b2 + v), hn::Load (d, x2 + v))),
                              hn::Mul (hn::Load (d, a1 + v), oy1)),
                     hn::Mul (hn::Load (d, a2 + v), hn::Load (d, y2 + v)));
        hn::Store (ox1, d, x2 + v);
        hn::Store (oy1, d, y2 + v);
        hn::Store (x, d, x1 + v);
        hn::Store (y, d, y1 + v);
        return y;
    }

    /** Phase moved on by one update interval; above 1 it becomes its remainder modulo 1
        (x - floor (x) is exactly fmod (x, 1) there, NaN and infinity included). */
    template <class D, class V>
    HWY_INLINE V Wrapped (D d, V phase)
    {
        return hn::IfThenElse (hn::Gt (phase, hn::Set (d, 1.0)), hn::Sub (phase, hn::Floor (phase)), phase);
    }

    /** Each lane truncated toward zero, as int64 and back as double (x held inside a ring
        here, NaN gone), through the CPU's own 32-bit conversions. */
    template <class D, class DI, class V>
    HWY_INLINE void Truncated (D d, DI di, V x, hn::VFromD<DI>& whole, V& wholeAsDouble)
    {
        const hn::Rebind<int32_t, D> d32;
        const auto narrow = TruncatedInside (d32, x);
        whole = hn::PromoteTo (di, narrow);
        wholeAsDouble = hn::PromoteTo (d, narrow);
    }

    /** The mask of 64-bit lanes m for the same lanes 32 bits wide. */
    template <class D32, class DI>
    HWY_INLINE hn::Mask<D32> Narrowed (D32 d32, DI di, hn::Mask<DI> m)
    {
        const hn::RebindToUnsigned<DI> du;
        const hn::RebindToUnsigned<D32> du32;
        return hn::MaskFromVec (hn::BitCast (d32, hn::TruncateTo (du32, hn::BitCast (du, hn::VecFromMask (di, m)))));
    }

    /** FastSin::Get for every lane: truncated table lookup, out-of-range phases held at the ends. */
    template <class D, class V>
    HWY_INLINE V Sine (D d, V phase)
    {
        constexpr double kLast = FastSin::kSize - 1;
        auto position = hn::Mul (phase, hn::Set (d, 32767.99999)); // as FastSin::Get scales
        position = hn::IfThenElseZero (hn::Gt (position, hn::Zero (d)), position);
        position = hn::Min (position, hn::Set (d, kLast)); // no NaN left to tell the two orders apart
        return TableEntries (d, FastSin::data.data(), position);
    }

    /** Stores value at at in the lanes marked due; with every lane due, without reading
        what was there first. */
    template <class D, class M, class V, typename T>
    HWY_INLINE void StoreDue (D d, bool allDue, M due, V value, T* at)
    {
        hn::Store (allDue ? value : hn::IfThenElse (due, value, hn::Load (d, at)), d, at);
    }

    /** Phases moved on by one update interval and their sines, for the lanes from v (kept
        for the update pass). The delays add the rate's step to the phase, the stages the
        phase to the step, each as its own code does. */
    template <bool kStepFirst, class D>
    HWY_INLINE void LookUpSine (D d, const double* phase, const double* rate, int v, double* nextPhase, double* sine)
    {
        const auto step = hn::Mul (hn::Load (d, rate + v), hn::Set (d, 8.0));
        const auto now = hn::Load (d, phase + v);
        const auto next = Wrapped (d, kStepFirst ? hn::Add (step, now) : hn::Add (now, step));
        hn::Store (next, d, nextPhase + v);
        hn::Store (Sine (d, next), d, sine + v);
    }

    /** Scratch of one round of updates: row 0 the delays, row 1 + k stage k. */
    struct Lookups
    {
        alignas (64) double phase[1 + LineLanes::kStages][LineLanes::kMaxLanes];
        alignas (64) double sine[1 + LineLanes::kStages][LineLanes::kMaxLanes];
    };

    /** ModulatedDelay::AdvanceModulation for the lanes whose update is due (counter at 8);
        run becomes at most the samples until the next one. */
    template <class D, class DI, class VI>
    HWY_INLINE void UpdateDelays (D d, DI di, LineLanes::State& s, const Lookups& lookups, int v, VI& run)
    {
        const auto interval = hn::Set (di, ModulatedAllpass::kUpdateInterval);
        const auto counter = hn::Load (di, s.delayCounter.data() + v);
        const auto dueI = hn::Eq (counter, interval);
        // Due lanes start over (a whole interval to go); a delay past its update never
        // updates again.
        const auto left = hn::IfThenElse (hn::Lt (counter, interval), hn::Sub (interval, counter), run);
        run = hn::Min (run, hn::IfThenElse (dueI, interval, left));
        if (hn::AllFalse (di, dueI))
            return;
        const auto due = hn::RebindMask (d, dueI);
        const auto one = hn::Set (d, 1.0);

        const auto phase = hn::Load (d, lookups.phase[0] + v);
        const auto sizeI = hn::Load (di, s.delaySize.data() + v);
        const auto size = hn::Load (d, s.delayLength.data() + v);
        auto delay = hn::Add (hn::Mul (hn::Load (d, s.delayDepth.data() + v), hn::Load (d, lookups.sine[0] + v)),
                              hn::Load (d, s.delayNominal.data() + v));
        delay = hn::IfThenElseZero (hn::Ge (delay, hn::Zero (d)), delay);
        delay = hn::IfThenElse (hn::Ge (delay, hn::Sub (size, one)), hn::Sub (size, hn::Set (d, 2.0)), delay);
        hn::VFromD<decltype (di)> whole;
        hn::VFromD<decltype (d)> wholeAsDouble;
        Truncated (d, di, delay, whole, wholeAsDouble);
        const auto fraction = hn::Sub (delay, wholeAsDouble);

        const auto write = hn::Load (di, s.delayWrite.data() + v);
        const auto readA = Behind (di, write, whole, sizeI);
        const auto readB = Behind (di, write, hn::Add (whole, hn::Set (di, 1)), sizeI);

        const bool all = hn::AllTrue (di, dueI);
        StoreDue (d, all, due, phase, s.delayPhase.data() + v);
        StoreDue (d, all, due, hn::Sub (one, fraction), s.delayGainA.data() + v);
        StoreDue (d, all, due, fraction, s.delayGainB.data() + v);
        StoreDue (di, all, dueI, readA, s.delayReadA.data() + v);
        StoreDue (di, all, dueI, readB, s.delayReadB.data() + v);
        StoreDue (di, all, dueI, hn::Zero (di), s.delayCounter.data() + v);
    }

    /** ModulatedAllpass::AdvanceModulation of stage k for the lanes whose update is due; run
        becomes at most the samples until the next one. */
    template <class D, class DI, class VI>
    HWY_INLINE void UpdateStages (D d, DI di, LineLanes::State& s, const Lookups& lookups, size_t k, int v, VI& run)
    {
        const auto interval = hn::Set (di, ModulatedAllpass::kUpdateInterval);
        const auto counter = hn::Load (di, s.counter[k].data() + v);
        const auto dueI = hn::Gt (counter, hn::Set (di, ModulatedAllpass::kUpdateInterval - 1)); // at 8 or more
        run = hn::Min (run, hn::IfThenElse (dueI, interval, hn::Sub (interval, counter)));
        if (hn::AllFalse (di, dueI))
            return;
        const auto due = hn::RebindMask (d, dueI);
        const auto one = hn::Set (d, 1.0);

        const auto phase = hn::Load (d, lookups.phase[1 + k] + v);
        const auto nominal = hn::Load (d, s.nominal[k].data() + v);
        auto depth = hn::Load (d, s.depth[k].data() + v);
        depth = hn::IfThenElse (hn::Ge (depth, nominal), hn::Sub (nominal, one), depth); // kept, as the stage does
        const auto size = hn::Load (d, s.ringLength[k].data() + v);
        auto delay = hn::Add (hn::Mul (depth, hn::Load (d, lookups.sine[1 + k] + v)), nominal);
        delay = hn::IfThenElse (hn::Le (delay, hn::Zero (d)), one, delay);
        delay = hn::IfThenElse (hn::Lt (delay, size), delay, hn::Sub (size, one));
        const hn::Rebind<int32_t, D> d32;
        const auto whole = TruncatedInside (d32, delay); // held inside the ring above
        const auto fraction = hn::Sub (delay, hn::PromoteTo (d, whole));
        const auto due32 = Narrowed (d32, di, dueI);

        const bool all = hn::AllTrue (di, dueI);
        StoreDue (d, all, due, phase, s.phase[k].data() + v);
        StoreDue (d, all, due, depth, s.depth[k].data() + v);
        StoreDue (d, all, due, hn::Sub (one, fraction), s.gainA[k].data() + v);
        StoreDue (d, all, due, fraction, s.gainB[k].data() + v);
        StoreDue (d32, all, due32, whole, s.distanceA[k].data() + v);
        StoreDue (d32, all, due32, hn::Add (whole, hn::Set (d32, 1)), s.distanceB[k].data() + v);
        StoreDue (di, all, dueI, hn::Zero (di), s.counter[k].data() + v);
    }

    /** Runs the updates due now and returns how many samples (at most limit) may follow
        before the next one is due. */
    int UpdateModulations (LineLanes::State& s, int limit)
    {
        const hn::ScalableTag<double> d;
        const hn::RebindToSigned<decltype (d)> di;
        const int step = static_cast<int> (hn::Lanes (d));
        const int padded = (s.lanes + step - 1) / step * step;
        // The samples until the nearest next update, for all lanes at once (padding lanes
        // never fall due, so they never shorten the run).
        // The table lookups first, all of them: each waits on its own load, so they overlap
        // when nothing else sits between them. Lanes not due get values they never use.
        Lookups lookups;
        for (int v = 0; v < padded; v += step)
        {
            LookUpSine<false> (d, s.delayPhase.data(), s.delayRate.data(), v, lookups.phase[0], lookups.sine[0]);
            for (size_t k = 0; k < static_cast<size_t> (s.stages); ++k)
                LookUpSine<true> (d, s.phase[k].data(), s.rate[k].data(), v, lookups.phase[1 + k], lookups.sine[1 + k]);
        }
        auto run = hn::Set (di, limit);
        for (int v = 0; v < padded; v += step)
        {
            UpdateDelays (d, di, s, lookups, v, run);
            for (size_t k = 0; k < static_cast<size_t> (s.stages); ++k)
                UpdateStages (d, di, s, lookups, k, v, run);
        }
        return static_cast<int> (hn::GetLane (hn::MinOfLanes (di, run)));
    }

    /** The loop's filters for the lanes from v on: both shelves and the damping low-pass
        take diffuser output z; the result is the lanes' next feedback value. */
    template <class D, class V>
    HWY_INLINE void Filter (D d, LineLanes::State& s, int v, V z)
    {
        z = Shelf (d, z, v, s.lowB0.data(), s.lowB1.data(), s.lowB2.data(), s.lowA1.data(), s.lowA2.data(),
                   s.lowX1.data(), s.lowX2.data(), s.lowY1.data(), s.lowY2.data());
        z = Shelf (d, z, v, s.highB0.data(), s.highB1.data(), s.highB2.data(), s.highA1.data(), s.highA2.data(),
                   s.highX1.data(), s.highX2.data(), s.highY1.data(), s.highY2.data());

        // Damping low-pass: an exact zero on a state below the floor snaps the state to 0.
        const auto silenceFloor = hn::Set (d, 1e-12); // the damping filter's snap-to-zero threshold
        const auto state = hn::Load (d, s.dampState.data() + v);
        const auto next = hn::Add (hn::Mul (z, hn::Load (d, s.dampIn.data() + v)),
                                   hn::Mul (state, hn::Load (d, s.dampFeedback.data() + v)));
        const auto snap = hn::And (hn::Eq (z, hn::Zero (d)), hn::Lt (state, silenceFloor));
        const auto damped = hn::IfThenZeroElse (snap, next);
        hn::Store (damped, d, s.dampState.data() + v);
        hn::Store (damped, d, s.lastOut.data() + v);
    }

    /** Filter() of the lanes from v on over count samples, their state held in registers:
        column j (stride apart from column j - 1) holds the diffuser output of sample j and
        gets the delay input of that sample, u[j] plus the last feedback value. */
    template <class D>
    HWY_INLINE void FilterAlongTime (D d, LineLanes::State& s, int v, const double* u, double* column, size_t stride,
                                     int count)
    {
        using V = hn::VFromD<D>;
        struct Shelf
        {
            V b0, b1, b2, a1, a2;

            /** b0 x + b1 x1 + b2 x2 - a1 y1 - a2 y2, summed left to right as Biquad::Process
                does; the older input and output (x2, y2) become x and the result. */
            V operator() (V x, V x1, V& x2, V y1, V& y2) const
            {
                const auto y = hn::Sub (
                    hn::Sub (hn::Add (hn::Add (hn::Mul (b0, x), hn::Mul (b1, x1)), hn::Mul (b2, x2)), hn::Mul (a1, y1)),
                    hn::Mul (a2, y2));
                x2 = x;
                y2 = y;
                return y;
            }
        };
        const auto at = [v] (auto& lanes) { return lanes.data() + v; };
        const Shelf low { hn::Load (d, at (s.lowB0)), hn::Load (d, at (s.lowB1)), hn::Load (d, at (s.lowB2)),
                          hn::Load (d, at (s.lowA1)), hn::Load (d, at (s.lowA2)) };
        const Shelf high { hn::Load (d, at (s.highB0)), hn::Load (d, at (s.highB1)), hn::Load (d, at (s.highB2)),
                           hn::Load (d, at (s.highA1)), hn::Load (d, at (s.highA2)) };
        // The shelves' histories: the newer of each pair in p, the older in q. A sample
        // overwrites the older one, so every other sample the two trade roles, and two samples
        // a pass leave them where they started, with no copies.
        V lowXp = hn::Load (d, at (s.lowX1)), lowXq = hn::Load (d, at (s.lowX2));
        V lowYp = hn::Load (d, at (s.lowY1)), lowYq = hn::Load (d, at (s.lowY2));
        V highXp = hn::Load (d, at (s.highX1)), highXq = hn::Load (d, at (s.highX2));
        V highYp = hn::Load (d, at (s.highY1)), highYq = hn::Load (d, at (s.highY2));
        const auto feedback = hn::Load (d, at (s.feedback));
        const auto dampIn = hn::Load (d, at (s.dampIn));
        const auto dampFeedback = hn::Load (d, at (s.dampFeedback));
        const auto silenceFloor = hn::Set (d, 1e-12); // the damping filter's snap-to-zero threshold
        auto state = hn::Load (d, at (s.dampState));
        auto fedBack = hn::Load (d, at (s.lastOut)); // the damping state, once a sample has run
        /** The delay's input from the last feedback value, then the filters on diffuser output
            z give the next one. */
        const auto sample = [&] (V z, double input, V& lowX1, V& lowX2, V& lowY1, V& lowY2, V& highX1, V& highX2,
                                 V& highY1, V& highY2) HWY_ATTR
        {
            const auto x = hn::Add (hn::Set (d, input), hn::Mul (fedBack, feedback));
            const auto shelved = high (low (z, lowX1, lowX2, lowY1, lowY2), highX1, highX2, highY1, highY2);
            // Damping low-pass: an exact zero on a state below the floor snaps the state to 0.
            const auto next = hn::Add (hn::Mul (shelved, dampIn), hn::Mul (state, dampFeedback));
            const auto snap = hn::And (hn::Eq (shelved, hn::Zero (d)), hn::Lt (state, silenceFloor));
            state = hn::IfThenZeroElse (snap, next);
            fedBack = state;
            return x;
        };
        int j = 0;
        for (; j + 2 <= count; j += 2, column += 2 * stride)
        {
            const auto z0 = hn::Load (d, column), z1 = hn::Load (d, column + stride);
            hn::Store (sample (z0, u[j], lowXp, lowXq, lowYp, lowYq, highXp, highXq, highYp, highYq), d, column);
            hn::Store (sample (z1, u[j + 1], lowXq, lowXp, lowYq, lowYp, highXq, highXp, highYq, highYp), d,
                       column + stride);
        }
        if (j < count) // the last of an odd count: the older become the newer
        {
            hn::Store (sample (hn::Load (d, column), u[j], lowXp, lowXq, lowYp, lowYq, highXp, highXq, highYp, highYq),
                       d, column);
            std::swap (lowXp, lowXq), std::swap (lowYp, lowYq), std::swap (highXp, highXq), std::swap (highYp, highYq);
        }
        hn::Store (lowXp, d, at (s.lowX1)), hn::Store (lowXq, d, at (s.lowX2));
        hn::Store (lowYp, d, at (s.lowY1)), hn::Store (lowYq, d, at (s.lowY2));
        hn::Store (highXp, d, at (s.highX1)), hn::Store (highXq, d, at (s.highX2));
        hn::Store (highYp, d, at (s.highY1)), hn::Store (highYq, d, at (s.highY2));
        hn::Store (state, d, at (s.dampState));
        hn::Store (fedBack, d, at (s.lastOut));
    }

    /** count samples of every lane, starting at sample start of u, with no modulation update due. */
    void RunSegment (LineLanes::State& s, const double* u, int start, int count)
    {
        const hn::ScalableTag<double> d;
        const hn::RebindToSigned<decltype (d)> di;
        const hn::Rebind<int32_t, decltype (d)> d32;
        const int step = static_cast<int> (hn::Lanes (d));
        const int padded = (s.lanes + step - 1) / step * step;
        for (int i = start; i < start + count; ++i)
        {
            const auto input = hn::Set (d, u[i]);
            for (int v = 0; v < padded; v += step)
            {
                const auto fed = hn::Mul (hn::Load (d, s.lastOut.data() + v), hn::Load (d, s.feedback.data() + v));
                hn::Store (hn::Add (input, fed), d, s.x.data() + v);
            }

            // The delay: write x first, then read both taps (a delay of 0 passes x through).
            for (int v = 0; v < padded; v += step)
            {
                const auto start0 = hn::Load (di, s.delayStart.data() + v);
                const auto size = hn::Load (di, s.delaySize.data() + v);
                const auto write = hn::Load (di, s.delayWrite.data() + v);
                const auto readA = hn::Load (di, s.delayReadA.data() + v);
                const auto readB = hn::Load (di, s.delayReadB.data() + v);
                Scatter (d, di, s, v, hn::Load (d, s.x.data() + v), hn::Add (start0, write));
                const auto tapA = hn::GatherIndex (d, s.base, hn::Add (start0, readA));
                const auto tapB = hn::GatherIndex (d, s.base, hn::Add (start0, readB));
                const auto y = hn::Add (hn::Mul (tapA, hn::Load (d, s.delayGainA.data() + v)),
                                        hn::Mul (tapB, hn::Load (d, s.delayGainB.data() + v)));
                hn::Store (y, d, s.x.data() + v);
                hn::Store (Advanced (di, write, size), di, s.delayWrite.data() + v);
                hn::Store (Advanced (di, readA, size), di, s.delayReadA.data() + v);
                hn::Store (Advanced (di, readB, size), di, s.delayReadB.data() + v);
            }
            for (int l = 0; l < s.lanes; ++l)
                s.output[static_cast<size_t> (l)][i] = s.x[static_cast<size_t> (l)];

            // The allpass stages: both taps are read before the stage writes.
            for (int k = 0; k < s.stages; ++k)
            {
                const auto stage = static_cast<size_t> (k);
                for (int v = 0; v < padded; v += step)
                {
                    const auto start0 = hn::Load (di, s.start[stage].data() + v);
                    const auto size = hn::Load (d32, s.ringSize[stage].data() + v);
                    const auto write = hn::Load (d32, s.write[stage].data() + v);
                    const auto atA = Behind (d32, write, hn::Load (d32, s.distanceA[stage].data() + v), size);
                    const auto atB = Behind (d32, write, hn::Load (d32, s.distanceB[stage].data() + v), size);
                    const auto tapA = hn::GatherIndex (d, s.base, hn::Add (start0, hn::PromoteTo (di, atA)));
                    const auto tapB = hn::GatherIndex (d, s.base, hn::Add (start0, hn::PromoteTo (di, atB)));
                    const auto r = hn::Add (hn::Mul (tapA, hn::Load (d, s.gainA[stage].data() + v)),
                                            hn::Mul (tapB, hn::Load (d, s.gainB[stage].data() + v)));
                    const auto g = hn::Load (d, s.allpass[stage].data() + v);
                    const auto written = hn::Add (hn::Mul (g, r), hn::Load (d, s.x.data() + v));
                    hn::Store (hn::Sub (r, hn::Mul (written, g)), d, s.x.data() + v);
                    Scatter (d, di, s, v, written, hn::Add (start0, hn::PromoteTo (di, write)));
                    hn::Store (Advanced (d32, write, size), d32, s.write[stage].data() + v);
                }
            }

            for (int v = 0; v < padded; v += step)
                Filter (d, s, v, hn::Load (d, s.x.data() + v));
        }
    }

    // Along time: within a span of runs (a run: the samples between two modulation updates),
    // every delay tap of a line reads only samples written before the span, so a line's delay
    // taps and, stage by stage, its whole allpass cascade run over the span's samples in
    // contiguous loads and stores along its rings. Only the loop's filters are recursive in
    // time; they run along the span a register of lanes at a time. The modulation updates do
    // not depend on the audio: they are worked out for the whole span first, for all lanes at
    // once, and each run's taps and gains are kept for the audio.
    //
    // Why the reads never see the span's own writes: take a ring of size samples and write
    // position w at the span's first sample. Sample j writes w + j, and a tap d samples behind
    // the write position reads w + j - d (all mod size). The tap of sample j sees a write of
    // sample j' exactly when d - (j - j') is a multiple of size.
    // - The delay writes before it reads, so j' <= j counts: for a run from sample o of the
    //   span, d - (j - j') lies in [d - o - count + 1, d], inside [1, size - 1] when
    //   o + count <= d <= size - 1 (a delay tap is at most size - 1 behind, tap B one further
    //   than tap A). All its reads are therefore done before any of its writes.
    // - A stage reads before it writes, so only j' < j counts; it runs run by run, in order,
    //   so only writes of the same run matter: d - (j - j') lies in [d - count + 1, d - 1],
    //   inside [1, size - 1] when count <= d <= size (tap B is at most the ring length behind).
    // No multiple of size lies in either range, wrap-around included. The delay is checked for
    // every run of the span (its input comes from the filters, sample by sample); a stage with
    // a shorter distance, or a run that would cross a ring's end, goes sample by sample for
    // that lane and run, with the same operations in the same order.

    constexpr int kRun = ModulatedAllpass::kUpdateInterval; // the longest run
    static_assert (LineLanes::kRun == kRun);

    /** Ring position count samples after position (count may exceed a tiny ring). */
    HWY_INLINE int64_t MovedOn (int64_t position, int64_t count, int64_t size)
    {
        position += count;
        while (position >= size)
            position -= size;
        return position;
    }

    constexpr int64_t kAhead = 2 * kRun; // samples asked for ahead: two cache lines of doubles

    /** Ring position after position. */
    HWY_INLINE int64_t Next (int64_t position, int64_t size) { return position + 1 < size ? position + 1 : 0; }

    /** True when every live lane's delay taps lie at least count samples behind its write. */
    bool DelaysReadOlderSamples (const LineLanes::State& s, int count)
    {
        const hn::ScalableTag<int64_t> di;
        const int step = static_cast<int> (hn::Lanes (di));
        const int padded = (s.lanes + step - 1) / step * step;
        const auto run = hn::Set (di, count);
        for (int v = 0; v < padded; v += step)
        {
            // The padding lanes' taps sit on their write position, so they are left out.
            const auto live = hn::FirstN (di, static_cast<size_t> (s.lanes - v));
            const auto write = hn::Load (di, s.delayWrite.data() + v);
            const auto size = hn::Load (di, s.delaySize.data() + v);
            // write - read, wrapped: how far each tap is behind the write position.
            const auto behindA = Behind (di, write, hn::Load (di, s.delayReadA.data() + v), size);
            const auto behindB = Behind (di, write, hn::Load (di, s.delayReadB.data() + v), size);
            const auto tooClose = hn::Or (hn::Lt (behindA, run), hn::Lt (behindB, run));
            if (! hn::AllFalse (di, hn::And (tooClose, live)))
                return false;
        }
        return true;
    }

    /** Ring positions count samples on from now, in rings of size samples, for the live lanes
        (padding lanes stay where they are: their one-sample rings would wrap count times). */
    template <class DI, class VI>
    HWY_INLINE VI MovedOn (DI di, hn::Mask<DI> live, VI now, VI size, int count)
    {
        auto next = hn::Add (now, hn::Set (di, count));
        const auto pastEnd = [&] { return hn::And (live, hn::Not (hn::Lt (next, size))); };
        for (auto past = pastEnd(); ! hn::AllFalse (di, past); past = pastEnd())
            next = hn::IfThenElse (past, hn::Sub (next, size), next); // more than once for a ring shorter than count
        return hn::IfThenElse (live, next, now);
    }

    /** MovedOn() with every lane live. */
    template <class DI, class VI>
    HWY_INLINE VI MovedOn (DI di, VI now, VI size, int count)
    {
        auto next = hn::Add (now, hn::Set (di, count));
        for (auto past = hn::Not (hn::Lt (next, size)); ! hn::AllFalse (di, past); past = hn::Not (hn::Lt (next, size)))
            next = hn::IfThenElse (past, hn::Sub (next, size), next); // more than once for a ring shorter than count
        return next;
    }

    /** MovedOn() by a whole run in rings at least a run long (a position then passes the
        end at most once): as unsigned values, the position less the ring's size is larger
        than the position exactly when the position lies inside the ring, so the smaller of
        the two is the wrapped position, with no compare, blend or branch. */
    template <class D32, class V32>
    HWY_INLINE V32 MovedOnByRun (D32 d32, V32 now, V32 size)
    {
        const hn::RebindToUnsigned<D32> du32;
        const auto next = hn::BitCast (du32, hn::Add (now, hn::Set (d32, kRun)));
        return hn::BitCast (d32, hn::Min (next, hn::Sub (next, hn::BitCast (du32, size))));
    }

    /** The delays' part of KeepRun for the registers of lanes from lane from on: what the
        run's audio needs of them, kept, and their rings moved on by count. kWithinARun: the
        run is whole and every lane there is live with its taps a run or more behind its
        write, so its ring is longer than a run and each position passes the ring's end at
        most once. */
    template <bool kWithinARun = false>
    void KeepDelays (LineLanes::State& s, LineLanes::Span::Run& kept, int count, int from = 0, int to = -1)
    {
        const hn::ScalableTag<double> d;
        const hn::RebindToSigned<decltype (d)> di;
        const int step = static_cast<int> (hn::Lanes (d));
        const int padded = to >= 0 ? to : (s.lanes + step - 1) / step * step;
        for (int v = from; v < padded; v += step)
        {
            const auto live = hn::FirstN (di, static_cast<size_t> (s.lanes - v));
            const auto size = hn::Load (di, s.delaySize.data() + v);
            const auto movedOn = [&] (hn::VFromD<decltype (di)> now) HWY_ATTR
            {
                if constexpr (kWithinARun)
                {
                    const auto next = hn::Add (now, hn::Set (di, kRun));
                    return hn::IfThenElse (hn::Lt (next, size), next, hn::Sub (next, size));
                }
                else
                    return MovedOn (di, live, now, size, count);
            };
            const auto readA = hn::Load (di, s.delayReadA.data() + v);
            const auto readB = hn::Load (di, s.delayReadB.data() + v);
            hn::Store (readA, di, kept.delayReadA.data() + v);
            hn::Store (readB, di, kept.delayReadB.data() + v);
            hn::Store (hn::Load (d, s.delayGainA.data() + v), d, kept.delayGainA.data() + v);
            hn::Store (hn::Load (d, s.delayGainB.data() + v), d, kept.delayGainB.data() + v);
            hn::Store (movedOn (hn::Load (di, s.delayWrite.data() + v)), di, s.delayWrite.data() + v);
            hn::Store (movedOn (readA), di, s.delayReadA.data() + v);
            hn::Store (movedOn (readB), di, s.delayReadB.data() + v);
        }
    }

    /** Keeps what the audio of a run from sample start of the span (count samples) needs:
        the delays' taps and gains, and every stage's taps, write position, gains and whether
        it may go straight through its ring with whole registers (whole runs only). Then moves
        every ring position on by count, as the run's audio will leave it. */
    void KeepRun (LineLanes::State& s, LineLanes::Span::Run& kept, int start, int count)
    {
        const hn::ScalableTag<double> d;
        const int step = static_cast<int> (hn::Lanes (d));
        const int padded = (s.lanes + step - 1) / step * step;
        const hn::Rebind<int32_t, decltype (d)> d32;
        const hn::RebindToUnsigned<decltype (d32)> du32;
        const bool wholeRun = count == kRun;
        const auto run = hn::Set (d32, count);
        kept.start = start;
        kept.count = count;
        KeepDelays (s, kept, count);
        for (size_t k = 0; k < static_cast<size_t> (s.stages); ++k)
            for (int v = 0; v < padded; v += step)
            {
                const auto live = hn::FirstN (d32, static_cast<size_t> (s.lanes - v));
                const auto size = hn::Load (d32, s.ringSize[k].data() + v);
                const auto write = hn::Load (d32, s.write[k].data() + v);
                const auto distanceA = hn::Load (d32, s.distanceA[k].data() + v);
                const auto distanceB = hn::Load (d32, s.distanceB[k].data() + v);
                const auto tapA = Behind (d32, write, distanceA, size);
                const auto tapB = Behind (d32, write, distanceB, size);
                const auto furthest = hn::Max (write, hn::Max (tapA, tapB));
                const auto straight = hn::AndNot (hn::Lt (hn::Min (distanceA, distanceB), run),
                                                  hn::Not (hn::Gt (hn::Add (furthest, run), size)));
                hn::Store (hn::BitCast (du32, tapA), du32, kept.tapA[k].data() + v);
                hn::Store (hn::BitCast (du32, write), du32, kept.write[k].data() + v);
                hn::Store (wholeRun ? hn::VecFromMask (d32, straight) : hn::Zero (d32), d32,
                           kept.straight[k].data() + v);
                hn::Store (hn::Load (d, s.gainA[k].data() + v), d, kept.gainA[k].data() + v);
                hn::Store (hn::Load (d, s.gainB[k].data() + v), d, kept.gainB[k].data() + v);
                hn::Store (MovedOn (d32, live, write, size, count), d32, s.write[k].data() + v);
            }
    }

    /** The update counters count samples on. Whole rows, padding lanes included (their
        counters start far below any update and the state is gathered afresh every block), so
        this vectorises. */
    void CountSamples (LineLanes::State& s, int count)
    {
        for (auto& counter : s.delayCounter)
            counter += count;
        for (size_t k = 0; k < static_cast<size_t> (s.stages); ++k)
            for (auto& counter : s.counter[k])
                counter += count;
    }

    /** Lane l's delay output over the span's runs (its taps only read samples older than the
        span), into row and into the line's output from sample first of the block on. */
    template <class D>
    HWY_INLINE void ReadDelay (D d, const LineLanes::State& s, const LineLanes::Span& span, int runs, size_t l,
                               int first, double* row)
    {
        constexpr int kStep = static_cast<int> (hn::MaxLanes (D()));
        const double* ring = s.base + s.delayStart[l];
        double* output = s.output[l] + first;
        const int64_t size = s.delaySize[l];
        for (int r = 0; r < runs; ++r)
        {
            const auto& run = span.runs[static_cast<size_t> (r)];
            const int start = run.start, count = run.count;
            int64_t a = run.delayReadA[l], b = run.delayReadB[l];
            const double gainA = run.delayGainA[l], gainB = run.delayGainB[l];
            const auto straight = [&] (int length) HWY_ATTR
            {
                const auto ga = hn::Set (d, gainA), gb = hn::Set (d, gainB);
                for (int j = 0; j < length; j += kStep)
                {
                    const auto y =
                        hn::Add (hn::Mul (hn::LoadU (d, ring + a + j), ga), hn::Mul (hn::LoadU (d, ring + b + j), gb));
                    hn::StoreU (y, d, row + start + j); // a run may start anywhere in the span
                    hn::StoreU (y, d, output + start + j);
                }
            };
            static_assert (kRun % kStep == 0);
            const bool fits = std::max (a, b) + count <= size;
            if (count == kRun && fits)
            {
                straight (kRun); // the usual run: a fixed count, unrolled
                continue;
            }
            if (count % kStep == 0 && fits)
            {
                straight (count);
                continue;
            }
            for (int j = start; j < start + count; ++j, a = Next (a, size), b = Next (b, size))
                output[j] = row[j] = ring[a] * gainA + ring[b] * gainB;
        }
    }

    /** count samples of one stage, sample by sample with wrapping positions: row holds its
        input and gets its output. */
    HWY_INLINE void RunStageWrapped (double* ring, int64_t size, int64_t write, int64_t a, int64_t b, double gainA,
                                     double gainB, double g, int count, double* row)
    {
        for (int j = 0; j < count; ++j, a = Next (a, size), b = Next (b, size), write = Next (write, size))
        {
            const double r = ring[a] * gainA + ring[b] * gainB;
            const double written = g * r + row[j];
            ring[write] = written;
            row[j] = r - written * g;
        }
    }

    /** Tap B's position, one sample behind tap A's (tap) in a ring of size samples. Every
        distance kept lies inside its ring (at most its length less one), so this is where
        the distance plus one, wrapped once, puts it. */
    HWY_INLINE uint32_t TapBehind (uint32_t tap, int64_t size)
    {
        return tap > 0 ? tap - 1 : static_cast<uint32_t> (size - 1);
    }

    /** Stage k of lane l over a whole run held in registers x, straight through its ring (the
        run's plan says it may): the same operations as RunStageWrapped's. Tap B lies just
        before tap A there: only a tap A at the ring's start puts it at the ring's end, and
        such a run does not go straight. */
    template <class D, size_t kVectors>
    HWY_INLINE void StageInRegisters (D d, double* ring, const LineLanes::Span::Run& run, size_t k, size_t l,
                                      hn::VFromD<D> g, hn::VFromD<D> (&x)[kVectors])
    {
        constexpr size_t kStep = hn::MaxLanes (D());
        const double* atA = ring + run.tapA[k][l];
        const double* atB = atA - 1;
        double* write = ring + run.write[k][l];
        const auto ga = hn::Set (d, run.gainA[k][l]), gb = hn::Set (d, run.gainB[k][l]);
        for (size_t m = 0; m < kVectors; ++m)
        {
            const auto tapped =
                hn::Add (hn::Mul (hn::LoadU (d, atA + m * kStep), ga), hn::Mul (hn::LoadU (d, atB + m * kStep), gb));
            const auto written = hn::Add (hn::Mul (g, tapped), x[m]);
            hn::StoreU (written, d, write + m * kStep);
            x[m] = hn::Sub (tapped, hn::Mul (written, g));
        }
    }

    /** True when a stage's tap A (tap B is one further) lies at least a whole run behind its
        write position: a run's reads then never meet its own writes, wherever the ring ends. */
    HWY_INLINE bool RunsAheadOfItsWrites (int64_t size, int64_t write, int64_t tapA)
    {
        const int64_t behind = write >= tapA ? write - tapA : write - tapA + size;
        return behind >= kRun;
    }

    /** Copies count samples of a ring of size samples (longer than count less one) from
        position from on into to: up to the ring's end, then on from its start. */
    HWY_INLINE void CopyFromRing (const double* ring, int64_t size, int64_t from, int count, double* to)
    {
        for (int j = 0; j < count; ++j, from = Next (from, size))
            to[j] = ring[from];
    }

    /** A whole run of one stage whose positions cross the ring's end while its taps lie a run
        or more behind its write (RunsAheadOfItsWrites()), tap B at b one sample behind tap A
        at a: the stage works on whole registers with RunStageWrapped()'s operations, and only
        the stretch that crosses the end goes through scratch: tap B's first sample followed by
        tap A's run, one copy for both taps, and what the run writes. */
    template <class D>
    HWY_INLINE void RunStageAcrossEnd (D d, double* ring, int64_t size, int64_t write, int64_t a, int64_t b,
                                       double gainA, double gainB, double g, double* row)
    {
        constexpr size_t kStep = hn::MaxLanes (D());
        alignas (64) double taps[kRun + 1], written[kRun];
        const double* tapsB = ring + b;
        if (! (a >= 1 && a + kRun <= size)) // else tap B's run lies just before tap A's, in the ring
        {
            CopyFromRing (ring, size, b, kRun + 1, taps); // the ring is longer than a run
            tapsB = taps;
        }
        const double* tapsA = tapsB + 1;
        const bool writesStraight = write + kRun <= size;
        double* out = writesStraight ? ring + write : written;
        const auto ga = hn::Set (d, gainA), gb = hn::Set (d, gainB), allpass = hn::Set (d, g);
        for (size_t m = 0; m < kRun; m += kStep)
        {
            const auto r = hn::Add (hn::Mul (hn::LoadU (d, tapsA + m), ga), hn::Mul (hn::LoadU (d, tapsB + m), gb));
            const auto w = hn::Add (hn::Mul (allpass, r), hn::LoadU (d, row + m));
            hn::StoreU (w, d, out + m);
            hn::StoreU (hn::Sub (r, hn::Mul (w, allpass)), d, row + m);
        }
        if (! writesStraight) // up to the ring's end, then on from its start
        {
            for (int j = 0; j < kRun; ++j, write = Next (write, size))
                ring[write] = written[j];
        }
    }

    /** Stages first .. first + kTogether - 1 of lane l over one run that not all of them may
        take straight through their rings: each takes it in turn, in registers or sample by
        sample (RunStageWrapped). row0 holds the run's input and gets its output. Out of line:
        inlined, the values only these runs need took the registers of the loop over the runs
        that go straight, which then went through memory at every run. */
    template <size_t kTogether, class D>
    HWY_NOINLINE void RunStagesOneByOne (D d, const LineLanes::State& s, const LineLanes::Span::Run& run, size_t first,
                                         size_t l, double* row0)
    {
        constexpr size_t kStep = hn::MaxLanes (D());
        constexpr size_t kVectors = kRun / kStep;
        hn::VFromD<D> x[kVectors];
        for (size_t t = 0; t < kTogether; ++t)
        {
            const size_t k = first + t;
            double* ring = s.base + s.start[k][l];
            const int64_t size = s.ringSize[k][l];
            const double allpass = s.allpass[k][l];
            if (run.straight[k][l] == 0)
            {
                const uint32_t tapB = TapBehind (run.tapA[k][l], size);
                if (run.count == kRun && RunsAheadOfItsWrites (size, run.write[k][l], run.tapA[k][l]))
                    RunStageAcrossEnd (d, ring, size, run.write[k][l], run.tapA[k][l], tapB, run.gainA[k][l],
                                       run.gainB[k][l], allpass, row0);
                else
                    RunStageWrapped (ring, size, run.write[k][l], run.tapA[k][l], tapB, run.gainA[k][l],
                                     run.gainB[k][l], allpass, run.count, row0);
                continue;
            }
            for (size_t m = 0; m < kVectors; ++m)
                x[m] = hn::LoadU (d, row0 + m * kStep);
            StageInRegisters (d, ring, run, k, l, hn::Set (d, allpass), x);
            for (size_t m = 0; m < kVectors; ++m)
                hn::StoreU (x[m], d, row0 + m * kStep);
        }
    }

    /** Stages first .. first + kTogether - 1 of lane l over the span's runs in turn: row holds
        the first one's input and gets the last one's output. A run that each of them may take
        straight through its ring stays in registers from stage to stage; otherwise each stage
        takes it in turn (RunStagesOneByOne). */
    template <size_t kTogether, class D>
    HWY_INLINE void RunStages (D d, const LineLanes::State& s, const LineLanes::Span& span, int runs, size_t first,
                               size_t l, double* row)
    {
        constexpr size_t kStep = hn::MaxLanes (D());
        constexpr size_t kVectors = kRun / kStep;
        using V = hn::VFromD<D>;
        double* ring[kTogether];
        V allpass[kTogether];
        for (size_t t = 0; t < kTogether; ++t)
        {
            ring[t] = s.base + s.start[first + t][l];
            allpass[t] = hn::Set (d, s.allpass[first + t][l]);
        }
        for (int r = 0; r < runs; ++r)
        {
            const auto& run = span.runs[static_cast<size_t> (r)];
            double* row0 = row + run.start; // runs start anywhere in the span
            bool allStraight = true;
            for (size_t t = 0; t < kTogether; ++t)
                allStraight = allStraight && run.straight[first + t][l] != 0;
            if (! allStraight)
            {
                RunStagesOneByOne<kTogether> (d, s, run, first, l, row0);
                continue;
            }
            V x[kVectors];
            for (size_t m = 0; m < kVectors; ++m)
                x[m] = hn::LoadU (d, row0 + m * kStep);
            for (size_t t = 0; t < kTogether; ++t)
                StageInRegisters (d, ring[t], run, first + t, l, allpass[t], x);
            for (size_t m = 0; m < kVectors; ++m)
                hn::StoreU (x[m], d, row0 + m * kStep);
        }
    }

    /** Writes count samples of lane l's delay input from position write on. */
    template <class D>
    HWY_INLINE void WriteDelay (D d, const LineLanes::State& s, size_t l, int64_t write, int count, const double* row)
    {
        constexpr int kStep = static_cast<int> (hn::MaxLanes (D()));
        double* ring = s.base + s.delayStart[l];
        const int64_t size = s.delaySize[l];
        for (int j = 0; j < count;)
        {
            // Straight up to the ring's end, then on from its start.
            const int part = static_cast<int> (std::min<int64_t> (count - j, size - write));
            int m = 0;
            for (; m + kStep <= part; m += kStep)
                hn::StoreU (hn::LoadU (d, row + j + m), d, ring + write + m);
            for (; m < part; ++m)
                ring[write + m] = row[j + m];
            j += part;
            write = MovedOn (write, part, size);
        }
    }

    /** One square block of whole registers, from rows of from (stride fromStride, aligned)
        into the rows rowOf(0) .. rowOf(kStep - 1), each aligned or not. */
    template <class D, class RowOf>
    HWY_INLINE void TransposeBlock ([[maybe_unused]] D d, const double* from, size_t fromStride, RowOf rowOf)
    {
        constexpr size_t kStep = hn::MaxLanes (D());
#if HWY_TARGET != HWY_SCALAR // one lane: no shuffles
        if constexpr (kStep == 4)
        {
            const auto r0 = hn::Load (d, from), r1 = hn::Load (d, from + fromStride);
            const auto r2 = hn::Load (d, from + 2 * fromStride), r3 = hn::Load (d, from + 3 * fromStride);
            const auto t0 = hn::InterleaveLower (d, r0, r1), t1 = hn::InterleaveUpper (d, r0, r1);
            const auto t2 = hn::InterleaveLower (d, r2, r3), t3 = hn::InterleaveUpper (d, r2, r3);
            hn::StoreU (hn::ConcatLowerLower (d, t2, t0), d, rowOf (0));
            hn::StoreU (hn::ConcatLowerLower (d, t3, t1), d, rowOf (1));
            hn::StoreU (hn::ConcatUpperUpper (d, t2, t0), d, rowOf (2));
            hn::StoreU (hn::ConcatUpperUpper (d, t3, t1), d, rowOf (3));
        }
        else if constexpr (kStep == 2)
        {
            const auto r0 = hn::Load (d, from), r1 = hn::Load (d, from + fromStride);
            hn::StoreU (hn::InterleaveLower (d, r0, r1), d, rowOf (0));
            hn::StoreU (hn::InterleaveUpper (d, r0, r1), d, rowOf (1));
        }
        else
#endif
        {
            for (size_t i = 0; i < kStep; ++i)
                for (size_t j = 0; j < kStep; ++j)
                    rowOf (j)[i] = from[i * fromStride + j];
        }
    }

    /** rowOf(j)[i] = from[i * fromStride + j] for height rows and width columns, into rows
        anywhere in memory; whole registers where both counts are multiples of the register
        width (from's rows aligned), element by element otherwise. */
    template <class D, class RowOf>
    HWY_INLINE void Transpose (D d, const double* from, size_t fromStride, RowOf rowOf, int height, int width)
    {
        const int step = static_cast<int> (hn::MaxLanes (D()));
        if (height % step == 0 && width % step == 0)
        {
            for (int i = 0; i < height; i += step)
                for (int j = 0; j < width; j += step)
                    TransposeBlock (d, from + static_cast<size_t> (i) * fromStride + static_cast<size_t> (j),
                                    fromStride, [&] (size_t r) { return rowOf (static_cast<size_t> (j) + r) + i; });
            return;
        }
        for (int i = 0; i < height; ++i)
            for (int j = 0; j < width; ++j)
                rowOf (static_cast<size_t> (j))[i] =
                    from[static_cast<size_t> (i) * fromStride + static_cast<size_t> (j)];
    }

    /** Asks for the stretch of each live lane's delay ring that the next span's taps will
        read: the state's read positions already stand at this span's end. A line's taps read
        samples written thousands of samples before, long gone from the caches, and a span
        reads only a few cache lines of each ring, too few for the hardware prefetchers to
        follow; asked for now, they arrive while this span's stages run. */
    HWY_INLINE void PrefetchNextDelayReads (const LineLanes::State& s)
    {
        constexpr int64_t kLine = 8; // doubles per cache line
        for (size_t l = 0; l < static_cast<size_t> (s.lanes); ++l)
        {
            const double* ring = s.base + s.delayStart[l];
            const int64_t size = s.delaySize[l];
            const int64_t from = std::min (s.delayReadA[l], s.delayReadB[l]);
            for (int64_t j = 0; j <= LineLanes::kSpan; j += kLine)
                hwy::Prefetch (ring + MovedOn (from, j, size));
        }
    }

    /** The audio of a span that KeepRun() kept runs of (length samples from sample first of
        u): each lane's delay taps, then its stages one after the other over the whole span;
        then the loop's filters along the span, and the delays' inputs written. */
    void RunSpan (LineLanes::State& s, LineLanes::Span& span, int runs, const double* u, int first, int length)
    {
        const hn::ScalableTag<double> d;
        const int step = static_cast<int> (hn::Lanes (d));
        const int padded = (s.lanes + step - 1) / step * step;
        constexpr size_t kSpan = LineLanes::kSpan;
        auto& rows = span.rows; // [lane][sample]
        auto& columns = span.columns; // [sample][lane]

        // Stage by stage across the lanes: what the stages' runs keep for all lanes, and every
        // lane's span, stay in the first-level cache while those stages run.
        const auto lanes = static_cast<size_t> (s.lanes);
        for (size_t l = 0; l < lanes; ++l)
            ReadDelay (d, s, span, runs, l, first, rows[l]);
        PrefetchNextDelayReads (s);
        // Two stages at a time: each run goes from one to the other in registers.
        const auto stages = static_cast<size_t> (s.stages);
        size_t k = 0;
        for (; k + 2 <= stages; k += 2)
            for (size_t l = 0; l < lanes; ++l)
                RunStages<2> (d, s, span, runs, k, l, rows[l]);
        for (; k < stages; ++k)
            for (size_t l = 0; l < lanes; ++l)
                RunStages<1> (d, s, span, runs, k, l, rows[l]);
        for (int l = s.lanes; l < padded; ++l)
            std::fill (rows[l], rows[l] + length, 0.0); // padding lanes stay silent
        Transpose (
            d, rows[0], kSpan, [&] (size_t j) { return columns[j]; }, padded, length);

        // Sample by sample, a register of lanes at a time: the delay's input from the last
        // feedback value, then the filters give the next one. The inputs go back into the rows.
        for (int v = 0; v < padded; v += step)
            FilterAlongTime (d, s, v, u + first, columns[0] + v, LineLanes::kMaxLanes, length);
        // The inputs go straight into each delay ring whose stretch does not cross its end;
        // the others, and the padding lanes, go through their rows.
        double* into[LineLanes::kMaxLanes];
        for (size_t l = 0; l < static_cast<size_t> (padded); ++l)
            into[l] = l < lanes && span.delayWrite[l] + length <= s.delaySize[l]
                          ? s.base + s.delayStart[l] + span.delayWrite[l]
                          : rows[l];
        Transpose (
            d, columns[0], LineLanes::kMaxLanes, [&] (size_t l) { return into[l]; }, length, padded);
        for (size_t l = 0; l < lanes; ++l)
            if (into[l] == rows[l])
                WriteDelay (d, s, l, span.delayWrite[l], length, rows[l]);
    }

    /** Where in the arena a ring of size samples at start is kAhead samples past position
        (the ring's start when that falls outside it). */
    template <class DI, class VI>
    HWY_INLINE VI AheadOf (DI di, VI start, VI position, VI size)
    {
        auto next = hn::Add (position, hn::Set (di, kAhead));
        next = hn::IfThenElse (hn::Lt (next, size), next, hn::Sub (next, size));
        const auto inside = hn::AndNot (hn::Lt (next, hn::Zero (di)), hn::Lt (next, size));
        return hn::Add (start, hn::IfThenElseZero (inside, next));
    }

    /** Asks for the ring positions the next samples will touch. The lanes walk over more
        rings at once than the hardware prefetchers follow. The positions are worked out for
        all lanes at once; only the prefetches go one by one. */
    HWY_INLINE void PrefetchAhead (const LineLanes::State& s)
    {
        const hn::ScalableTag<int64_t> di;
        const int step = static_cast<int> (hn::Lanes (di));
        const int padded = (s.lanes + step - 1) / step * step;
        const int rows = 2 + 2 * s.stages; // the delay's write and read, each stage's write and read
        alignas (64) int64_t ahead[2 + 2 * LineLanes::kStages][LineLanes::kMaxLanes];

        for (int v = 0; v < padded; v += step)
        {
            const auto start = hn::Load (di, s.delayStart.data() + v);
            const auto size = hn::Load (di, s.delaySize.data() + v);
            hn::Store (AheadOf (di, start, hn::Load (di, s.delayWrite.data() + v), size), di, ahead[0] + v);
            hn::Store (AheadOf (di, start, hn::Load (di, s.delayReadB.data() + v), size), di, ahead[1] + v);
            for (size_t k = 0; k < static_cast<size_t> (s.stages); ++k)
            {
                const hn::Rebind<int32_t, decltype (di)> d32;
                const auto stageStart = hn::Load (di, s.start[k].data() + v);
                const auto ringSize = hn::PromoteTo (di, hn::Load (d32, s.ringSize[k].data() + v));
                const auto write = hn::PromoteTo (di, hn::Load (d32, s.write[k].data() + v));
                const auto distanceB = hn::PromoteTo (di, hn::Load (d32, s.distanceB[k].data() + v));
                const auto read = Behind (di, write, distanceB, ringSize);
                hn::Store (AheadOf (di, stageStart, write, ringSize), di, ahead[2 + 2 * k] + v);
                hn::Store (AheadOf (di, stageStart, read, ringSize), di, ahead[3 + 2 * k] + v);
            }
        }
        for (int row = 0; row < rows; ++row)
            for (int l = 0; l < s.lanes; ++l)
                hwy::Prefetch (s.base + ahead[row][l]);
    }

    // Once every delay and stage has run a whole run since its last update, they all fall
    // due together, run after run: the usual state of a running reverb. A run's updates and
    // what its audio keeps are then worked out in one pass over each register of lanes, the
    // values staying in registers, instead of an update pass and a keeping pass that go
    // through the state and a scratch of lookups in between. Each lane goes through the same
    // operations as in UpdateModulations(), DelaysReadOlderSamples() and KeepRun(). Every
    // live counter stands at a whole run when such a run begins, and an update (to 0) and
    // the run's samples (kRun) leave it there again, so the counters are not touched.

    /** True when every live lane's delay and stages are due at once, each exactly one run
        after its last update. */
    bool AllDueTogether (const LineLanes::State& s)
    {
        // Out of step (after a new line layout within a run, say) the first lane tells at once.
        if (s.lanes < 1 || s.delayCounter[0] != kRun || (s.stages > 0 && s.counter[0][0] != kRun))
            return false;
        const hn::ScalableTag<int64_t> di;
        const int step = static_cast<int> (hn::Lanes (di));
        const int padded = (s.lanes + step - 1) / step * step;
        const auto interval = hn::Set (di, kRun);
        for (int v = 0; v < padded; v += step)
        {
            auto due = hn::Eq (hn::Load (di, s.delayCounter.data() + v), interval);
            for (size_t k = 0; k < static_cast<size_t> (s.stages); ++k)
                due = hn::And (due, hn::Eq (hn::Load (di, s.counter[k].data() + v), interval));
            const auto live = hn::FirstN (di, static_cast<size_t> (s.lanes - v));
            if (! hn::AllFalse (di, hn::AndNot (due, live)))
                return false;
        }
        return true;
    }

    /** The phase one update on and its sine, as LookUpSine gives them. */
    template <bool kStepFirst, class D>
    HWY_INLINE hn::VFromD<D> NextPhase (D d, hn::VFromD<D> now, hn::VFromD<D> rate, hn::VFromD<D>& sine)
    {
        const auto step = hn::Mul (rate, hn::Set (d, 8.0));
        const auto next = Wrapped (d, kStepFirst ? hn::Add (step, now) : hn::Add (now, step));
        sine = Sine (d, next);
        return next;
    }

    /** NextPhase<true> for phases in [0, 1] moved on by steps in [0, 0.5] (StagesStayInside()):
        the sum then lies below 1.5, so the remainder above 1 is the sum less 1 and the table
        position needs no holding at either end. The same entries, so the same bits. */
    template <class D>
    HWY_INLINE hn::VFromD<D> NextPhaseInside (D d, hn::VFromD<D> now, hn::VFromD<D> rate, hn::VFromD<D>& sine)
    {
        const auto one = hn::Set (d, 1.0);
        const auto next = hn::Add (hn::Mul (rate, hn::Set (d, 8.0)), now);
        const auto wrapped = hn::IfThenElse (hn::Gt (next, one), hn::Sub (next, one), next);
        sine = TableEntries (d, FastSin::data.data(), hn::Mul (wrapped, hn::Set (d, 32767.99999)));
        return wrapped;
    }

    /** Stores value at at, in the live lanes only unless every lane is live. */
    template <bool kAllLive, class D, class M, class V, typename T>
    HWY_INLINE void StoreLive (D d, M live, V value, T* at)
    {
        if constexpr (kAllLive)
            hn::Store (value, d, at);
        else
            hn::Store (hn::IfThenElse (live, value, hn::Load (d, at)), d, at);
    }

    /** Every live lane's delay update (all due), for the registers of lanes from lane from to
        lane to; then whether their taps lie at least count samples behind their write
        (DelaysReadOlderSamples). kAllLive: every lane there is live. */
    template <bool kAllLive>
    bool UpdateDelaysInStep (LineLanes::State& s, int count, int from, int to)
    {
        const hn::ScalableTag<double> d;
        const hn::RebindToSigned<decltype (d)> di;
        const int step = static_cast<int> (hn::Lanes (d));
        const auto one = hn::Set (d, 1.0);
        const auto run = hn::Set (di, count);
        auto tooClose = hn::FirstN (di, 0);
        for (int v = from; v < to; v += step)
        {
            const auto live = hn::FirstN (di, static_cast<size_t> (s.lanes - v));
            const auto liveD = hn::RebindMask (d, live);
            hn::VFromD<decltype (d)> sine;
            const auto phase =
                NextPhase<false> (d, hn::Load (d, s.delayPhase.data() + v), hn::Load (d, s.delayRate.data() + v), sine);

            const auto sizeI = hn::Load (di, s.delaySize.data() + v);
            const auto size = hn::Load (d, s.delayLength.data() + v);
            auto delay = hn::Add (hn::Mul (hn::Load (d, s.delayDepth.data() + v), sine),
                                  hn::Load (d, s.delayNominal.data() + v));
            delay = hn::IfThenElseZero (hn::Ge (delay, hn::Zero (d)), delay);
            delay = hn::IfThenElse (hn::Ge (delay, hn::Sub (size, one)), hn::Sub (size, hn::Set (d, 2.0)), delay);
            hn::VFromD<decltype (di)> whole;
            hn::VFromD<decltype (d)> wholeAsDouble;
            Truncated (d, di, delay, whole, wholeAsDouble);
            const auto fraction = hn::Sub (delay, wholeAsDouble);

            const auto write = hn::Load (di, s.delayWrite.data() + v);
            const auto readA = Behind (di, write, whole, sizeI);
            const auto readB = Behind (di, write, hn::Add (whole, hn::Set (di, 1)), sizeI);
            StoreLive<kAllLive> (d, liveD, phase, s.delayPhase.data() + v);
            StoreLive<kAllLive> (d, liveD, hn::Sub (one, fraction), s.delayGainA.data() + v);
            StoreLive<kAllLive> (d, liveD, fraction, s.delayGainB.data() + v);
            StoreLive<kAllLive> (di, live, readA, s.delayReadA.data() + v);
            StoreLive<kAllLive> (di, live, readB, s.delayReadB.data() + v);

            // Tap A lies whole samples behind the write position (the delay is held inside the
            // ring less one), tap B one further: tap A is the nearer one.
            const auto close = hn::Lt (whole, run);
            tooClose = hn::Or (tooClose, hn::And (close, live));
        }
        return hn::AllFalse (di, tooClose);
    }

    /** True when, in every register of live lanes only (up to lane to), every stage keeps its
        modulated delay inside its ring whatever the sine: phase in [0, 1], a step of at most
        half a cycle, and the delay, swung by the whole depth either way, at least a run and
        less than the ring (so the depth lies below the delay and is kept as it is). A product
        of the depth and a sine (at most 1 in size) is at most the depth in size, and rounding
        keeps order, so every delay the updates can work out lies between the two ends checked
        here: none of the updates' holds changes a lane, and every ring holds a run. Phase,
        depth and delay stay so from update to update, so it holds for the whole block. */
    bool StagesStayInside (const LineLanes::State& s, int to)
    {
        const hn::ScalableTag<double> d;
        const int step = static_cast<int> (hn::Lanes (d));
        const auto zero = hn::Zero (d);
        const auto one = hn::Set (d, 1.0);
        auto inside = hn::FirstN (d, static_cast<size_t> (step));
        for (size_t k = 0; k < static_cast<size_t> (s.stages); ++k)
            for (int v = 0; v < to; v += step)
            {
                const auto at = static_cast<size_t> (v);
                const auto phase = hn::Load (d, &s.phase[k][at]);
                const auto stepOn = hn::Mul (hn::Load (d, &s.rate[k][at]), hn::Set (d, 8.0));
                const auto nominal = hn::Load (d, &s.nominal[k][at]);
                const auto swing = hn::Abs (hn::Load (d, &s.depth[k][at]));
                const auto phasesInside = hn::And (hn::Ge (phase, zero), hn::Le (phase, one));
                const auto stepsSmall = hn::And (hn::Ge (stepOn, zero), hn::Le (stepOn, hn::Set (d, 0.5)));
                const auto delaysInside =
                    hn::And (hn::Ge (hn::Sub (nominal, swing), hn::Set (d, kRun)),
                             hn::Lt (hn::Add (nominal, swing), hn::Load (d, &s.ringLength[k][at])));
                inside = hn::And (inside, hn::And (hn::And (phasesInside, stepsSmall), delaysInside));
            }
        return hn::AllTrue (d, inside);
    }

    /** Every stage's update (all due) for the registers of lanes from lane from to lane to;
        with kKeep, what a whole run needs of each stage is kept and its write position moves
        on by the run. kAllLive: every lane there is live. kInside: StagesStayInside() holds
        for them, so the holds that change nothing are left out. */
    template <bool kAllLive, bool kKeep, bool kInside = false>
    void UpdateStagesInStep (LineLanes::State& s, LineLanes::Span::Run& kept, int from, int to)
    {
        static_assert (! kInside || (kAllLive && kKeep), "checked for registers of live lanes, whose runs are kept");
        const hn::ScalableTag<double> d;
        const hn::RebindToSigned<decltype (d)> di;
        const int step = static_cast<int> (hn::Lanes (d));
        const hn::Rebind<int32_t, decltype (d)> d32;
        const hn::RebindToUnsigned<decltype (d32)> du32;
        const auto stages = static_cast<size_t> (s.stages);
        const auto one = hn::Set (d, 1.0);
        const auto run = hn::Set (d32, kRun);
        // The sines first, all of them: each table lookup waits on its own loads, and they
        // overlap when nothing else sits between them.
        alignas (64) double sines[LineLanes::kStages][LineLanes::kMaxLanes];
        for (int v = from; v < to; v += step)
        {
            const auto liveD = hn::RebindMask (d, hn::FirstN (di, static_cast<size_t> (s.lanes - v)));
            for (size_t k = 0; k < stages; ++k)
            {
                double* phase = &s.phase[k][static_cast<size_t> (v)];
                hn::VFromD<decltype (d)> sine;
                const auto now = hn::Load (d, phase);
                const auto rate = hn::Load (d, &s.rate[k][static_cast<size_t> (v)]);
                const auto next = kInside ? NextPhaseInside (d, now, rate, sine) : NextPhase<true> (d, now, rate, sine);
                StoreLive<kAllLive> (d, liveD, next, phase);
                hn::Store (sine, d, &sines[k][static_cast<size_t> (v)]);
            }
        }
        for (int v = from; v < to; v += step)
        {
            const auto liveD = hn::RebindMask (d, hn::FirstN (di, static_cast<size_t> (s.lanes - v)));
            const auto live = hn::FirstN (d32, static_cast<size_t> (s.lanes - v));
            for (size_t k = 0; k < stages; ++k)
            {
                const auto sine = hn::Load (d, &sines[k][static_cast<size_t> (v)]);
                const auto nominal = hn::Load (d, &s.nominal[k][static_cast<size_t> (v)]);
                auto depth = hn::Load (d, &s.depth[k][static_cast<size_t> (v)]);
                if constexpr (! kInside)
                    depth = hn::IfThenElse (hn::Ge (depth, nominal), hn::Sub (nominal, one),
                                            depth); // kept, as the stage does
                auto delay = hn::Add (hn::Mul (depth, sine), nominal);
                if constexpr (! kInside)
                {
                    const auto size = hn::Load (d, &s.ringLength[k][static_cast<size_t> (v)]);
                    delay = hn::IfThenElse (hn::Le (delay, hn::Zero (d)), one, delay);
                    delay = hn::IfThenElse (hn::Lt (delay, size), delay, hn::Sub (size, one));
                }
                const auto whole = TruncatedInside (d32, delay); // held inside the ring above
                const auto fraction = hn::Sub (delay, hn::PromoteTo (d, whole));
                const auto gainA = hn::Sub (one, fraction);
                const auto distanceB = hn::Add (whole, hn::Set (d32, 1));

                if constexpr (! kInside)
                    StoreLive<kAllLive> (d, liveD, depth, &s.depth[k][static_cast<size_t> (v)]);
                if constexpr (! kKeep) // kept: the run holds them (TakeKeptUpdates)
                {
                    StoreLive<kAllLive> (d, liveD, gainA, &s.gainA[k][static_cast<size_t> (v)]);
                    StoreLive<kAllLive> (d, liveD, fraction, &s.gainB[k][static_cast<size_t> (v)]);
                    StoreLive<kAllLive> (d32, live, whole, &s.distanceA[k][static_cast<size_t> (v)]);
                    StoreLive<kAllLive> (d32, live, distanceB, &s.distanceB[k][static_cast<size_t> (v)]);
                }
                if constexpr (kKeep)
                {
                    // KeepRun's part for the stage; the padding lanes' kept values are never read.
                    const auto sizeI = hn::Load (d32, &s.ringSize[k][static_cast<size_t> (v)]);
                    const auto write = hn::Load (d32, &s.write[k][static_cast<size_t> (v)]);
                    const auto tapA = Behind (d32, write, whole, sizeI);
                    hn::Mask<decltype (d32)> straight;
                    if constexpr (kInside)
                    {
                        // Tap A a run or more behind; tap B just before it, or at the ring's
                        // end for a tap A at its start (which goes no further than the end).
                        const auto fits = hn::Not (hn::Gt (hn::Add (hn::Max (write, tapA), run), sizeI));
                        straight = hn::AndNot (hn::Eq (tapA, hn::Zero (d32)), fits);
                    }
                    else
                    {
                        const auto tapB = Behind (d32, write, distanceB, sizeI);
                        const auto furthest = hn::Max (write, hn::Max (tapA, tapB));
                        // Tap A is the nearer one: distance B is always one more.
                        straight = hn::AndNot (hn::Lt (whole, run), hn::Not (hn::Gt (hn::Add (furthest, run), sizeI)));
                    }
                    hn::Store (hn::BitCast (du32, tapA), du32, &kept.tapA[k][static_cast<size_t> (v)]);
                    hn::Store (hn::BitCast (du32, write), du32, &kept.write[k][static_cast<size_t> (v)]);
                    hn::Store (hn::VecFromMask (d32, straight), d32, &kept.straight[k][static_cast<size_t> (v)]);
                    hn::Store (gainA, d, &kept.gainA[k][static_cast<size_t> (v)]);
                    hn::Store (fraction, d, &kept.gainB[k][static_cast<size_t> (v)]);
                    const auto movedOn = kInside || s.stageRingsHoldARun ? MovedOnByRun (d32, write, sizeI)
                                         : kAllLive                      ? MovedOn (d32, write, sizeI, kRun)
                                                                         : MovedOn (d32, live, write, sizeI, kRun);
                    StoreLive<kAllLive> (d32, live, movedOn, &s.write[k][static_cast<size_t> (v)]);
                }
            }
        }
    }

    /** Gives the stages' state the taps and gains of the in-step update whose run kept them
        (UpdateStagesInStep() with kKeep leaves them there only: the next update would
        overwrite them at once). Tap A lies the distance behind the write position, so the
        distance is the write position less tap A, wrapped once. */
    void TakeKeptUpdates (LineLanes::State& s, const LineLanes::Span::Run& kept)
    {
        for (size_t k = 0; k < static_cast<size_t> (s.stages); ++k)
            for (size_t l = 0; l < static_cast<size_t> (s.lanes); ++l)
            {
                const int32_t behind = static_cast<int32_t> (kept.write[k][l]) - static_cast<int32_t> (kept.tapA[k][l]);
                s.distanceA[k][l] = behind < 0 ? behind + s.ringSize[k][l] : behind;
                s.distanceB[k][l] = s.distanceA[k][l] + 1;
                s.gainA[k][l] = kept.gainA[k][l];
                s.gainB[k][l] = kept.gainB[k][l];
            }
    }

    /** With everything due together (AllDueTogether()): the updates of a whole run from
        sample start of the span and, when the delays read only samples older than the span's
        runs so far and this one, what its audio needs, kept. False when the run must go by
        itself (its updates are done all the same). Either way the counters stay where the
        run leaves them. */
    bool UpdateAndKeepInStep (LineLanes::State& s, LineLanes::Span::Run& kept, int start, bool inside)
    {
        // The registers of live lanes only, then the one that holds padding lanes too.
        const int step = static_cast<int> (hn::Lanes (hn::ScalableTag<double>()));
        const int live = s.lanes / step * step;
        const int padded = (s.lanes + step - 1) / step * step;
        const bool older = UpdateDelaysInStep<true> (s, start + kRun, 0, live);
        if (! (UpdateDelaysInStep<false> (s, start + kRun, live, padded) && older))
        {
            UpdateStagesInStep<true, false> (s, kept, 0, live);
            UpdateStagesInStep<false, false> (s, kept, live, padded);
            return false;
        }
        kept.start = start;
        kept.count = kRun;
        // Every live lane's taps lie at least the run behind its write (just checked).
        KeepDelays<true> (s, kept, kRun, 0, live);
        KeepDelays (s, kept, kRun, live);
        if (inside)
            UpdateStagesInStep<true, true, true> (s, kept, 0, live);
        else
            UpdateStagesInStep<true, true> (s, kept, 0, live);
        UpdateStagesInStep<false, true> (s, kept, live, padded);
        return true;
    }

    /** n samples of every lane: modulation updates whenever due, audio in between; runs
        whose delay taps read only older samples go along time a span at a time. */
    void RunBlock (LineLanes::State& s, LineLanes::Span& span, const double* u, int n)
    {
        bool inStep = AllDueTogether (s);
        const int step = static_cast<int> (hn::Lanes (hn::ScalableTag<double>()));
        const bool inside = StagesStayInside (s, s.lanes / step * step);
        // The run that holds the stages' last update, when it is not yet in their state:
        // every update after it overwrites those fields anyway, only the block's end needs it.
        const LineLanes::Span::Run* untaken = nullptr;
        for (int i = 0; i < n;)
        {
            // Plan the span: each run's updates, kept for the audio, and its positions moved on.
            std::copy (s.delayWrite.begin(), s.delayWrite.end(), span.delayWrite.begin());
            int runs = 0, planned = 0, alone = 0;
            bool aloneInStep = false; // the run by itself leaves its counters where they stand
            while (i + planned < n && runs < LineLanes::kSpanRuns)
            {
                if (inStep && n - i - planned >= kRun)
                {
                    untaken = nullptr; // the update overwrites every live stage lane
                    if (! UpdateAndKeepInStep (s, span.runs[static_cast<size_t> (runs)], planned, inside))
                    {
                        alone = kRun;
                        aloneInStep = true;
                        break;
                    }
                    untaken = &span.runs[static_cast<size_t> (runs)];
                    ++runs;
                    planned += kRun;
                    continue;
                }
                untaken = nullptr; // in step before, every live stage lane is due now
                const int run = UpdateModulations (s, n - i - planned);
                if (run > kRun || ! DelaysReadOlderSamples (s, planned + run))
                {
                    alone = run; // its updates are done: it runs by itself after the span
                    break;
                }
                KeepRun (s, span.runs[static_cast<size_t> (runs)], planned, run);
                CountSamples (s, run);
                inStep = AllDueTogether (s);
                ++runs;
                planned += run;
            }
            if (runs > 0)
                RunSpan (s, span, runs, u, i, planned);
            i += planned;
            if (alone > 0)
            {
                PrefetchAhead (s);
                RunSegment (s, u, i, alone);
                if (! aloneInStep)
                {
                    CountSamples (s, alone);
                    inStep = AllDueTogether (s);
                }
                i += alone;
            }
        }
        if (untaken != nullptr)
            TakeKeptUpdates (s, *untaken);
    }
} // namespace HWY_NAMESPACE
} // namespace Verb
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
#include <cstring>

namespace Verb
{
namespace
{
    using Kernel = void (*) (LineLanes::State&, LineLanes::Span&, const double*, int);

    Kernel KernelFor (int64_t target) noexcept
    {
#if (HWY_TARGETS & HWY_AVX2) && HWY_STATIC_TARGET != HWY_AVX2
        if (target == HWY_AVX2)
            return &N_AVX2::RunBlock;
#endif
        (void) target;
        return &HWY_NAMESPACE::RunBlock;
    }
} // namespace

bool LineLanes::Suits (const DelayLine* lines, int count) noexcept
{
    if (count < 1 || count > kMaxLanes)
        return false;
    const int stages = lines[0].diffuser.stageCount;
    for (int l = 0; l < count; ++l)
    {
        const auto& line = lines[l];
        if (line.lateStageTap || ! line.diffuserEnabled || ! line.lowShelfEnabled || ! line.highShelfEnabled
            || ! line.cutoffEnabled || line.diffuser.stageCount != stages)
            return false;
        for (size_t k = 0; k < static_cast<size_t> (stages); ++k)
        {
            const auto& stage = line.diffuser.stages[k];
            if (! stage.modulationEnabled || ! stage.interpolationEnabled || stage.bufferSize > kMaxStageRing)
                return false;
        }
    }
    return true;
}

void LineLanes::Gather (const DelayLine* lines, int lanes, int stages) noexcept
{
    // Lanes beyond the lines run on zeros, so they stay silent (and free of denormals). The
    // state is cleared only when the shape changes: every live lane's fields are read afresh
    // below, and the kernels keep the padding lanes at zero.
    if (lanes != state.lanes || stages != state.stages)
        state = State {};
    auto& s = state;
    s.lanes = lanes;
    s.stages = stages;

    // Every ring is addressed from the lowest one: they all lie in the channel's one arena.
    s.base = lanes > 0 ? lines[0].delay.delayBuffer : nullptr;
    for (size_t l = 0; l < static_cast<size_t> (lanes); ++l)
    {
        s.base = std::min (s.base, lines[l].delay.delayBuffer);
        for (size_t k = 0; k < static_cast<size_t> (stages); ++k)
            s.base = std::min (s.base, lines[l].diffuser.stages[k].delayBuffer);
    }
    const auto offset = [base = s.base] (const double* ring) { return static_cast<int64_t> (ring - base); };

    s.stageRingsHoldARun = true;
    for (size_t l = 0; l < static_cast<size_t> (s.lanes); ++l)
    {
        const auto& line = lines[l];
        s.feedback[l] = line.feedback;
        s.lastOut[l] = line.lastOut;
        s.delayStart[l] = offset (line.delay.delayBuffer);
        s.delaySize[l] = line.delay.bufferSize;
        s.delayLength[l] = line.delay.bufferSize;
        s.delayWrite[l] = line.delay.writeIndex;
        s.output[l] = line.output;
        for (size_t k = 0; k < static_cast<size_t> (s.stages); ++k)
        {
            const auto& stage = line.diffuser.stages[k];
            s.start[k][l] = offset (stage.delayBuffer);
            s.ringSize[k][l] = stage.bufferSize;
            s.ringLength[k][l] = stage.bufferSize;
            s.stageRingsHoldARun = s.stageRingsHoldARun && stage.bufferSize >= kRun;
            s.write[k][l] = stage.writeIndex;
            s.allpass[k][l] = stage.feedback;
        }
        s.delayReadA[l] = line.delay.readIndexA;
        s.delayReadB[l] = line.delay.readIndexB;
        s.delayGainA[l] = line.delay.gainA;
        s.delayGainB[l] = line.delay.gainB;
        s.delayCounter[l] = line.delay.samplesSinceUpdate;
        s.delayPhase[l] = line.delay.modPhase;
        s.delayRate[l] = line.delay.modRate;
        s.delayDepth[l] = line.delay.modAmount;
        s.delayNominal[l] = line.delay.sampleDelay;
        for (size_t k = 0; k < static_cast<size_t> (s.stages); ++k)
        {
            const auto& stage = line.diffuser.stages[k];
            s.distanceA[k][l] = stage.delayA;
            s.distanceB[k][l] = stage.delayB;
            s.gainA[k][l] = stage.gainA;
            s.gainB[k][l] = stage.gainB;
            s.counter[k][l] = stage.samplesSinceUpdate;
            s.phase[k][l] = stage.modPhase;
            s.rate[k][l] = stage.modRate;
            s.depth[k][l] = stage.modAmount;
            s.nominal[k][l] = stage.sampleDelay;
        }

        const auto& low = line.lowShelf;
        s.lowB0[l] = low.b0, s.lowB1[l] = low.b1, s.lowB2[l] = low.b2, s.lowA1[l] = low.a1, s.lowA2[l] = low.a2;
        s.lowX1[l] = low.x1, s.lowX2[l] = low.x2, s.lowY1[l] = low.y1, s.lowY2[l] = low.y2;
        const auto& high = line.highShelf;
        s.highB0[l] = high.b0, s.highB1[l] = high.b1, s.highB2[l] = high.b2;
        s.highA1[l] = high.a1, s.highA2[l] = high.a2;
        s.highX1[l] = high.x1, s.highX2[l] = high.x2, s.highY1[l] = high.y1, s.highY2[l] = high.y2;
        s.dampIn[l] = line.lowPass.inputGain;
        s.dampFeedback[l] = line.lowPass.feedback;
        s.dampState[l] = line.lowPass.output;
    }
    // Padding lanes read the first sample of the arena (with zero gains), write nothing and
    // never fall due for a modulation update.
    constexpr int64_t kNever = -(int64_t { 1 } << 40); // samples
    for (size_t l = static_cast<size_t> (lanes); l < kMaxLanes; ++l)
    {
        s.delaySize[l] = 1;
        s.delayLength[l] = 1.0;
        s.delayCounter[l] = kNever;
        for (size_t k = 0; k < kStages; ++k)
        {
            s.ringSize[k][l] = 1;
            s.ringLength[k][l] = 1.0;
            s.counter[k][l] = kNever;
        }
    }
}

void LineLanes::Scatter (DelayLine* lines) const noexcept
{
    const auto& s = state;
    for (size_t l = 0; l < static_cast<size_t> (s.lanes); ++l)
    {
        auto& line = lines[l];
        line.lastOut = s.lastOut[l];
        line.delay.writeIndex = static_cast<int> (s.delayWrite[l]);
        line.delay.readIndexA = static_cast<int> (s.delayReadA[l]);
        line.delay.readIndexB = static_cast<int> (s.delayReadB[l]);
        line.delay.gainA = s.delayGainA[l];
        line.delay.gainB = s.delayGainB[l];
        line.delay.samplesSinceUpdate = static_cast<int> (s.delayCounter[l]);
        line.delay.modPhase = s.delayPhase[l];
        for (size_t k = 0; k < static_cast<size_t> (s.stages); ++k)
        {
            auto& stage = line.diffuser.stages[k];
            stage.writeIndex = static_cast<int> (s.write[k][l]);
            stage.delayA = static_cast<int> (s.distanceA[k][l]);
            stage.delayB = static_cast<int> (s.distanceB[k][l]);
            stage.gainA = s.gainA[k][l];
            stage.gainB = s.gainB[k][l];
            stage.samplesSinceUpdate = static_cast<int> (s.counter[k][l]);
            stage.modPhase = s.phase[k][l];
            if (std::memcmp (&stage.modAmount, &s.depth[k][l], sizeof (double)) != 0)
                stage.SetModAmount (s.depth[k][l]); // cut to the delay: record it as the stage does
        }
        line.lowShelf.x1 = s.lowX1[l], line.lowShelf.x2 = s.lowX2[l];
        line.lowShelf.y1 = s.lowY1[l], line.lowShelf.y2 = s.lowY2[l];
        line.highShelf.x1 = s.highX1[l], line.highShelf.x2 = s.highX2[l];
        line.highShelf.y1 = s.highY1[l], line.highShelf.y2 = s.highY2[l];
        line.lowPass.output = s.dampState[l];
    }
}

void LineLanes::Process (DelayLine* lines, int count, const double* u, int n) noexcept
{
    const int lanes = std::clamp (count, 0, kMaxLanes);
    Gather (lines, lanes, lanes > 0 ? lines[0].diffuser.stageCount : 0);
    KernelFor (InstructionSet::Chosen()) (state, span, u, n);
    Scatter (lines);
}
} // namespace Verb
#endif
