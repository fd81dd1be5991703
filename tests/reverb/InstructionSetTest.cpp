#include "PinnedInstructionSet.h"

#include <gtest/gtest.h>
#include <hwy/detect_targets.h>

#include <set>
#include <string>

using Verb::InstructionSet;

// Every instruction set the machine offers can be pinned, each under its own name, and
// asking for the best (0) or for a set this build cannot run gives the widest available.
TEST (InstructionSet, PinsEachAvailableSetAndFallsBackToTheBest)
{
    const auto available = InstructionSet::Available();
    ASSERT_FALSE (available.empty());
    const auto best = available.back();
    EXPECT_EQ (InstructionSet::Chosen(), best) << "chosen when the library loads";

    std::set<std::string> names;
    for (const auto target : available)
    {
        PinnedInstructionSet pinned (target);
        EXPECT_EQ (InstructionSet::Chosen(), target);
        names.insert (InstructionSet::Name());
    }
    EXPECT_EQ (names.size(), available.size());

    // HWY_AVX3 (AVX-512): a set the kernels are never built for.
    for (const int64_t unusable : { int64_t { 0 }, int64_t { HWY_AVX3 }, int64_t { -1 } })
    {
        PinnedInstructionSet pinned (unusable);
        EXPECT_EQ (InstructionSet::Chosen(), best) << "asked for " << unusable;
    }
}
