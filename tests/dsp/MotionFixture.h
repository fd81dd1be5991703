#pragma once

#include "support/ProcessorFixture.h"

#include <functional>

namespace selmo::test
{
/** Processor fixture with the motion engine's helpers: drawn curves set
    directly, block-by-block rendering with an observer, launch counting and
    the amplitude of one frequency in a rendered channel. */
class MotionFixture : public ProcessorFixture
{
protected:
    /** A drawn path that stays at one place (x, y in 0..1), switched on. */
    void setFlatCurve (float x, float y)
    {
        auto& engine = processor->trajectory;
        std::fill (std::begin (engine.pencilX), std::end (engine.pencilX), x);
        std::fill (std::begin (engine.pencilY), std::end (engine.pencilY), y);
        engine.pencilValid = true;
        setParam ("pencilActive", 1.0f);
    }

    /** Renders the input block by block, calling `afterBlock` with the block's index after each one. */
    juce::AudioBuffer<float> renderObserved (const juce::AudioBuffer<float>& input, int blockSize,
                                             const std::function<void (int)>& afterBlock)
    {
        juce::AudioBuffer<float> output;
        output.makeCopyOf (input);
        juce::MidiBuffer midi;
        int block = 0;
        for (int start = 0; start < output.getNumSamples(); start += blockSize, ++block)
        {
            const int n = juce::jmin (blockSize, output.getNumSamples() - start);
            juce::AudioBuffer<float> view (output.getArrayOfWritePointers(), 2, start, n);
            processor->processBlock (view, midi);
            afterBlock (block);
        }
        return output;
    }

    /** Renders and counts flight launches: the display position leaving idle or starting its sweep again. */
    int countLaunches (const juce::AudioBuffer<float>& input, int blockSize)
    {
        int launches = 0;
        float previous = processor->uiPosition.load();
        renderObserved (input, blockSize,
                        [&] (int)
                        {
                            const float now = processor->uiPosition.load();
                            if (now >= 0.0f && (previous < 0.0f || now < previous))
                                ++launches;
                            previous = now;
                        });
        return launches;
    }

    /** Sets one block's trigger switch and processes the block. */
    void processWithTrigger (bool on, int numSamples)
    {
        setParam ("trigger", on ? 1.0f : 0.0f);
        auto buffer = silence (numSamples);
        juce::MidiBuffer midi;
        processor->processBlock (buffer, midi);
    }

    /** Amplitude of the component at `hz` in samples [start, end) of a channel (a one-bin Fourier transform). */
    static double amplitudeAt (const float* samples, int start, int end, double hz, double rate)
    {
        double re = 0.0, im = 0.0;
        for (int i = start; i < end; ++i)
        {
            const double w = juce::MathConstants<double>::twoPi * hz * i / rate;
            re += samples[i] * std::cos (w);
            im += samples[i] * std::sin (w);
        }
        return 2.0 * std::sqrt (re * re + im * im) / (end - start);
    }

    /** Buffer with single-sample clicks of `amplitude` at the given sample positions. */
    static juce::AudioBuffer<float> clicks (int numSamples, std::initializer_list<int> positions, float amplitude)
    {
        auto buffer = silence (numSamples);
        for (int p : positions)
            for (int c = 0; c < 2; ++c)
                buffer.setSample (c, p, amplitude);
        return buffer;
    }

    /** Quiet engine around the motion stages: no echo, no Doppler, no colour. */
    void isolateMotion()
    {
        setParam ("save", 0.0f);
        setParam ("dopplerRange", 0.0f);
        setParam ("color", 0.0f);
        setParam ("spin", 0.0f);
        setParam ("loft", 0.0f);
    }
};
} // namespace selmo::test
