/*
 * Checks that the JSON table built by selmo::parameterTableJson from a fresh processor's
 * parameters lists every parameter at its host index, with the same id, the same name, and a kind
 * that matches its class. For sliders, the table must also give the label and the exact range.
 * Float fields are compared with exact equality after a round trip through the parsed text, so a
 * number written with too few digits fails the test.
 */
#include "state/ParameterTable.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

namespace
{
// The table is read by programs outside the plug-in; what they read back from
// its text must be what the host is given, to the last bit of each float.
TEST (ParameterTable, ReadsBackAsTheParametersTheHostSees)
{
    SelmoProcessor processor;
    const auto& parameters = processor.getParameters();
    const auto table = juce::JSON::parse (selmo::parameterTableJson (parameters))["parameters"];
    ASSERT_TRUE (table.isArray());
    ASSERT_EQ (table.size(), parameters.size());

    // JSON numbers parse as doubles. Narrowing each one back to float and comparing with ==
    // demands that the text kept every bit of the original float.
    auto asFloat = [] (const juce::var& v) { return static_cast<float> (static_cast<double> (v)); };

    for (int index = 0; index < parameters.size(); ++index)
    {
        const auto& entry = table[index];
        auto& parameter = *dynamic_cast<juce::RangedAudioParameter*> (parameters[index]);
        SCOPED_TRACE (parameter.getParameterID().toStdString());
        EXPECT_EQ (static_cast<int> (entry["index"]), index);
        EXPECT_EQ (entry["id"].toString(), parameter.getParameterID());
        EXPECT_EQ (entry["name"].toString(), parameter.getName (100));

        const auto& range = parameter.getNormalisableRange();
        const auto kind = entry["kind"].toString();
        // Any parameter that is neither a choice nor a bool, such as a float or int parameter,
        // falls through to the slider branch and must carry its full range.
        if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (&parameter))
        {
            EXPECT_EQ (kind, "combo");
            juce::StringArray items;
            // The choices are gathered in table order, so the StringArray comparison checks both
            // the names and their order.
            for (const auto& item : *entry["choices"].getArray())
                items.add (item.toString());
            EXPECT_EQ (items, choice->choices);
        }
        else if (dynamic_cast<juce::AudioParameterBool*> (&parameter) != nullptr)
        {
            EXPECT_EQ (kind, "toggle");
        }
        else
        {
            EXPECT_EQ (kind, "slider");
            EXPECT_EQ (entry["label"].toString(), parameter.getLabel());
            EXPECT_EQ (asFloat (entry["start"]), range.start);
            EXPECT_EQ (asFloat (entry["end"]), range.end);
            EXPECT_EQ (asFloat (entry["interval"]), range.interval);
            EXPECT_EQ (asFloat (entry["skew"]), range.skew);
        }
        // The default, set through the parameter, is the host's default.
        EXPECT_FLOAT_EQ (parameter.convertTo0to1 (asFloat (entry["default"])), parameter.getDefaultValue());
    }
}
} // namespace
