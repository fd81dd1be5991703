#include "CubicReads.h"
#include "CatmullRom.h"
#include "ShimmerGrains.h"
#include "WideRegisterClones.h"

#if SELMO_WIDE_TARGET_VERSIONS
#include <immintrin.h>
#endif

// The gathering path is kept inline in each version, so that it is built for each one's
// instruction set. GCC needs telling; elsewhere the compiler decides.
#if defined(__GNUC__) && ! defined(__clang__)
#define SELMO_CUBIC_ALWAYS_INLINE __attribute__ ((always_inline))
#else
#define SELMO_CUBIC_ALWAYS_INLINE
#endif

namespace selmo::catmull_rom
{
namespace
{
    constexpr int kRun = ShimmerGrains::kMaxRun; // reads gathered through memory at once

    /** Gathered four samples per read into memory, then the cubics side by side. */
    SELMO_CUBIC_ALWAYS_INLINE inline void gatheredCubics (const float* ring, const int* indices, const float* fractions,
                                                          int count, float* out) noexcept
    {
        for (int start = 0; start < count; start += kRun)
        {
            const int n = count - start < kRun ? count - start : kRun;
            Quad quads[kRun];
            gatherInside (ring, indices + start, n, quads);
            cubicRun (quads, fractions + start, n, out + start);
        }
    }

#if SELMO_WIDE_X86_64_V4_VERSIONS
    __attribute__ ((target ("arch=x86-64-v4"))) inline __m512 fourQuads (const float* ring, const int* indices,
                                                                         int first) noexcept
    {
        // Reads first, first + 4, first + 8 and first + 12, one to each 128-bit lane.
        __m512 v = _mm512_zextps128_ps512 (_mm_loadu_ps (ring + indices[first] - 1));
        v = _mm512_insertf32x4 (v, _mm_loadu_ps (ring + indices[first + 4] - 1), 1);
        v = _mm512_insertf32x4 (v, _mm_loadu_ps (ring + indices[first + 8] - 1), 2);
        return _mm512_insertf32x4 (v, _mm_loadu_ps (ring + indices[first + 12] - 1), 3);
    }

    /** cubic() on sixteen lanes, in its steps. */
    __attribute__ ((target ("arch=x86-64-v4"))) inline __m512 cubics (__m512 y0, __m512 y1, __m512 y2, __m512 y3,
                                                                      __m512 f) noexcept
    {
        const __m512 half = _mm512_set1_ps (0.5f);
        const __m512 c1 = _mm512_mul_ps (half, _mm512_sub_ps (y2, y0));
        __m512 c2 = _mm512_sub_ps (y0, _mm512_mul_ps (_mm512_set1_ps (2.5f), y1));
        c2 = _mm512_add_ps (c2, _mm512_mul_ps (_mm512_set1_ps (2.0f), y2));
        c2 = _mm512_sub_ps (c2, _mm512_mul_ps (half, y3));
        const __m512 c3 = _mm512_add_ps (_mm512_mul_ps (half, _mm512_sub_ps (y3, y0)),
                                         _mm512_mul_ps (_mm512_set1_ps (1.5f), _mm512_sub_ps (y1, y2)));
        __m512 v = _mm512_add_ps (_mm512_mul_ps (c3, f), c2);
        v = _mm512_add_ps (_mm512_mul_ps (v, f), c1);
        return _mm512_add_ps (_mm512_mul_ps (v, f), y1);
    }

