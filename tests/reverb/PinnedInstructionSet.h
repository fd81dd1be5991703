#pragma once

#include "reverb/InstructionSet.h"

/** Pins one instruction set for the reverb's kernels for the lifetime of the object, then
    returns to the best. */
struct PinnedInstructionSet
{
    explicit PinnedInstructionSet (int64_t target) { Verb::InstructionSet::Use (target); }
    ~PinnedInstructionSet() { Verb::InstructionSet::Use (0); }
    PinnedInstructionSet (const PinnedInstructionSet&) = delete;
    PinnedInstructionSet& operator= (const PinnedInstructionSet&) = delete;
};
