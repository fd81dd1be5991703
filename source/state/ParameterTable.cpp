/*
 * Turns the processor's parameters into JSON-ready vars. describeParameters keeps only
 * RangedAudioParameter entries, in the order given, and describe builds one object for each, with
 * fields that depend on its kind. Float values are written as the shortest decimal that reads back
 * as the same float, so readers see the literals the layout declares. parameterTableJson wraps the
 * array under "parameters" and serialises it.
 */
#include "ParameterTable.h"

#include "ParameterKind.h"

#include <charconv>

namespace selmo
{
namespace
{
    // A float widened to double reads 0.10000000149011612 for 0.1; the
    // shortest decimal that reads back as the same float is what the layout
    // declares, and what a reader compares with.
    double shortestDecimal (float value)
    {
        char text[32] = {};
        // With no precision, to_chars writes the shortest text that reads back as the same float,
        // e.g. "0.1" for 0.1f; only the written characters are passed on.
        const auto written = std::to_chars (std::begin (text), std::end (text), value);
        return juce::String (text, (size_t) (written.ptr - text)).getDoubleValue();
    }

    // A choice's default as its index and a switch's as 0 or 1, both whole numbers.
    juce::var defaultInOwnUnit (const juce::RangedAudioParameter& parameter, ParameterKind kind)
    {
        const auto& range = parameter.getNormalisableRange();
        // The default is stored normalised, so it is mapped back into the parameter's own range. A
        // slider's is snapped to its interval. A choice's or switch's is rounded, so syncDiv's
        // default reads back as 4, not as something like 3.9999.
        const auto value = range.convertFrom0to1 (parameter.getDefaultValue());
        if (kind == ParameterKind::slider)
            return shortestDecimal (range.snapToLegalValue (value));
        return juce::roundToInt (value);
    }

    juce::var describe (const juce::RangedAudioParameter& parameter)
    {
        const auto kind = kindOf (parameter);
        // The reference-counted DynamicObject is owned by the var that is returned.
        auto* entry = new juce::DynamicObject();
        entry->setProperty ("index", parameter.getParameterIndex());
        entry->setProperty ("id", parameter.getParameterID());
        entry->setProperty ("name", parameter.getName (100));
        entry->setProperty ("kind", nameOf (kind));

        if (kind == ParameterKind::slider)
        {
            const auto& range = parameter.getNormalisableRange();
            entry->setProperty ("label", parameter.getLabel());
            entry->setProperty ("start", shortestDecimal (range.start));
            entry->setProperty ("end", shortestDecimal (range.end));
            entry->setProperty ("interval", shortestDecimal (range.interval));
            entry->setProperty ("skew", shortestDecimal (range.skew));
        }
        if (auto* choice = dynamic_cast<const juce::AudioParameterChoice*> (&parameter))
            entry->setProperty ("choices", choice->choices);

        entry->setProperty ("default", defaultInOwnUnit (parameter, kind));
        return entry;
    }
} // namespace

juce::var describeParameters (const juce::Array<juce::AudioProcessorParameter*>& parameters)
{
    juce::Array<juce::var> entries;
    for (auto* parameter : parameters)
        if (auto* ranged = dynamic_cast<const juce::RangedAudioParameter*> (parameter))
            entries.add (describe (*ranged));
    return entries;
}

juce::String parameterTableJson (const juce::Array<juce::AudioProcessorParameter*>& parameters)
{
    auto* table = new juce::DynamicObject();
    table->setProperty ("parameters", describeParameters (parameters));
    return juce::JSON::toString (juce::var (table));
}
} // namespace selmo
