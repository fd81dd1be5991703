// The web view talks to its helper process through pipes that the host makes
// when the editor opens. A host may have run out of descriptors (many
// plug-ins, many files): the editor must then open with an empty web view and
// leave every descriptor of the host alone. And the pipes' host ends must stay
// in the host: a later child of the host (another editor's helper, a host's
// plug-in scanner) that inherited one would keep the pipe open after the host
// died, and the helper would never notice.

#include "EditorWithHelper.h"
#include "ProcessCalls.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace
{
constexpr const char* kOutOfDescriptorsRun = "SELMO_TEST_OUT_OF_DESCRIPTORS";

/** Each open descriptor of this process with what it refers to. */
std::map<int, std::string> openDescriptors()
{
    std::map<int, std::string> open;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator ("/proc/self/fd", error))
        open[std::stoi (entry.path().filename().string())] =
            std::filesystem::read_symlink (entry.path(), error).string();
    return open;
}

/** Starts a program with this process's descriptors and environment (plus the
    given setting); -1 when it could not start. */
pid_t spawn (std::vector<std::string> arguments, const std::string& extraSetting = {})
{
    std::vector<char*> argv;
    for (auto& argument : arguments)
        argv.push_back (argument.data());
    argv.push_back (nullptr);

    std::vector<std::string> settings;
    for (auto** setting = environ; *setting != nullptr; ++setting)
        settings.emplace_back (*setting);
    if (! extraSetting.empty())
        settings.push_back (extraSetting);
    std::vector<char*> envp;
    for (auto& setting : settings)
        envp.push_back (setting.data());
    envp.push_back (nullptr);

    pid_t pid = -1;
    return posix_spawnp (&pid, argv.front(), nullptr, nullptr, argv.data(), envp.data()) == 0 ? pid : -1;
}

/** Waits for a child to end, for at most the page step's time; its wait status, or -1 (then it was killed). */
int waitForChild (pid_t child)
{
    int status = 0;
    const auto ended = waitFor ([&] { return waitpid (child, &status, WNOHANG) == child; });
    if (ended)
        return status;

    ::kill (child, SIGKILL);
    waitpid (child, &status, 0);
    return -1;
}

/** Uses up every descriptor this process may open but one: enough for a file at
    a time, never for a pipe, which takes two at once. Gives them back when it goes. */
class DescriptorsUsedUp
{
public:
    DescriptorsUsedUp()
    {
        getrlimit (RLIMIT_NOFILE, &previous);
        auto lowered = previous;
        lowered.rlim_cur =
            std::min<rlim_t> (previous.rlim_cur, static_cast<rlim_t> (openDescriptors().rbegin()->first + 64));
        setrlimit (RLIMIT_NOFILE, &lowered);

        for (int fd; (fd = open ("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;)
            fillers.push_back (fd);

        if (! fillers.empty())
        {
            close (fillers.back());
            fillers.pop_back();
        }
    }

    ~DescriptorsUsedUp()
    {
        for (auto fd : fillers)
            close (fd);
        setrlimit (RLIMIT_NOFILE, &previous);
    }

    bool pipeCanBeMade() const
    {
        int ends[2];
        if (pipe (ends) != 0)
            return false;
        close (ends[0]);
        close (ends[1]);
        return true;
    }

private:
    rlimit previous {};
    std::vector<int> fillers;
};

/** The part that runs in the child program: opens and closes the editor with
    its descriptors used up. */
void openTheEditorOutOfDescriptors()
{
    SelmoPlugin processor;
    DescriptorsUsedUp usedUp;
    ASSERT_FALSE (usedUp.pipeCanBeMade());

    const auto before = openDescriptors();
    const auto forksBefore = forkCount();

    // Not shown in a window: the web view makes its pipes when it is made.
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (forkCount(), forksBefore) << "a helper was started without its pipes";
    editor.reset();

    const auto after = openDescriptors();
    for (const auto& [fd, target] : before)
    {
        const auto now = after.find (fd);
        EXPECT_TRUE (now != after.end() && now->second == target)
            << "descriptor " << fd << " (" << target << ") was closed";
    }
}
} // namespace

// The descriptor limit is the whole process's, so the editor opens in a copy
// of this program that runs only this test.
TEST (EditorHelperPipes, AHostOutOfDescriptorsGetsAnEmptyWebViewAndKeepsEveryDescriptor)
{
    if (std::getenv (kOutOfDescriptorsRun) != nullptr)
    {
        openTheEditorOutOfDescriptors();
        // Ends here: the framework's shutdown unloads the web view's libraries
        // while a thread of theirs may still run, which is no part of this test.
        std::_Exit (HasFailure() ? 1 : 0);
    }

    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const auto child =
        spawn ({ "/proc/self/exe", std::string ("--gtest_filter=") + test->test_suite_name() + "." + test->name() },
               std::string (kOutOfDescriptorsRun) + "=1");
    ASSERT_GT (child, 0);

    const auto status = waitForChild (child);
    ASSERT_NE (status, -1) << "the editor did not open and close in time";
    EXPECT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 0)
        << (WIFSIGNALED (status) ? "ended by signal " + std::to_string (WTERMSIG (status))
                                 : "the test failed in the child");
}

using EditorHelperPipeEnds = EditorWithHelper;

TEST_F (EditorHelperPipeEnds, NoOtherChildOfTheHostInheritsAnEndOfTheHelpersPipes)
{
    ASSERT_NO_FATAL_FAILURE (openEditor());

    const auto hostEnds = hostEndsOfHelperPipes (helper);
    ASSERT_EQ (hostEnds.size(), 2u) << "the host should hold one end of each of the two pipes";

    // Started as hosts start their scanners: every descriptor without
    // close-on-exec goes with it.
    const auto other = spawn ({ "sleep", "600" });
    ASSERT_GT (other, 0);
    const auto otherEnds = pipeEndsOf (other);
    ::kill (other, SIGKILL);
    waitForChild (other);

    for (const auto& hostEnd : hostEnds)
        EXPECT_TRUE (std::none_of (otherEnds.begin(), otherEnds.end(),
                                   [&] (const PipeEnd& end) { return end.inode == hostEnd.inode; }))
            << "the other child holds the pipe the host reaches through descriptor " << hostEnd.fd;
}
