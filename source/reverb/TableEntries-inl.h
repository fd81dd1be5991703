// Included by the reverb's SIMD kernels once per instruction set (after HighwayTargets.h and
// <hwy/highway.h>), as Highway's per-target headers are.
#if defined(SELMO_REVERB_TABLE_ENTRIES_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef SELMO_REVERB_TABLE_ENTRIES_INL_H_
#undef SELMO_REVERB_TABLE_ENTRIES_INL_H_
#else
#define SELMO_REVERB_TABLE_ENTRIES_INL_H_
#endif

#include <hwy/highway.h>

#include "reverb/TruncatedInside-inl.h"

#include <cstdint>

HWY_BEFORE_NAMESPACE();
namespace Verb
{
namespace HWY_NAMESPACE
{
    /** table[position] for every lane, position truncated toward zero (every lane within
        the table, NaN excluded). With four lanes, four plain loads put together: on the CPUs
        this runs on they finish sooner than a gather, which the modulation updates otherwise
        spend most of their time waiting on. */
    template <class D>
    HWY_INLINE hwy::HWY_NAMESPACE::VFromD<D> TableEntries (D d, const double* table,
                                                           hwy::HWY_NAMESPACE::VFromD<D> position)
    {
        namespace hn = hwy::HWY_NAMESPACE;
#if HWY_TARGET == HWY_AVX2
        if constexpr (hn::MaxLanes (D()) == 4)
        {
            (void) d;
            // As unsigned 32-bit values the indices need no widening before the loads.
            const __m128i index = TruncatedInside (hn::Rebind<int32_t, D>(), position).raw;
            const auto at0 = static_cast<uint32_t> (_mm_cvtsi128_si32 (index));
            const auto at1 = static_cast<uint32_t> (_mm_extract_epi32 (index, 1));
            const auto at2 = static_cast<uint32_t> (_mm_extract_epi32 (index, 2));
            const auto at3 = static_cast<uint32_t> (_mm_extract_epi32 (index, 3));
            const __m128d low = _mm_loadh_pd (_mm_load_sd (table + at0), table + at1);
            const __m128d high = _mm_loadh_pd (_mm_load_sd (table + at2), table + at3);
            return hn::VFromD<D> { _mm256_insertf128_pd (_mm256_castpd128_pd256 (low), high, 1) };
        }
        else
#endif
        {
            const hn::Rebind<int32_t, D> d32;
            return hn::GatherIndex (d, table, hn::PromoteTo (hn::RebindToSigned<D>(), TruncatedInside (d32, position)));
        }
    }

} // namespace HWY_NAMESPACE
} // namespace Verb
HWY_AFTER_NAMESPACE();

#endif
