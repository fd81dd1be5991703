// Entry point of the web view tests, called by the small launcher program
// (WebViewTestLauncher.cpp). The framework's Linux web view runs in a helper
// process that it starts for each editor. If this program dies, a helper would
// keep running on its own; each is asked to end with its parent instead (the
// request is made in the forked child and survives the helper's exec).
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

namespace
{
extern "C" void endWithParent() { prctl (PR_SET_PDEATHSIG, SIGTERM); }
} // namespace

extern "C" __attribute__ ((visibility ("default"))) int selmoRunWebViewTests (int argc, char** argv)
{
    pthread_atfork (nullptr, nullptr, endWithParent);

    juce::ScopedJuceInitialiser_GUI juceRuntime; // message manager for parameter trees and editors
    writeFreshUpdateCache();
    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
