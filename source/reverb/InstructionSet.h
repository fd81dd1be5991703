#pragma once

#include <cstdint>
#include <vector>

namespace Verb
{
/** The one instruction set that every SIMD kernel of the reverb runs with: the widest the
    CPU offers among the baseline and AVX2, chosen when the library loads (so the audio
    thread never runs a first-use initialisation). Tests may pin one; the kernels read the
    choice once per call. Targets are Highway's target bits. */
class InstructionSet
{
public:
    /** Instruction sets that this build can run on this machine, the baseline first. */
    static std::vector<int64_t> Available();
    /** Pins one instruction set for every later kernel call in the process (0: the best). */
    static void Use (int64_t target) noexcept;
    /** The instruction set the kernels run with now. */
    static int64_t Chosen() noexcept;
    /** Name of the instruction set the kernels run with now. */
    static const char* Name() noexcept;
};
} // namespace Verb
