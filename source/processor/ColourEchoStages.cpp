// The colour and the keeper's answer: saturation with loudness matching, and
// the save echo's block settings. The per-sample Doppler, touch and echo run in
// the block engine's second pass.
#include "PluginProcessor.h"

namespace
{
constexpr float kSaveLevelPercentToUnit = 0.01f;
constexpr float kFullMix = 100.0f; // percent: the strength at full power and mix
constexpr float kChanceSaveLevel = 0.7f; // echo level (× mix) of a save won by keeper chance
constexpr double kMinHostTempo = 1.0; // bpm; slower reports are not taken over
} // namespace

void SelmoProcessor::runSaturation (const selmo::BlockParameters& p, bool anyActive, int numSamples) noexcept
{
    // Silent flights and a zero depth leave the block and every state untouched.
    const float amount = kFullMix * p.power * p.mix;
    if (! anyActive || ! (amount > 0.0f) || numSamples <= 0)
        return;

    float* left = wetBuffer.getWritePointer (0);
    float* right = wetBuffer.getWritePointer (1);
    Delka::Saturation::LoudnessCompensation::measureInputPower (left, right, inputPowerBuffer.data(), numSamples);
    saturator.setBlockSettings (amount, parameters.raw (selmo::ParamIndex::color));
    saturator.process (left, right, numSamples);
    loudness.apply (left, right, inputPowerBuffer.data(), numSamples);
}

double SelmoProcessor::saveSyncTempo() noexcept
{
    // The play head's answer for this block, asked once by the flight clock.
    if (hostTiming.hasTempo && hostTiming.tempo > kMinHostTempo)
        bpm = hostTiming.tempo;
    return bpm;
}

float SelmoProcessor::saveEchoLevel (const selmo::BlockParameters& p) const noexcept
{
    using namespace selmo::ParamIndex;
    // Only the upper half of Save opens the echo; the lower half is the keeper's touch.
    const float opened = juce::jlimit (0.0f, 1.0f, (p.save - 0.5f) * 2.0f) * p.mix;
    float level = opened;
    if (flight.keeperChanceOn && flight.keeperSaveDecision)
        level = juce::jmax (kChanceSaveLevel * p.mix, opened);
    return level * parameters.raw (saveLevel) * kSaveLevelPercentToUnit;
}

void SelmoProcessor::configureSaveEcho (const selmo::BlockParameters& p) noexcept
{
    using namespace selmo::ParamIndex;
    const auto& profile = selmo::keeperProfileFor (parameters.choice (keeper));

    selmo::SaveEchoTimeInputs timing;
    timing.mode = parameters.choice (saveTimeMode);
    timing.speedHz = p.speed;
    timing.keeperPosition = flight.keeperPos; // the knob, or the keeper's walk while keeper chance is on
    timing.freeMs = parameters.raw (saveTime);
    if (timing.mode == (int) selmo::SaveTimeMode::sync)
    {
        timing.tempoBpm = saveSyncTempo();
        timing.beatsPerCycle = selmo::SelmoLFO::beatsForDivision (parameters.choice (saveSyncDiv));
    }
    const float seconds = selmo::saveEchoTimeSeconds (profile, timing);

    selmo::DeflectionEcho::Settings settings;
    settings.level = saveEchoLevel (p);
    settings.profile = profile;
    settings.timeSeconds = seconds;
    settings.feedbackPercent = parameters.raw (saveFeedback);
    settings.tonePercent = parameters.raw (saveTone);
    settings.shimmerSemitones = parameters.raw (shimmerPitch);
    settings.widthPercent = parameters.raw (width);
    echo.setBlockSettings (settings);

    uiSaveTime = seconds;
}
