#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace selmo
{
/** What the preset files may do with a plug-in instance, and nothing more:
    take and apply its state, read and set the preset name it shows, return
    its parameters to their defaults, ask the audio thread to clear the save
    echo, and claim the first-editor default preset. SelmoProcessor is the one
    implementation; the preset manager sees only this. Message thread only. */
class PresetTarget
{
public:
    virtual ~PresetTarget() = default;

    /** The state element that preset files and host chunks hold. */
    virtual std::unique_ptr<juce::XmlElement> stateToXml() = 0;

    /** Applies a state element (one of another type is refused whole). */
    virtual void applyStateXml (const juce::XmlElement& state) = 0;

    /** The preset name shown by the page and saved with the host state. */
    virtual juce::String getCurrentPresetName() const = 0;
    virtual void setCurrentPresetName (const juce::String& name) = 0;

    /** Every parameter back to its default, each change told to the host. */
    virtual void resetParametersToDefaults() = 0;

    /** Asks the audio thread to clear the save echo before its next block, so an
        old tail does not ring into a new sound. */
    virtual void requestEchoReset() noexcept = 0;

    /** True once only, and only while no host state has been restored and no
        editor has claimed it yet: then the caller loads the default preset. */
    virtual bool claimDefaultPresetLoad() noexcept = 0;
};
} // namespace selmo
