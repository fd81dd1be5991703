// A web view helper that stops for a while (a debugger, a long stall in
// WebKit, kill -STOP) must not take the host with it. The editor sends the
// page its display values on every timer tick; with nobody reading, they fill
// the pipe to the helper within seconds, and the host's message thread must go
// on answering all the same. Closing the editor must not wait for a helper
// that will never act on a request to end.

#include "EditorWithHelper.h"
#include "editor/PluginEditor.h"

#include <condition_variable>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <thread>

namespace
{
/** How long the message thread may go without coming back to the test's loop
    before it counts as frozen: far more than any step takes on a loaded machine. */
constexpr int kFrozenAfterMs = 30000;

/** Watches the message thread from a thread of its own. When the test's loop
    has not come round for kFrozenAfterMs, it notes the freeze and lets the
    stopped helper go on (SIGCONT), so that a frozen host ends the test with a
    failure instead of hanging it. */
class FreezeWatch
{
public:
    explicit FreezeWatch (pid_t helperToResume) : helper (helperToResume), thread ([this] { watch(); }) {}

    ~FreezeWatch()
    {
        {
            const std::lock_guard<std::mutex> guard (lock);
            finished = true;
        }
        wake.notify_all();
        thread.join();
    }

    /** Called by the message thread each time it comes round. */
    void alive()
    {
        {
            const std::lock_guard<std::mutex> guard (lock);
            ++beats;
        }
        wake.notify_all();
    }

    bool froze() const { return frozen; }

private:
    void watch()
    {
        std::unique_lock<std::mutex> guard (lock);
        while (! finished)
        {
            const auto seen = beats;
            if (! wake.wait_for (guard, std::chrono::milliseconds (kFrozenAfterMs),
                                 [&] { return finished || beats != seen; }))
            {
                frozen = true;
                ::kill (helper, SIGCONT);
            }
        }
    }

    const pid_t helper;
    std::mutex lock;
    std::condition_variable wake;
    long beats = 0;
    bool finished = false;
    std::atomic<bool> frozen { false };
    std::thread thread;
};

/** Bytes waiting in a pipe, seen from either end. */
int bytesWaitingIn (int pipeEnd)
{
    int waiting = 0;
    return ioctl (pipeEnd, FIONREAD, &waiting) == 0 ? waiting : -1;
}
} // namespace

using EditorHelperStall = EditorWithHelper;

TEST_F (EditorHelperStall, AStoppedHelperNeitherFreezesTheHostNorHoldsUpClosingTheEditor)
{
    constexpr int kPageSize = 4096; // a pipe keeps its bytes in pages of this size
    constexpr int kKeepSendingMs = 2000;

    ASSERT_NO_FATAL_FAILURE (openEditor());

    int commands = -1; // the host's end of the pipe the helper reads its commands from
    for (const auto& end : hostEndsOfHelperPipes (helper))
        if (end.writes)
            commands = end.fd;
    ASSERT_GE (commands, 0) << "no pipe to the helper";
    const auto capacity = fcntl (commands, F_GETPIPE_SZ);
    ASSERT_GT (capacity, 2 * kPageSize);

    ASSERT_EQ (::kill (helper, SIGSTOP), 0);
    ASSERT_TRUE (waitFor ([&] { return processState (helper) == 'T'; })) << "the helper did not stop";

    FreezeWatch watch (helper);
    float position = 0.0f;

    // New display values on every tick, as while audio runs, until the pipe is
    // full: at most a page short of full, plus a page the helper may have read
    // in part before it stopped.
    const auto pipeFilled = waitFor (
        [&]
        {
            watch.alive();
            position = position >= 1.0f ? 0.0f : position + 0.001f;
            processor.uiPosition = position;
            return watch.froze() || bytesWaitingIn (commands) >= capacity - 2 * kPageSize;
        });
    ASSERT_FALSE (watch.froze()) << "the message thread stopped while the pipe filled";
    ASSERT_TRUE (pipeFilled) << "the pipe did not fill: " << bytesWaitingIn (commands) << " of " << capacity
                             << " bytes";

    const auto sendingEnds = juce::Time::getMillisecondCounter() + kKeepSendingMs;
    waitFor (
        [&]
        {
            watch.alive();
            processor.uiPosition = position += 0.001f;
            return watch.froze() || juce::Time::getMillisecondCounter() > sendingEnds;
        });
    EXPECT_FALSE (watch.froze()) << "the message thread stopped on a full pipe";

    editor.reset(); // the helper is still stopped
    watch.alive();
    EXPECT_FALSE (watch.froze()) << "closing the editor waited for the stopped helper";

    int status = 0;
    EXPECT_EQ (waitpid (helper, &status, WNOHANG), -1) << "the helper was not reaped";
    EXPECT_EQ (processState (helper), 0) << "the helper outlived its editor";
}

// The display events go out on every tick the values change, and the page
// answers every evaluation in order; each script the host evaluates meanwhile
// must still get its own result.
TEST_F (EditorHelperStall, EvaluationsGetTheirOwnResultsWhileDisplayEventsGoOut)
{
    constexpr int kEvaluations = 30;
    ASSERT_NO_FATAL_FAILURE (openEditor());

    for (int i = 0; i < kEvaluations; ++i)
    {
        processor.uiPosition = static_cast<float> (i) / kEvaluations;
        juce::MessageManager::getInstance()->runDispatchLoopUntil (SelmoEditor::kTimerIntervalMs);
        EXPECT_EQ (evaluateIn (*webView, juce::String (i) + " * 2").value, juce::var (i * 2)) << "evaluation " << i;
    }
}
