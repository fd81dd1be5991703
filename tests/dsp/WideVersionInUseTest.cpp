#include "dsp/WideVersionInUse.h"
#include "reverb/InstructionSet.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace
{
/** The build the loader should pick: the one the test run names, else the widest this CPU runs. */
std::string expectedWideVersion()
{
    if (const char* named = std::getenv ("SELMO_EXPECT_WIDE_VERSION"))
        return named;
#if defined(__GNUC__) && ! defined(__clang__) && defined(__x86_64__) && defined(__ELF__) \
    && ! defined(__SANITIZE_ADDRESS__) && ! defined(__SANITIZE_THREAD__)
    __builtin_cpu_init();
    if (__builtin_cpu_supports ("x86-64-v4"))
        return "x86-64-v4";
    if (__builtin_cpu_supports ("avx2"))
        return "avx2";
#endif
    return "baseline";
}

bool cpuRunsAvx2()
{
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2");
#else
    return false;
#endif
}
} // namespace

// The test build with the x86-64-v4 versions left out must really run the AVX2 ones, or its
// golden renders and lane tests say nothing about them; the main build runs the widest.
TEST (WideVersionInUse, TheLoaderPicksTheExpectedBuilds)
{
    const auto expected = expectedWideVersion();
    if (expected == "avx2" && ! cpuRunsAvx2())
    {
        GTEST_SKIP() << "this CPU has no AVX2, so its builds cannot run here";
    }

    EXPECT_EQ (selmo::wideVersionInUse(), expected);
    if (expected == "avx2")
    {
        EXPECT_STREQ (Verb::InstructionSet::Name(), "AVX2") << "the reverb's kernels";
    }
}
