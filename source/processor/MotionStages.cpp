#include "PluginProcessor.h"
#include "dsp/FiniteSample.h"
#include "dsp/WideRegisterClones.h"

// The motion engine's own steps: launch, flight clock, the cycle's dice, the
// motion pass (position, envelope, pan, sweeping filter) and its display values.

// The motion pass runs one sample body from several loops, each specialised by constant
// flags; kept inline in every one of them, so that the flags fold away. GCC needs telling
// (it otherwise calls the body out of line); Clang takes no attribute in this place.
#if defined(__GNUC__) && ! defined(__clang__)
#define SELMO_ALWAYS_INLINE __attribute__ ((always_inline))
#else
#define SELMO_ALWAYS_INLINE
#endif

namespace
{
constexpr float kLoopDipLeadSeconds = 0.006f; // the loop dip starts this long before a drawn curve wraps
constexpr float kPercentPerUnit = 100.0f;
// Stands in for a Move-mode position that no stage reads: on the flight (not negative), like every real one.
constexpr float kUnreadPosition = 0.0f;
// A control tick whose trajectory the pan and the filter did not need evaluated.
constexpr float kVelocityUnknown = std::numeric_limits<float>::quiet_NaN();
// Samples of the motion pass whose results are collected before they go to the block's buffers.
constexpr int kMotionChunk = 64;

bool isOn (float raw) noexcept { return raw > 0.5f; }

// A Move-mode run between control ticks while the envelope rests open and no drawn curve is
// followed: the clock, the pan and the filter, whose targets and cutoff hold until the next
// tick, and the Doppler's head gliding towards its target. They run on local copies: members
// of the processor go to memory and back at every sample, which puts a store and a load into
// each of their recursions; and in one loop the four recursions overlap, each sample waiting
// only for the longest of them (the filter's).
template <bool positionRead, bool panOn, bool filterOn>
SELMO_WIDE_REGISTER_CLONES void heldRun (selmo::SelmoLFO& lfo, selmo::FlightPan& pan, selmo::SelmoFilter& filter,
                                         selmo::MicroDoppler::HeadGlide& head, const float* inL, const float* inR,
                                         float* outL, float* outR, float* positions, float* headDelays,
                                         int count) noexcept
{
    auto localLfo = lfo;
    auto localPan = pan;
    auto localFilter = filter;
    auto localHead = head;
    for (int k = 0; k < count; ++k)
    {
        if constexpr (positionRead)
        {
            positions[k] = localLfo.advance (false);
        }
        else
        {
            localLfo.step();
            positions[k] = kUnreadPosition;
        }
        headDelays[k] = localHead.next();

        float l = inL[k];
        float r = inR[k];
        if constexpr (panOn)
            localPan.process (l, r);
        if constexpr (filterOn)
            localFilter.process (l, r);
        // Enormous finite input can overflow the pan; later stages only ever see finite samples.
        outL[k] = selmo::finiteOrZero (l);
        outR[k] = selmo::finiteOrZero (r);
    }
    lfo = localLfo;
    pan = localPan;
    filter = localFilter;
    head = localHead;
}

template <bool positionRead>
void heldRun (bool panOn, bool filterOn, selmo::SelmoLFO& lfo, selmo::FlightPan& pan, selmo::SelmoFilter& filter,
              selmo::MicroDoppler::HeadGlide& head, const float* inL, const float* inR, float* outL, float* outR,
              float* positions, float* headDelays, int count) noexcept
{
    if (panOn && filterOn)
        heldRun<positionRead, true, true> (lfo, pan, filter, head, inL, inR, outL, outR, positions, headDelays, count);
    else if (panOn)
        heldRun<positionRead, true, false> (lfo, pan, filter, head, inL, inR, outL, outR, positions, headDelays, count);
    else if (filterOn)
        heldRun<positionRead, false, true> (lfo, pan, filter, head, inL, inR, outL, outR, positions, headDelays, count);
    else
        heldRun<positionRead, false, false> (lfo, pan, filter, head, inL, inR, outL, outR, positions, headDelays,
                                             count);
}
} // namespace

