#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>

namespace selmo::test
{
/** A fresh folder put first on PATH for one test, to hold stand-ins for the
    system's programs; PATH comes back and the folder goes afterwards. */
class StandInFolder
{
public:
    StandInFolder() : oldPath (juce::SystemStats::getEnvironmentVariable ("PATH", {}))
    {
        folder.createDirectory();
        ::setenv ("PATH", (folder.getFullPathName() + ":" + oldPath).toRawUTF8(), 1);
    }

    ~StandInFolder()
    {
        ::setenv ("PATH", oldPath.toRawUTF8(), 1);
        folder.deleteRecursively();
    }

    /** Writes (or rewrites) the stand-in program name: a shell script with this body. */
    void write (const juce::String& name, const juce::String& body) const
    {
        const auto script = folder.getChildFile (name);
        script.replaceWithText ("#!/bin/sh\n" + body, false, false, "\n");
        script.setExecutePermission (true);
    }

    // A unique name: CTest runs tests in parallel processes, and two of them
    // picking the same free name would run each other's stand-ins.
    const juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                  .getChildFile ("selmo-stand-in-" + juce::Uuid().toString());

private:
    const juce::String oldPath;
};
} // namespace selmo::test
