#include "FuzzedProcessor.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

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

void FuzzedProcessor::require (bool condition, const char* reason)
{
    if (condition)
        return;

    std::fprintf (stderr, "fuzz check failed: %s\n", reason);
    std::abort();
}
