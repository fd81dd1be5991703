#include "ReverbRouting.h"
#include "reverb/WideVectorClones.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace selmo
{
namespace
{
    constexpr double kFadeSeconds = 0.18;
    constexpr double kGateAttackSeconds = 0.005;
    constexpr double kGateReleaseSeconds = 0.02;
    constexpr double kGateHoldSeconds = 0.2;
    constexpr float kBurstLevel = 0.8f; // return level of the gated burst
    constexpr float kSpaceLevel = 0.6f; // return level of the space reverb
    constexpr float kBound = 2.0f;
    constexpr int kReturnRun = 64; // samples whose return amounts are worked out ahead

    float onePole (double seconds, double sampleRate) noexcept
    {
        return (float) (1.0 - std::exp (-1.0 / (seconds * std::max (sampleRate, 1.0))));
    }

    /** Row of the fixed configurations for each space; Ethereal (−1) is a configuration of its own. */
    int configRowForSpace (int space) noexcept
    {
        switch (space)
        {
            case 1:
                return 12; // Gated Space
            case 2:
                return 13; // Gated Amb.
            case 3:
                return 3; // Long Plate
            case 4:
                return 14; // Epic Hall
            default:
                return -1; // Ethereal
        }
    }
} // namespace

void ReverbRouting::prepare (double sampleRate, int maxBlockSize)
{
    const auto block = (size_t) std::max (1, maxBlockSize);

    spaceReverb.prepare (sampleRate, maxBlockSize);
    if (spaceReverb.hasEngine())
    {
        spaceReverb.applyConfigBody (vrb::SpaceReverb::kEthereal);
        spaceReverb.configId = -1;
        spaceReverb.clearBuffers();
    }
    for (auto* v : { &reverbSendL, &reverbSendR, &spaceReturnL, &spaceReturnR })
        v->assign (block, 0.0f);
    spaceFade = 0.0f;
    reverbFadeSmoothing = onePole (kFadeSeconds, sampleRate);
    currentSpace = -1;

    burstReverb.prepare (sampleRate, maxBlockSize);
    if (burstReverb.hasEngine() && burstReverb.configId != kBurstConfigRow)
    {
        burstReverb.applyConfigBody (vrb::SpaceReverb::kConfigs[kBurstConfigRow]);
        burstReverb.configId = kBurstConfigRow;
        burstReverb.clearBuffers();
    }
    for (auto* v : { &burstReturnL, &burstReturnR, &silenceBuffer })
        v->assign (block, 0.0f);
    gateEnvelope = 0.0f;
    gateHold = 0;
    burstFade = 0.0f;
    gateAttack = onePole (kGateAttackSeconds, sampleRate);
    gateRelease = onePole (kGateReleaseSeconds, sampleRate);
    gateHoldSamples = (int) (kGateHoldSeconds * sampleRate);
    spaceRan = burstRan = false;
    panicked = false;
}

void ReverbRouting::ensureBlockSize (int numSamples)
{
    if ((size_t) numSamples <= reverbSendL.size())
        return;
    for (auto* v :
         { &reverbSendL, &reverbSendR, &spaceReturnL, &spaceReturnR, &burstReturnL, &burstReturnR, &silenceBuffer })
        v->assign ((size_t) numSamples, 0.0f);
}

SELMO_WIDE_VECTOR_CLONES void ReverbRouting::addReturns (float* __restrict left, float* __restrict right,
                                                         const float* __restrict returnL,
                                                         const float* __restrict returnR,
                                                         const float* __restrict amounts, int count,
                                                         float width) noexcept
{
    for (int i = 0; i < count; ++i)
    {
        const float mid = 0.5f * (returnL[i] + returnR[i]);
        const float side = 0.5f * (returnL[i] - returnR[i]) * width;
        const float l = left[i] + amounts[i] * (mid + side);
        const float r = right[i] + amounts[i] * (mid - side);
        // A broken return must not replace a good output sample.
        left[i] = std::isfinite (l) ? std::clamp (l, -kBound, kBound) : left[i];
        right[i] = std::isfinite (r) ? std::clamp (r, -kBound, kBound) : right[i];
    }
}

void ReverbRouting::process (float* left, float* right, int n, const BlockSettings& s) noexcept
{
    processBurst (left, right, n, s);
    processSpace (left, right, n, s);
    panicked = false;
}

void ReverbRouting::processBurst (float* left, float* right, int n, const BlockSettings& s) noexcept
{
    const bool active = s.mix > 0.0f && s.engaged && s.keeper == kWallKeeper;
    burstRan = active || burstFade > kDormant;
    if (! burstRan)
    {
        if (! panicked)
            burstReverb.zeroWhileIdle (n);
        return;
    }

    const float* inL = active ? reverbSendL.data() : silenceBuffer.data();
    const float* inR = active ? reverbSendR.data() : silenceBuffer.data();
    const float fadeTarget = active ? 1.0f : 0.0f;
    burstReverb.processWet (inL, inR, burstReturnL.data(), burstReturnR.data(), n);

    // The gate and the fade go sample by sample, a run ahead; the return is then mixed over the run.
    for (int start = 0; start < n; start += kReturnRun)
    {
        const int count = std::min (kReturnRun, n - start);
        float amounts[kReturnRun];
        for (int j = 0; j < count; ++j)
        {
            const auto i = (size_t) (start + j);
            const float peak = active ? std::max (std::abs (reverbSendL[i]), std::abs (reverbSendR[i])) : 0.0f;
            if (peak > gateThreshold)
                gateHold = gateHoldSamples;
            const float gate = gateHold > 0 ? 1.0f : 0.0f;
            if (gateHold > 0)
                --gateHold;
            gateEnvelope += (gate - gateEnvelope) * (gate > gateEnvelope ? gateAttack : gateRelease);
            burstFade += (fadeTarget - burstFade) * reverbFadeSmoothing;
            amounts[j] = kBurstLevel * s.mix * burstFade * gateEnvelope;
        }
        if (s.mix > 0.0f)
            addReturns (left + start, right + start, burstReturnL.data() + start, burstReturnR.data() + start, amounts,
                        count, s.width);
    }

    if (! active && burstFade < kDormant)
    {
        burstReverb.clearBuffers();
        gateEnvelope = 0.0f;
        gateHold = 0;
    }
}

bool ReverbRouting::fadeHasSettled (float fade, float fadeTarget) const noexcept
{
    // A fade this close to its target stops moving, one rounding short of it or on it: the
    // next step hands back the very same bits, and so does every step after, as each depends
    // on the fade alone. Compared as numbers and as bits, so that neither a fade that is not
    // a number nor a zero of the other sign passes for settled.
    const float next = fade + (fadeTarget - fade) * reverbFadeSmoothing;
    std::uint32_t fadeBits = 0, nextBits = 0;
    std::memcpy (&fadeBits, &fade, sizeof (fade));
    std::memcpy (&nextBits, &next, sizeof (next));
    return next == fade && fadeBits == nextBits;
}

void ReverbRouting::configureSpace (int space) noexcept
{
    if (space == currentSpace)
        return;

    const int row = configRowForSpace (space);
    if (spaceReverb.hasEngine() && (row < 0 || spaceReverb.configId != row))
    {
        spaceReverb.applyConfigBody (row < 0 ? vrb::SpaceReverb::kEthereal : vrb::SpaceReverb::kConfigs[(size_t) row]);
        spaceReverb.configId = row;
    }
    // A change of space cuts the running tail at once.
    spaceReverb.clearBuffers();
    currentSpace = space;
}

void ReverbRouting::processSpace (float* left, float* right, int n, const BlockSettings& s) noexcept
{
    const bool active = s.mix > 0.0f && s.keeper == kPhantomKeeper && s.engaged;
    spaceRan = active || spaceFade > kDormant;
    if (! spaceRan)
    {
        if (! panicked)
            spaceReverb.zeroWhileIdle (n);
        return;
    }

    if (active)
        configureSpace (s.space);

    const float* inL = active ? reverbSendL.data() : silenceBuffer.data();
    const float* inR = active ? reverbSendR.data() : silenceBuffer.data();
    const float fadeTarget = active ? 1.0f : 0.0f;
    spaceReverb.processWet (inL, inR, spaceReturnL.data(), spaceReturnR.data(), n);

    // The fade goes sample by sample, a run ahead; the return is then mixed over the run.
    float fade = spaceFade;
    for (int start = 0; start < n; start += kReturnRun)
    {
        const int count = std::min (kReturnRun, n - start);
        float amounts[kReturnRun];
        if (fadeHasSettled (fade, fadeTarget))
        {
            // Every step would give the same fade again, so the run's amounts are all this one.
            std::fill (amounts, amounts + count, kSpaceLevel * s.mix * fade);
        }
        else
        {
            for (int j = 0; j < count; ++j)
            {
                fade += (fadeTarget - fade) * reverbFadeSmoothing;
                amounts[j] = kSpaceLevel * s.mix * fade;
            }
        }
        if (s.mix > 0.0f)
            addReturns (left + start, right + start, spaceReturnL.data() + start, spaceReturnR.data() + start, amounts,
                        count, s.width);
    }
    spaceFade = fade;

    if (! active && spaceFade < kDormant)
        spaceReverb.clearBuffers();
}

void ReverbRouting::clearAfterPanic() noexcept
{
    spaceReverb.clearBuffers();
    burstReverb.clearBuffers();
    gateEnvelope = 0.0f;
    gateHold = 0;
    burstFade = 0.0f;
    panicked = true;
}
} // namespace selmo
