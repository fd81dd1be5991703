/*
 * Builds one attachment per binding by visiting its relay variant: overload resolution on the
 * relay's type picks the matching attachment kind, whose unique pointer becomes an Attachment.
 */
#include "ParameterAttachments.h"

namespace
{
using Binding = ParameterRelays::Binding;

auto attach (juce::RangedAudioParameter& parameter, juce::WebSliderRelay& relay)
{
    // The null third argument is the undo manager.
    return std::make_unique<juce::WebSliderParameterAttachment> (parameter, relay, nullptr);
}

auto attach (juce::RangedAudioParameter& parameter, juce::WebComboBoxRelay& relay)
{
    return std::make_unique<juce::WebComboBoxParameterAttachment> (parameter, relay, nullptr);
}

auto attach (juce::RangedAudioParameter& parameter, juce::WebToggleButtonRelay& relay)
{
    return std::make_unique<juce::WebToggleButtonParameterAttachment> (parameter, relay, nullptr);
}
} // namespace

ParameterAttachments::ParameterAttachments (ParameterRelays& relays)
{
    // Attachments are made in the bindings' order.
    for (auto& binding : relays.bindings())
        attachments.push_back (std::visit (
            [&binding] (auto& relay) -> Attachment { return attach (binding.parameter, *relay); }, binding.relay));
}
