#include "UrlLauncher.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace
{
/** The characters a URI may hold without percent-encoding, plus '%' itself. */
bool isUriCharacter (juce::juce_wchar c)
{
    if (juce::CharacterFunctions::isLetterOrDigit (c) && c < 0x80)
        return true;

    return juce::String ("-._~:/?#[]@!$&'()*+,;=%").containsChar (c);
}
} // namespace

bool UrlLauncher::isAcceptable (const juce::String& url)
{
    if (! (url.startsWithIgnoreCase ("https://") || url.startsWithIgnoreCase ("mailto:")))
        return false;

    for (auto p = url.getCharPointer(); ! p.isEmpty(); ++p)
        if (! isUriCharacter (*p))
            return false;

    return true;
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
    // Finished launchers are collected on the next call, so no exited child
    // lingers for longer than one click; a running one is left to finish.
    static std::vector<std::unique_ptr<juce::ChildProcess>> launchers;
    launchers.erase (std::remove_if (launchers.begin(), launchers.end(),
                                     [] (const auto& process) { return ! process->isRunning(); }),
                     launchers.end());

    auto process = std::make_unique<juce::ChildProcess>();

    if (! process->start (juce::StringArray { "xdg-open", url }, 0))
        return false;

    launchers.push_back (std::move (process));
    return true;
#else
    return juce::URL (url).launchInDefaultBrowser();
#endif
}