void SelmoProcessor::prepareMotion (double rate) noexcept
{
    lfo.prepare (rate);

    sweepSampleRate = rate;
    sweepActive = false;
    sweepCounter = 0;
    motionEnvelope.prepare (rate);

    pan.reset();
    sweepFilter.prepare (rate);
    kickDetector.prepare (rate);

    sweepPosition = prevLoopPhase = 0.0f;
    loopDipStarted = false;
    prevTrigger = false;
    strikerChaos.reset();
    hostTiming = {};
    flight = {};
}

//==============================================================================
bool SelmoProcessor::runLaunchStages (const juce::AudioBuffer<float>& buffer, const selmo::BlockParameters& p) noexcept
{
    namespace P = selmo::ParamIndex;

    // 4: the switch launches once on its off→on edge, however long it is held.
    const bool triggerOn = isOn (parameters.raw (P::trigger));
    const bool edge = triggerOn && ! prevTrigger;
    prevTrigger = triggerOn;

    // 5: kicks in the input as it arrived; Move mode keeps the detector fresh instead.
    bool kick = false;
    if (p.isKickMode())
        kick = kickDetector.process (buffer.getReadPointer (0), buffer.getReadPointer (1), buffer.getNumSamples(),
                                     parameters.raw (P::kickSensitivity) / kPercentPerUnit);
    else
        kickDetector.reset();

    // 6: envelope times.
    motionEnvelope.setAttackMs (parameters.raw (P::kickAttack));
    motionEnvelope.setReleaseMs (parameters.raw (P::kickRelease));

    // 7: a launch counts from the block's first sample, at most once per block.
    const bool launched = edge || kick;
    if (launched)
    {
        sweepActive = true;
        sweepCounter = 0;
        motionEnvelope.launch();
    }
    return launched;
}

selmo::HostTiming SelmoProcessor::readHostTiming() noexcept
{
    selmo::HostTiming timing;
    auto* host = getPlayHead();
    if (host == nullptr)
        return timing;

    const auto position = host->getPosition();
    if (! position.hasValue())
        return timing;

    if (const auto tempo = position->getBpm())
        timing.setTempo (*tempo);
    if (const auto quarterNotes = position->getPpqPosition())
        timing.setPosition (*quarterNotes);
    timing.isPlaying = position->getIsPlaying();
    return timing;
}

void SelmoProcessor::runFlightClock (const selmo::BlockParameters& p) noexcept
{
    // 8: one question to the play head per block; the echo's sync reads the same answer.
    hostTiming = readHostTiming();
    lfo.setBlockTarget (p.lfoWave, p.tempoSync, p.syncDiv, p.speed, hostTiming);

    // The kick sweep lasts one period of the flight speed, tempo sync or not.
    float period = 1.0f / p.speed;
    if (! std::isfinite (period) || period <= 0.0f)
        period = (float) (1.0 / sweepSampleRate);
    const double samples = (double) period * sweepSampleRate;
    sweepPeriodSamples = (int) juce::jlimit (1.0, (double) std::numeric_limits<int>::max(), samples);
}

void SelmoProcessor::runCycleDecisions (const selmo::BlockParameters& p, bool launched, int numSamples) noexcept
{
    namespace P = selmo::ParamIndex;

    // 9: the dice are thrown once per flight cycle, then the effective values glide.
    const float chaos = parameters.raw (P::strikerChaos) / kPercentPerUnit;
    const float chance = parameters.raw (P::keeperChance) / kPercentPerUnit;
    if (strikerChaos.isNewCycle (p.isKickMode(), (float) lfo.getPhase(), launched))
        strikerChaos.startCycle (chaos, chance, parameters.choice (P::character));

    flight = strikerChaos.update (parameters.raw (P::spin), parameters.raw (P::loft), p.keeperPos, p.save, chaos,
                                  chance, numSamples, sampleRateInUse);
}

//==============================================================================
float SelmoProcessor::nextKickPosition() noexcept
{
    if (sweepActive)
    {
        const int c = sweepCounter++;
        if (c < sweepPeriodSamples)
        {
            sweepPosition = (float) ((double) c / (double) sweepPeriodSamples);
            return sweepPosition;
        }
        sweepActive = false;
    }
    // The sweep has ended: the ball rests where it landed while the envelope closes.
    if (motionEnvelope.isLaunching())
        motionEnvelope.setState (selmo::MotionEnvelope::Release);
    return sweepPosition;
}

