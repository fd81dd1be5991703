#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace selmo
{
/** The processor's parameters as plain data, in host order: for each its
    index, ID, name, kind ("slider", "combo" or "toggle"), unit label, range
    (start, end, interval, skew), default in its own unit (a choice's as its
    index, a switch's as 0 or 1) and a choice's items.

    The build writes this as JSON (tools/ParameterTableWriter.cpp), and the
    page's tests and the preset generator read that file instead of keeping
    copies of the layout. Numbers keep the single-precision values the
    parameters hold, written as the shortest decimals that read back as them
    (0.1, not 0.10000000149011612). */
juce::var describeParameters (const juce::Array<juce::AudioProcessorParameter*>& parameters);

/** describeParameters as JSON text, under the key "parameters". */
juce::String parameterTableJson (const juce::Array<juce::AudioProcessorParameter*>& parameters);
} // namespace selmo
