#pragma once

#include <juce_core/juce_core.h>

/** The three system answers that the Windows builds' editor depends on: the
    system DPI, the temporary folder and the process identifier.

    Kept behind this interface so that the rules built on them (the window
    scale, the web view's data folder) run and are tested on every platform;
    only the file that asks Windows itself is compiled for Windows alone.
    Message thread only. */
class WindowsPlatform
{
public:
    virtual ~WindowsPlatform() = default;

    /** The system-wide DPI; 96 means no scaling. */
    virtual unsigned int systemDpi() const = 0;

    /** The temporary folder as the system reports it, or an empty string
        when the query fails. */
    virtual juce::String temporaryFolder() const = 0;

    /** The identifier of the running process. */
    virtual juce::uint32 currentProcessId() const = 0;

    /** The answers of the system this build runs on. */
    static const WindowsPlatform& system();

    static constexpr unsigned int kUnscaledDpi = 96; // dots per inch at 100 % scale
};
