#pragma once

#include "presets/PresetFolders.h"
#include "presets/PresetManager.h"
#include "support/ProcessorFixture.h"

#include <PresetData.h>

#include <cstdlib>
#include <vector>

namespace selmo::test
{
/** Stands in for the system file dialog: keeps each question until the test answers it. */
class FakeFileChooser final : public presets::PresetFileChooser
{
public:
    void chooseExportTarget (Answer answer) override { exportAnswers.push_back (std::move (answer)); }
    void chooseImportSource (Answer answer) override { importAnswers.push_back (std::move (answer)); }

    std::vector<Answer> exportAnswers, importAnswers;
};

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

    const juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                  .getNonexistentChildFile ("selmo-presets-home", "", false);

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

/** A processor, a temporary home and a preset manager on the user's presets folder there. */
class PresetFixture : public ProcessorFixture
{
protected:
    void SetUp() override
    {
        ProcessorFixture::SetUp();
        auto fake = std::make_unique<FakeFileChooser>();
        chooser = fake.get();
        manager = std::make_unique<presets::PresetManager> (
            *processor, presets::userPresetsLocation(), [this] (const juce::var& payload) { events.add (payload); },
            std::move (fake));
    }

    void TearDown() override
    {
        manager.reset();
        ProcessorFixture::TearDown();
    }

    juce::File presetsFolder() const { return home.folder.getChildFile (".config/Delka/SELMO/Presets"); }
    juce::File factoryFolder() const { return presetsFolder().getChildFile ("Factory"); }

    float valueOf (const char* id) const { return processor->apvts.getRawParameterValue (id)->load(); }

    /** The names of the list's entries with their category and factory flag, as "name|category|f" or "|u". */
    static juce::StringArray describe (const juce::var& list)
    {
        juce::StringArray rows;
        if (auto* entries = list.getArray())
            for (const auto& e : *entries)
                rows.add (e["name"].toString() + "|" + e["category"].toString() + "|"
                          + (static_cast<bool> (e["factory"]) ? "f" : "u"));
        return rows;
    }

    /** Every file below the temporary home, as paths relative to it. */
    juce::StringArray filesBelowHome() const
    {
        juce::StringArray paths;
        for (const auto& entry : juce::RangedDirectoryIterator (home.folder, true, "*", juce::File::findFiles,
                                                                juce::File::FollowSymlinks::no))
            paths.add (entry.getFile().getRelativePathFrom (home.folder));
        paths.sort (false);
        return paths;
    }

    static juce::MemoryBlock shippedBytes (const char* fileName)
    {
        for (int i = 0; i < PresetData::namedResourceListSize; ++i)
            if (juce::String (PresetData::originalFilenames[i]) == fileName)
            {
                int size = 0;
                const auto* data = PresetData::getNamedResource (PresetData::namedResourceList[i], size);
                return { data, (size_t) size };
            }
        return {};
    }

    TemporaryHome home;
    FakeFileChooser* chooser = nullptr;
    juce::Array<juce::var> events;
    std::unique_ptr<presets::PresetManager> manager;
};
} // namespace selmo::test
