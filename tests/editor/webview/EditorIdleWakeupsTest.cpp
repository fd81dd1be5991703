// An open editor whose page has nothing new to show should let the host's
// threads sleep between its display ticks. Every wakeup of a sleeping thread
// is counted by the kernel as a voluntary context switch, so the count says
// how often the process was woken, however busy the machine is: a thread that
// polls on a timeout or a timer that runs for nothing shows up as a steady
// stream of them.

#include "PageScript.h"
#include "editor/PluginEditor.h"
#include "editor/SelmoPlugin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <sys/syscall.h>
#include <unistd.h>

namespace
{
/** Times each thread of this process except the calling one has gone to sleep so far. */
long long wakeupsOfOtherThreads()
{
    const auto self = std::to_string (static_cast<long> (syscall (SYS_gettid)));
    const std::string key = "voluntary_ctxt_switches:";
    long long total = 0;

    for (const auto& task : std::filesystem::directory_iterator ("/proc/self/task"))
    {
        if (task.path().filename() == self)
            continue;

        std::ifstream status (task.path() / "status");
        for (std::string line; std::getline (status, line);)
            if (line.rfind (key, 0) == 0)
                total += std::stoll (line.substr (key.size()));
    }
    return total;
}

/** The other threads' wakeups while the message loop runs for windowMs. */
long long wakeupsWhileRunning (int windowMs)
{
    const auto before = wakeupsOfOtherThreads();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (windowMs);
    return wakeupsOfOtherThreads() - before;
}

/** Runs the message loop in windows of windowMs until three windows in a row
    wake the other threads about as often (the start-up's paints and page
    traffic have ended, late on a busy machine, while a thread that polls wakes
    steadily from the start), or until limitMs have passed. */
void waitForSteadyWakeups (int windowMs, int limitMs)
{
    constexpr double kSteadyRatio = 0.85; // the smaller window of two, at least this part of the larger
    constexpr long long kSteadyDifference = 15; // wakeups; or at most this many apart, when both are few
    constexpr int kSteadyPairsNeeded = 2;
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + limitMs;
    auto previous = wakeupsWhileRunning (windowMs);
    int steadyPairs = 0;

    while (steadyPairs < kSteadyPairsNeeded && juce::Time::getMillisecondCounterHiRes() < deadline)
    {
        const auto latest = wakeupsWhileRunning (windowMs);
        const auto smaller = std::min (previous, latest);
        const auto larger = std::max (previous, latest);
        const bool steady =
            smaller >= kSteadyRatio * static_cast<double> (larger) || larger - smaller <= kSteadyDifference;
        steadyPairs = steady ? steadyPairs + 1 : 0;
        previous = latest;
    }
}
} // namespace

// The test's own message loop runs on this thread and naps a millisecond at a
// time, so only the other threads are counted: the framework's timer thread,
// which wakes once per timer callback, and the web view's reading thread,
// which should wake only when the page sends something. The editor's display
// timer accounts for about 30 ticks a second, each waking the timer thread a
// few times; a timer at the display rate or a reader that polls every 10 ms
// adds hundreds a second.
TEST (EditorIdle, AnOpenEditorWithAStillPageWakesTheHostOnlyForItsDisplayTicks)
{
    constexpr int kSettleWindowMs = 1000;
    constexpr int kSettleLimitMs = 90000; // only a machine far too busy for the measurement needs this long
    constexpr int kMeasureMs = 5000;
    constexpr double kTicksPerSecond = 1000.0 / SelmoEditor::kTimerIntervalMs;
    // Measured here: 3.3 per tick; a reader polling every 10 ms made it 6.6,
    // and with a display-rate timer besides, 21.
    constexpr double kWakeupsPerTickAllowed = 5.5;

    SelmoPlugin processor;
    auto editor = showEditorOf (processor);
    ASSERT_NE (editor, nullptr);

    auto* webView = webViewIn (*editor);
    ASSERT_NE (webView, nullptr);
    ASSERT_TRUE (waitForPage (*webView)) << "the page did not load";

    waitForSteadyWakeups (kSettleWindowMs, kSettleLimitMs);

    const auto before = wakeupsOfOtherThreads();
    const auto started = juce::Time::getMillisecondCounterHiRes();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (kMeasureMs);
    const auto seconds = (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0;
    const auto wakeups = wakeupsOfOtherThreads() - before;

    const auto perTick = static_cast<double> (wakeups) / (seconds * kTicksPerSecond);
    RecordProperty ("wakeupsPerDisplayTick", juce::String (perTick, 2).toStdString());
    EXPECT_LT (perTick, kWakeupsPerTickAllowed) << wakeups << " wakeups in " << seconds << " s";
}
