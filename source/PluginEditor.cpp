/*
 * Builds the editor as a fixed 860 by 540 pixel window that paints itself solid black and keeps a
 * reference to its processor.
 */
#include "PluginEditor.h"

#include "PluginProcessor.h"

namespace
{
constexpr int kWidth = 860; // pixels
constexpr int kHeight = 540; // pixels
} // namespace

SelmoEditor::SelmoEditor (SelmoProcessor& p) : AudioProcessorEditor (p), processor (p)
{
    setResizable (false, false);
    setSize (kWidth, kHeight);
}

SelmoEditor::~SelmoEditor() = default;

void SelmoEditor::paint (juce::Graphics& g) { g.fillAll (juce::Colours::black); }
