/*
 * Gives the host-facing plug-in its editor, a SelmoEditor built over this processor.
 */
#include "SelmoPlugin.h"

#include "PluginEditor.h"

juce::AudioProcessorEditor* SelmoPlugin::createEditor() { return new SelmoEditor (*this); }

bool SelmoPlugin::hasEditor() const { return true; }
