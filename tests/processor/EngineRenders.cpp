#include "EngineRenders.h"

#include "support/EngineSettings.h"

#include <limits>

namespace engine_renders
{
namespace
{
    constexpr int kHitSpacing = 12000; // samples between drum hits, whatever the rate
    constexpr float kHitLevel = 0.8f;
    constexpr float kHitDecay = 0.9992f; // per sample
    constexpr float kTwoCos = 1.99994816f; // 2 cos (w) of the hits' sine recurrence, about 55 Hz at 48 kHz
    constexpr float kSinStep = 0.0072f; // sin (w), the recurrence's first step
    constexpr float kBedLevel = 0.02f; // noise under the hits
    constexpr float kLoudNoiseLevel = 1.6f;

    /** Uniform noise in −1..1 from a 32-bit xorshift: exact arithmetic, the same on every machine. */
    class Noise
    {
    public:
        float next() noexcept
        {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            return (float) (state >> 8) * (2.0f / 16777216.0f) - 1.0f;
        }

    private:
        uint32_t state = 0x2545f491u;
    };

    bool inGap (int i, double rate)
    {
        const double second = i / rate;
        return (second >= 1.0 && second < 1.6) || (second >= 2.4 && second < 2.7);
    }

    Render makeInput (Input kind, int numSamples, double rate)
    {
        Render input { std::vector<float> ((size_t) numSamples), std::vector<float> ((size_t) numSamples) };
        Noise noise;
        float previous = 0.0f, current = 0.0f, envelope = 0.0f;
        for (int i = 0; i < numSamples; ++i)
        {
            if (i % kHitSpacing == 0)
            {
                previous = 0.0f;
                current = kSinStep;
                // Every fifth hit of the gapped material comes in far too hot.
                envelope = kind == Input::gappedDrums && (i / kHitSpacing) % 5 == 3 ? 2.4f : kHitLevel;
            }
            const float hit = envelope * current;
            const float next = kTwoCos * current - previous;
            previous = current;
            current = next;
            envelope *= kHitDecay;

            const float bed = kBedLevel * noise.next();
            float left = hit + bed, right = hit - bed;
            if (kind == Input::loudNoise)
            {
                left += kLoudNoiseLevel * noise.next();
                right += kLoudNoiseLevel * noise.next();
            }
            if (kind == Input::gappedDrums && inGap (i, rate))
                left = right = 0.0f;
            input.left[(size_t) i] = left;
            input.right[(size_t) i] = right;
        }
        if (kind == Input::gappedDrums)
        {
            // Stray broken samples, which the engine must silence before anything else sees them.
            input.left[(size_t) numSamples / 3] = std::numeric_limits<float>::quiet_NaN();
            input.right[(size_t) numSamples / 3 + 5] = std::numeric_limits<float>::infinity();
            input.left[(size_t) numSamples / 2] = -std::numeric_limits<float>::infinity();
        }
        return input;
    }

    /** A drawn path that zig-zags across the field and bounces twice, as the page would send it. */
    juce::String zigZagCurve()
    {
        juce::StringArray numbers;
        constexpr int kPoints = SelmoProcessor::kPencilPoints;
        for (int i = 0; i < kPoints; ++i)
        {
            const int x = (i * 7) % 128; // 0..127, four sweeps
            const int y = i < kPoints / 2 ? i : kPoints - 1 - i;
            numbers.add (juce::String ((float) x / 127.0f, 4));
            numbers.add (juce::String ((float) y / 127.0f, 4));
        }
        return numbers.joinIntoString (",");
    }

    void applyChanges (SelmoProcessor& processor, const Scenario& scenario, int from, int to)
    {
        for (const auto& change : scenario.changes)
            if (change.sample >= from && change.sample < to)
                selmo::test::setParameterValue (processor, change.id, change.value);
    }

