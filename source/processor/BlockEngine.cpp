#include "PluginProcessor.h"
#include "dsp/FiniteSample.h"

namespace
{
// Voicing rows for the explicit choices and for each background scene.
constexpr int kVoicingMap[] { 0, 1, 2, 3, 4 };
constexpr int kBackgroundVoicing[] { 3, 0, 2, 4 }; // Dawn, Noon, Dusk, Night
constexpr int kBackgroundBrightness[] { 2, 2, 0, 0 }; // Dawn, Noon, Dusk, Night
} // namespace

void SelmoProcessor::processBlockInternal (juce::AudioBuffer<float>& buffer, bool)
{
    const int numSamples = buffer.getNumSamples();

    // A reset that the message thread asked for (preset load or import) runs here,
    // on the audio thread, before anything of this block reaches the echo.
    echo.serviceResetRequest();

    // 1-3: snapshot and block-level conversions.
    const auto params = parameters.readBlockStart();
    takeOverPencilCurve (params.pencilActive); // 2
    chooseVoicing (params);

    // 4-9: launch, flight clock and the cycle's dice.
    const bool launched = runLaunchStages (buffer, params);
    runFlightClock (params);
    runCycleDecisions (params, launched, numSamples);

    // 10: sanitised input and work arrays of the block's length.
    sanitiseInput (buffer, numSamples);
    growWorkArrays (numSamples);

    // 11: the dry lows, captured before anything moves them.
    const bool anchorOn = parameters.isOn (selmo::ParamIndex::lowAnchor) && params.mix > 0.0f && numSamples > 0;
    if (anchorOn)
        lowAnchor.capture (buffer.getReadPointer (0), buffer.getReadPointer (1), numSamples);

    // 13-14: the motion pass into the work buffer, and the Doppler head's glide.
    const bool anyActive = runMotionPass (buffer, params, numSamples);

    // 15: colour.
    runSaturation (params, anyActive, numSamples);

    // 16: save echo settings and the echo time on display.
    configureSaveEcho (params);

    // 17: Doppler, keeper's touch and echo, back into the host buffer.
    runSecondPass (buffer, params, numSamples);

    // 18: the keepers' reverbs.
    runReverbs (buffer, params, numSamples);

    // 19: low anchor, panic reset, limiter and output level.
    if (anchorOn)
        lowAnchor.apply (buffer.getWritePointer (0), buffer.getWritePointer (1), numSamples);
    runPanicResetIfNeeded (buffer);
    limiter.process (buffer.getWritePointer (0), buffer.getWritePointer (1), numSamples, params.mix > 0.0f);
    outputStage.process (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), numSamples,
                         parameters.raw (selmo::ParamIndex::outputLevel));

    // 20: display values.
    publishDisplayValues (params, numSamples);
}

void SelmoProcessor::chooseVoicing (const selmo::BlockParameters& p) noexcept
{
    if (p.voicing != 0)
    {
        saturator.voicingIndex = p.voicing < 0 ? 0 : kVoicingMap[juce::jmin (p.voicing, 5) - 1];
        saturator.voicingBrightness = 1;
        return;
    }
    const int scene = juce::jlimit (0, 3, p.background);
    saturator.voicingIndex = kBackgroundVoicing[scene];
    saturator.voicingBrightness = kBackgroundBrightness[scene];
}

void SelmoProcessor::sanitiseInput (juce::AudioBuffer<float>& buffer, int numSamples) noexcept
{
    for (int c = 0; c < 2; ++c)
    {
        float* samples = buffer.getWritePointer (c);
        for (int i = 0; i < numSamples; ++i)
            samples[i] = selmo::finiteOrZero (samples[i]);
    }
}

void SelmoProcessor::growWorkArrays (int numSamples)
{
    // The block calls hand the engine at most the prepared length, so nothing grows
    // here; the checks only guard a direct caller that hands it more.
    wetBuffer.setSize (2, numSamples, false, false, true);
    if ((size_t) numSamples > positionBuffer.size())
    {
        positionBuffer.assign ((size_t) numSamples, -1.0f);
        headDelayBuffer.assign ((size_t) numSamples, 0.0f);
        inputPowerBuffer.assign ((size_t) numSamples, 0.0f);
    }
    lowAnchor.ensureBlockSize (numSamples);
    reverbs.ensureBlockSize (numSamples);
}

void SelmoProcessor::runSecondPass (juce::AudioBuffer<float>& buffer, const selmo::BlockParameters& p,
                                    int numSamples) noexcept
{
    // Stage after stage over the whole block: no stage's state depends on a later one's,
    // so each sample meets exactly the same arithmetic as in one interleaved loop.
    float* outL = buffer.getWritePointer (0);
    float* outR = buffer.getWritePointer (1);
    runDoppler (outL, outR, numSamples);
    keeperTouch.processBlock (outL, outR, positionBuffer.data(), numSamples,
                              selmo::KeeperTouch::levelFor (p.save, p.mix), flight.keeperPos);
    echo.processBlock (outL, outR, positionBuffer.data(), reverbs.sendLeft(), reverbs.sendRight(), numSamples);
    sampleGuard.guardBlock (outL, outR, numSamples, p.mix);
}

void SelmoProcessor::runDoppler (float* outL, float* outR, int numSamples) noexcept
{
    // The head's delays were glided in the motion pass, beside the recursions there.
    doppler.processWithDelays (wetBuffer.getReadPointer (0), wetBuffer.getReadPointer (1), outL, outR,
                               headDelayBuffer.data(), numSamples);
}

void SelmoProcessor::runPanicResetIfNeeded (juce::AudioBuffer<float>& buffer) noexcept
{
    if (! sampleGuard.panicDue())
        return;
    echo.reset();
    reverbs.clearAfterPanic();
    limiter.reset();
    lowAnchor.reset();
    buffer.clear();
    outputStage.reset();
    sampleGuard.clear();
}

void SelmoProcessor::runReverbs (juce::AudioBuffer<float>& buffer, const selmo::BlockParameters& p,
                                 int numSamples) noexcept
{
    selmo::ReverbRouting::BlockSettings settings;
    settings.mix = p.mix;
    settings.keeper = parameters.choice (selmo::ParamIndex::keeper);
    settings.space = parameters.choice (selmo::ParamIndex::space);
    settings.width = parameters.raw (selmo::ParamIndex::width) * 0.01f;
    settings.engaged = isKeeperEngaged (p);
    reverbs.process (buffer.getWritePointer (0), buffer.getWritePointer (1), numSamples, settings);
}

bool SelmoProcessor::isKeeperEngaged (const selmo::BlockParameters&) const noexcept
{
    return flight.keeperEngaged; // save in its upper half, or keeper chance deciding on a save
}

void SelmoProcessor::publishDisplayValues (const selmo::BlockParameters& p, int numSamples) noexcept
{
    publishMotionDisplay (p, numSamples);
}
