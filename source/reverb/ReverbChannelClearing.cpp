// ReverbChannel's clearing: filter states and outputs at once, the rings' histories lazily
// (or ahead, while the channel does not run).
#include "ReverbChannel.h"

#include <algorithm>

namespace Verb
{
void ReverbChannel::ClearBuffers() noexcept
{
    if (silent)
        return;
    // Only the first outputsWritten samples of each output can have been written since the
    // last clear; the histories are zeroed as the reads come to them.
    ZeroWrittenOutput (tempBuffer, kBlock, outputsWritten);
    ZeroWrittenOutput (outputBuffer, kBlock, outputsWritten);
    highPass.Clear();
    lowPass.Clear();
    preDelay.ForgetHistory (outputsWritten);
    multitap.ForgetHistory (outputsWritten);
    earlyDiffuser.ForgetHistory (outputsWritten);
    for (auto& line : lines)
        line.ForgetHistory (outputsWritten);
    historyForgotten = true;
    outputsWritten = 0;
    silent = true;
}

void ReverbChannel::ZeroForgottenHistory (int n) noexcept
{
    outputsWritten = std::max (outputsWritten, n);
    if (! historyForgotten)
        return;

    // Exactly the rings that Process() runs for these n samples, each before its reads.
    preDelay.ZeroBeforeReads (n);
    multitap.ZeroBeforeReads (n);
    if (earlyDiffusionEnabled)
        earlyDiffuser.ZeroBeforeReads (n);
    for (size_t m = 0; m < static_cast<size_t> (lineCount); ++m)
        lines[m].ZeroBeforeReads (n);

    historyForgotten = AnyHistoryPending();
}

void ReverbChannel::ZeroWhileIdle (int budget) noexcept
{
    if (! historyForgotten)
        return;
    // Every ring, used or not: a later space may run lines this one leaves idle.
    int zeroed = preDelay.ZeroWhileIdle (budget);
    zeroed += multitap.ZeroWhileIdle (budget - zeroed);
    zeroed += earlyDiffuser.ZeroWhileIdle (budget - zeroed);
    for (auto& line : lines)
        zeroed += line.ZeroWhileIdle (budget - zeroed);
    historyForgotten = AnyHistoryPending();
}

bool ReverbChannel::AnyHistoryPending() const noexcept
{
    return preDelay.HistoryPending() || multitap.HistoryPending() || earlyDiffuser.HistoryPending()
           || std::any_of (lines.begin(), lines.end(), [] (const auto& line) { return line.HistoryPending(); });
}
} // namespace Verb
