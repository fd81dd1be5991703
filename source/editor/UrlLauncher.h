#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/** Opens a link of the page outside the plug-in: a web address in the
    browser, a mail address in the mail program. Message thread only.

    Only "https://" and "mailto:" addresses made of characters that may stand
    in a URI are accepted, so that no text from the page can reach a command
    interpreter or smuggle in a second argument. A "mailto:" address may carry
    only the "subject" and "body" fields. */
class UrlLauncher
{
public:
    /** Hands an accepted address to the system; returns false if it could not. */
    using Launch = std::function<bool (const juce::String& url)>;

    /** True for an address that may be launched. */
    static bool isAcceptable (const juce::String& url);

    /** Launches the address through launch when it is acceptable; returns
        whether it was handed on. Refusals are silent. */
    static bool open (const juce::String& url, const Launch& launch);

    /** The system's launcher. On Linux it runs xdg-open with the address as its
        only argument and no shell in between (the framework's own launcher
        builds a shell command line from the address), detached so that it is
        never the host's child; false when xdg-open cannot be started. */
    static bool launchWithSystem (const juce::String& url);

    /** As launchWithSystem, but the launcher closes the host's descriptors one
        by one, as it must where the system cannot close them all at once (Linux
        before 5.9, a C library before glibc 2.34); lets tests take that path. */
    static bool launchWithSystemClosingOneByOne (const juce::String& url);

private:
    static bool launch (const juce::String& url, bool closeOneByOne);
};
