#pragma once

#include "ParameterRelays.h"

/** One parameter attachment per relay: it keeps the page's control and the
    parameter in step both ways, of the attachment kind that matches the
    relay's. Built after the web view (the first values go out through it) and
    destroyed before it. No undo manager: the host keeps the history. Message
    thread only. */
class ParameterAttachments
{
public:
    explicit ParameterAttachments (ParameterRelays& relays);

private:
    using Attachment = std::variant<std::unique_ptr<juce::WebSliderParameterAttachment>,
                                    std::unique_ptr<juce::WebComboBoxParameterAttachment>,
                                    std::unique_ptr<juce::WebToggleButtonParameterAttachment>>;

    std::vector<Attachment> attachments;

    JUCE_DECLARE_NON_COPYABLE (ParameterAttachments)
};
