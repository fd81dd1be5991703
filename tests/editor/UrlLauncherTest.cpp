#include "editor/UrlLauncher.h"

#include <gtest/gtest.h>

namespace
{
/** Stands in for the system launcher and records what reaches it. */
struct FakeLauncher
{
    juce::StringArray launched;
    bool succeeds = true;

    UrlLauncher::Launch launch()
    {
        return [this] (const juce::String& url)
        {
            launched.add (url);
            return succeeds;
        };
    }
};

struct UrlCase
{
    const char* url;
    bool accepted;
};

void PrintTo (const UrlCase& c, std::ostream* os) { *os << juce::String (c.url).replace ("\n", "\\n").toStdString(); }

class UrlForms : public ::testing::TestWithParam<UrlCase>
{
};
} // namespace

TEST_P (UrlForms, OnlyAcceptedAddressesReachTheLauncher)
{
    FakeLauncher fake;
    const juce::String url = juce::CharPointer_UTF8 (GetParam().url);

    EXPECT_EQ (UrlLauncher::open (url, fake.launch()), GetParam().accepted);

    if (GetParam().accepted)
        EXPECT_EQ (fake.launched, juce::StringArray { url });
    else
        EXPECT_TRUE (fake.launched.isEmpty());
}

INSTANTIATE_TEST_SUITE_P (
    Addresses, UrlForms,
    ::testing::Values (
        UrlCase { "https://example.org/selmo", true }, UrlCase { "HTTPS://EXAMPLE.ORG/", true },
        UrlCase { "mailto:support@example.org", true },
        UrlCase { "MailTo:support@example.org?subject=SELMO%201.0.1", true },
        UrlCase { "mailto:support@example.org?subject=Hi&body=Line%0D%0Atwo", true },
        UrlCase { "mailto:support@example.org?SUBJECT=Hi&Body=", true },
        UrlCase { "mailto:support@example.org?attach=/home/user/.ssh/id_rsa", false },
        UrlCase { "mailto:support@example.org?subject=Hi&attachment=%2Fetc%2Fpasswd", false },
        UrlCase { "mailto:support@example.org?%61ttach=/etc/passwd", false },
        UrlCase { "mailto:support@example.org?cc=other@example.org", false },
        UrlCase { "mailto:support@example.org?body=x&&bcc=other@example.org", false },
        UrlCase { "https://example.org/a?b=1&c=(2);d='e'#f", true }, UrlCase { "http://example.org/", false },
        UrlCase { "file:///etc/passwd", false }, UrlCase { "javascript:alert(1)", false },
        UrlCase { "/relative/path", false }, UrlCase { "", false }, UrlCase { " https://example.org/", false },
        UrlCase { "https://example.org/ --help", false }, UrlCase { "https://example.org/\n--version", false },
        UrlCase { "https://example.org/\ttab", false }, UrlCase { "https://example.org/\x7f", false },
        UrlCase { "https://example.org/\"$(touch /tmp/x)\"", false }, UrlCase { "https://example.org/`id`", false },
        UrlCase { "https://example.org/a\\b", false }, UrlCase { "https://example.org/<tag>", false },
        UrlCase { "https://ex\xc3\xa4mple.org/", false }, UrlCase { "https://example.org/\xc2\xa0", false }));

TEST (UrlLauncher, LauncherFailureIsReportedToTheCallerOnly)
{
    FakeLauncher fake;
    fake.succeeds = false;
    EXPECT_FALSE (UrlLauncher::open ("https://example.org/", fake.launch()));
    EXPECT_EQ (fake.launched.size(), 1);
}

TEST (UrlLauncher, MissingLauncherRefusesQuietly)
{
    EXPECT_FALSE (UrlLauncher::open ("https://example.org/", nullptr));
}

#if JUCE_LINUX || JUCE_BSD
#include "support/StandInFolder.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
/** Puts a stand-in xdg-open first on PATH that writes its argument count and
    arguments to a file, one per line. */
class FakeXdgOpen
{
public:
    FakeXdgOpen() { recordInto ("printf '%s\\n' \"$#\" \"$@\""); }

    /** Makes the stand-in record its process id and its parent's instead. */
    void recordOwnIds() const { recordInto ("printf '%s\\n' \"$$\" \"$PPID\""); }

    /** Makes the stand-in record what each of its open descriptors refers to. */
    void recordOpenDescriptors() const { recordInto ("for d in /proc/$$/fd/*; do readlink \"$d\"; done"); }

    /** The recorded lines, once the stand-in has run. */
    juce::StringArray waitForRecord() const
    {
        for (int i = 0; i < 3000 && ! record.existsAsFile(); ++i) // up to 30 s, for a busy machine
            juce::Thread::sleep (10);

        juce::StringArray lines;
        record.readLines (lines);
        lines.removeEmptyStrings (false);
        return lines;
    }

