// A long randomized render: random states and automation (with non-finite and
// out-of-range values through the state path), random block sizes from 1 to
// 4096 and sample rates from 22.05 to 192 kHz, over noise, clicks and silence.
// Checks every block for non-finite samples and for peaks above what the
// output stage lets through, and after every bad stretch compares a reset of
// the instance with a fresh one.
//
// Usage: selmo_soak SECONDS [SEED]

#include "processor/PluginProcessor.h"
#include "support/FakePlayHead.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <limits>

namespace
{
constexpr int kMaxHostBlock = 4096; // samples
constexpr double kMinRate = 22050.0, kMaxRate = 192000.0; // Hz
constexpr float kSoftClipBound = 1.4f; // the output stage's soft clip stays below 1 + its 0.4 knee
constexpr float kMaxInput = 1.0f; // full scale: the input never goes beyond

/** Text of a state chunk for the host calls, as the framework wraps it. */
juce::MemoryBlock chunkOf (const juce::XmlElement& state)
{
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (state, block);
    return block;
}

class SoakRun
{
public:
    explicit SoakRun (juce::int64 seed) : random (seed) {}

    /** One session: a new rate and prepared block size, then stretches until `deadline`
        or the session's length. Returns false on the first broken check. */
    bool runSession (std::chrono::steady_clock::time_point deadline)
    {
        rate = kMinRate + random.nextDouble() * (kMaxRate - kMinRate);
        preparedBlock = 1 + random.nextInt (kMaxHostBlock);
        processor = std::make_unique<SelmoProcessor>();
        processor->setPlayHead (&playHead);
        prepare (*processor);
        applyState (*processor, *randomState (false));

        const int stretches = 4 + random.nextInt (12);
        for (int s = 0; s < stretches && std::chrono::steady_clock::now() < deadline; ++s)
        {
            const bool bad = random.nextInt (3) == 0;
            applyState (*processor, *randomState (bad));
            if (bad)
                ++badStretches;
            if (! renderStretch (*processor))
                return false;
            if (bad && ! matchesFreshInstance())
                return false;
        }
        ++sessions;
        return true;
    }

    double audioSeconds = 0.0;
    int sessions = 0, badStretches = 0;

private:
    //==============================================================================
    void prepare (SelmoProcessor& p) const
    {
        p.setPlayConfigDetails (2, 2, rate, preparedBlock);
        p.prepareToPlay (rate, preparedBlock);
    }

    static void applyState (SelmoProcessor& p, const juce::XmlElement& state)
    {
        const auto chunk = chunkOf (state);
        p.setStateInformation (chunk.getData(), (int) chunk.getSize());
    }

    /** Every parameter at a random value in its range; a bad state puts a few of
        them at values that are not finite or far outside their range. */
    std::unique_ptr<juce::XmlElement> randomState (bool bad)
    {
        static const char* const kBadTexts[] { "nan", "inf", "-inf", "1e30", "-1e30", "1e39", "-3.4e38", "NaN" };
        SelmoProcessor& p = *processor;
        auto state = std::make_unique<juce::XmlElement> ("SelmoState");
        state->setAttribute ("selmoStateVersion", 2);
        for (auto* parameter : p.getParameters())
        {
            auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
            auto* child = state->createNewChildElement ("PARAM");
            child->setAttribute ("id", ranged->paramID);
            // The output level stays at 0 dB in most stretches, where the limiter's ceiling holds.
            const bool atUnity = ranged->paramID == selmo::ParamIDs::outputLevel && random.nextInt (4) != 0;
            child->setAttribute ("value", atUnity ? 0.0 : (double) ranged->convertFrom0to1 (random.nextFloat()));
        }
        if (bad)
            for (int k = 1 + random.nextInt (5); k > 0; --k)
            {
                auto* child = state->getChildElement (random.nextInt (selmo::kNumParameters));
                child->setAttribute ("value", kBadTexts[random.nextInt ((int) std::size (kBadTexts))]);
            }
        return state;
    }

    //==============================================================================
    enum class Input
    {
        noise,
        clicks,
        silence
    };

    void fillInput (juce::AudioBuffer<float>& buffer, int numSamples, Input kind, float level)
    {
        buffer.setSize (2, numSamples, false, false, true);
        buffer.clear();
        for (int i = 0; i < numSamples; ++i)
            for (int c = 0; c < 2; ++c)
            {
                if (kind == Input::noise)
                    buffer.setSample (c, i, level * (2.0f * random.nextFloat() - 1.0f));
                else if (kind == Input::clicks && random.nextInt (2000) == 0)
                    buffer.setSample (c, i, random.nextBool() ? level : -level);
            }
    }

