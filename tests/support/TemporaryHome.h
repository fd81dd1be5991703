#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>

namespace selmo::test
{
/** Points HOME and XDG_CONFIG_HOME at a fresh folder for one test, and back afterwards. */
class TemporaryHome
{
public:
    TemporaryHome() : previousHome (read ("HOME")), previousConfig (read ("XDG_CONFIG_HOME"))
    {
        folder.createDirectory();
        ::setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
        ::setenv ("XDG_CONFIG_HOME", folder.getChildFile (".config").getFullPathName().toRawUTF8(), 1);
    }

    ~TemporaryHome()
    {
        restore ("HOME", previousHome);
        restore ("XDG_CONFIG_HOME", previousConfig);
        folder.deleteRecursively();
    }

    // A unique name: CTest runs tests in parallel processes, which must not share a home.
    const juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                  .getChildFile ("selmo-home-" + juce::Uuid().toString());

private:
    static juce::String read (const char* name)
    {
        const auto* value = std::getenv (name);
        return value != nullptr ? juce::String (value) : juce::String();
    }

    static void restore (const char* name, const juce::String& value)
    {
        if (value.isEmpty())
            ::unsetenv (name);
        else
            ::setenv (name, value.toRawUTF8(), 1);
    }

    juce::String previousHome, previousConfig;
};
} // namespace selmo::test
