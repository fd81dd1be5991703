#include "ReverbChannel.h"
#include "WideVectorClones.h"

#include <algorithm>
#include <cmath>

namespace Verb
{
namespace
{
    constexpr int kPlaceholderPreDelay = 100; // samples, until the owner sets PreDelayMs
    constexpr double kConstructionHz = 1000.0;
    constexpr double kInputHighPassHz = 20.0;
    constexpr double kInputLowPassHz = 20000.0;
    constexpr double kFlushEnergy = 1e-9; // squared magnitude below which input is silence (-90 dB)

    constexpr double kSpread = AllpassDiffuser::kModSpread;
    constexpr double kSpreadFloor = AllpassDiffuser::kModSpreadFloor;
    constexpr double kLineSpread = 0.3; // line depths and rates: 0.7 .. 1.0 of the base, by seed
    constexpr double kLineSpreadFloor = 0.7;
    constexpr double kLineLengthFloor = 0.5; // line lengths: 0.5 .. 1.5 of the base, by seed
    constexpr double kLineMargin = 2.0; // samples a line's delay stays above its depth

    /** trunc (v) as an int, held inside +-1e9 so absurd values cannot overflow. */
    int truncated (double v) noexcept
    {
        constexpr double kLimit = 1.0e9;
        if (! (v > -kLimit))
            return std::isnan (v) ? 0 : -static_cast<int> (kLimit);
        if (v > kLimit)
            return static_cast<int> (kLimit);
        return static_cast<int> (v);
    }

    double fractionOf (double v) noexcept { return v - std::floor (v); }

