// A long host session: the built VST3 is loaded into this process, audio
// renders on a thread of its own, and the editor is opened and closed many
// times, as a musician does over an evening. Every tenth cycle the process
// must hold no more descriptors, child processes or threads than after the
// first, and the temporary home no more folders. Needs a display: CTest runs
// this program under xvfb-run.

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <thread>
#include <unistd.h>

namespace
{
constexpr int kCycles = 50;
constexpr int kCheckEvery = 10;
constexpr int kShownMs = 300; // each opening runs the message loop this long
constexpr int kThreadsAllowedOver = 2; // the framework starts a few helpers lazily, once

int openDescriptors()
{
    return juce::File ("/proc/self/fd").getNumberOfChildFiles (juce::File::findFilesAndDirectories);
}

int threads() { return juce::File ("/proc/self/task").getNumberOfChildFiles (juce::File::findDirectories); }

/** This process's children, running or not yet reaped, as "pid state command". */
juce::StringArray childProcesses()
{
    juce::StringArray children;
    const auto self = juce::String (getpid());
    for (const auto& entry : juce::File ("/proc").findChildFiles (juce::File::findDirectories, false))
    {
        if (! entry.getFileName().containsOnly ("0123456789"))
            continue;
        // "pid (command) state ppid ...": the command may hold spaces and brackets.
        const auto stat = entry.getChildFile ("stat").loadFileAsString();
        const auto fields = juce::StringArray::fromTokens (stat.fromLastOccurrenceOf (")", false, false), " ", {});
        if (fields.size() > 1 && fields[1] == self)
            children.add (entry.getFileName() + " " + fields[0] + " " + stat.upToLastOccurrenceOf (")", true, false));
    }
    return children;
}

/** Every folder in the home, however deep, by path. */
juce::StringArray foldersIn (const juce::File& home)
{
    juce::StringArray folders;
    for (const auto& folder : home.findChildFiles (juce::File::findDirectories | juce::File::ignoreHiddenFiles, true))
        folders.add (folder.getFullPathName());
    for (const auto& hidden : home.findChildFiles (juce::File::findDirectories, true))
        folders.addIfNotAlreadyThere (hidden.getFullPathName());
    folders.sort (false);
    return folders;
}

/** A fresh home for the session, so that its folders can be counted; the
    update check finds a fresh answer there and asks no server. */
class SessionHome
{
public:
    SessionHome()
    {
        folder.createDirectory();
        ::setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
        ::setenv ("XDG_CONFIG_HOME", folder.getChildFile (".config").getFullPathName().toRawUTF8(), 1);
        ::unsetenv ("XDG_CACHE_HOME");
        ::unsetenv ("XDG_DATA_HOME");
        const auto cache = folder.getChildFile (".config/Selmo/update-cache.json");
        cache.getParentDirectory().createDirectory();
        cache.replaceWithText ("{ \"lastCheck\": " + juce::String (juce::Time::currentTimeMillis())
                               + ", \"updateAvailable\": false, \"latestVersion\": \"1.0.1\","
                                 " \"downloadUrl\": \"\", \"changelog\": \"\" }");
    }

    ~SessionHome() { folder.deleteRecursively(); }

    const juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                  .getChildFile ("selmo-session-home-" + juce::Uuid().toString());
};

/** Renders noise through the plug-in on its own thread, as a host's audio
    thread does, until stopped; counts the blocks and any non-finite sample. */
class AudioThread
{
public:
    explicit AudioThread (juce::AudioPluginInstance& p) : plugin (p)
    {
        plugin.setPlayConfigDetails (2, 2, kRate, kBlock);
        plugin.prepareToPlay (kRate, kBlock);
        thread = std::thread ([this] { run(); });
    }

    ~AudioThread()
    {
        stop = true;
        thread.join();
        plugin.releaseResources();
    }

    std::atomic<int> blocks { 0 };
    std::atomic<bool> nonFinite { false };

private:
    void run()
    {
        juce::AudioBuffer<float> buffer (2, kBlock);
        juce::MidiBuffer midi;
        juce::Random random (7);
        while (! stop)
        {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < kBlock; ++i)
                    buffer.setSample (c, i, random.nextFloat() * 0.5f - 0.25f);
            plugin.processBlock (buffer, midi);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < kBlock; ++i)
                    if (! std::isfinite (buffer.getSample (c, i)))
                        nonFinite = true;
            ++blocks;
            std::this_thread::sleep_for (std::chrono::milliseconds (5)); // about real time
        }
    }

    static constexpr double kRate = 48000.0;
    static constexpr int kBlock = 256;
    juce::AudioPluginInstance& plugin;
    std::thread thread;
    std::atomic<bool> stop { false };
};

std::unique_ptr<juce::AudioPluginInstance> loadPlugin()
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, SELMO_VST3_PATH);
    if (found.size() != 1)
        return nullptr;
    juce::String error;
    return format.createInstanceFromDescription (*found[0], 48000.0, 256, error);
}

void openAndClose (juce::AudioPluginInstance& plugin)
{
    // Building the host's editor builds the plug-in's view and its editor,
    // whose web view starts its helper. It is not put on screen: the plug-in's
    // copy of the framework and this program's each speak to the display on
    // their own, and joining their windows is the host's part, not the check's.
    std::unique_ptr<juce::AudioProcessorEditor> editor { plugin.createEditorIfNeeded() };
    ASSERT_NE (editor, nullptr);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (kShownMs);
    editor.reset();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
}

struct Measure
{
    int descriptors, threads;
    juce::StringArray children, folders;
};

Measure measure (const juce::File& home)
{
    return { openDescriptors(), threads(), childProcesses(), foldersIn (home) };
}
} // namespace

TEST (EditorSession, ManyOpeningsWhileAudioRendersLeaveNothingBehind)
{
    SessionHome home;
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr) << "no plug-in in " << SELMO_VST3_PATH;
    AudioThread audio (*plugin);

    openAndClose (*plugin); // the first opening loads libraries, fonts and presets once
    ASSERT_FALSE (::testing::Test::HasFatalFailure());
    const auto first = measure (home.folder);
    EXPECT_TRUE (first.children.isEmpty()) << first.children.joinIntoString ("\n");

    for (int cycle = 2; cycle <= kCycles; ++cycle)
    {
        openAndClose (*plugin);
        ASSERT_FALSE (::testing::Test::HasFatalFailure());
        if (cycle % kCheckEvery != 0)
            continue;

        const auto now = measure (home.folder);
        SCOPED_TRACE ("after " + std::to_string (cycle) + " openings");
        EXPECT_TRUE (now.children.isEmpty()) << now.children.joinIntoString ("\n");
        EXPECT_LE (now.threads, first.threads + kThreadsAllowedOver);
        EXPECT_EQ (now.folders.joinIntoString ("\n"), first.folders.joinIntoString ("\n"));
        EXPECT_LE (now.descriptors, first.descriptors) << "descriptors after the first opening: " << first.descriptors;
    }

    EXPECT_GT (audio.blocks.load(), kCycles) << "the audio thread stalled";
    EXPECT_FALSE (audio.nonFinite.load());
}
