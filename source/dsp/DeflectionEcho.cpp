#include "DeflectionEcho.h"

namespace selmo
{
void DeflectionEcho::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    resetRequested.store (false);
    reset();
}

void DeflectionEcho::reset() noexcept {}
} // namespace selmo
