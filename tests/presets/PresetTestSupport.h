/*
 * Shared fixture for the preset tests: a processor, a temporary home and a preset manager working
 * on the user presets location. The manager owns a fake file chooser, and the fixture keeps a
 * plain pointer to it so tests can run stored dialog answers. Every payload the manager announces
 * is appended to events. Helpers turn a list into "name|category|f/u" rows and take a sorted
 * snapshot of every file below the home, so tests can compare lists and prove nothing was written.
 */
#pragma once

#include "presets/PresetFolders.h"
#include "presets/PresetManager.h"
#include "support/FakeFileChooser.h"
#include "support/ProcessorFixture.h"
#include "support/TemporaryHome.h"

#include <PresetData.h>

namespace selmo::test
{
/** A processor, a temporary home and a preset manager on the user's presets folder there. */
class PresetFixture : public ProcessorFixture
{
protected:
    void SetUp() override
    {
        ProcessorFixture::SetUp();
        // The pointer is taken before ownership moves into the manager, so it stays valid only
        // while the manager lives.
        auto fake = std::make_unique<FakeFileChooser>();
        chooser = fake.get();
        manager = std::make_unique<presets::PresetManager> (
            *processor, presets::userPresetsLocation(), [this] (const juce::var& payload) { events.add (payload); },
            std::move (fake));
    }

    void TearDown() override
    {
        // The manager is built over *processor, so it is destroyed before the base fixture tears
        // the processor down.
        manager.reset();
        ProcessorFixture::TearDown();
    }

    // Tests assume this path below the temporary home matches the folder the manager uses.
    juce::File presetsFolder() const { return home.folder.getChildFile (".config/Delka/SELMO/Presets"); }
    juce::File factoryFolder() const { return presetsFolder().getChildFile ("Factory"); }

    float valueOf (const char* id) const { return processor->apvts.getRawParameterValue (id)->load(); }

    /** The names of the list's entries with their category and factory flag, as "name|category|f" or "|u". */
    static juce::StringArray describe (const juce::var& list)
    {
        juce::StringArray rows;
        // A value that is not an array yields no rows.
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
        // Sorted with case counting, so two snapshots compare equal whatever order the directory
        // gave.
        paths.sort (false);
        return paths;
    }

    // Returns the bytes of the embedded file with that original name, or an empty block if none
    // matches.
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
