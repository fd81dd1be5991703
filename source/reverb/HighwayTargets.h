#pragma once

// Include before any Highway header. The reverb's SIMD kernels are compiled once for the
// x86-64 baseline and once for AVX2 (with FMA, which this code never uses: contraction is
// off for the reverb, so a * b + c stays a rounded product and a rounded sum on every
// instruction set). Wider sets add nothing for a dozen lanes or an eight-sample run; the
// older SSE levels are covered by the baseline. Every kernel and the instruction-set
// choice see the same list, so they agree on which builds exist.
#ifndef HWY_DISABLED_TARGETS
#define HWY_DISABLED_TARGETS (HWY_SSSE3 | HWY_SSE4 | HWY_AVX3 | HWY_AVX3_DL)
#endif
