#pragma once

#include "processor/PluginProcessor.h"

/** The plug-in as a host sees it: the engine's processor with its editor.
    The editor lives on the interface side, so the engine builds, runs and is
    tested without the web view; hosts and the standalone get this class. */
class SelmoPlugin final : public SelmoProcessor
{
public:
    /** A new SelmoEditor showing the page. */
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
};
