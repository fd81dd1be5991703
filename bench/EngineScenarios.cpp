/*
 * Builds the settings the engine cases share: a parameter setter and a preset loader that forward
 * to the test support helpers, a synthetic stereo drum loop, and the named configurations that the
 * engine cases pick by their argument.
 */
#include "EngineScenarios.h"

#include "../tests/support/EngineSettings.h"

#include <cmath>

namespace engine_scenarios
{
void setParameter (SelmoProcessor& processor, const char* id, float realValue)
{
    selmo::test::setParameterValue (processor, id, realValue);
}

void loadKickOff (SelmoProcessor& processor) { selmo::test::loadKickOffPreset (processor); }

juce::AudioBuffer<float> drumLoop (int numSamples)
{
    juce::AudioBuffer<float> buffer (2, numSamples);
    // A fixed seed makes every call return the same loop.
    juce::Random random (3);
    for (int i = 0; i < numSamples; ++i)
    {
        // With kRate at 48000, sinceHit restarts every 12000 samples, so each click is a sine at
        // 0.02 radians per sample that decays by a factor of e every 400 samples.
        const int sinceHit = i % (int) (kRate / 4);
        const float hit = 0.8f * std::exp (-(float) sinceHit / 400.0f) * std::sin (0.02f * (float) sinceHit);
        const float bed = 0.02f * (random.nextFloat() - 0.5f);
        // The noise bed stays within ±0.01 and enters the two channels with opposite signs, so the
        // hits are identical in both channels while the channels still differ.
        buffer.setSample (0, i, hit + bed);
        buffer.setSample (1, i, hit - bed);
    }
    return buffer;
}

std::function<void (SelmoProcessor&)> savingKeeper (int keeper, int space, float save)
{
    return [keeper, space, save] (SelmoProcessor& p)
    {
        loadKickOff (p);
        setParameter (p, "keeper", (float) keeper);
        setParameter (p, "save", save);
        setParameter (p, "space", (float) space);
    };
}

const std::vector<Scenario>& scenarios()
{
    // A function-local static is built on its first call, so registrations that read its size
    // during static initialisation find it ready; the order of the entries is the argument each
    // engine case receives.
    static const std::vector<Scenario> list {
        { "Kick-Off", [] (SelmoProcessor& p) { loadKickOff (p); } },
        { "Phantom Ethereal", savingKeeper (kPhantom, 0) },
        { "Phantom Gated Space", savingKeeper (kPhantom, 1) },
        { "Phantom Gated Amb.", savingKeeper (kPhantom, 2) },
        { "Phantom Long Plate", savingKeeper (kPhantom, 3) },
        { "Phantom Epic Hall", savingKeeper (kPhantom, kEpicHall) },
        { "Phantom Epic Hall, Save 100 %", savingKeeper (kPhantom, kEpicHall, 100.0f) },
        { "Wall", savingKeeper (kWall) },
    };
    return list;
}
} // namespace engine_scenarios
