#pragma once

#include "update/UpdateCache.h"

#include <juce_events/juce_events.h>

#include <cstdlib>

/** Points the user's home folder (and so the configuration folder that holds
    the update cache) at a fresh temporary folder for as long as it lives. */
class TemporaryHome
{
public:
    TemporaryHome()
    {
        if (const char* old = std::getenv ("HOME"))
            previous = old;

        folder.createDirectory();
        setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
    }

    ~TemporaryHome()
    {
        if (previous.isNotEmpty())
            setenv ("HOME", previous.toRawUTF8(), 1);
        else
            unsetenv ("HOME");

        folder.deleteRecursively();
    }

    const juce::File folder { juce::File::createTempFile ("selmo-home") };

private:
    juce::String previous;
};

/** Runs the message loop until the condition holds or timeoutMs have passed. */
template <typename Condition>
bool runMessagesUntil (Condition condition, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;

        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }

    return true;
}