    /** The stand-in's folder, which goes with it. */
    const juce::File& scratchFolder() const { return standIns.folder; }

private:
    /** Makes the stand-in write what command prints into the record, whole or not at all. */
    void recordInto (const juce::String& command) const
    {
        const auto path = record.getFullPathName();
        standIns.write ("xdg-open", command + " > \"" + path + ".part\"\nmv \"" + path + ".part\" \"" + path + "\"\n");
    }

    selmo::test::StandInFolder standIns;
    juce::File record { standIns.folder.getChildFile ("record.txt") };
};
} // namespace

TEST (UrlLauncher, SystemLauncherPassesTheAddressAsOneArgumentWithoutAShell)
{
    FakeXdgOpen fake;
    const juce::String url ("https://example.org/?a=1;touch${IFS}x&b='$(id)'#`");
    ASSERT_FALSE (UrlLauncher::isAcceptable (url)); // the backquote alone is refused

    const juce::String tricky ("https://example.org/?a=1;touch&b='$(id)'(x)");
    ASSERT_TRUE (UrlLauncher::isAcceptable (tricky));
    ASSERT_TRUE (UrlLauncher::launchWithSystem (tricky));
    EXPECT_EQ (fake.waitForRecord(), (juce::StringArray { "1", tricky }));
    EXPECT_FALSE (juce::File::getCurrentWorkingDirectory().getChildFile ("touch").exists());
}

// A launcher that the host's process started stays a zombie in it from the
// moment it ends until someone waits for it; a detached one is never the
// host's child at all. The stand-in records its own process and parent ids.
TEST (UrlLauncher, SystemLauncherIsNeverAChildOfTheHost)
{
    FakeXdgOpen fake;
    fake.recordOwnIds();
    ASSERT_TRUE (UrlLauncher::launchWithSystem ("https://example.org/"));
    const auto ids = fake.waitForRecord();
    ASSERT_EQ (ids.size(), 2) << ids.joinIntoString (" ");
    const auto launcher = (pid_t) ids[0].getIntValue();
    EXPECT_NE ((pid_t) ids[1].getIntValue(), getpid());
    errno = 0;
    EXPECT_EQ (waitpid (launcher, nullptr, WNOHANG), -1) << "the launcher is this process's child";
    EXPECT_EQ (errno, ECHILD);
}

namespace
{
struct DescriptorClosingCase
{
    const char* name;
    bool (*launch) (const juce::String&);
};

void PrintTo (const DescriptorClosingCase& c, std::ostream* os) { *os << c.name; }

class LauncherDescriptors : public ::testing::TestWithParam<DescriptorClosingCase>
{
};
} // namespace

// The host's files, pipes and sockets stay its own: a browser that kept one
// open would hold a plug-in's file or socket for as long as it runs. Systems
// without close_range take the one-by-one way.
TEST_P (LauncherDescriptors, TheLaunchedProgramInheritsNoDescriptorOfTheHost)
{
    FakeXdgOpen fake;
    fake.recordOpenDescriptors();
    const auto hostFile = fake.scratchFolder().getChildFile ("host-file.txt");
    ASSERT_TRUE (hostFile.replaceWithText ("the host's own"));
    const int inheritable = ::open (hostFile.getFullPathName().toRawUTF8(), O_RDONLY); // no O_CLOEXEC
    ASSERT_GE (inheritable, 0);
    // And as the highest descriptor this process may have, which only a loop
    // that goes all the way reaches.
    const auto highest = static_cast<int> (sysconf (_SC_OPEN_MAX) - 1);
    const int high = fcntl (inheritable, F_DUPFD, highest);
    ASSERT_EQ (high, highest);

    const bool launched = GetParam().launch ("https://example.org/");
    const auto descriptors = fake.waitForRecord();
    ::close (high);
    ::close (inheritable);

    ASSERT_TRUE (launched);
    ASSERT_FALSE (descriptors.isEmpty()) << "the stand-in recorded nothing";
    EXPECT_FALSE (descriptors.contains (hostFile.getFullPathName())) << descriptors.joinIntoString ("\n");
}

INSTANTIATE_TEST_SUITE_P (Closing, LauncherDescriptors,
                          ::testing::Values (DescriptorClosingCase { "AllAtOnce", UrlLauncher::launchWithSystem },
                                             DescriptorClosingCase { "OneByOne",
                                                                     UrlLauncher::launchWithSystemClosingOneByOne }),
                          [] (const auto& test) { return std::string (test.param.name); });

TEST (UrlLauncher, MissingSystemLauncherIsReported)
{
    const auto oldPath = juce::SystemStats::getEnvironmentVariable ("PATH", {});
    const auto empty = juce::File::getSpecialLocation (juce::File::tempDirectory)
                           .getChildFile ("selmo-empty-" + juce::Uuid().toString());
    empty.createDirectory();
    setenv ("PATH", empty.getFullPathName().toRawUTF8(), 1);
    EXPECT_FALSE (UrlLauncher::launchWithSystem ("https://example.org/"));
    setenv ("PATH", oldPath.toRawUTF8(), 1);
    empty.deleteRecursively();
}
#endif
