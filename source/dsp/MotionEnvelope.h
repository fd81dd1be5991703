#pragma once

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
} // namespace selmo
