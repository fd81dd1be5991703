#pragma once

#include "ModulatedAllpass.h"

namespace Verb
{
/** Runs allpass stages that are all modulated and interpolated and fall due for their
    modulation updates together (an in-step diffuser): one update interval at a time, every
    stage over the run in turn, the run held in SIMD registers from stage to stage. Each
    stage sees the same samples and goes through the same operations, in the same order, as
    its own sample-by-sample code gives it; only the order between the stages' independent
    rings changes. A stage whose run cannot go straight through its ring (a ring end within
    the run, a tap closer than the run) goes through its own code for that run.

    Runs with the reverb's one instruction-set choice (InstructionSet); never allocates. */
class InStepStages
{
public:
    static constexpr int kMaxStages = 8;

    /** n samples of input through the first count (1 .. kMaxStages) stages in turn into
        output (n at most every stage's output size). */
    static void Process (ModulatedAllpass* stages, int count, const double* input, double* output, int n) noexcept;
};
} // namespace Verb
