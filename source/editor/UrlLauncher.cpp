#include "UrlLauncher.h"

#include <algorithm>
#include <vector>

#if JUCE_LINUX || JUCE_BSD
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;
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

bool UrlLauncher::launchWithSystem (const juce::String& url)
{
#if JUCE_LINUX || JUCE_BSD
    // Launchers that have finished are collected on the next call, so none
    // lingers as a zombie for longer than one click. Only our own children
    // are waited for, never the host's.
    static std::vector<pid_t> launched;
    launched.erase (std::remove_if (launched.begin(), launched.end(),
                                    [] (pid_t pid) { return waitpid (pid, nullptr, WNOHANG) != 0; }),
                    launched.end());

    // posix_spawn rather than fork: safe in a host's multithreaded process,
    // and it reports a missing launcher instead of failing in the child.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_addopen (&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen (&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen (&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

    juce::HeapBlock<char> address (url.getNumBytesAsUTF8() + 1);
    url.copyToUTF8 (address.get(), url.getNumBytesAsUTF8() + 1);
    char program[] = "xdg-open";
    char* argv[] = { program, address.get(), nullptr };

    pid_t pid = 0;
    const auto result = posix_spawnp (&pid, program, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy (&actions);

    if (result != 0)
        return false;

    launched.push_back (pid);
    return true;
#else
    return juce::URL (url).launchInDefaultBrowser();
#endif
}
