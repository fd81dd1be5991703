#include "UrlLauncher.h"

#if JUCE_LINUX || JUCE_BSD
#include <cerrno>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

#if defined(__linux__) && defined(__GLIBC__)
#if __GLIBC_PREREQ(2, 34)
#define SELMO_HAS_CLOSE_RANGE 1
#endif
#endif
#endif

namespace
{
/** The characters a URI may hold without percent-encoding, plus '%' itself. */
bool isUriCharacter (juce::juce_wchar c)
{
    if (juce::CharacterFunctions::isLetterOrDigit (c) && c < 0x80)
        return true;

    return juce::String ("-._~:/?#[]@!$&'()*+,;=%").containsChar (c);
}

/** A mail address may only prefill the subject and the body: some mail programs
    honour other fields, such as one that attaches a local file. Field names are
    compared decoded and in any letter case, as a mail program reads them. */
bool hasOnlyMessageFields (const juce::String& mailto)
{
    const int query = mailto.indexOfChar ('?');
    if (query < 0)
        return true;

    for (const auto& field : juce::StringArray::fromTokens (mailto.substring (query + 1), "&", {}))
    {
        const auto name = juce::URL::removeEscapeChars (field.upToFirstOccurrenceOf ("=", false, false));
        if (! (name.equalsIgnoreCase ("subject") || name.equalsIgnoreCase ("body")))
            return false;
    }
    return true;
}
#if JUCE_LINUX || JUCE_BSD
/** The program's full path from the absolute folders of PATH, or empty. An
    empty or relative entry would look in whatever folder the host runs in. */
juce::String findOnPath (const juce::String& name)
{
    const auto path = juce::SystemStats::getEnvironmentVariable ("PATH", {});
    for (const auto& folder : juce::StringArray::fromTokens (path, ":", {}))
    {
        if (! juce::File::isAbsolutePath (folder))
            continue;

        const auto candidate = juce::File (folder).getChildFile (name);
        if (candidate.existsAsFile() && access (candidate.getFullPathName().toRawUTF8(), X_OK) == 0)
            return candidate.getFullPathName();
    }
    return {};
}

/** Closes every descriptor above the standard streams, between fork and exec,
    with async-signal-safe calls only: at once where the kernel and the C library
    can (close_range came with Linux 5.9 and glibc 2.34), one by one up to limit
    (read before the fork) where they cannot, or when oneByOne asks for it. */
void closeDescriptorsAboveStandardStreams (long limit, bool oneByOne)
{
    constexpr int kFirst = 3; // after standard input, output and error
#if SELMO_HAS_CLOSE_RANGE
    if (! oneByOne && close_range (kFirst, ~0U, 0) == 0)
        return;
#elif ! defined(__linux__)
    if (! oneByOne)
    {
        closefrom (kFirst);
        return;
    }
#endif
    for (long descriptor = kFirst; descriptor < limit; ++descriptor)
        close (static_cast<int> (descriptor));
}

/** Starts program with url as its only argument, its standard streams on
    /dev/null, as a grandchild: the child between them ends at once and is
    waited for here, so the launcher is never the host's child and never lingers
    as a zombie in it, however long it runs. Between fork and exec only
    async-signal-safe calls are made (the host has many threads): everything
    they need is prepared before. */
bool startDetached (const juce::String& program, const juce::String& url, bool closeOneByOne)
{
    const char* programPath = program.toRawUTF8();
    const auto* address = url.toRawUTF8();
    const char* argv[] = { programPath, address, nullptr };
    const char* devNull = "/dev/null";
    // Descriptors are numbered below this limit; without one, below the usual default.
    const long openMax = sysconf (_SC_OPEN_MAX);
    const long descriptorLimit = openMax > 0 ? openMax : 1024;

    const auto between = fork();
    if (between < 0)
        return false;

    if (between == 0)
    {
        const auto launcher = fork();
        if (launcher == 0)
        {
            const int in = open (devNull, O_RDONLY);
            const int out = open (devNull, O_WRONLY);
            if (in < 0 || out < 0 || dup2 (in, STDIN_FILENO) < 0 || dup2 (out, STDOUT_FILENO) < 0
                || dup2 (out, STDERR_FILENO) < 0)
                _exit (127);

            // Nothing of the host's (its pipes, sockets, files) stays open in
            // the launcher or the browser it starts.
            closeDescriptorsAboveStandardStreams (descriptorLimit, closeOneByOne);
            execve (programPath, const_cast<char* const*> (argv), environ);
            _exit (127);
        }
        _exit (launcher > 0 ? 0 : 1);
    }

    int status = 0;
    pid_t waited = 0;
    do
        waited = waitpid (between, &status, 0);
    while (waited < 0 && errno == EINTR);

    return waited == between && WIFEXITED (status) && WEXITSTATUS (status) == 0;
}
#endif
} // namespace

bool UrlLauncher::isAcceptable (const juce::String& url)
{
    if (! (url.startsWithIgnoreCase ("https://") || url.startsWithIgnoreCase ("mailto:")))
        return false;

    for (auto p = url.getCharPointer(); ! p.isEmpty(); ++p)
        if (! isUriCharacter (*p))
            return false;

    return ! url.startsWithIgnoreCase ("mailto:") || hasOnlyMessageFields (url);
}

bool UrlLauncher::open (const juce::String& url, const Launch& launch)
{
    if (! isAcceptable (url) || launch == nullptr)
        return false;

    return launch (url);
}

bool UrlLauncher::launchWithSystem (const juce::String& url) { return launch (url, false); }

bool UrlLauncher::launchWithSystemClosingOneByOne (const juce::String& url) { return launch (url, true); }

bool UrlLauncher::launch (const juce::String& url, [[maybe_unused]] bool closeOneByOne)
{
#if JUCE_LINUX || JUCE_BSD
    const auto program = findOnPath ("xdg-open");
    if (program.isEmpty())
        return false;

    return startDetached (program, url, closeOneByOne);
#else
    return juce::URL (url).launchInDefaultBrowser();
#endif
}
