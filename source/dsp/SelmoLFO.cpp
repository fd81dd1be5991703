#include "SelmoLFO.h"

#include <algorithm>
#include <cmath>

namespace selmo
{
namespace
{
    constexpr double kGlideSeconds = 0.04; // rate glide time constant
    constexpr double kSecondsPerMinute = 60.0;
    constexpr double kPullShare = 0.5; // share of the distance to the host's phase taken per block
    constexpr float kTwoPi = 6.28318530717959f;

    double wrapUnit (double x) noexcept
    {
        if (x >= 1.0)
            x -= 1.0;
        if (x < 0.0)
            x += 1.0;
        return x;
    }
} // namespace

double SelmoLFO::beatsForDivision (int division) noexcept
{
    return beatMultipliers[std::clamp (division, 0, kNumDivisions - 1)];
}

void SelmoLFO::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    phase = 0.0;
    rate = targetRate = kDefaultRate;
    rateCoef = (float) (1.0 - std::exp (-1.0 / (kGlideSeconds * sampleRate)));
    lastIncrement = 0.0;
}

void SelmoLFO::setPhase (double newPhase) noexcept
{
    phase = std::isfinite (newPhase) ? newPhase - std::floor (newPhase) : 0.0;
}

void SelmoLFO::setBlockTarget (int waveIndex, bool tempoSync, int syncDivision, float speedHz,
                               const HostTiming& host) noexcept
{
    wave = waveIndex;
    if (! tempoSync)
    {
        targetRate = speedHz;
        return;
    }
    if (! host.hasTempo)
        return; // keep the last rate: a host that stops reporting must not stop the flight

    const double beats = beatsForDivision (syncDivision);
    // One cycle per `beats` beats; faster than one cycle in two samples means nothing as a flight.
    const double hz = 1.0 / ((kSecondsPerMinute / host.tempo) * beats);
    targetRate = (float) std::min (hz, 0.5 * sampleRate);

    if (host.hasPosition && host.isPlaying)
    {
        double cycles = std::fmod (host.ppqPosition / beats, 1.0);
        if (cycles < 0.0)
            cycles += 1.0;
        pullTowards ((double) (float) cycles);
    }
}

void SelmoLFO::pullTowards (double hostPhase) noexcept
{
    // The shorter way round the cycle; exactly half a cycle is taken backwards.
    double d = hostPhase - phase;
    if (d > 0.5)
        d -= 1.0;
    if (d < -0.5)
        d += 1.0;
    phase = wrapUnit (phase + kPullShare * d);
}

float SelmoLFO::shape (double phaseToShape) const noexcept
{
    const float p = (float) phaseToShape;
    switch (wave)
    {
        case Triangle:
            return p < 0.5f ? 2.0f * p : 2.0f - 2.0f * p;
        case Saw:
            return p;
        default:
            break;
    }
    // The ball starts a sine cycle in mid-flight.
    return 0.5f + 0.5f * std::sin (kTwoPi * p);
}

float SelmoLFO::advance (bool followsDrawnCurve) noexcept
{
    const float position = shape (phase);
    step();
    return followsDrawnCurve ? (float) phase : position;
}
} // namespace selmo
