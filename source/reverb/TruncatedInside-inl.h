// Included by the reverb's SIMD kernels once per instruction set (after HighwayTargets.h and
// <hwy/highway.h>), as Highway's per-target headers are.
#if defined(SELMO_REVERB_TRUNCATED_INSIDE_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef SELMO_REVERB_TRUNCATED_INSIDE_INL_H_
#undef SELMO_REVERB_TRUNCATED_INSIDE_INL_H_
#else
#define SELMO_REVERB_TRUNCATED_INSIDE_INL_H_
#endif

#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace Verb
{
namespace HWY_NAMESPACE
{
    /** Each lane of x truncated toward zero into 32 bits, for lanes already held inside the
        32-bit range with NaN gone (ring lengths, table positions): the CPU's own conversion,
        without the saturation DemoteTo adds for lanes outside it. */
    template <class D32, class V>
    HWY_INLINE hwy::HWY_NAMESPACE::VFromD<D32> TruncatedInside (D32 d32, V x)
    {
        namespace hn = hwy::HWY_NAMESPACE;
#if HWY_TARGET == HWY_AVX2
        if constexpr (hn::MaxLanes (D32()) == 4)
        {
            (void) d32;
            return hn::VFromD<D32> { _mm256_cvttpd_epi32 (x.raw) };
        }
        else
#endif
        {
            return hn::DemoteTo (d32, x);
        }
    }
} // namespace HWY_NAMESPACE
} // namespace Verb
HWY_AFTER_NAMESPACE();

#endif
