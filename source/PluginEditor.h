/*
 * Declares the editor, with only a forward declaration of the processor, which is enough because
 * the editor holds it by reference.
 */
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_extra/juce_gui_extra.h>

class SelmoProcessor;

/** The plug-in's editor window: 860 by 540 pixels, fixed size. */
class SelmoEditor final : public juce::AudioProcessorEditor
{
public:
    explicit SelmoEditor (SelmoProcessor&);
    ~SelmoEditor() override;

    void paint (juce::Graphics&) override;

private:
    /* The editor holds a reference, so the processor must outlive it. */
    SelmoProcessor& processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SelmoEditor)
};