float SelmoProcessor::nextMovePosition (bool followsDrawnCurve, bool positionRead) noexcept
{
    float position = kUnreadPosition;
    if (positionRead)
        position = lfo.advance (followsDrawnCurve);
    else
        lfo.step();
    const auto phase = (float) lfo.getPhase();
    if (followsDrawnCurve)
        runLoopPointDip (lfo.getLastIncrement(), phase);
    prevLoopPhase = phase;

    if (! motionEnvelope.isInLoopDip())
        motionEnvelope.setState (selmo::MotionEnvelope::Hold);
    return position;
}

void SelmoProcessor::runLoopPointDip (double increment, float phase) noexcept
{
    using Env = selmo::MotionEnvelope;

    // A drawn curve jumps from its end back to its start: duck the motion around that point.
    const bool loopPointNear =
        increment > 0.0 && kLoopDipLeadSeconds * sampleRateInUse * increment >= 1.0 - (double) phase;
    if (! loopDipStarted && loopPointNear)
    {
        const auto state = motionEnvelope.getState();
        if (state == Env::Attack || state == Env::Sustain || state == Env::Hold)
            motionEnvelope.setState (Env::LoopDip);
        loopDipStarted = true;
    }
    if (prevLoopPhase > phase)
    {
        const auto state = motionEnvelope.getState();
        if (state == Env::LoopDip || state == Env::LoopHold)
            motionEnvelope.setState (Env::LoopRecover);
        loopDipStarted = false;
    }
}

