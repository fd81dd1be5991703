#pragma once

#include "reverb/AllpassDiffuser.h"

#include <cstdint>
#include <vector>

/** length samples of uniform noise in -0.5 .. 0.5 from a small generator that state carries on. */
inline std::vector<double> noiseBlock (int length, uint32_t& state)
{
    std::vector<double> block (static_cast<size_t> (length));
    for (auto& x : block)
    {
        state = state * 1664525u + 1013904223u;
        x = static_cast<double> (state >> 8) / 16777216.0 - 0.5;
    }
    return block;
}

/** Stage settings of a diffuser whose every stage is modulated and interpolated, so that its
    stages run in step; stage k gets feedback + k feedbackStep and rate + k rateStep. */
struct ModulatedStages
{
    int stageCount, delay;
    double depth, feedback, feedbackStep, rate, rateStep;

    void applyTo (Verb::AllpassDiffuser& diffuser) const
    {
        diffuser.SetStageCount (stageCount);
        diffuser.SetDelay (delay);
        for (size_t k = 0; k < diffuser.stages.size(); ++k)
        {
            auto& stage = diffuser.stages[k];
            stage.modulationEnabled = true;
            stage.interpolationEnabled = true;
            stage.feedback = feedback + feedbackStep * static_cast<double> (k);
            stage.SetModAmount (depth);
            stage.modRate = rate + rateStep * static_cast<double> (k);
        }
    }
};
