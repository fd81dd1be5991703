/*
 * Builds the plug-in's parameter layout. Small factories wrap JUCE's float, choice and bool
 * parameters and give each a ParameterID with the same version hint. createParameterLayout then
 * adds the 38 parameters in the order that sets their host indices. parameterIDsInOrder lists the
 * same IDs in that same order, entry for entry. syncDivisionNames supplies the note-value list
 * that both sync-division choices use.
 */
#include "Parameters.h"

namespace selmo
{
namespace
{
    // JUCE needs a version hint in each ParameterID for some plug-in formats; every parameter here
    // shares 1.
    constexpr int kVersionHint = 1;

    juce::ParameterID idFor (const char* id) { return { id, kVersionHint }; }

    std::unique_ptr<juce::AudioParameterFloat> makeFloat (const char* id, const char* name, float minimum,
                                                          float maximum, float interval, float skew, float defaultValue,
                                                          const char* label)
    {
        // The range carries interval and skew, so values snap to the interval and a skew below 1
        // stretches the low end. For example, Speed with skew 0.4 puts the normalised midpoint at
        // 0.1 + 19.9 × 0.5^(1/0.4) ≈ 0.1 + 19.9 × 0.177 ≈ 3.62 Hz.
        return std::make_unique<juce::AudioParameterFloat> (
            idFor (id), name, juce::NormalisableRange<float> (minimum, maximum, interval, skew), defaultValue,
            juce::AudioParameterFloatAttributes().withLabel (label));
    }

    std::unique_ptr<juce::AudioParameterChoice> makeChoice (const char* id, const char* name,
                                                            const juce::StringArray& items, int defaultIndex)
    {
        return std::make_unique<juce::AudioParameterChoice> (idFor (id), name, items, defaultIndex);
    }

    std::unique_ptr<juce::AudioParameterBool> makeSwitch (const char* id, const char* name)
    {
        // Every switch defaults to off.
        return std::make_unique<juce::AudioParameterBool> (idFor (id), name, false);
    }
} // namespace

// The list is a function-local static, built on the first call and shared by reference afterwards.
const juce::StringArray& syncDivisionNames()
{
    // A choice stores an index into this list: syncDiv's default 4 selects "1/4" and saveSyncDiv's
    // 7 selects "1/8". Reordering the list changes what saved indices mean.
    static const juce::StringArray names { "1/1", "1/2",  "1/2D", "1/2T", "1/4",   "1/4D", "1/4T",
                                           "1/8", "1/8D", "1/8T", "1/16", "1/16T", "1/32" };
    return names;
}

const juce::StringArray& parameterIDsInOrder()
{
    namespace P = ParamIDs;
    // Same order as the layout built below, so a parameter's position here equals its host index.
    static const juce::StringArray ids {
        P::spin,         P::speed,           P::power,       P::mix,          P::color,       P::lfoWave,
        P::tempoSync,    P::syncDiv,         P::mode,        P::panRange,     P::filterRange, P::dopplerRange,
        P::trigger,      P::kickSensitivity, P::kickAttack,  P::kickRelease,  P::save,        P::keeperPos,
        P::saveTimeMode, P::saveTime,        P::saveSyncDiv, P::saveFeedback, P::saveTone,    P::saveLevel,
        P::outputLevel,  P::shimmerPitch,    P::space,       P::width,        P::lowAnchor,   P::background,
        P::voicing,      P::pencilActive,    P::pencilLock,  P::loft,         P::character,   P::strikerChaos,
        P::keeperChance, P::keeper
    };
    return ids;
}

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    namespace P = ParamIDs;
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    // Skews below 1 give the low end of time and rate ranges more travel.
    constexpr float kRateSkew = 0.4f;
    // For example, Kick Attack's normalised midpoint falls at 500 × 0.5^(1/0.35) ≈ 500 × 0.138 ≈
    // 69 ms.
    constexpr float kEnvelopeSkew = 0.35f;

