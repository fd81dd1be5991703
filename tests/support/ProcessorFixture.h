/*
 * A Google Test fixture that gives each test a new SelmoProcessor, with no host or editor behind
 * it. prepare sets a two-in, two-out layout and calls prepareToPlay. setParam sets a parameter by
 * its real value. render sends a buffer through processBlock or processBlockBypassed in fixed-size
 * blocks. Static helpers build two-channel noise, silence and sine inputs and check outputs for
 * NaN or infinity. render never calls prepare, so a test prepares the processor first if it needs
 * that.
 */
#pragma once

#include "FakePlayHead.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <optional>

namespace selmo::test
{
/** A processor built and prepared without a host or an editor. */
class ProcessorFixture : public ::testing::Test
{
protected:
    // SetUp runs before every test, so no parameter or signal state carries over from one test to
    // the next.
    void SetUp() override { processor = std::make_unique<SelmoProcessor>(); }

    void prepare (double rate = 48000.0, int maxBlock = 512)
    {
        sampleRate = rate;
        // The channel layout is fixed before prepareToPlay, and it matches the two-channel buffers
        // that noise, silence and sine build.
        processor->setPlayConfigDetails (2, 2, rate, maxBlock);
        processor->prepareToPlay (rate, maxBlock);
    }

    /** Sets a parameter by its real (unnormalised) value, as the host or the page would. */
    void setParam (const char* id, float realValue)
    {
        auto* parameter = processor->apvts.getParameter (id);
        // ASSERT_NE returns only from setParam, not from the whole test; streaming the id makes
        // the failure name the missing parameter.
        ASSERT_NE (parameter, nullptr) << id;
        // convertTo0to1 maps the real value into the parameter's normalised range, which is what
        // setValueNotifyingHost expects.
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (realValue));
    }

    /** Runs the whole input through processBlock (or the bypass path) in blocks of `blockSize`. */
    juce::AudioBuffer<float> render (const juce::AudioBuffer<float>& input, int blockSize, bool bypassed = false)
    {
        juce::AudioBuffer<float> output;
        // Processing happens in place, so the output starts as a copy of the input and each block
        // overwrites its own slice.
        output.makeCopyOf (input);
        juce::MidiBuffer midi;
        for (int start = 0; start < output.getNumSamples(); start += blockSize)
        {
            // The last block takes whatever is left; for example, 1000 samples with blockSize 512
            // give one block of 512 and one of 488.
            const int n = juce::jmin (blockSize, output.getNumSamples() - start);
            // The view points into the output's channel data at start for n samples, without
            // copying, so the processor writes straight into output.
            juce::AudioBuffer<float> view (output.getArrayOfWritePointers(), output.getNumChannels(), start, n);
            if (bypassed)
                processor->processBlockBypassed (view, midi);
            else
                processor->processBlock (view, midi);
        }
        return output;
    }

    static juce::AudioBuffer<float> noise (int numSamples, int seed = 7, float amplitude = 0.5f)
    {
        juce::AudioBuffer<float> buffer (2, numSamples);
        // A fixed seed gives the same noise on every run, so renders can be compared between runs.
        juce::Random random (seed);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < numSamples; ++i)
                buffer.setSample (c, i, amplitude * (2.0f * random.nextFloat() - 1.0f));
        return buffer;
    }

    static juce::AudioBuffer<float> silence (int numSamples)
    {
        juce::AudioBuffer<float> buffer (2, numSamples);
        buffer.clear();
        return buffer;
    }

    static juce::AudioBuffer<float> sine (int numSamples, double hz, double rate, float amplitude = 0.5f)
    {
        juce::AudioBuffer<float> buffer (2, numSamples);
        for (int i = 0; i < numSamples; ++i)
        {
            // The phase is worked out from the sample index in double precision, so no phase error
            // builds up over long buffers.
            const auto x = amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * hz * i / rate);
            buffer.setSample (0, i, x);
            buffer.setSample (1, i, x);
        }
        return buffer;
    }

    static bool allFinite (const juce::AudioBuffer<float>& buffer)
    {
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                if (! std::isfinite (buffer.getSample (c, i)))
                    return false;
        return true;
    }

    std::unique_ptr<SelmoProcessor> processor;
    FakePlayHead playHead;
    double sampleRate = 48000.0;
};
} // namespace selmo::test