    /** Sixteen reads from `first` on: lane i of a holds read 4i, of b read 4i + 1, of c 4i + 2,
        of d 4i + 3, and a 4 x 4 transpose within each lane then leaves the neighbours of reads
        4i..4i + 3 in lane i of y0..y3, in order. */
    __attribute__ ((target ("arch=x86-64-v4"))) inline __m512 sixteenCubics (const float* ring, const int* indices,
                                                                             const float* fractions, int first) noexcept
    {
        const __m512 a = fourQuads (ring, indices, first);
        const __m512 b = fourQuads (ring, indices, first + 1);
        const __m512 c = fourQuads (ring, indices, first + 2);
        const __m512 d = fourQuads (ring, indices, first + 3);
        // (The zero-masked forms with every lane kept: the plain ones start from an undefined
        // register, which GCC warns about.)
        constexpr auto all = (__mmask16) 0xffff;
        const __m512 abLow = _mm512_maskz_unpacklo_ps (all, a, b), abHigh = _mm512_maskz_unpackhi_ps (all, a, b);
        const __m512 cdLow = _mm512_maskz_unpacklo_ps (all, c, d), cdHigh = _mm512_maskz_unpackhi_ps (all, c, d);
        const __m512 y0 = _mm512_shuffle_ps (abLow, cdLow, 0x44);
        const __m512 y1 = _mm512_shuffle_ps (abLow, cdLow, 0xee);
        const __m512 y2 = _mm512_shuffle_ps (abHigh, cdHigh, 0x44);
        const __m512 y3 = _mm512_shuffle_ps (abHigh, cdHigh, 0xee);
        return cubics (y0, y1, y2, y3, _mm512_loadu_ps (fractions + first));
    }

    __attribute__ ((target ("arch=x86-64-v4"))) void cubicsInsideWide (const float* ringL, const float* ringR,
                                                                       const int* indices, const float* fractions,
                                                                       int count, float* outL, float* outR) noexcept
    {
        // Both channels in one loop, so that the reads of both are under way together.
        constexpr int kLanes = 16;
        int j = 0;
        for (; j + kLanes <= count; j += kLanes)
        {
            _mm512_storeu_ps (outL + j, sixteenCubics (ringL, indices, fractions, j));
            _mm512_storeu_ps (outR + j, sixteenCubics (ringR, indices, fractions, j));
        }
        gatheredCubics (ringL, indices + j, fractions + j, count - j, outL + j);
        gatheredCubics (ringR, indices + j, fractions + j, count - j, outR + j);
    }
#endif

#if SELMO_WIDE_TARGET_VERSIONS
    __attribute__ ((target ("avx2"))) void cubicsInsideAvx2 (const float* ringL, const float* ringR, const int* indices,
                                                             const float* fractions, int count, float* outL,
                                                             float* outR) noexcept
    {
        gatheredCubics (ringL, indices, fractions, count, outL);
        gatheredCubics (ringR, indices, fractions, count, outR);
    }
#endif

    void cubicsInsideBaseline (const float* ringL, const float* ringR, const int* indices, const float* fractions,
                               int count, float* outL, float* outR) noexcept
    {
        gatheredCubics (ringL, indices, fractions, count, outL);
        gatheredCubics (ringR, indices, fractions, count, outR);
    }

    using Cubics = void (*) (const float*, const float*, const int*, const float*, int, float*, float*) noexcept;
} // namespace

#if SELMO_WIDE_TARGET_VERSIONS
// The loader asks once which version this CPU runs (so the audio thread never chooses at first
// use). Versions chosen by their target attributes alone lose the choice when inlined into a
// caller, hence a resolver of our own.
extern "C" Cubics selmoChooseCubicsInside() noexcept
{
    __builtin_cpu_init();
#if SELMO_WIDE_X86_64_V4_VERSIONS
    if (__builtin_cpu_supports ("x86-64-v4"))
        return cubicsInsideWide;
#endif
    if (__builtin_cpu_supports ("avx2"))
        return cubicsInsideAvx2;
    return cubicsInsideBaseline;
}

void cubicsInside (const float* ringL, const float* ringR, const int* indices, const float* fractions, int count,
                   float* outL, float* outR) noexcept __attribute__ ((ifunc ("selmoChooseCubicsInside")));
#else
void cubicsInside (const float* ringL, const float* ringR, const int* indices, const float* fractions, int count,
                   float* outL, float* outR) noexcept
{
    cubicsInsideBaseline (ringL, ringR, indices, fractions, count, outL, outR);
}
#endif
} // namespace selmo::catmull_rom
