#pragma once

/** Marks a function whose loop carries more recursions and constants than the x86-64
    baseline's sixteen vector registers hold, so that some of them go to the stack and back
    at every sample: it is built twice, for the baseline and for x86-64-v4, whose thirty-two
    vector registers keep them all, the loader picking the build this CPU can run (so the
    audio thread never chooses at first use). Each operation rounds as written in both
    builds and a * b + c is never fused, so both give the same output to the bit. GCC on ELF
    systems only, and not under the sanitizers; elsewhere the function is built once, as usual.
    The second form adds an AVX2 build between them, for a function whose loops also run
    several samples at once and which CPUs without x86-64-v4 should still run wide; it also
    suits a function that only runs samples side by side, which x86-64-v4 takes sixteen at a
    time instead of AVX2's eight.

    SELMO_WIDE_WITHOUT_X86_64_V4 leaves every x86-64-v4 build out, so that on a CPU that has
    x86-64-v4 the loader picks the AVX2 builds, which most users' CPUs run: the tests run once
    more in such a build (cmake/OtherCpuTests.cmake). */
#if defined(__GNUC__) && ! defined(__clang__) && defined(__x86_64__) && defined(__ELF__) \
    && ! defined(__SANITIZE_ADDRESS__) && ! defined(__SANITIZE_THREAD__)
// Also for a function written out by hand for each instruction set, the loader choosing.
#define SELMO_WIDE_TARGET_VERSIONS 1
#if defined(SELMO_WIDE_WITHOUT_X86_64_V4)
#define SELMO_WIDE_X86_64_V4_VERSIONS 0
#define SELMO_WIDE_REGISTER_CLONES
#define SELMO_WIDE_REGISTER_AND_VECTOR_CLONES __attribute__ ((target_clones ("avx2", "default")))
#else
#define SELMO_WIDE_X86_64_V4_VERSIONS 1
#define SELMO_WIDE_REGISTER_CLONES __attribute__ ((target_clones ("arch=x86-64-v4", "default")))
#define SELMO_WIDE_REGISTER_AND_VECTOR_CLONES __attribute__ ((target_clones ("arch=x86-64-v4", "avx2", "default")))
#endif
#else
#define SELMO_WIDE_TARGET_VERSIONS 0
#define SELMO_WIDE_X86_64_V4_VERSIONS 0
#define SELMO_WIDE_REGISTER_AND_VECTOR_CLONES
#define SELMO_WIDE_REGISTER_CLONES
#endif
