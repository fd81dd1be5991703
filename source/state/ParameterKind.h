#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace selmo
{
/** How the page shows a parameter and which web relay binds it: a float is a
    slider, a choice a combo box, a switch a toggle. */
enum class ParameterKind
{
    slider,
    combo,
    toggle
};

/** The kind of one of the processor's parameters, read from its class. */
ParameterKind kindOf (const juce::AudioProcessorParameter&);

/** The kind's name in the parameter table: "slider", "combo" or "toggle". */
const char* nameOf (ParameterKind);
} // namespace selmo
