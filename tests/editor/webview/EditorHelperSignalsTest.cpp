// Hosts catch signals on their message thread (a profiler's timer, a handler
// for ended child processes). The page reaches the web view's helper through
// a pipe, in answers far longer than the pipe holds, and a signal caught while
// a write waits for the helper to make room ends that write early: the rest
// of the answer must still follow, or the helper reads the next message's
// bytes as this one's and the page never comes.

#include "EditorWithHelper.h"

#include <atomic>
#include <csignal>
#include <ctime>
#include <sys/syscall.h>
#include <unistd.h>

namespace
{
std::atomic<long> signalsCaught { 0 };

extern "C" void countSignal (int) { ++signalsCaught; }

/** Sends the thread that makes it a signal every 200 µs while it lives, as a
    sampling profiler does; the handler restarts what it interrupts where the
    system can (SA_RESTART), as most hosts' handlers do. The handler stays when
    the storm ends: a signal still pending then would end the process under the
    default action. */
class SignalStorm
{
public:
    SignalStorm()
    {
        struct sigaction action
        {
        };
        action.sa_handler = countSignal;
        action.sa_flags = SA_RESTART;
        sigemptyset (&action.sa_mask);
        sigaction (SIGPROF, &action, nullptr);

        sigevent event {};
        event.sigev_notify = SIGEV_THREAD_ID;
        event.sigev_signo = SIGPROF;
        event._sigev_un._tid = static_cast<pid_t> (syscall (SYS_gettid));
        created = timer_create (CLOCK_MONOTONIC, &event, &timer) == 0;

        const itimerspec every200Microseconds { { 0, 200000 }, { 0, 200000 } };
        if (created)
            timer_settime (timer, 0, &every200Microseconds, nullptr);
    }

    ~SignalStorm()
    {
        if (created)
            timer_delete (timer);
    }

    bool started() const { return created; }

private:
    timer_t timer {};
    bool created = false;
};

/** Waits until the page's script runs, or until the helper has ended (then
    it never will). */
bool pageRunsUnlessHelperEnds (juce::WebBrowserComponent& webView, pid_t helper)
{
    const auto helperRuns = [helper]
    {
        const auto state = processState (helper);
        return state != 0 && state != 'Z';
    };

    return waitFor (
               [&]
               {
                   auto answered = std::make_shared<bool> (false);
                   auto runs = std::make_shared<bool> (false);
                   webView.evaluateJavascript ("typeof window.Juce",
                                               [answered, runs] (juce::WebBrowserComponent::EvaluationResult result)
                                               {
                                                   *runs = result.getResult() != nullptr
                                                           && *result.getResult() == juce::var ("object");
                                                   *answered = true;
                                               });
                   waitFor ([&] { return *answered || ! helperRuns(); });
                   return *runs || ! helperRuns();
               })
           && helperRuns();
}
} // namespace

using EditorHelperSignals = EditorWithHelper;

// The storm starts once the editor is open: the page's answers go out after.
TEST_F (EditorHelperSignals, ThePageArrivesWholeWhileTheMessageThreadCatchesSignals)
{
    ASSERT_NO_FATAL_FAILURE (openEditor (false));

    const auto caughtBefore = signalsCaught.load();
    {
        SignalStorm storm;
        ASSERT_TRUE (storm.started());
        EXPECT_TRUE (pageRunsUnlessHelperEnds (*webView, helper)) << "the page did not load";
    }

    // Proof that the storm reached the thread that wrote the page's answers.
    EXPECT_GT (signalsCaught.load() - caughtBefore, 0);
}
