#include "SpaceReverb.h"

#include "ValueTables.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace vrb
{
// clang-format off
const std::array<SpaceReverb::Config, SpaceReverb::kConfigCount> SpaceReverb::kConfigs { {
    //  decay  lines  delay  diff   taps   span   loG    loHz    hiG    hiHz      cutoff    lowPass   cross  early  wet
    {   4.2f,  0.95f, 0.5f,  0.7f,  0.4f,  0.35f, 1.0f,  300.0f, 0.6f,  10000.0f, 14000.0f, 19000.0f, 0.5f,  0.66f, 0.135f }, //  0 preparation
    {   0.8f,  0.6f,  0.25f, 0.66f, 0.3f,  0.12f, 0.9f,  300.0f, 0.7f,  6000.0f,  9000.0f,  16000.0f, 0.5f,  0.6f,  0.16f  }, //  1 small room
    {   1.4f,  0.7f,  0.32f, 0.68f, 0.35f, 0.18f, 0.9f,  300.0f, 0.7f,  7000.0f,  10000.0f, 17000.0f, 0.5f,  0.55f, 0.15f  }, //  2 medium room
    {   4.5f,  0.9f,  0.3f,  0.72f, 0.45f, 0.16f, 1.0f,  300.0f, 0.8f,  2500.0f,  5500.0f,  14000.0f, 0.55f, 0.35f, 0.15f  }, //  3 long plate
    {   1.8f,  0.85f, 0.22f, 0.72f, 0.45f, 0.12f, 1.0f,  300.0f, 0.8f,  3000.0f,  6000.0f,  15000.0f, 0.55f, 0.35f, 0.15f  }, //  4 short plate
    {   2.2f,  0.8f,  0.38f, 0.7f,  0.4f,  0.22f, 0.9f,  350.0f, 0.65f, 6000.0f,  10000.0f, 16000.0f, 0.5f,  0.5f,  0.14f  }, //  5 chamber
    {   2.6f,  0.85f, 0.42f, 0.7f,  0.4f,  0.26f, 0.95f, 300.0f, 0.65f, 8000.0f,  12000.0f, 18000.0f, 0.5f,  0.55f, 0.13f  }, //  6 large room
    {   3.2f,  0.9f,  0.48f, 0.72f, 0.42f, 0.3f,  1.0f,  300.0f, 0.7f,  10000.0f, 14000.0f, 19000.0f, 0.5f,  0.5f,  0.125f }, //  7 hall
    {   5.0f,  0.95f, 0.55f, 0.72f, 0.42f, 0.35f, 1.0f,  300.0f, 0.75f, 12000.0f, 15000.0f, 19000.0f, 0.5f,  0.45f, 0.115f }, //  8 cathedral
    {   3.8f,  0.9f,  0.5f,  0.7f,  0.4f,  0.3f,  1.0f,  250.0f, 0.5f,  4000.0f,  6000.0f,  12000.0f, 0.5f,  0.45f, 0.13f  }, //  9 dark hall
    {   1.2f,  0.7f,  0.3f,  0.66f, 0.35f, 0.16f, 0.8f,  400.0f, 0.9f,  12000.0f, 16000.0f, 20000.0f, 0.5f,  0.6f,  0.15f  }, // 10 bright room
    {   0.5f,  0.6f,  0.24f, 0.62f, 0.3f,  0.14f, 0.8f,  400.0f, 0.72f, 6000.0f,  8000.0f,  16000.0f, 0.5f,  0.6f,  0.18f  }, // 11 ambience
    {   1.1f,  0.78f, 0.34f, 0.68f, 0.35f, 0.2f,  0.95f, 300.0f, 0.6f,  5500.0f,  9000.0f,  15000.0f, 0.5f,  0.55f, 0.165f }, // 12 gated space, burst
    {   0.28f, 0.58f, 0.24f, 0.64f, 0.3f,  0.14f, 0.8f,  400.0f, 0.72f, 6000.0f,  8000.0f,  16000.0f, 0.5f,  0.58f, 0.18f  }, // 13 gated ambience
    {   5.5f,  0.95f, 0.55f, 0.72f, 0.42f, 0.35f, 1.0f,  300.0f, 0.85f, 14000.0f, 17000.0f, 20000.0f, 0.5f,  0.52f, 0.115f }, // 14 epic hall
} };

const SpaceReverb::Config SpaceReverb::kEthereal {
        3.5f,  0.91f, 0.5f,  0.72f, 0.4f,  0.3f,  0.55f, 400.0f, 0.85f, 9000.0f,  14000.0f, 18000.0f, 0.55f, 0.35f, 0.14f
};
// clang-format on

namespace
{
    constexpr int kWarmUpChunks = 4; // 2048 samples settle the modulation before the first real block

    double finiteOrZero (double v) noexcept { return std::isfinite (v) ? v : 0.0; }
    double clamp01 (double v) noexcept { return std::isfinite (v) ? std::clamp (v, 0.0, 1.0) : 0.0; }

    /** Normalised value whose two-decade curve gives the linear gain g (0.01..1). */
    double gainToNormalised (double gain) noexcept
    {
        const double g = gain < 0.01 ? 0.01 : std::min (1.0, gain); // -40 dB .. 0 dB
        return clamp01 ((std::log10 (g) + 2.0) * 0.5); // two decades onto 0..1
    }

    /** Normalised value whose four-octave curve over low..low+range gives hz. */
    double hzToNormalised (double hz, double low, double range) noexcept
    {
        constexpr double kOctaveStart = 0.0625; // 1/16, the curve's value before normalisation
        // Four octaves (a factor of 16); 1e-6 keeps the logarithm defined.
        return clamp01 (std::log (std::max (0.000001, ((hz - low) / range - kOctaveStart) * 16.0 + 1.0))
                        / std::log (16.0));
    }

    /** Normalised value whose three-decade curve gives the decay time in seconds. */
    double decayToNormalised (double seconds) noexcept
    {
        // 0.05 s .. 60 s over three decades; 1e-4 keeps the logarithm defined.
        return clamp01 (std::log10 (std::max (0.0001, (seconds - 0.05) / 59.95) * 1000.0) / 3.0);
    }
} // namespace

void SpaceReverb::SetFixedParameters (ReverbCore& core) noexcept
{
    const std::pair<Parameter, double> fixed[] = {
        { InputCrossMix, 0.0 },
        { PreDelayMs, 0.0 },
        { HighPassHz, 0.0 },
        { HighPassEnabled, 1.0 },
        { LowPassEnabled, 1.0 },
        { EarlyDiffusionEnabled, 1.0 },
        { EarlyDiffusionStages, 1.0 },
        { EarlyDiffusionDelayMs, 0.2 },
        { LateDiffusionEnabled, 1.0 },
        { LateDiffusionStages, 1.0 },
        { LateDiffusionDelayMs, 0.2 },
        { LowShelfEnabled, 1.0 },
        { HighShelfEnabled, 1.0 },
        { CutoffEnabled, 1.0 },
        { EarlyDiffusionModMs, 0.3 },
        { EarlyDiffusionModHz, 0.3 },
        { LineModMs, 0.35 },
        { LineModHz, 0.3 },
        { LateDiffusionModMs, 0.3 },
        { LateDiffusionModHz, 0.3 },
        { TapSeed, 0.111 },
        { EarlyDiffusionSeed, 0.222 },
        { LineDelaySeed, 0.333 },
        { LateDiffusionSeed, 0.444 },
        { DryLevel, 0.0 },
        { PreDelayLevel, 0.0 },
        { LateLevel, 1.0 },
        { LateStageTap, 0.0 },
        { Interpolation, 1.0 },
    };
    for (const auto& [parameter, value] : fixed)
        core.SetNormalisedParameter (parameter, value);
}

void SpaceReverb::ApplyConfig (ReverbCore& core, const Config& config) noexcept
{
    constexpr double kTapGainAndDecay = 0.5; // normalised; 9/99 gain and half decay for every space
    const double diffusion = finiteOrZero (config.diffusionFeedback);

    core.SetNormalisedParameter (LineCount, finiteOrZero (config.lineCountAmount));
    core.SetNormalisedParameter (LineDelayMs, finiteOrZero (config.lineDelayAmount));
    core.SetNormalisedParameter (LineDecaySeconds, decayToNormalised (config.decaySeconds));
    core.SetNormalisedParameter (EarlyDiffusionFeedback, diffusion);
    core.SetNormalisedParameter (LateDiffusionFeedback, diffusion);
    core.SetNormalisedParameter (TapCount, finiteOrZero (config.tapCountAmount));
    core.SetNormalisedParameter (TapLengthMs, finiteOrZero (config.tapLengthAmount));
    core.SetNormalisedParameter (TapGain, kTapGainAndDecay);
    core.SetNormalisedParameter (TapDecay, kTapGainAndDecay);
    core.SetNormalisedParameter (LowShelfGain, gainToNormalised (config.lowShelfGain));
    core.SetNormalisedParameter (LowShelfHz, hzToNormalised (config.lowShelfHz, 20.0, 980.0)); // 20 Hz .. 1 kHz
    core.SetNormalisedParameter (HighShelfGain, gainToNormalised (config.highShelfGain));
    core.SetNormalisedParameter (HighShelfHz, hzToNormalised (config.highShelfHz, 400.0, 19600.0)); // 400 Hz .. 20 kHz
    core.SetNormalisedParameter (CutoffHz, hzToNormalised (config.cutoffHz, 400.0, 19600.0));
    core.SetNormalisedParameter (LowPassHz, hzToNormalised (config.lowPassHz, 400.0, 19600.0));
    core.SetNormalisedParameter (SeedCrossMix, finiteOrZero (config.seedCrossMix));
    core.SetNormalisedParameter (EarlyLevel, finiteOrZero (config.earlyLevel));
}

void SpaceReverb::Rehearse (ReverbCore& core) noexcept
{
    SetFixedParameters (core);
    for (const auto& config : kConfigs)
        ApplyConfig (core, config);
    ApplyConfig (core, kEthereal);
}

DspLib::SeedCache* SpaceReverb::SharedSeeds()
{
    // Every seeded layout the fixed spaces use, generated once per process by a rehearsal
    // (the sequences do not depend on the rate), then shared read-only by every instance.
    static DspLib::SeedCache seeds = []
    {
        DspLib::SeedCache recording;
        {
            constexpr int kAnyRate = 48000; // Hz
            const auto smallest = Verb::ChannelCapacity::Smallest();
            ReverbCore rehearsal (kAnyRate, smallest, smallest, &recording);
            Rehearse (rehearsal);
        }
        recording.StopRecording();
        return recording;
    }();
    return &seeds;
}

SpaceReverb::Layout SpaceReverb::PlanLayout (int rate)
{
    // A buffer-less rehearsal: every configuration is applied once to an engine with the
    // smallest rings, and each part records the longest delay it was asked for. Delays and
    // depths depend only on the parameters, never on audio, so this is exact.
    const auto smallest = Verb::ChannelCapacity::Smallest();
    ReverbCore rehearsal (rate, smallest, smallest, SharedSeeds());
    Rehearse (rehearsal);
    return { rehearsal.left.Demand(), rehearsal.right.Demand() };
}

SpaceReverb::Layout SpaceReverb::UnplannedLayout (int rate) noexcept
{
    const auto generous = Verb::ChannelCapacity::Unplanned (rate);
    return { generous, generous };
}

void SpaceReverb::prepare (double requestedRate, int /*blockSize*/, Sizing sizing) noexcept
{
    const bool usable =
        std::isfinite (requestedRate) && requestedRate >= kMinSampleRate - 0.5 && requestedRate < kMaxSampleRate + 0.5;
    if (! usable)
    {
        engine.reset();
        configId = -1;
        return;
    }
    const int rate = static_cast<int> (std::lround (requestedRate));

    DspLib::ValueTables::Build();

    std::unique_ptr<ReverbCore> fresh;
    try
    {
        const auto layout = sizing == Sizing::Planned ? PlanLayout (rate) : UnplannedLayout (rate);
        fresh = std::make_unique<ReverbCore> (rate, layout.left, layout.right, SharedSeeds());
    }
    catch (...)
    {
        // Out of memory: an engine for this rate is still right to use; one for another
        // rate would play at the wrong speed, so the reverb falls silent instead.
        if (engine != nullptr && sampleRate == rate)
            engine->ClearBuffers();
        else
        {
            engine.reset();
            configId = -1;
        }
        return;
    }

    engine = std::move (fresh); // the previous engine, if any, goes here
    sampleRate = rate;
    engine->ClearBuffers();

    SetFixedParameters (*engine);
    applyConfigBody (kConfigs[0]);
    configId = 0;

    scratchInL.fill (0.0f);
    scratchInR.fill (0.0f);
    scratchOutL.fill (0.0f);
    scratchOutR.fill (0.0f);
    WarmUp();
    engine->ClearBuffers();
}

void SpaceReverb::WarmUp() noexcept
{
    for (int pass = 0; pass < kWarmUpChunks; ++pass)
        RenderChunk (kChunk);
}

void SpaceReverb::applyConfigBody (const Config& config, Applying applying) noexcept
{
    if (engine == nullptr)
        return;
    if (applying == Applying::AsOneSet)
    {
        engine->left.BeginSettings();
        engine->right.BeginSettings();
    }
    ApplyConfig (*engine, config);
    engine->left.EndSettings();
    engine->right.EndSettings();
    wetGain = config.wetGain;
}

void SpaceReverb::RenderChunk (int m) noexcept
{
    auto& core = *engine;
    const double c = 0.5 * core.params[InputCrossMix];
    for (size_t i = 0; i < static_cast<size_t> (m); ++i)
    {
        const double l = scratchInL[i];
        const double r = scratchInR[i];
        core.inputL[i] = l * (1.0 - c) + c * r;
        core.inputR[i] = r * (1.0 - c) + c * l;
    }
    core.left.Process (core.inputL.data(), m);
    core.right.Process (core.inputR.data(), m);
    for (size_t i = 0; i < static_cast<size_t> (m); ++i)
    {
        scratchOutL[i] = static_cast<float> (core.left.outputBuffer[i]);
        scratchOutR[i] = static_cast<float> (core.right.outputBuffer[i]);
    }
}

void SpaceReverb::processWet (const float* inL, const float* inR, float* outL, float* outR, int n) noexcept
{
    if (n <= 0 || outL == nullptr || outR == nullptr)
        return;
    if (engine == nullptr)
    {
        std::fill (outL, outL + n, 0.0f);
        std::fill (outR, outR + n, 0.0f);
        return;
    }

    for (int start = 0; start < n; start += kChunk)
    {
        const int m = std::min (kChunk, n - start);
        for (size_t i = 0; i < static_cast<size_t> (m); ++i)
        {
            const float l = inL != nullptr ? inL[static_cast<size_t> (start) + i] : 0.0f;
            const float r = inR != nullptr ? inR[static_cast<size_t> (start) + i] : 0.0f;
            // A non-finite sample would live on in the feedback loops for good.
            scratchInL[i] = std::isfinite (l) ? l : 0.0f;
            scratchInR[i] = std::isfinite (r) ? r : 0.0f;
        }

        RenderChunk (m);

        for (size_t i = 0; i < static_cast<size_t> (m); ++i)
        {
            const float l = wetGain * scratchOutL[i];
            const float r = wetGain * scratchOutR[i];
            outL[static_cast<size_t> (start) + i] = std::isfinite (l) ? l : 0.0f;
            outR[static_cast<size_t> (start) + i] = std::isfinite (r) ? r : 0.0f;
        }
    }
}

void SpaceReverb::clearBuffers() noexcept
{
    if (engine != nullptr)
        engine->ClearBuffers();
}

void SpaceReverb::zeroWhileIdle (int n) noexcept
{
    // 16 samples per sample of the block: 8 kB per channel in a block of 64, and the whole
    // history of the longest planned layout within about a quarter of a second.
    constexpr int kZeroedPerSample = 16;
    if (engine == nullptr || n <= 0)
        return;
    const int budget = kZeroedPerSample * std::min (n, kChunk);
    engine->left.ZeroWhileIdle (budget);
    engine->right.ZeroWhileIdle (budget);
}

size_t SpaceReverb::getMemoryBytes() const noexcept
{
    return sizeof (*this) + (engine != nullptr ? engine->Bytes() : 0);
}
} // namespace vrb
