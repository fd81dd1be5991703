#include "Saturator.h"

namespace Delka::Saturation
{
void Saturator::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    reset();
}

void Saturator::reset() noexcept { voicingBrightness = 1; }

void Saturator::process (float*, float*, int, float) noexcept {}
} // namespace Delka::Saturation
