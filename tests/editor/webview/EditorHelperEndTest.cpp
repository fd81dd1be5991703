// The web view's helper can die on its own (a crash in WebKit, the OOM
// killer), and the host learns of it only when the editor closes. The host
// must then reap it and go on at once, and never signal its PID again: once
// reaped, the system may give that PID to any new process.

#include "EditorWithHelper.h"
#include "ProcessCalls.h"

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
