#include "SelmoFilter.h"

namespace selmo
{
void SelmoFilter::prepare (double newSampleRate, int) noexcept
{
    sampleRate = newSampleRate;
    reset();
}

void SelmoFilter::reset() noexcept {}
} // namespace selmo
