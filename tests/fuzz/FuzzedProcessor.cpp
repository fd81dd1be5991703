#include "FuzzedProcessor.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <tuple>
#include <vector>

namespace
{
/** What the host and the page see of the processor's state: each parameter's
    value as the host reads it, whether a curve is drawn, and the preset name.
    The curve's points travel in the saved bytes, which are compared as well:
    formatting them as the page's text would cost more than the rest of the check. */
auto visibleStateOf (SelmoProcessor& processor)
{
    std::vector<float> values;
    for (auto* parameter : processor.getParameters())
        values.push_back (parameter->getValue());
    return std::make_tuple (values, processor.hasDrawnCurve(), processor.getCurrentPresetName());
}
} // namespace

FuzzedProcessor::FuzzedProcessor()
{
    processor.setPlayConfigDetails (2, 2, kSampleRate, kBlockSize);
    processor.prepareToPlay (kSampleRate, kBlockSize);
}

FuzzedProcessor& FuzzedProcessor::shared()
{
    // Never destroyed: at exit the framework's own statics go first, and a
    // runtime shut down after them would free their memory a second time.
    [[maybe_unused]] static auto* juceRuntime = new juce::ScopedJuceInitialiser_GUI(); // message manager
    static auto* instance = new FuzzedProcessor();
    return *instance;
}

void FuzzedProcessor::requireFiniteOutput()
{
    for (int block = 0; block < kBlocksPerCheck; ++block)
    {
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            for (int i = 0; i < kBlockSize; ++i)
                buffer.setSample (c, i, random.nextFloat() - 0.5f);

        processor.processBlock (buffer, midi);

        for (int c = 0; c < buffer.getNumChannels(); ++c)
            for (int i = 0; i < kBlockSize; ++i)
                require (std::isfinite (buffer.getSample (c, i)), "the processor rendered a non-finite sample");
    }
}

void FuzzedProcessor::requireParametersInRange()
{
    for (auto* parameter : processor.getParameters())
    {
        const auto normalised = parameter->getValue();
        require (std::isfinite (normalised) && normalised >= 0.0f && normalised <= 1.0f,
                 "a parameter's normalised value is not finite or outside 0..1");
        require (! parameter->getCurrentValueAsText().containsIgnoreCase ("nan")
                     && ! parameter->getCurrentValueAsText().containsIgnoreCase ("inf"),
                 "a parameter's text is not a finite number");

        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
        {
            const auto& range = ranged->getNormalisableRange();
            const auto* raw = processor.apvts.getRawParameterValue (ranged->paramID);
            require (raw != nullptr, "a parameter has no value in the parameter tree");
            const auto value = raw->load();
            require (std::isfinite (value) && value >= range.start && value <= range.end,
                     "a parameter's value is not finite or outside its range");
        }
    }
}

void FuzzedProcessor::requireStateRoundTrip()
{
    juce::MemoryBlock saved, savedAgain;
    const auto before = visibleStateOf (processor);
    processor.getStateInformation (saved);
    processor.setStateInformation (saved.getData(), (int) saved.getSize());
    require (visibleStateOf (processor) == before, "the saved state restores to other values, curve or name");
    processor.getStateInformation (savedAgain);
    require (saved == savedAgain, "the saved state does not restore to itself");
}

void FuzzedProcessor::requireSoundState()
{
    requireParametersInRange();
    requireStateRoundTrip();
    requireFiniteOutput();
}

void FuzzedProcessor::require (bool condition, const char* reason)
{
    if (condition)
        return;

    std::fprintf (stderr, "fuzz check failed: %s\n", reason);
    std::abort();
}
