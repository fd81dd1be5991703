#pragma once

namespace selmo
{
/** What a keeper makes of the save echo: time range, feedback ceiling, tone,
    high-pass, cross-feed and shimmer. */
struct KeeperProfile
{
    /** Multiplies the flight-derived echo time. */
    float timeFactor;
    /** Bounds of the flight-derived echo time, milliseconds. */
    float minMs, maxMs;
    /** Feedback at a feedback setting of 100 %. */
    float feedbackMax;
    /** Tone low-pass cutoff at a tone setting of 50 %, hertz. */
    float toneHz;
    /** High-pass cutoff in hertz; 0 means no high-pass. */
    float highPassHz;
    /** 0: each channel feeds itself; 1: each channel feeds the other (ping-pong). */
    float crossFeed;
    /** Non-zero turns the pitch shifter on; the pitch itself is a separate setting. */
    float shimmer;
};

/** The five keepers, in the order of the keeper choice. */
enum class Keeper : int
{
    classic,
    wall,
    turbo,
    bounce,
    phantom
};

/** The profile for a keeper choice index; any index outside 1..4 gives Classic's. */
const KeeperProfile& keeperProfileFor (int keeperIndex) noexcept;
} // namespace selmo
