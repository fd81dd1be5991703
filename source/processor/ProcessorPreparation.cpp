/*
 * Prepares every stage for a sample rate and maximum block size, then runs host blocks through
 * processBlockInternal in pieces no longer than that size. prepareToPlay must come first: until it
 * sets prepared, both block functions return and leave the buffer as it is. The reported latency,
 * Doppler centre delay plus limiter look-ahead, also sizes a dry delay line. The normal path feeds
 * that line with each piece, and the bypassed path swaps each sample through it, so bypassed
 * output is the input delayed by the reported latency.
 */
#include "PluginProcessor.h"
#include "SampleRate.h"
#include "dsp/FiniteSample.h"

int SelmoProcessor::latencyForSampleRate (double sampleRate) noexcept
{
    return selmo::MicroDoppler::centreDelayForRate (selmo::usableSampleRate (sampleRate))
           + selmo::StereoLookaheadLimiter::lookaheadForRate (sampleRate);
}

void SelmoProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    // A zero or negative announced size becomes 1, so every work buffer holds at least one sample.
    const int maxBlockSize = juce::jmax (1, maximumExpectedSamplesPerBlock);
    const double rate = selmo::usableSampleRate (sampleRate);
    sampleRateInUse = rate;

    prepareMotion (rate); // flight clock, sweep, envelope, pan, filter, kick detector, dice
    doppler.prepare (rate);
    limiter.prepare (sampleRate); // the limiter clamps the host's rate itself
    controlCounter = 0;
    resetDisplayValues();

    sampleGuard.prepare (rate);
    outputStage.reset();
    bpm = 120.0;
    loudness.prepare (rate);
    keeperTouch.prepare (rate);
    echo.prepare (rate);
    reverbs.prepare (rate, maxBlockSize);
    // The dry lows wait for the processed path's Doppler delay so the two line up.
    lowAnchor.prepare (rate, maxBlockSize, doppler.getCentreDelaySamples());
    saturator.prepare (rate);

    prepareBlockBuffers (maxBlockSize);

    // The same sum that latencyForSampleRate gives for this rate, here read from the stages just
    // prepared.
    const int latency = doppler.getCentreDelaySamples() + limiter.getLookahead();
    reportLatency (latency);
    dryDelay.rebuild (latency);

    preparedBlockSize = maxBlockSize;
    // Bypassed chunks are capped at 2048 samples. With a 4096-sample maximum, bypass runs two
    // chunks of 2048, and each fits both bypassBuffer and the engine's work buffers.
    bypassChunkSize = juce::jmin (maxBlockSize, kMaxBypassChunk);
    bypassBuffer.setSize (2, bypassChunkSize, false, true, true);
    prepared = true;
}

void SelmoProcessor::resetDisplayValues() noexcept
{
    uiPosition = -1.0f;
    uiSaveTime = 0.0f;
    uiSpin = 50.0f;
    uiLoft = 0.0f;
    uiKeeperPos = 64.0f;
    uiKeeperActive = 1;
}

void SelmoProcessor::prepareBlockBuffers (int maxBlockSize)
{
    wetBuffer.setSize (2, maxBlockSize, false, false, true);
    inputPowerBuffer.assign ((size_t) maxBlockSize, 0.0f);
    positionBuffer.assign ((size_t) maxBlockSize, -1.0f);
    headDelayBuffer.assign ((size_t) maxBlockSize, 0.0f);
}

void SelmoProcessor::reportLatency (int samples)
{
    // Only a changed value is reported, so preparing again at the same rate does not notify the
    // host.
    if (samples != getLatencySamples())
        setLatencySamples (samples);
}

//==============================================================================
void SelmoProcessor::pushDryHistory (const juce::AudioBuffer<float>& buffer) noexcept
{
    if (dryDelay.isEmpty())
        return;
    // The dry line feeds the bypassed output, so it never stores a NaN or an infinity.
    dryDelay.pushFinite (buffer.getReadPointer (0), buffer.getReadPointer (1), buffer.getNumSamples());
}

static void copyMonoInputToRight (juce::AudioBuffer<float>& buffer, int totalInputChannels)
{
    // A buffer flagged as cleared holds silence, so no copy is needed.
    if (totalInputChannels <= 1 && ! buffer.hasBeenCleared())
        buffer.copyFrom (1, 0, buffer, 0, 0, buffer.getNumSamples());
}

void SelmoProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;
    // With fewer than two channels, or before prepareToPlay, the block passes through untouched.
    if (buffer.getNumChannels() < 2 || ! prepared)
        return;

    copyMonoInputToRight (buffer, getTotalNumInputChannels());

    // The engine's work buffers hold the prepared block length. A host that sends
    // more than it announced gets its block run in pieces of that length rather
    // than buffers grown on the audio thread; an empty block still runs once.
    const int total = buffer.getNumSamples();
    int start = 0;
    // Worked example: with 512 prepared and a 1200-sample block, the pieces are 512, 512 and 176.
    // With 0 samples, one piece of 0 runs.
    do
    {
        const int numSamples = juce::jmin (total - start, preparedBlockSize);
        // The chunk borrows the buffer's memory from start onward, so the engine writes its output
        // in place.
        juce::AudioBuffer<float> chunk (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, numSamples);
        pushDryHistory (chunk);
        processBlockInternal (chunk);
        start += numSamples;
    } while (start < total);
}

void SelmoProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;
    if (buffer.getNumChannels() < 2 || ! prepared)
        return;

    copyMonoInputToRight (buffer, getTotalNumInputChannels());
    const int total = buffer.getNumSamples();
    for (int start = 0; start < total; start += bypassChunkSize)
        processBypassedChunk (buffer, start, juce::jmin (total - start, bypassChunkSize));
}

void SelmoProcessor::processBypassedChunk (juce::AudioBuffer<float>& buffer, int start, int numSamples) noexcept
{
    float* channels[2] { buffer.getWritePointer (0, start), buffer.getWritePointer (1, start) };
    juce::AudioBuffer<float> view (channels, 2, numSamples);

    float* delayedL = bypassBuffer.getWritePointer (0);
    float* delayedR = bypassBuffer.getWritePointer (1);
    for (int i = 0; i < numSamples; ++i)
    {
        // A non-finite input sample becomes zero before it enters the dry line, as in
        // pushDryHistory.
        float l = selmo::finiteOrZero (channels[0][i]);
        float r = selmo::finiteOrZero (channels[1][i]);
        if (! dryDelay.isEmpty())
            dryDelay.exchange (l, r);
        // The delayed samples are gathered before processBlockInternal runs, because the engine
        // overwrites channels.
        delayedL[i] = l;
        delayedR[i] = r;
    }

    // The engine still processes the undelayed input, but the copies below replace its output with
    // the delayed dry signal.
    processBlockInternal (view);

    std::copy (delayedL, delayedL + numSamples, channels[0]);
    std::copy (delayedR, delayedR + numSamples, channels[1]);
}
