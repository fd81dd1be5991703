#include "FixedStereoDelay.h"

namespace selmo
{
void FixedStereoDelay::rebuild (int samples)
{
    delay = samples > 0 ? samples : 0;
    left.assign ((size_t) delay, 0.0f);
    right.assign ((size_t) delay, 0.0f);
    writePosition = 0;
}
} // namespace selmo
