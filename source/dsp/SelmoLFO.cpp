#include "SelmoLFO.h"

namespace selmo
{
void SelmoLFO::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    reset();
}

void SelmoLFO::reset() noexcept
{
    phase = 0.0f;
    rate = targetRate = kDefaultRate;
}

float SelmoLFO::advance() noexcept
{
    rate += glide * (targetRate - rate);
    phase += (float) (rate / sampleRate);
    if (phase >= 1.0f)
        phase -= 1.0f;
    return phase;
}
} // namespace selmo
