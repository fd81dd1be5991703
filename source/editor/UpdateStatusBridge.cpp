/*
 * Builds the status object the page reads and the two ways it reaches the page: answering the
 * page's request, and pushing after a check. Both lambdas hold only a weak reference to the
 * editor. When the editor has gone, the request still gets an empty answer and the push does
 * nothing. So a check that finishes after the editor closes touches nothing.
 */
#include "UpdateStatusBridge.h"

juce::var UpdateStatusBridge::toVar (const UpdateStatus& status)
{
    // The var holds the object through its reference count, so nothing here deletes it.
    auto* object = new juce::DynamicObject();
    object->setProperty ("checked", status.checked);
    object->setProperty ("updateAvailable", status.updateAvailable);
    object->setProperty ("currentVersion", status.currentVersion);
    object->setProperty ("latestVersion", status.latestVersion);
    object->setProperty ("updateUrl", status.updateUrl);
    object->setProperty ("changelog", status.changelog);
    return juce::var (object);
}

juce::String UpdateStatusBridge::pageCall (const juce::var& statusObject)
{
    // The guard makes a push that arrives before the page defines the function do nothing instead
    // of raising a script error.
    return "if(window.__DELKA_VERSION__) window.__DELKA_VERSION__(" + juce::JSON::toString (statusObject, true) + ")";
}

juce::WebBrowserComponent::NativeFunction UpdateStatusBridge::getUpdateStatus (EditorPointer editor)
{
    return [editor] (const juce::Array<juce::var>&, juce::WebBrowserComponent::NativeFunctionCompletion complete)
    {
        // Both branches call complete, so the page's pending call is always answered, even after
        // the editor is gone.
        if (auto* e = editor.get())
            complete (e->makeUpdateStatusVar());
        else
            complete ({});
    };
}

UpdateChecker::Callback UpdateStatusBridge::pushTo (EditorPointer editor)
{
    return [editor] (const UpdateStatus&)
    {
        // The editor's own status is read, not the argument: both hold the same
        // answer now, and the page gets exactly what getUpdateStatus would give.
        if (auto* e = editor.get())
            e->pushUpdateStatus();
    };
}
