#pragma once

/** Marks a function whose loop carries more recursions and constants than the x86-64
    baseline's sixteen vector registers hold, so that some of them go to the stack and back
    at every sample: it is built twice, for the baseline and for x86-64-v4, whose thirty-two
    vector registers keep them all, the loader picking the build this CPU can run (so the
    audio thread never chooses at first use). Each operation rounds as written in both
    builds and a * b + c is never fused, so both give the same output to the bit. GCC on ELF
    systems only, and not under the sanitizers; elsewhere the function is built once, as usual.
    The second form adds an AVX2 build between them, for a function whose loops also run
    several samples at once and which CPUs without x86-64-v4 should still run wide. */
#if defined(__GNUC__) && ! defined(__clang__) && defined(__x86_64__) && defined(__ELF__) \
    && ! defined(__SANITIZE_ADDRESS__) && ! defined(__SANITIZE_THREAD__)
#define SELMO_WIDE_REGISTER_CLONES __attribute__ ((target_clones ("arch=x86-64-v4", "default")))
#define SELMO_WIDE_REGISTER_AND_VECTOR_CLONES __attribute__ ((target_clones ("arch=x86-64-v4", "avx2", "default")))
#else
#define SELMO_WIDE_REGISTER_AND_VECTOR_CLONES
#define SELMO_WIDE_REGISTER_CLONES
#endif
