/*
 * Caches, once at construction, a pointer to each parameter's raw value and its range limits in
 * the order of parameterIDsInOrder(), so raw(), isOn() and choice() can index both vectors by
 * ParamIndex. readBlockStart() then reads the block's values through those readers and turns
 * percentages into fractions.
 */
#include "ParameterSnapshot.h"

#include "state/Parameters.h"

namespace selmo
{
ParameterSnapshot::ParameterSnapshot (juce::AudioProcessorValueTreeState& state)
{
    for (const auto& id : parameterIDsInOrder())
    {
        auto* value = state.getRawParameterValue (id);
        auto* parameter = state.getParameter (id);
        jassert (value != nullptr && parameter != nullptr);
        // values and ranges grow together, so entry i of each belongs to the same parameter.
        values.push_back (value);

        const auto& range = parameter->getNormalisableRange();
        // The range's own conversion, unlike the parameter's, does not round to the step.
        ranges.push_back ({ range.start, range.end, range.convertFrom0to1 (parameter->getDefaultValue()) });
    }
}

BlockParameters ParameterSnapshot::readBlockStart() const noexcept
{
    using namespace ParamIndex;
    constexpr float kPercentToUnit = 0.01f;

    BlockParameters p;
    // Every read goes through raw(), so a NaN reads as the default and 60 % becomes 0.6.
    p.spin = raw (spin) * kPercentToUnit;
    p.speed = raw (speed);
    p.power = raw (power) * kPercentToUnit;
    p.mix = raw (mix) * kPercentToUnit;
    p.lfoWave = choice (lfoWave);
    p.tempoSync = isOn (tempoSync);
    p.syncDiv = choice (syncDiv);
    p.mode = choice (mode);
    p.panRange = raw (panRange) * kPercentToUnit;
    p.filterRange = raw (filterRange) * kPercentToUnit;
    p.dopplerRange = raw (dopplerRange) * kPercentToUnit;
    p.save = raw (save) * kPercentToUnit;
    p.keeperPos = raw (keeperPos);
    p.background = choice (background);
    p.voicing = choice (voicing);
    p.pencilActive = isOn (pencilActive);
    p.loft = raw (loft) * kPercentToUnit;
    return p;
}
} // namespace selmo
