#include "FixedStereoDelay.h"
#include "FiniteSample.h"

#include <algorithm>

namespace selmo
{
void FixedStereoDelay::rebuild (int samples)
{
    delay = samples > 0 ? samples : 0;
    left.assign ((size_t) delay, 0.0f);
    right.assign ((size_t) delay, 0.0f);
    writePosition = 0;
}

void FixedStereoDelay::pushFinite (const float* l, const float* r, int numSamples) noexcept
{
    const auto length = left.size();
    if (numSamples <= 0 || length == 0)
        return;
    // Frames that a longer block would overwrite before it ends are skipped; the rings and
    // the position end up exactly as frame-by-frame pushes leave them.
    auto count = (size_t) numSamples;
    const size_t skipped = count > length ? count - length : 0;
    writePosition = (writePosition + skipped) % length;
    for (size_t i = skipped; i < count;)
    {
        const size_t run = std::min (count - i, length - (size_t) writePosition);
        for (size_t k = 0; k < run; ++k)
        {
            left[(size_t) writePosition + k] = finiteOrZero (l[i + k]);
            right[(size_t) writePosition + k] = finiteOrZero (r[i + k]);
        }
        i += run;
        writePosition = (writePosition + run) % length;
    }
}
} // namespace selmo