    // The argument order is the host order, so adding, removing or moving one parameter shifts the
    // index of every parameter after it. Defaults are in each parameter's own unit, e.g. Mix 100 %
    // and Output Level 0 dB.
    layout.add (
        makeFloat (P::spin, "Spin", -100.0f, 100.0f, 0.1f, 1.0f, 50.0f, "%"),
        makeFloat (P::speed, "Speed", 0.1f, 20.0f, 0.01f, kRateSkew, 2.0f, "Hz"),
        makeFloat (P::power, "Power", 0.0f, 100.0f, 0.1f, 1.0f, 45.0f, "%"),
        makeFloat (P::mix, "Mix", 0.0f, 100.0f, 0.1f, 1.0f, 100.0f, "%"),
        makeFloat (P::color, "Color", 0.0f, 100.0f, 0.1f, 1.0f, 0.0f, "%"),
        makeChoice (P::lfoWave, "LFO Wave", { "Sine", "Triangle", "Saw" }, 0), makeSwitch (P::tempoSync, "Tempo Sync"),
        makeChoice (P::syncDiv, "Sync Division", syncDivisionNames(), 4),
        makeChoice (P::mode, "Mode", { "Move", "Kick" }, 0),
        makeFloat (P::panRange, "Pan Range", 0.0f, 100.0f, 0.1f, 1.0f, 80.0f, "%"),
        makeFloat (P::filterRange, "Filter Range", 0.0f, 100.0f, 0.1f, 1.0f, 60.0f, "%"),
        makeFloat (P::dopplerRange, "Doppler Range", 0.0f, 100.0f, 0.1f, 1.0f, 30.0f, "%"),
        makeSwitch (P::trigger, "Kick!"),
        makeFloat (P::kickSensitivity, "Kick Sensitivity", 0.0f, 100.0f, 0.1f, 1.0f, 55.0f, "%"),
        makeFloat (P::kickAttack, "Kick Attack", 0.0f, 500.0f, 0.1f, kEnvelopeSkew, 5.0f, "ms"),
        makeFloat (P::kickRelease, "Kick Release", 0.0f, 1000.0f, 0.1f, kEnvelopeSkew, 50.0f, "ms"),
        makeFloat (P::save, "Save", 0.0f, 100.0f, 0.1f, 1.0f, 0.0f, "%"),
        makeFloat (P::keeperPos, "Keeper Pos", 0.0f, 100.0f, 0.1f, 1.0f, 64.0f, "%"),
        makeChoice (P::saveTimeMode, "Save Time Mode", { "Flight", "Free", "Sync" }, 0),
        makeFloat (P::saveTime, "Save Time", 10.0f, 1500.0f, 1.0f, kRateSkew, 300.0f, "ms"),
        makeChoice (P::saveSyncDiv, "Save Sync Division", syncDivisionNames(), 7),
        makeFloat (P::saveFeedback, "Save Feedback", 0.0f, 100.0f, 0.1f, 1.0f, 60.0f, "%"),
        makeFloat (P::saveTone, "Save Tone", 0.0f, 100.0f, 0.1f, 1.0f, 50.0f, "%"),
        makeFloat (P::saveLevel, "Save Level", 0.0f, 150.0f, 0.1f, 1.0f, 100.0f, "%"),
        makeFloat (P::outputLevel, "Output Level", -24.0f, 12.0f, 0.1f, 1.0f, 0.0f, "dB"),
        makeFloat (P::shimmerPitch, "Shimmer Pitch", -24.0f, 24.0f, 1.0f, 1.0f, 12.0f, "st"),
        makeChoice (P::space, "Space", { "Ethereal", "Gated Space", "Gated Amb.", "Long Plate", "Epic Hall" }, 0),
        makeFloat (P::width, "Width", 0.0f, 200.0f, 1.0f, 1.0f, 100.0f, "%"), makeSwitch (P::lowAnchor, "Low Anchor"),
        makeChoice (P::background, "Background", { "Dawn", "Noon", "Dusk", "Night" }, 1),
        makeChoice (P::voicing, "Voicing", { "Auto", "Luminescent", "Iridescent", "Radiant", "Luster", "Dark Essence" },
                    0),
        makeSwitch (P::pencilActive, "Pencil"), makeSwitch (P::pencilLock, "Pencil Lock"),
        makeFloat (P::loft, "Loft", -100.0f, 100.0f, 0.1f, 1.0f, 0.0f, "%"),
        makeChoice (P::character, "Character", { "Manual", "Curly", "Rocket", "Lofty", "Jinx" }, 0),
        makeFloat (P::strikerChaos, "Striker Chaos", 0.0f, 100.0f, 0.1f, 1.0f, 0.0f, "%"),
        makeFloat (P::keeperChance, "Keeper Chance", 0.0f, 100.0f, 0.1f, 1.0f, 0.0f, "%"),
        makeChoice (P::keeper, "Keeper", { "Classic", "Wall", "Turbo", "Bounce", "Phantom" }, 0));
    return layout;
}
} // namespace selmo
