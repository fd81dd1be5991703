#pragma once

#include "BridgedEditor.h"
#include "update/UpdateChecker.h"

#include <juce_gui_extra/juce_gui_extra.h>

/** Hands the update checker's status to the page, both ways: the native
    function getUpdateStatus that the page asks at start-up, and the push to
    the page's __DELKA_VERSION__ when a check completes. Message thread only. */
class UpdateStatusBridge
{
public:
    using EditorPointer = juce::WeakReference<BridgedEditor>;

    /** The status object the page receives: "checked", "updateAvailable",
        "currentVersion", "latestVersion", "updateUrl", "changelog", in that order. */
    static juce::var toVar (const UpdateStatus& status);

    /** One line of script that calls __DELKA_VERSION__ with the status object
        if the page has defined it; line breaks in the texts stay escaped. */
    static juce::String pageCall (const juce::var& statusObject);

    /** The native function: the editor's status object, or void once the editor is gone. */
    static juce::WebBrowserComponent::NativeFunction getUpdateStatus (EditorPointer editor);

    /** The callback for checkForUpdateAsync: pushes the status into the page
        while the editor lives. */
    static UpdateChecker::Callback pushTo (EditorPointer editor);
};
