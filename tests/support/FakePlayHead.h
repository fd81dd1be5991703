#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace selmo::test
{
/** A play head whose answers the test sets; absent fields are "not reported". */
class FakePlayHead final : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        if (! present)
            return {};
        return info;
    }

    bool present = true;
    PositionInfo info;
};
} // namespace selmo::test
