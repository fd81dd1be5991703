#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <memory>
#include <variant>
#include <vector>

/** One web relay per parameter of the processor, named by the parameter's ID
    (the page finds it by that name) and of the kind the parameter needs: a
    slider relay for a float, a combo-box relay for a choice, a toggle relay
    for a switch. Built from the processor's own parameters, so the page is
    offered exactly what the host sees.

    The web view takes its options from the relays and keeps pointers to them:
    build these before it and destroy them after it. Message thread only. */
class ParameterRelays
{
public:
    using Relay = std::variant<std::unique_ptr<juce::WebSliderRelay>, std::unique_ptr<juce::WebComboBoxRelay>,
                               std::unique_ptr<juce::WebToggleButtonRelay>>;

    /** A parameter and the relay that carries it to the page. */
    struct Binding
    {
        juce::RangedAudioParameter& parameter;
        Relay relay;
    };

    explicit ParameterRelays (const juce::Array<juce::AudioProcessorParameter*>& parameters);

    /** The options with every relay's added, in host order. */
    juce::WebBrowserComponent::Options addTo (juce::WebBrowserComponent::Options options);

    /** The bindings in host order. */
    std::vector<Binding>& bindings() noexcept { return relays; }

private:
    std::vector<Binding> relays;

    JUCE_DECLARE_NON_COPYABLE (ParameterRelays)
};
