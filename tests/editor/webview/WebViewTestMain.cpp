// Entry point of the web view tests, called by the small launcher program
// (WebViewTestLauncher.cpp). The framework's Linux web view runs in a helper
// process that it starts for each editor; two safeguards keep a test run from
// hanging or leaving that helper behind:
//
// - When the child needs longer than the framework's grace period to quit, the
//   framework sends it SIGTERM and then waits in a loop that only ends on a
//   normal exit, so a child killed by the signal makes it spin for ever. A
//   SIGTERM handler that exits normally (inherited by the forked child) ends
//   that loop.
// - If this program dies, the child would keep running on its own; it is asked
//   to end with its parent instead.
//
// Every editor starts an update check. A fresh cache written first answers it,
// so that no test here reaches past the machine; it names a newer release, so
// the page's update notice can be seen.

#include "WebViewUpdateCache.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <csignal>
#include <pthread.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace
{
constexpr int kTerminatedExitCode = 128 + SIGTERM; // the shell's code for "ended by SIGTERM"

extern "C" void exitOnTerminate (int) { _exit (kTerminatedExitCode); }

extern "C" void endWithParent() { prctl (PR_SET_PDEATHSIG, SIGTERM); }
} // namespace

extern "C" __attribute__ ((visibility ("default"))) int selmoRunWebViewTests (int argc, char** argv)
{
    std::signal (SIGTERM, exitOnTerminate);
    pthread_atfork (nullptr, nullptr, endWithParent);

    juce::ScopedJuceInitialiser_GUI juceRuntime; // message manager for parameter trees and editors
    writeFreshUpdateCache();
    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
