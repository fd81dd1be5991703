#pragma once

#include <juce_core/juce_core.h>

class SelmoProcessor;

namespace selmo::presets
{
class PresetManager;
}

/** What the page's native functions and the update status bridge need of the
    editor: its size, the plug-in state behind it, its preset files and the
    update status. The bridges hold a weak reference to this and never see the
    editor class, so an answer that arrives after the window has closed finds
    nothing and does nothing. Message thread only. */
class BridgedEditor
{
public:
    virtual ~BridgedEditor() = default;

    /** Sizes the window to its fixed width and this height (before window scale). */
    virtual void setScaledSize (int height) = 0;

    /** The processor whose state the page shows and edits. */
    virtual SelmoProcessor& getProcessor() const noexcept = 0;

    /** The preset files behind the page's preset browser. */
    virtual selmo::presets::PresetManager& getPresetManager() noexcept = 0;

    /** The update checker's status as the object the page receives. */
    virtual juce::var makeUpdateStatusVar() const = 0;

    /** Hands the current update status to the page. */
    virtual void pushUpdateStatus() = 0;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (BridgedEditor)
};
