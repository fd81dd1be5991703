/*
 * Checks that ParameterRelays offers the page one relay per processor parameter, announced in the
 * slider, combo box or toggle list according to the parameter's type. Once ParameterAttachments
 * connects them, each relay's event listener must move exactly its own parameter. The fixture
 * builds the processor, the relays over its parameters and the browser options the relays fill in,
 * so every test sees the same wiring.
 */
#include "editor/ParameterRelays.h"
#include "editor/ParameterAttachments.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
// The relay kinds as the page's library sees them: the list a relay's name
// is announced in, and the prefix of the events it answers.
struct RelayKind
{
    const char* list;
    const char* eventPrefix;
};

// Float parameters are sliders and choice parameters are combo boxes; every other parameter type
// falls through to toggles.
RelayKind expectedKind (const juce::AudioProcessorParameter& parameter)
{
    if (dynamic_cast<const juce::AudioParameterFloat*> (&parameter) != nullptr)
        return { "__juce__sliders", "__juce__slider" };
    if (dynamic_cast<const juce::AudioParameterChoice*> (&parameter) != nullptr)
        return { "__juce__comboBoxes", "__juce__comboBox" };
    return { "__juce__toggles", "__juce__toggle" };
}

class ParameterRelaysTest : public ::testing::Test
{
protected:
    // The order matters because members are built top to bottom: relays reads the processor's
    // parameters, and options reads relays.
    SelmoProcessor processor;
    ParameterRelays relays { processor.getParameters() };
    juce::WebBrowserComponent::Options options = relays.addTo ({});
};

TEST_F (ParameterRelaysTest, PageIsOfferedEveryParameterOnceUnderItsKindInHostOrder)
{
    std::map<juce::String, juce::StringArray> offered, expected;
    // Each initialisation entry pairs a list name with one parameter ID, so grouping by list keeps
    // the order in which they were added.
    for (const auto& [list, name] : options.getInitialisationData())
        offered[list].add (name.toString());
    for (auto* parameter : processor.getParameters())
        expected[expectedKind (*parameter).list].add (
            dynamic_cast<juce::RangedAudioParameter*> (parameter)->getParameterID());

    EXPECT_EQ (offered, expected);
    // These counts pin the processor's parameter layout, so adding or removing a parameter means
    // updating them too.
    EXPECT_EQ (expected["__juce__sliders"].size(), 23);
    EXPECT_EQ (expected["__juce__comboBoxes"].size(), 10);
    EXPECT_EQ (expected["__juce__toggles"].size(), 5);
}

TEST_F (ParameterRelaysTest, EachRelayMovesItsOwnParameterAndNoOther)
{
    ParameterAttachments attachments { relays };

    std::map<juce::String, juce::WebBrowserComponent::NativeEventListener> listeners;
    for (const auto& [eventId, listener] : options.getEventListeners())
        listeners[eventId.toString()] = listener;

    const auto& parameters = processor.getParameters();
    for (auto* parameter : parameters)
    {
        auto& ranged = *dynamic_cast<juce::RangedAudioParameter*> (parameter);
        SCOPED_TRACE (ranged.getParameterID().toStdString());
        const auto kind = expectedKind (ranged);
        const auto eventId = kind.eventPrefix + ranged.getParameterID();
        // A missing listener ends the test here, because indexing the map below would otherwise
        // insert and call an empty function.
        ASSERT_EQ (listeners.count (eventId), 1u);

        // Away from the default, to whichever end lies further from it.
        const float target = ranged.getDefaultValue() < 0.5f ? 1.0f : 0.0f;
        juce::var sent;
        if (juce::String (kind.list) == "__juce__toggles")
            sent = target > 0.5f;
        else if (juce::String (kind.list) == "__juce__comboBoxes")
            sent = target; // combo boxes send the normalised value
        else
            sent = ranged.convertFrom0to1 (target); // sliders send the value in the parameter's unit

        // Snapshot of every normalised value, so that any parameter the event moves besides its
        // own shows up in the check below.
        std::vector<float> before;
        for (auto* p : parameters)
            before.push_back (p->getValue());

        // Shaped like the page library's event: an object with eventType and value, handed to the
        // listener wrapped in a var.
        auto* event = new juce::DynamicObject();
        event->setProperty ("eventType", "valueChanged");
        event->setProperty ("value", sent);
        listeners[eventId](juce::var (event));

        for (int index = 0; index < parameters.size(); ++index)
        {
            // For example, a default of 0.3 expects this parameter at 1.0 and every other
            // parameter at its snapshot value.
            const float expected = parameters[index] == parameter ? target : before[(size_t) index];
            EXPECT_FLOAT_EQ (parameters[index]->getValue(), expected) << "parameter " << index;
        }
    }
}
} // namespace