    int seconds (double s, double rate) { return (int) (s * rate); }
} // namespace

const std::vector<Scenario>& scenarios()
{
    static const std::vector<Scenario> list = []
    {
        constexpr double r48 = 48000.0, r44 = 44100.0;
        std::vector<Scenario> all;

        Scenario kickOff;
        kickOff.name = "kick-off";
        kickOff.seconds = 4;
        all.push_back (kickOff);

        // The default preset at another rate, cut into awkward blocks, with the echo's heads
        // crossfading, the touch, the echo fading out and back in and the output level moving.
        Scenario oddBlocks;
        oddBlocks.name = "kick-off-44k-odd-blocks";
        oddBlocks.rate = r44;
        oddBlocks.maxBlock = 256;
        oddBlocks.blockSizes = { 256, 1, 37, 0, 200, 600, 15, 16 };
        oddBlocks.changes = { { seconds (0.6, r44), "keeperPos", 20.0f },
                              { seconds (1.2, r44), "save", 40.0f },
                              { seconds (2.0, r44), "save", 80.0f },
                              { seconds (2.3, r44), "keeperPos", 75.0f },
                              { seconds (2.5, r44), "outputLevel", -3.0f } };
        all.push_back (oddBlocks);

        // Everything at once: full depths, colour, shimmer and cross-feed, wide echo, low anchor,
        // chaos and chance, a hot input on the limiter, a raised output level, head switches
        // (one arriving during a crossfade), a stretch at zero mix and the shimmer switched off.
        Scenario busy;
        busy.name = "busy-move";
        busy.kickOffPreset = false;
        busy.seconds = 4;
        busy.input = Input::loudNoise;
        busy.blockSizes = { 512, 480, 128 };
        busy.changes = {
            { 0, "power", 100.0f },
            { 0, "mix", 100.0f },
            { 0, "panRange", 100.0f },
            { 0, "filterRange", 100.0f },
            { 0, "dopplerRange", 100.0f },
            { 0, "color", 100.0f },
            { 0, "voicing", 4.0f },
            { 0, "keeper", 4.0f },
            { 0, "save", 100.0f },
            { 0, "saveFeedback", 90.0f },
            { 0, "saveLevel", 130.0f },
            { 0, "width", 180.0f },
            { 0, "outputLevel", 4.0f },
            { 0, "lowAnchor", 1.0f },
            { 0, "strikerChaos", 60.0f },
            { 0, "keeperChance", 50.0f },
            { 0, "character", 2.0f },
            { 0, "lfoWave", 1.0f },
            { 0, "saveTimeMode", 1.0f },
            { 0, "saveTime", 200.0f },
            { 0, "space", 2.0f },
            { 0, "speed", 3.5f },
            { 0, "spin", -40.0f },
            { 0, "loft", 70.0f },
            { 0, "shimmerPitch", 7.0f },
            { 0, "saveTone", 80.0f },
            { seconds (0.7, r48), "saveTime", 700.0f },
            { seconds (0.705, r48), "saveTime", 20.0f },
            { seconds (1.2, r48), "keeper", 3.0f },
            { seconds (1.2, r48), "voicing", 3.0f },
            { seconds (1.8, r48), "mix", 0.0f },
            { seconds (2.2, r48), "mix", 100.0f },
            { seconds (2.5, r48), "keeper", 4.0f },
            { seconds (2.5, r48), "shimmerPitch", -12.0f },
            { seconds (2.5, r48), "save", 60.0f },
            { seconds (3.0, r48), "shimmerPitch", 0.0f },
            { seconds (3.0, r48), "lfoWave", 2.0f },
            { seconds (3.2, r48), "saveTime", 450.0f },
            { seconds (3.3, r48), "outputLevel", 0.0f },
        };
        all.push_back (busy);

        // Kick-launched flights that end and go idle, the trigger, the keeper's touch, then a
        // saving keeper, a pre-filtered voicing and a drawn curve; over hot hits and broken samples.
        Scenario kick;
        kick.name = "kick-flight";
        kick.kickOffPreset = false;
        kick.seconds = 4;
        kick.input = Input::gappedDrums;
        kick.blockSizes = { 512, 64, 333 };
        kick.drawnCurve = true;
        kick.changes = {
            { 0, "mode", 1.0f },
            { 0, "kickSensitivity", 70.0f },
            { 0, "kickAttack", 12.0f },
            { 0, "kickRelease", 180.0f },
            { 0, "save", 30.0f },
            { 0, "keeperPos", 40.0f },
            { 0, "keeper", 2.0f },
            { 0, "background", 2.0f },
            { 0, "color", 60.0f },
            { 0, "power", 80.0f },
            { 0, "mix", 90.0f },
            { 0, "speed", 1.5f },
            { 0, "dopplerRange", 60.0f },
            { seconds (0.5, r48), "trigger", 1.0f },
            { seconds (0.6, r48), "trigger", 0.0f },
            { seconds (1.5, r48), "save", 90.0f },
            { seconds (2.2, r48), "pencilActive", 1.0f },
            { seconds (3.1, r48), "trigger", 1.0f },
        };
        all.push_back (kick);

        // The flight and the echo in step with a host's tempo, a stretch bypassed, the Wall's
        // burst and then the Phantom's hall.
        Scenario tempo;
        tempo.name = "tempo-sync";
        tempo.hostTempo = 126.0;
        tempo.bypassFrom = seconds (1.0, r48);
        tempo.bypassTo = seconds (1.5, r48);
        tempo.changes = {
            { 0, "tempoSync", 1.0f },
            { 0, "syncDiv", 6.0f },
            { 0, "saveTimeMode", 2.0f },
            { 0, "saveSyncDiv", 3.0f },
            { 0, "keeper", 1.0f },
            { 0, "save", 85.0f },
            { 0, "lfoWave", 2.0f },
            { seconds (2.0, r48), "keeper", 4.0f },
            { seconds (2.0, r48), "space", 4.0f },
        };
        all.push_back (tempo);
        return all;
    }();
    return list;
}

Render render (const Scenario& scenario)
{
    auto processor = std::make_unique<SelmoProcessor>();
    if (scenario.kickOffPreset)
        selmo::test::loadKickOffPreset (*processor);
    applyChanges (*processor, scenario, 0, 1);

    selmo::test::FakePlayHead playHead;
    double quarterNotes = 0.0;
    if (scenario.hostTempo > 0.0)
    {
        playHead.info.setBpm (scenario.hostTempo);
        playHead.info.setIsPlaying (true);
        processor->setPlayHead (&playHead);
    }

    processor->setPlayConfigDetails (2, 2, scenario.rate, scenario.maxBlock);
    processor->prepareToPlay (scenario.rate, scenario.maxBlock);
    if (scenario.drawnCurve)
        processor->setPencilCurve (zigZagCurve());

    const int total = (int) (scenario.seconds * scenario.rate);
    Render output = makeInput (scenario.input, total, scenario.rate);
    float* channels[2] { output.left.data(), output.right.data() };
    juce::MidiBuffer midi;
    int position = 0, changedUpTo = 1;
    for (size_t block = 0; position < total; ++block)
    {
        const int n = std::min (scenario.blockSizes[block % scenario.blockSizes.size()], total - position);
        applyChanges (*processor, scenario, changedUpTo, position + 1);
        changedUpTo = position + 1;
        playHead.info.setPpqPosition (quarterNotes);

        juce::AudioBuffer<float> view (channels, 2, position, n);
        if (position >= scenario.bypassFrom && position < scenario.bypassTo)
            processor->processBlockBypassed (view, midi);
        else
            processor->processBlock (view, midi);

        position += n;
        quarterNotes += n / scenario.rate * scenario.hostTempo / 60.0;
    }
    return output;
}

std::string digest (const Render& render, size_t start, size_t end)
{
    const auto from = (std::ptrdiff_t) start, to = (std::ptrdiff_t) end;
    return reverb_fixture::digest ({ { render.left.begin() + from, render.left.begin() + to },
                                     { render.right.begin() + from, render.right.begin() + to } });
}

std::vector<std::string> fixtureLines (const Scenario& scenario, const Render& render)
{
    std::vector<std::string> lines;
    const auto perSecond = (size_t) scenario.rate;
    for (size_t start = 0, second = 0; start < render.left.size(); start += perSecond, ++second)
        lines.push_back (scenario.name + " " + std::to_string (second) + " "
                         + digest (render, start, std::min (start + perSecond, render.left.size())));
    return lines;
}
} // namespace engine_renders