    /** Renders one stretch of random input, block sizes and automation; checks every block. */
    bool renderStretch (SelmoProcessor& p)
    {
        const auto kind = (Input) random.nextInt (3);
        const float level = kMaxInput * std::pow (10.0f, -3.0f * random.nextFloat()); // down to -60 dB
        const bool fixedBlocks = random.nextBool();
        const int fixedSize = 1 + random.nextInt (kMaxHostBlock);
        const int total = (int) (rate * (0.2 + 1.3 * random.nextDouble()));
        playHead.present = random.nextBool();
        bpm = 30.0 + 270.0 * random.nextDouble(); // beats per minute
        playHead.info.setBpm (bpm);
        playHead.info.setIsPlaying (true);
        const bool unity = isLimitedAtUnity (p);
        juce::MidiBuffer midi;

        for (int done = 0; done < total;)
        {
            const int n = juce::jmin (total - done, fixedBlocks ? fixedSize : 1 + random.nextInt (kMaxHostBlock));
            fillInput (block, n, kind, level);
            automate (p);
            // A bypassed block is the delayed input, which may reach full scale.
            const bool bypassed = random.nextInt (40) == 0;
            if (bypassed)
                p.processBlockBypassed (block, midi);
            else
                p.processBlock (block, midi);
            const float bound =
                bypassed ? kMaxInput
                         : (unity && limitedLastStretch ? selmo::StereoLookaheadLimiter::kCeiling : kSoftClipBound);
            if (! checkBlock (block, bound))
                return false;
            ppq += n / rate * bpm / 60.0;
            playHead.info.setPpqPosition (ppq);
            done += n;
        }
        audioSeconds += total / rate;
        limitedLastStretch = unity;
        return true;
    }

    /** A few parameters move between blocks, as a host's automation would move them;
        output level and mix change with the states only, so that each stretch knows
        which peak bound holds. */
    void automate (SelmoProcessor& p)
    {
        if (random.nextInt (8) != 0)
            return;
        auto* parameter = p.getParameters()[random.nextInt (selmo::kNumParameters)];
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        if (ranged->paramID == selmo::ParamIDs::outputLevel || ranged->paramID == selmo::ParamIDs::mix)
            return;
        // Now and then outside 0..1: the framework's range must hold it.
        const float normalised = random.nextInt (10) == 0 ? 4.0f * random.nextFloat() - 2.0f : random.nextFloat();
        parameter->setValueNotifyingHost (normalised);
    }

    /** True when the output level is 0 dB and the limiter is engaged (mix above 0). */
    static bool isLimitedAtUnity (SelmoProcessor& p)
    {
        const float level = p.apvts.getRawParameterValue (selmo::ParamIDs::outputLevel)->load();
        const float mix = p.apvts.getRawParameterValue (selmo::ParamIDs::mix)->load();
        return std::equal_to<float>() (level, 0.0f) && mix > 0.0f;
    }

    /** Finite everywhere and never above `bound`: the limiter's ceiling once the output
        level has been at 0 dB with the limiter engaged for a whole stretch (its look-ahead
        and the level's ramp are then behind), the soft clip's bound otherwise. */
    bool checkBlock (const juce::AudioBuffer<float>& buffer, float bound)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
            {
                const float x = buffer.getSample (c, i);
                if (! std::isfinite (x) || std::abs (x) > bound)
                {
                    std::printf ("soak: sample %g (bound %g) at %.1f Hz, prepared block %d\n", (double) x,
                                 (double) bound, rate, preparedBlock);
                    return false;
                }
            }
        return true;
    }

    //==============================================================================
    /** After a bad stretch and valid values again, a reset of this instance must sound
        exactly like a fresh instance given the same state. */
    bool matchesFreshInstance()
    {
        const auto valid = randomState (false);
        applyState (*processor, *valid);
        fillInput (block, preparedBlock, Input::noise, 0.5f);
        juce::MidiBuffer midi;
        processor->processBlock (block, midi);

        // Neither instance hears the transport: the fresh one would start elsewhere on it.
        processor->setPlayHead (nullptr);
        SelmoProcessor fresh;
        applyState (fresh, *valid);
        prepare (fresh);
        prepare (*processor);

        juce::AudioBuffer<float> other;
        for (int k = 0; k < 8; ++k)
        {
            const int n = 1 + random.nextInt (preparedBlock);
            fillInput (block, n, Input::noise, 0.5f);
            other.makeCopyOf (block);
            processor->processBlock (block, midi);
            fresh.processBlock (other, midi);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < n; ++i)
                    if (std::memcmp (block.getReadPointer (c) + i, other.getReadPointer (c) + i, sizeof (float)) != 0)
                    {
                        std::printf ("soak: differs from a fresh instance at %.1f Hz, prepared block %d\n", rate,
                                     preparedBlock);
                        return false;
                    }
        }
        processor->setPlayHead (&playHead);
        limitedLastStretch = false;
        return true;
    }

    juce::Random random;
    selmo::test::FakePlayHead playHead; // a transport at the stretch's tempo, advancing with every block
    double bpm = 120.0, ppq = 0.0;
    std::unique_ptr<SelmoProcessor> processor;
    juce::AudioBuffer<float> block;
    double rate = 48000.0;
    int preparedBlock = 512;
    bool limitedLastStretch = false;
};
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceRuntime; // message manager for parameter trees

    const double seconds = argc > 1 ? juce::String (argv[1]).getDoubleValue() : 60.0;
    const auto seed = argc > 2 ? juce::String (argv[2]).getLargeIntValue() : juce::Time::currentTimeMillis();
    std::printf ("soak: %.0f s, seed %lld\n", seconds, (long long) seed);

    const auto start = std::chrono::steady_clock::now();
    const auto deadline = start + std::chrono::milliseconds ((juce::int64) (seconds * 1000.0));
    SoakRun run (seed);
    bool ok = true;
    while (ok && std::chrono::steady_clock::now() < deadline)
        ok = run.runSession (deadline);

    const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
    std::printf ("soak: %.1f s of audio in %.1f s (%d sessions, %d bad stretches), seed %lld\n", run.audioSeconds,
                 wall.count(), run.sessions, run.badStretches, (long long) seed);
    std::printf ("%d passed, %d failed\n", ok ? 1 : 0, ok ? 0 : 1);
    return ok ? 0 : 1;
}