    /** Phase wrapped as the modulated parts do: above 1 it becomes its remainder modulo 1. */
    double wrappedPhase (double phase) noexcept { return phase > 1.0 ? std::fmod (phase, 1.0) : phase; }
} // namespace

ReverbChannel::ReverbChannel (int rate, ChannelLR side, const ChannelCapacity& capacity, DspLib::SeedCache* seeds)
    : arena (capacity.TotalSamples())
    , sampleRate (rate)
    , preDelay (arena.Take (static_cast<size_t> (capacity.preDelay)), capacity.preDelay, arena.Take (kBlock), kBlock,
                kPlaceholderPreDelay)
    , multitap (arena, capacity.multitap, kBlock, seeds)
    , earlyDiffuser (rate, arena, capacity.earlyStages, kBlock, seeds)
    , tempBuffer (arena.Take (kBlock))
    , outputBuffer (arena.Take (kBlock))
    , channelLr (side)
    , seedCache (seeds)
{
    highPass.SetSampleRate (rate);
    highPass.SetCutoff (kConstructionHz);
    lowPass.SetSampleRate (rate);
    lowPass.SetCutoff (kConstructionHz);

    lines.reserve (kLines);
    for (size_t i = 0; i < kLines; ++i)
        lines.emplace_back (rate, arena, capacity.lineDelays[i], capacity.lineStages[i], kBlock, seeds);

    for (auto& stage : earlyDiffuser.stages)
        stage.interpolationEnabled = true;

    highPass.SetCutoff (kInputHighPassHz);
    lowPass.SetCutoff (kInputLowPassHz);
    ClearBuffers();
}

int ReverbChannel::Milliseconds (double ms) const noexcept { return truncated (sampleRate * ms / 1000.0); }

void ReverbChannel::SetParameter (Parameter p, double x) noexcept
{
    if (p < 0 || p >= kParameterCount)
        return;
    parameters[static_cast<size_t> (p)] = x;
    // A line layout still owed is worked out before anything that depends on it changes.
    if (linesPending && ! LeavesLinesAlone (p))
        UpdateLines();
    if (OnlyReshapesLines (p))
    {
        LinesDue();
        return;
    }

    const bool on = x >= 0.5;
    switch (p)
    {
        case PreDelayMs:
            preDelay.SetSampleDelay (Milliseconds (x));
            break;
        case HighPassHz:
            highPass.SetCutoff (x);
            break;
        case LowPassHz:
            lowPass.SetCutoff (x);
            break;
        case TapCount:
            multitap.count = truncated (x);
            UpdateTaps();
            break;
        case TapLengthMs:
            multitap.lengthSamples = Milliseconds (x);
            UpdateTaps();
            break;
        case TapGain:
            multitap.gain = x;
            UpdateTaps();
            break;
        case TapDecay:
            multitap.decay = x;
            UpdateTaps();
            break;
        case EarlyDiffusionEnabled:
            if (on != earlyDiffusionEnabled)
                earlyDiffuser.ClearBuffers();
            earlyDiffusionEnabled = on;
            break;
        case EarlyDiffusionStages:
            earlyDiffuser.SetStageCount (truncated (x));
            break;
        case EarlyDiffusionDelayMs:
            earlyDiffuser.SetDelay (Milliseconds (x));
            break;
        case EarlyDiffusionFeedback:
            for (auto& stage : earlyDiffuser.stages)
                stage.feedback = x;
            break;
        case LineCount:
            lineCount = std::clamp (truncated (x), 1, static_cast<int> (kLines));
            break;
        case LateDiffusionEnabled:
            for (auto& line : lines)
            {
                if (on != line.diffuserEnabled)
                    line.diffuser.ClearBuffers();
                line.diffuserEnabled = on;
            }
            break;
        case LateDiffusionStages:
            for (auto& line : lines)
                line.diffuser.SetStageCount (truncated (x));
            break;
        case LateDiffusionDelayMs:
            for (auto& line : lines)
                line.diffuser.SetDelay (Milliseconds (x));
            break;
        case LateDiffusionFeedback:
            for (auto& line : lines)
                for (auto& stage : line.diffuser.stages)
                    stage.feedback = x;
            break;
        case LowShelfGain:
            ChangeShelves (&DelayLine::lowShelf, [x] (DspLib::Biquad& shelf) { shelf.SetGain (x); });
            break;
        case LowShelfHz:
            ChangeShelves (&DelayLine::lowShelf, [x] (DspLib::Biquad& shelf) { shelf.frequency = x; });
            break;
        case HighShelfGain:
            ChangeShelves (&DelayLine::highShelf, [x] (DspLib::Biquad& shelf) { shelf.SetGain (x); });
            break;
        case HighShelfHz:
            ChangeShelves (&DelayLine::highShelf, [x] (DspLib::Biquad& shelf) { shelf.frequency = x; });
            break;
        case CutoffHz:
            for (auto& line : lines)
                line.lowPass.SetCutoff (x);
            break;
        case EarlyDiffusionModMs:
            for (size_t i = 0; i < earlyDiffuser.stages.size(); ++i)
            {
                auto& stage = earlyDiffuser.stages[i];
                stage.modulationEnabled = x > 0.0;
                stage.SetModAmount ((earlyDiffuser.seedValues[8 + i] * kSpread + kSpreadFloor) * sampleRate * x
                                    / 1000.0);
            }
            break;
        case EarlyDiffusionModHz:
            earlyDiffuser.modRate = x;
            for (size_t i = 0; i < earlyDiffuser.stages.size(); ++i)
                earlyDiffuser.stages[i].modRate =
                    (earlyDiffuser.seedValues[16 + i] * kSpread + kSpreadFloor) * x / earlyDiffuser.sampleRate;
            break;
        case TapSeed:
            multitap.seed = truncated (x);
            ReseedMultitap();
            break;
        case EarlyDiffusionSeed:
            earlyDiffuser.seed = truncated (x);
            earlyDiffuser.UpdateSeeds();
            break;
        case LineDelaySeed:
            lineDelaySeed = truncated (x);
            UpdateLines();
            break;
        case LateDiffusionSeed:
            lateDiffusionSeed = truncated (x);
            ReseedLineDiffusers();
            break;
        case SeedCrossMix:
        {
            const double c = channelLr == Right ? x : 0.0;
            crossSeed = c;
            multitap.crossSeed = c;
            ReseedMultitap();
            earlyDiffuser.crossSeed = c;
            earlyDiffuser.UpdateSeeds();
            UpdateLines();
            ReseedLineDiffusers();
            break;
        }
        case DryLevel:
            dryOut = x;
            break;
        case PreDelayLevel:
            predelayOut = x;
            break;
        case EarlyLevel:
            earlyOut = x;
            break;
        case LateLevel:
            mainOut = x;
            break;
        case HighPassEnabled:
            highPassEnabled = on;
            break;
        case LowPassEnabled:
            lowPassEnabled = on;
            break;
        case LowShelfEnabled:
            for (auto& line : lines)
                line.lowShelfEnabled = on;
            break;
        case HighShelfEnabled:
            for (auto& line : lines)
                line.highShelfEnabled = on;
            break;
        case CutoffEnabled:
            for (auto& line : lines)
                line.cutoffEnabled = on;
            break;
        case LateStageTap:
            for (auto& line : lines)
                line.lateStageTap = on;
            break;
        case Interpolation:
            for (auto& line : lines)
                for (auto& stage : line.diffuser.stages)
                    stage.interpolationEnabled = on;
            break;
        case InputCrossMix:
        default:
            break;
    }
}

template <class Change>
void ReverbChannel::ChangeShelves (DspLib::Biquad DelayLine::*shelf, Change change) noexcept
{
    // Every line's shelf is usually given the same design: the first line's is worked out and
    // handed to each line whose inputs match it bit for bit; any other is worked out itself.
    DspLib::Biquad first = lines.front().*shelf;
    change (first);
    const DspLib::Biquad inputs = first;
    first.Update();
    for (auto& line : lines)
    {
        auto& biquad = line.*shelf;
        change (biquad);
        if (biquad.SameDesignInputs (inputs))
            biquad.TakeDesign (first);
        else
            biquad.Update();
    }
}

void ReverbChannel::ReseedMultitap() noexcept
{
    multitap.Reseed();
    multitap.Update();
    tapsPending = false;
}

void ReverbChannel::UpdateTaps() noexcept
{
    if (settingAsSet)
        tapsPending = true;
    else
        multitap.Update();
}

void ReverbChannel::LinesDue() noexcept
{
    if (settingAsSet)
        linesPending = true;
    else
        UpdateLines();
}

void ReverbChannel::EndSettings() noexcept
{
    settingAsSet = false;
    if (tapsPending)
        multitap.Update();
    tapsPending = false;
    if (linesPending)
        UpdateLines();
}

bool ReverbChannel::OnlyReshapesLines (Parameter p) noexcept
{
    switch (p)
    {
        case LineDelayMs:
        case LineDecaySeconds:
        case LineModMs:
        case LineModHz:
        case LateDiffusionModMs:
        case LateDiffusionModHz:
            return true;
        default:
            return false;
    }
}

bool ReverbChannel::LeavesLinesAlone (Parameter p) noexcept
{
    // What these change is neither read nor written by UpdateLines(), or they only make the
    // line layout due again; the cross seed lays the lines out itself before it reseeds
    // their diffusers.
    if (OnlyReshapesLines (p))
        return true;
    switch (p)
    {
        case LineCount:
        case EarlyDiffusionFeedback:
        case LateDiffusionFeedback:
        case TapCount:
        case TapLengthMs:
        case TapGain:
        case TapDecay:
        case LowShelfGain:
        case LowShelfHz:
        case HighShelfGain:
        case HighShelfHz:
        case CutoffHz:
        case LowPassHz:
        case EarlyLevel:
        case SeedCrossMix:
            return true;
        default:
            return false;
    }
}

void ReverbChannel::ReseedLineDiffusers() noexcept
{
    for (size_t k = 0; k < lines.size(); ++k)
    {
        auto& diffuser = lines[k].diffuser;
        const int seed = lateDiffusionSeed * static_cast<int> (k + 1);
        // With the seed unchanged, a pass with it would give every stage what it already
        // has; the pass with the cross seed below sets each phase and tap afresh anyway.
        if (seed != diffuser.seed)
        {
            diffuser.seed = seed;
            diffuser.UpdateSeeds();
        }
        diffuser.crossSeed = crossSeed;
        diffuser.UpdateSeeds();
    }
}

void ReverbChannel::UpdateLines() noexcept
{
    linesPending = false;
    constexpr int n = kLines;
    const double L = parameters[LineDelayMs];
    const double T = parameters[LineDecaySeconds] * 1000.0;
    const double Mm = parameters[LineModMs];
    const double Mh = parameters[LineModHz];
    const double Dm = parameters[LateDiffusionModMs];
    const double Dh = parameters[LateDiffusionModHz];

    double r[4 * n]; // per line: length, depth, rate, start phase
    DspLib::SeedCache::Fill (seedCache, lineDelaySeed, 4 * n, crossSeed, r);

    const double depth = Mm / 1000.0 * sampleRate;
    const double decay = T / 1000.0 * sampleRate;
    const int base = truncated (L / 1000.0 * sampleRate);
    const double lateDepth = Dm / 1000.0 * sampleRate;

    for (int i = 0; i < n; ++i)
    {
        auto& line = lines[static_cast<size_t> (i)];
        const double modAmount = (r[n + i] * kLineSpread + kLineSpreadFloor) * depth;
        const double modRate = (r[2 * n + i] * kLineSpread + kLineSpreadFloor) * Mh / sampleRate;
        const double d = std::max (modAmount + kLineMargin, (r[i] + kLineLengthFloor) * base);

        line.feedback = std::pow (10.0, (d / decay) * -60.0 / 20.0); // -60 dB over the decay time
        line.delay.SetSampleDelay (truncated (d));
        line.delay.SetModAmount (modAmount);
        line.delay.modRate = modRate;
        line.delay.modPhase =
            wrappedPhase (AllpassDiffuser::kUpdateInterval * modRate
                          + (fractionOf (r[3 * n + i]) * AllpassDiffuser::kPhaseSpan + AllpassDiffuser::kPhaseFloor));
        line.delay.UpdateModulation();

        auto& diffuser = line.diffuser;
        diffuser.modRate = Dh;
        for (size_t j = 0; j < diffuser.stages.size(); ++j)
        {
            auto& stage = diffuser.stages[j];
            stage.modulationEnabled = lateDepth > 0.0;
            stage.SetModAmount ((diffuser.seedValues[8 + j] * kSpread + kSpreadFloor) * lateDepth);
        }
        for (size_t j = 0; j < diffuser.stages.size(); ++j)
            diffuser.stages[j].modRate =
                (diffuser.seedValues[16 + j] * kSpread + kSpreadFloor) * Dh / diffuser.sampleRate;
    }
}

SELMO_WIDE_VECTOR_CLONES void ReverbChannel::Process (const double* input, int n) noexcept
{
    n = std::clamp (n, 0, static_cast<int> (kBlock));
    if (n == 0)
        return;
    silent = false;
    ZeroForgottenHistory (n);

    FilterInput (input, n);

    preDelay.Process (tempBuffer, n);
    multitap.Process (preDelay.output, n);

    const double* early = multitap.output;
    if (earlyDiffusionEnabled)
    {
        earlyDiffuser.Process (multitap.output, n);
        early = earlyDiffuser.Output();
    }
    std::copy (early, early + n, tempBuffer);

    if (LineLanes::Suits (lines.data(), lineCount))
        lineLanes.Process (lines.data(), lineCount, tempBuffer, n);
    else
        for (int m = 0; m < lineCount; ++m)
        {
            auto& line = lines[static_cast<size_t> (m)];
            for (int i = 0; i < n; ++i)
                line.ProcessSample (tempBuffer[i], i);
        }

    SumLines (n);
    const double lateScale = 1.0 / std::sqrt (static_cast<double> (lineCount));
    for (int i = 0; i < n; ++i)
        outputBuffer[i] = dryOut * input[i] + predelayOut * preDelay.output[i] + earlyOut * early[i]
                          + mainOut * (tempBuffer[i] * lateScale);
}

void ReverbChannel::FilterInput (const double* input, int n) noexcept
{
    // The filters run on local copies: their states then stay in registers from sample to
    // sample, where a member's state would go through memory at every sample (each store to
    // the block might have changed it), lengthening the chain that each sample waits on.
    auto high = highPass;
    auto low = lowPass;
    for (int i = 0; i < n; ++i)
    {
        double x = input[i];
        if (highPassEnabled)
            x = high.Process (x);
        if (lowPassEnabled)
            x = low.Process (x);
        tempBuffer[i] = x * x < kFlushEnergy ? 0.0 : x;
    }
    highPass = high;
    lowPass = low;
}

SELMO_WIDE_VECTOR_CLONES void ReverbChannel::SumLines (int n) noexcept
{
    // Each sample sums the lines from the first on, from 0 (0 + the first line, not the first
    // line itself: a -0 sums to +0). A few samples at a time, the sums stay in registers
    // while every line is added.
    constexpr int kSpan = 8; // samples summed together
    std::array<const double*, kLines> outputs {};
    for (size_t m = 0; m < static_cast<size_t> (lineCount); ++m)
        outputs[m] = lines[m].output;
    const auto running = outputs.begin() + lineCount;
    int i = 0;
    for (; i + kSpan <= n; i += kSpan)
    {
        double sums[kSpan] = {};
        for (auto output = outputs.begin(); output != running; ++output)
            for (int j = 0; j < kSpan; ++j)
                sums[j] += (*output)[i + j];
        std::copy (sums, sums + kSpan, tempBuffer + i);
    }
    for (; i < n; ++i)
    {
        double sum = 0.0;
        for (auto output = outputs.begin(); output != running; ++output)
            sum += (*output)[i];
        tempBuffer[i] = sum;
    }
}

ChannelCapacity ReverbChannel::Demand() const noexcept
{
    ChannelCapacity needed;
    // A block beyond the longest delay lets the pre-delay's runs go straight through its ring
    // (a ring barely longer than the delay would wrap within nearly every run).
    needed.preDelay = preDelay.RequiredSize() + kBlock;
    // A block beyond the furthest tap lets the taps run over a whole block at a time.
    needed.multitap = multitap.RequiredSize() + kBlock;
    needed.earlyStages = earlyDiffuser.RequiredSizes();
    for (size_t i = 0; i < lines.size(); ++i)
    {
        needed.lineDelays[i] = lines[i].delay.RequiredSize();
        needed.lineStages[i] = lines[i].diffuser.RequiredSizes();
    }
    auto capacity = ChannelCapacity::Smallest();
    capacity.Include (needed);
    return capacity;
}

size_t ReverbChannel::Bytes() const noexcept
{
    return arena.Bytes() + sizeof (*this) + lines.capacity() * sizeof (DelayLine);
}
} // namespace Verb
