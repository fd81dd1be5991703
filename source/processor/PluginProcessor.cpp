/*
 * Sets up the processor's fixed traits: a stereo input and output bus, the parameter tree whose
 * state element has the SelmoState type, a 65-second tail, no MIDI, no editor of its own and a
 * single unnamed program that cannot be renamed. Bus layouts are limited to a stereo output fed by
 * a mono or stereo input.
 */
#include "PluginProcessor.h"

namespace
{
constexpr double kTailSeconds = 65.0; // longest reverb and echo tail
// The parameter tree's state type; applyStateXml refuses a state element whose tag differs from
// it.
const juce::Identifier kStateType { "SelmoState" };
} // namespace

SelmoProcessor::SelmoProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    , apvts (*this, nullptr, kStateType, selmo::createParameterLayout())
{
}

SelmoProcessor::~SelmoProcessor() = default;

const juce::String SelmoProcessor::getName() const { return SELMO_PRODUCT_NAME; }

void SelmoProcessor::releaseResources() {}

double SelmoProcessor::getTailLengthSeconds() const { return kTailSeconds; }
bool SelmoProcessor::acceptsMidi() const { return false; }
bool SelmoProcessor::producesMidi() const { return false; }

juce::AudioProcessorEditor* SelmoProcessor::createEditor() { return nullptr; }
bool SelmoProcessor::hasEditor() const { return false; }

int SelmoProcessor::getNumPrograms() { return 1; }
int SelmoProcessor::getCurrentProgram() { return 0; }
void SelmoProcessor::setCurrentProgram (int) {}
const juce::String SelmoProcessor::getProgramName (int) { return {}; }
void SelmoProcessor::changeProgramName (int, const juce::String&) {}

void SelmoProcessor::updateTrackProperties (const TrackProperties&) {}

bool SelmoProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    // A mono input is accepted because both block functions copy the left channel into the right
    // before any processing.
    const auto input = layouts.getMainInputChannelSet();
    return layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo()
           && (input == juce::AudioChannelSet::mono() || input == juce::AudioChannelSet::stereo());
}
