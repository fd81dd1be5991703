#pragma once

#include <functional>

#include <cmath>

namespace selmo
{
/** The level (0..1) that opens the motion: it scales every motion depth and
    decides when the engine is idle. A small state machine whose every state
    glides one pole towards its own target; a kick flight runs Idle → Attack →
    Sustain → Release → Idle, Move mode holds it open, with a short dip where a
    drawn curve jumps back to its start. Audio thread only after prepare(). */
class MotionEnvelope
{
public:
    /** Envelope states; the numbers are stable. */
    enum State : int
    {
        Idle = 0,
        Attack = 1,
        Sustain = 2,
        Hold = 3,
        Release = 4,
        RetriggerDip = 5,
        LoopDip = 6,
        LoopHold = 7,
        LoopRecover = 8
    };

    /** Stores the rate, goes idle at level 0 and recomputes every coefficient
        from the last attack and release times. */
    void prepare (double sampleRate) noexcept;

    /** Attack time in milliseconds; times below 3 ms act as 3 ms. */
    void setAttackMs (float ms) noexcept;

    /** Release time in milliseconds; times below 3 ms act as 3 ms. */
    void setReleaseMs (float ms) noexcept;

    /** Starts a flight: a short dip first when the level is still up, else a fresh attack. */
    void launch() noexcept;

    /** One sample of the state machine; returns the new level. */
    float step() noexcept;

    /** Enters a state directly (Move mode's hold and the loop-point dip). */
    void setState (State newState) noexcept;

    /** True for Attack, Sustain and RetriggerDip: the states a finished sweep releases. */
    bool isLaunching() const noexcept { return state == Attack || state == Sustain || state == RetriggerDip; }

    /** True for the loop-point dip's three states. */
    bool isInLoopDip() const noexcept { return state == LoopDip || state == LoopHold || state == LoopRecover; }

    /** True when the engine has nothing to move: idle and practically silent. */
    bool isIdle() const noexcept { return state == Idle && level < kIdleLevel; }

    State getState() const noexcept { return state; }

    /** True while the envelope holds open at its target, where step() changes nothing and
        setState (Hold) changes nothing either. */
    bool restsInHold() const noexcept { return state == Hold && std::equal_to<float>() (level, targetOf (Hold)); }
    float getLevel() const noexcept { return level; }
    int getAttackSamples() const noexcept { return attackSamples; }
    int getReleaseSamples() const noexcept { return releaseSamples; }
    int getLoopHoldSamples() const noexcept { return loopHoldSamples; }

    /** Level below which an idle envelope counts as silent. */
    static constexpr float kIdleLevel = 0.0001f;

private:
    void updateCoefficients() noexcept;
    static int samplesFor (float seconds, double sampleRate) noexcept;
    static float coefficientFor (int samples) noexcept;
    float targetOf (State s) const noexcept;
    float coefficientOf (State s) const noexcept;
    static State arrivalOf (State s) noexcept;

    static constexpr float kDipLevel = 0.15f; // bottom of the retrigger dip
    static constexpr float kLoopDipLevel = 0.06f; // bottom of the loop-point dip
    static constexpr float kArrivalDistance = 0.0001f; // closer than this snaps to the target

    double sampleRate = 44100.0;
    float level = 0.0f;
    State state = Idle;
    float attackMs = 5.0f, releaseMs = 50.0f;
    int attackSamples = 0, releaseSamples = 0;
    float attackCoef = 0.1f, releaseCoef = 0.1f;
    float dipCoef = 0.1f, loopCoef = 0.1f, holdCoef = 0.1f;
    int loopHoldCounter = 0;
    int loopHoldSamples = 2646; // 60 ms at 44.1 kHz
};

// The step runs once per sample in the motion pass; defined here so that it inlines there.
inline float MotionEnvelope::targetOf (State s) const noexcept
{
    switch (s)
    {
        case Idle:
        case Release:
            return 0.0f;
        case RetriggerDip:
            return kDipLevel;
        case LoopDip:
        case LoopHold:
            return kLoopDipLevel;
        case Attack:
        case Sustain:
        case Hold:
        case LoopRecover:
            break;
    }
    return 1.0f;
}

inline float MotionEnvelope::coefficientOf (State s) const noexcept
{
    switch (s)
    {
        case Attack:
        case Sustain:
            return attackCoef;
        case Release:
            return releaseCoef;
        case RetriggerDip:
            return dipCoef;
        case LoopDip:
        case LoopHold:
        case LoopRecover:
            return loopCoef;
        case Idle:
        case Hold:
            break;
    }
    return holdCoef;
}

inline MotionEnvelope::State MotionEnvelope::arrivalOf (State s) noexcept
{
    switch (s)
    {
        case Attack:
            return Sustain;
        case Release:
            return Idle;
        case RetriggerDip:
            return Attack;
        case LoopDip:
            return LoopHold;
        case LoopRecover:
            return Hold;
        case Idle:
        case Sustain:
        case Hold:
        case LoopHold:
            break;
    }
    return s;
}

inline float MotionEnvelope::step() noexcept
{
    if (state == LoopHold && loopHoldCounter++ >= loopHoldSamples)
        state = LoopRecover;

    const float target = targetOf (state);
    level += coefficientOf (state) * (target - level);
    if (std::abs (level - target) < kArrivalDistance)
    {
        level = target;
        state = arrivalOf (state);
    }
    return level;
}
} // namespace selmo
