#pragma once

#include <algorithm>
#include <cstdint>

namespace Verb
{
/** The samples of one ring that a clear has silenced in name only.

    Clearing a whole reverb at once means writing megabytes in one audio block, although a
    block only ever reads a few samples per ring. So a clear just forgets the ring's history,
    and before each block the ring's owner names how far back its reads can reach; only the
    forgotten samples within that reach are zeroed, just before they could be read. Samples
    written since the clear are real history and are never touched. The ring therefore reads
    exactly as if it had been zeroed at the clear. Once every forgotten sample has been zeroed
    or overwritten, the ring is whole again and costs nothing more.

    Time runs in samples written since the clear: the sample written at time t lies t slots
    after (step +1) or before (step -1) the write position at the clear. A read of age a at
    time t gets the sample written at t - a. One ring's thread at a time; never allocates. */
class PendingSilence
{
public:
    /** From now on every sample of the ring counts as silence. Constant time. */
    void Forget() noexcept
    {
        fresh = true;
        pending = true;
    }

    /** True while some forgotten sample may still be neither zeroed nor overwritten. */
    bool Pending() const noexcept { return pending; }

    /** Call before count samples are written to ring (size samples) from writeIndex on,
        moving by step (+1 or -1) per sample, when the reads of those samples reach back
        between newestAge and oldestAge samples (0 reads the sample just written, size the
        one about to be overwritten). Zeroes every forgotten sample those reads can reach. */
    void ZeroReachable (double* ring, int size, int writeIndex, int step, int newestAge, int oldestAge,
                        int count) noexcept;

    /** While the ring is not running (nothing is written or read): zeroes up to budget
        forgotten samples, widening the zeroed span, so that the reads after it wakes find
        less or nothing left to zero. Returns the samples zeroed. */
    int ZeroAhead (double* ring, int size, int writeIndex, int step, int budget) noexcept;

private:
    /** Takes the write position at the clear from the first call after it. */
    void Start (int writeIndex, int size) noexcept;
    /** Pending stays true until every forgotten sample is zeroed or overwritten. */
    void UpdatePending (int size) noexcept;
    /** Zeroes the forgotten samples written at times first .. end-1 (all before the clear). */
    void Zero (double* ring, int size, int step, int64_t first, int64_t end) const noexcept;
    /** Extends the zeroed span to cover times first .. end-1. */
    void Cover (double* ring, int size, int step, int64_t first, int64_t end) noexcept;

    int64_t written = 0; // samples written since the clear
    int64_t zeroedFrom = 0, zeroedTo = 0; // times (all negative) zeroed since the clear
    int origin = 0; // write position at the clear
    bool zeroedAny = false;
    bool fresh = false; // forgotten, but not yet seen by ZeroReachable
    bool pending = false;
};

/** Zeroes the first count samples of a block output of size samples: all that blocks can
    have written to it since it was last zeroed. */
inline void ZeroWrittenOutput (double* output, int size, int count) noexcept
{
    std::fill (output, output + std::clamp (count, 0, size), 0.0);
}

/** The lazy clear of a ring with a block output (members output and outputSize): Ring adds
    ZeroBeforeReads (n), which hands forgotten.ZeroReachable() the reach of its reads. */
template <class Ring>
class LazilyCleared
{
public:
    /** Silences the ring as an eager clear would, but lazily: its samples are zeroed by
        ZeroBeforeReads() just before a read can reach them. Zeroes the first outputCount
        samples of the output (those written since the last clear). */
    void ForgetHistory (int outputCount) noexcept
    {
        forgotten.Forget();
        auto& ring = static_cast<Ring&> (*this);
        ZeroWrittenOutput (ring.output, ring.outputSize, outputCount);
    }

    /** True while a forgotten sample may still wait to be zeroed. */
    bool HistoryPending() const noexcept { return forgotten.Pending(); }

protected:
    PendingSilence forgotten;
};
} // namespace Verb
