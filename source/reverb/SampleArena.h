#pragma once

#include <cstddef>
#include <memory>

namespace Verb
{
/** One zeroed block of doubles that holds all audio history of a reverb channel. The owner
    sizes it once, before handing out spans, so the whole channel is a single allocation.
    Built on the preparation thread. */
class SampleArena
{
public:
    /** Allocates count zeroed doubles; throws std::bad_alloc when memory is short. */
    explicit SampleArena (size_t count);

    /** The next count doubles; nullptr once the arena is exhausted (a sizing fault). */
    double* Take (size_t count) noexcept;

    /** Bytes held. */
    size_t Bytes() const noexcept { return size * sizeof (double); }

private:
    std::unique_ptr<double[]> storage;
    size_t size = 0;
    size_t used = 0;
};
} // namespace Verb
