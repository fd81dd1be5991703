/*
 * Sorts a parameter into combo, toggle or slider by its runtime class, and gives each kind its
 * name for the parameter table.
 */
#include "ParameterKind.h"

namespace selmo
{
ParameterKind kindOf (const juce::AudioProcessorParameter& parameter)
{
    // Anything that is neither a choice nor a bool, float parameters included, falls through to
    // slider.
    if (dynamic_cast<const juce::AudioParameterChoice*> (&parameter) != nullptr)
        return ParameterKind::combo;
    if (dynamic_cast<const juce::AudioParameterBool*> (&parameter) != nullptr)
        return ParameterKind::toggle;
    return ParameterKind::slider;
}

const char* nameOf (ParameterKind kind)
{
    switch (kind)
    {
        case ParameterKind::combo:
            return "combo";
        case ParameterKind::toggle:
            return "toggle";
        case ParameterKind::slider:
            break;
    }
    return "slider";
}
} // namespace selmo
