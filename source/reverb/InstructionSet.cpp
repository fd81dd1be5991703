#include "reverb/HighwayTargets.h"

#include <hwy/highway.h>

#include "reverb/InstructionSet.h"

#include <atomic>

namespace Verb
{
namespace
{
    constexpr int64_t kBaseline = HWY_STATIC_TARGET;
#if (HWY_TARGETS & HWY_AVX2) && HWY_STATIC_TARGET != HWY_AVX2
    constexpr bool kHasAvx2Kernels = true;
#else
    constexpr bool kHasAvx2Kernels = false;
#endif

    bool CpuRunsAvx2() noexcept
    {
#if HWY_ARCH_X86 && (defined(__GNUC__) || defined(__clang__))
        // Everything the AVX2 builds of the kernels may use.
        __builtin_cpu_init(); // may run from a static initialiser, before the CPU model is read
        return __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma") && __builtin_cpu_supports ("bmi")
               && __builtin_cpu_supports ("bmi2");
#else
        return false;
#endif
    }

    int64_t BestTarget() noexcept { return kHasAvx2Kernels && CpuRunsAvx2() ? HWY_AVX2 : kBaseline; }

    // Chosen when the library loads, so the audio thread never runs a first-use initialisation.
    std::atomic<int64_t> chosenTarget { BestTarget() };
} // namespace

std::vector<int64_t> InstructionSet::Available()
{
    std::vector<int64_t> sets { kBaseline };
    if (kHasAvx2Kernels && CpuRunsAvx2())
        sets.push_back (HWY_AVX2);
    return sets;
}

void InstructionSet::Use (int64_t target) noexcept
{
    const auto available = target == HWY_AVX2 ? kHasAvx2Kernels && CpuRunsAvx2() : target == kBaseline;
    chosenTarget.store (available ? target : BestTarget());
}

int64_t InstructionSet::Chosen() noexcept { return chosenTarget.load (std::memory_order_relaxed); }

const char* InstructionSet::Name() noexcept { return hwy::TargetName (Chosen()); }
} // namespace Verb
