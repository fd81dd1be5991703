#pragma once

/** Marks a plain C++ function whose loops run several samples at once to be built twice, for
    the x86-64 baseline and for AVX2, the loader picking the build this CPU can run (so the
    audio thread never chooses at first use). Each operation rounds as written in both builds
    and a * b + c is never fused, so both give the same output to the bit: AVX2 only halves
    the instructions of the loops that run side by side. The reverb's SIMD kernels choose
    their instruction set themselves (InstructionSet); a pinned choice does not reach these.
    GCC on ELF systems only, and not under the sanitizers; elsewhere the function is built
    once, as usual. */
#if defined(__GNUC__) && ! defined(__clang__) && defined(__x86_64__) && defined(__ELF__) \
    && ! defined(__SANITIZE_ADDRESS__) && ! defined(__SANITIZE_THREAD__)
#define SELMO_WIDE_VECTOR_CLONES __attribute__ ((target_clones ("avx2", "default")))
#else
#define SELMO_WIDE_VECTOR_CLONES
#endif
