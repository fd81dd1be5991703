// The web view's helper can die on its own (a crash in WebKit, the OOM
// killer), and the host learns of it only when the editor closes. The host
// must then reap it and go on at once, and never signal its PID again: once
// reaped, the system may give that PID to any new process. Nor may the X
// requests on the helper's window, which the X server destroyed with it,
// raise errors in the host: a plug-in's host decides what an X error does to
// the whole process (Xlib's default handler exits it).

#include "EditorWithHelper.h"
#include "ProcessCalls.h"

#include <X11/Xlib.h>
#include <csignal>
#include <sys/wait.h>

using EditorHelperEnd = EditorWithHelper;

TEST_F (EditorHelperEnd, AHelperThatDiedOfASignalIsReapedAndNeverSignalledAgain)
{
    ASSERT_NO_FATAL_FAILURE (openEditor());

    ASSERT_EQ (::kill (helper, SIGKILL), 0);
    ASSERT_TRUE (waitFor ([&] { return processState (helper) == 'Z'; })) << "the helper did not die";
    const auto signalsBefore = signalsSentTo (helper).size();

    editor.reset();

    EXPECT_EQ (signalsSentTo (helper).size(), signalsBefore) << "a signal went to the reaped helper's PID";
    int status = 0;
    EXPECT_EQ (waitpid (helper, &status, WNOHANG), -1) << "the helper was not reaped";
}

namespace
{
std::atomic<int> xErrorsSeen { 0 };

extern "C" int countXError (Display*, XErrorEvent*)
{
    ++xErrorsSeen;
    return 0;
}

/** A connection of the test's own to the display, to look at the windows. */
struct DisplayConnection
{
    Display* const display = XOpenDisplay (nullptr);
    ~DisplayConnection()
    {
        if (display != nullptr)
            XCloseDisplay (display);
    }
};

/** The windows directly inside a window. */
std::vector<Window> childrenOf (Display* display, Window window)
{
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    std::vector<Window> found;
    if (XQueryTree (display, window, &root, &parent, &children, &count) != 0 && children != nullptr)
    {
        found.assign (children, children + count);
        XFree (children);
    }
    return found;
}

/** True while a window two levels inside the given one exists: the helper's
    page, inside the window that the web view embeds it in. */
bool embeddedPageShows (Display* display, Window editorWindow)
{
    for (const auto child : childrenOf (display, editorWindow))
        if (! childrenOf (display, child).empty())
            return true;
    return false;
}
} // namespace

// The host's own error handler stands in for any host's: it counts instead of
// ending the process, so that a stray request shows as a failure here.
TEST_F (EditorHelperEnd, TheWindowOfAHelperThatDiedRaisesNoXErrorInTheHost)
{
    ASSERT_NO_FATAL_FAILURE (openEditor());
    const DisplayConnection connection;
    ASSERT_NE (connection.display, nullptr);
    const auto editorWindow = (Window) (juce::pointer_sized_uint) editor->getPeer()->getNativeHandle();
    ASSERT_TRUE (waitFor ([&] { return embeddedPageShows (connection.display, editorWindow); }))
        << "the page's window was never embedded";

    xErrorsSeen = 0;
    const auto hostsHandler = XSetErrorHandler (countXError);

    ASSERT_EQ (::kill (helper, SIGKILL), 0);
    const auto pageGone = waitFor ([&] { return ! embeddedPageShows (connection.display, editorWindow); });
    juce::MessageManager::getInstance()->runDispatchLoopUntil (200); // what the host does when its helper ends
    editor.reset();

    XSetErrorHandler (hostsHandler);
    EXPECT_TRUE (pageGone) << "the X server kept the dead helper's window";
    EXPECT_EQ (xErrorsSeen.load(), 0) << "requests on the dead helper's window reached the host's error handler";
}