bool SelmoProcessor::runMotionPass (const juce::AudioBuffer<float>& buffer, const selmo::BlockParameters& p,
                                    int numSamples) noexcept
{
    const float* inL = buffer.getReadPointer (0);
    const float* inR = buffer.getReadPointer (1);
    float* wetL = wetBuffer.getWritePointer (0);
    float* wetR = wetBuffer.getWritePointer (1);

    const float panDepth = p.panRange * p.power * p.mix;
    const float filterDepth = p.filterRange * p.power * p.mix;
    const float shapedFilterDepth = selmo::SelmoFilter::shapeDepth (filterDepth);
    const bool kickMode = p.isKickMode();
    const bool followsCurve = trajectory.followsDrawnCurve();
    // The flight clock's position (a sine per sample for the sine wave) is read on control
    // ticks, by the touch and, for its last sample, by the next block's touch; the echo only
    // asks whether the ball flies. When the touch rests and no drawn curve needs the phase's
    // dips, only the ticks and the last sample need the position itself.
    const bool everyPositionRead =
        kickMode || followsCurve || ! keeperTouch.canStayAtRest (selmo::KeeperTouch::levelFor (p.save, p.mix));
    const bool panOn = panDepth > 0.0f, filterOn = filterDepth > 0.0f;
    const float dopplerDepth = p.dopplerRange * p.power * p.mix;
    bool anyActive = false;

    // The block goes in chunks whose per-sample results collect in local arrays: a store into
    // the block's buffers could alias the state of the clock, the envelope, the pan and the
    // filter, which then could not stay in registers from one sample to the next.
    float wetRunL[kMotionChunk], wetRunR[kMotionChunk], positions[kMotionChunk];
    float headDelays[kMotionChunk], dryRunL[kMotionChunk], dryRunR[kMotionChunk];
    for (int start = 0; start < numSamples; start += kMotionChunk)
    {
        const int count = std::min (kMotionChunk, numSamples - start);
        // The input is read from local copies too: a float read from the host's buffer could
        // be one of the stages' float members, which then would go back to memory at every
        // sample instead of staying in registers.
        std::copy_n (inL + start, count, dryRunL);
        std::copy_n (inR + start, count, dryRunR);

        // One sample; only a control tick (`tick`) evaluates the flight and sets the pan, the
        // cutoff and the Doppler's head target.
        const auto runSample = [&] (int j, bool tick, bool positionRead) noexcept SELMO_ALWAYS_INLINE
        {
            float tickVelocity = kVelocityUnknown;
            const float t = kickMode ? nextKickPosition() : nextMovePosition (followsCurve, positionRead);
            const float level = motionEnvelope.step();

            float l = dryRunL[j];
            float r = dryRunR[j];
            if (motionEnvelope.isIdle())
            {
                positions[j] = -1.0f;
            }
            else
            {
                positions[j] = t;
                anyActive = true;

                if (tick && (panOn || filterOn))
                {
                    const auto point = trajectory.evaluate (t, flight.spin, flight.loft);
                    tickVelocity = point.v;
                    if (panOn)
                        pan.setTarget (point.x, level, panDepth);
                    if (filterOn)
                        sweepFilter.filterTick (point.y, level, shapedFilterDepth);
                }
                if (panOn)
                    pan.process (l, r);
                if (filterOn)
                    sweepFilter.process (l, r);
                // Enormous finite input can overflow the pan; later stages only ever see finite samples.
                l = selmo::finiteOrZero (l);
                r = selmo::finiteOrZero (r);
            }
            wetRunL[j] = l;
            wetRunR[j] = r;

            if (tick)
                doppler.updateTarget (std::isnan (tickVelocity) ? flightVelocityAt (positions[j]) : tickVelocity,
                                      level * dopplerDepth);
            auto head = doppler.headGlide();
            headDelays[j] = head.next();
            doppler.setHead (head);
            stepControlCounter (controlCounter);
        };

        const auto runBetween = [&] (int j, int between, bool positionRead) noexcept
        {
            if (positionRead)
                for (int k = j; k < j + between; ++k)
                    runSample (k, false, true);
            else
                for (int k = j; k < j + between; ++k)
                    runSample (k, false, false);
        };

        // A Move-mode run away from any loop dip while the envelope rests open, whose level and
        // state therefore stay as they are.
        const auto runHeld = [&] (int j, int between, bool positionRead) noexcept
        {
            auto head = doppler.headGlide();
            if (positionRead)
                heldRun<true> (panOn, filterOn, lfo, pan, sweepFilter, head, dryRunL + j, dryRunR + j, wetRunL + j,
                               wetRunR + j, positions + j, headDelays + j, between);
            else
                heldRun<false> (panOn, filterOn, lfo, pan, sweepFilter, head, dryRunL + j, dryRunR + j, wetRunL + j,
                                wetRunR + j, positions + j, headDelays + j, between);
            doppler.setHead (head);
            prevLoopPhase = (float) lfo.getPhase();
            // The run stops at the next tick at the latest.
            controlCounter = (controlCounter + between) % selmo::kControlInterval;
            anyActive = true;
        };

        for (int j = 0; j < count;)
        {
            // A control tick and the block's last sample read the position: one at a time.
            if (controlCounter == 0 || start + j == numSamples - 1)
            {
                runSample (j, controlCounter == 0, true);
                ++j;
                continue;
            }
            // The samples up to the next of them: nothing there calls out unless every position is read.
            const int between =
                std::min ({ count - j, selmo::kControlInterval - controlCounter, numSamples - 1 - (start + j) });
            if (! kickMode && ! followsCurve && motionEnvelope.restsInHold())
                runHeld (j, between, everyPositionRead);
            else
                runBetween (j, between, everyPositionRead);
            j += between;
        }

        std::copy_n (headDelays, count, headDelayBuffer.data() + start);
        std::copy_n (positions, count, positionBuffer.data() + start);
        std::copy_n (wetRunL, count, wetL + start);
        std::copy_n (wetRunR, count, wetR + start);
    }
    return anyActive;
}

float SelmoProcessor::flightVelocityAt (float t) const noexcept
{
    return t >= 0.0f ? trajectory.evaluate (t, flight.spin, flight.loft).v : 0.0f;
}

//==============================================================================
void SelmoProcessor::publishMotionDisplay (const selmo::BlockParameters& p, int numSamples) noexcept
{
    if (p.isKickMode())
        uiPosition = numSamples > 0 ? positionBuffer[(size_t) numSamples - 1] : -1.0f;
    else
        uiPosition = (float) lfo.getPhase();

    uiSpin = strikerChaos.effSpin;
    uiLoft = strikerChaos.effLoft;
    uiKeeperPos = flight.keeperPos * kPercentPerUnit;
    uiKeeperActive = flight.keeperEngaged ? 1 : 0;
}
