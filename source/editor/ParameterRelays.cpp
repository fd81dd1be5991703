/*
 * Turns each processor parameter into a binding whose relay kind follows selmo::kindOf, and folds
 * every relay's options into the web view's options. Parameters that are not ranged are skipped,
 * so the bindings can be fewer than the parameters.
 */
#include "ParameterRelays.h"

#include "state/ParameterKind.h"

namespace
{
ParameterRelays::Relay makeRelay (const juce::RangedAudioParameter& parameter)
{
    const auto& id = parameter.getParameterID();
    switch (selmo::kindOf (parameter))
    {
        case selmo::ParameterKind::combo:
            return std::make_unique<juce::WebComboBoxRelay> (id);
        case selmo::ParameterKind::toggle:
            return std::make_unique<juce::WebToggleButtonRelay> (id);
        // Sliders leave the switch, so the slider relay is also what any value outside the three
        // cases gets.
        case selmo::ParameterKind::slider:
            break;
    }
    return std::make_unique<juce::WebSliderRelay> (id);
}
} // namespace

ParameterRelays::ParameterRelays (const juce::Array<juce::AudioProcessorParameter*>& parameters)
{
    for (auto* parameter : parameters)
    {
        // Every parameter of the layout has an ID; one without could not be
        // named to the page, so it gets no relay.
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        // Stops a debug build; a release build skips the parameter.
        jassert (ranged != nullptr);
        if (ranged != nullptr)
            relays.push_back ({ *ranged, makeRelay (*ranged) });
    }
}

juce::WebBrowserComponent::Options ParameterRelays::addTo (juce::WebBrowserComponent::Options options)
{
    for (auto& binding : relays)
        options = std::visit ([&options] (auto& relay) { return options.withOptionsFrom (*relay); }, binding.relay);
    return options;
}
