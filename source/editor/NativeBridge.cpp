#include "NativeBridge.h"

#include "BridgedEditor.h"
#include "UpdateStatusBridge.h"
#include "presets/PresetManager.h"
#include "processor/PluginProcessor.h"

#include <cmath>

namespace
{
using Args = const juce::Array<juce::var>&;
using Completion = juce::WebBrowserComponent::NativeFunctionCompletion;
using EditorPointer = juce::WeakReference<BridgedEditor>;
using Presets = selmo::presets::PresetManager;

juce::WebBrowserComponent::NativeFunction setAdvOpen (EditorPointer editor)
{
    return [editor] (Args args, Completion complete)
    {
        if (auto* e = editor.get())
            e->setScaledSize (NativeBridge::advOpenHeight (args));

        complete ({});
    };
}

juce::WebBrowserComponent::NativeFunction setPencilCurve (EditorPointer editor)
{
    return [editor] (Args args, Completion complete)
    {
        // Only text is a curve; anything else the page might send changes nothing.
        if (auto* e = editor.get(); e != nullptr && ! args.isEmpty() && args[0].isString())
            e->getProcessor().setPencilCurve (args[0].toString());

        complete ({});
    };
}

juce::WebBrowserComponent::NativeFunction clearPencilCurve (EditorPointer editor)
{
    return [editor] (Args, Completion complete)
    {
        if (auto* e = editor.get())
            e->getProcessor().clearPencilCurve();

        complete ({});
    };
}

juce::WebBrowserComponent::NativeFunction getPencilCurve (EditorPointer editor)
{
    return [editor] (Args, Completion complete)
    {
        if (auto* e = editor.get())
            complete (e->getProcessor().getPencilCurve());
        else
            complete (juce::String());
    };
}

/** The page's answer to a save, load or delete: {ok, message}, the message
    empty on success and a short sentence for the user otherwise. */
juce::var outcomeVar (const selmo::presets::PresetOutcome& outcome)
{
    auto* object = new juce::DynamicObject();
    object->setProperty ("ok", outcome.done);
    object->setProperty ("message", outcome.message);
    return juce::var (object);
}

/** A preset function that takes the preset name as its first argument and
    answers with its outcome; without a name it does nothing and says so. Once
    the editor has gone it completes empty, which the page never takes for success. */
template <typename Action>
juce::WebBrowserComponent::NativeFunction withPresetName (EditorPointer editor, Action action)
{
    return [editor, action] (Args args, Completion complete)
    {
        auto* e = editor.get();
        if (e == nullptr)
            complete ({});
        else if (args.isEmpty())
            complete (outcomeVar (selmo::presets::PresetOutcome::failure ("No preset name was given.")));
        else
            complete (outcomeVar (action (e->getPresetManager(), args[0].toString())));
    };
}

/** A preset function without arguments or result. */
template <typename Action>
juce::WebBrowserComponent::NativeFunction withPresetManager (EditorPointer editor, Action action)
{
    return [editor, action] (Args, Completion complete)
    {
        if (auto* e = editor.get())
            action (e->getPresetManager());

        complete ({});
    };
}

juce::WebBrowserComponent::NativeFunction getPresetList (EditorPointer editor)
{
    return [editor] (Args, Completion complete)
    {
        if (auto* e = editor.get())
            complete (e->getPresetManager().getPresetList());
        else
            complete ({});
    };
}

juce::WebBrowserComponent::NativeFunction getCurrentPreset (EditorPointer editor)
{
    return [editor] (Args, Completion complete)
    {
        if (auto* e = editor.get())
            complete (e->getProcessor().getCurrentPresetName());
        else
            complete ("Kick-Off");
    };
}

juce::WebBrowserComponent::NativeFunction openURL (UrlLauncher::Launch launch)
{
    // Needs nothing of the editor, so it still works while the editor is torn down.
    return [launch = std::move (launch)] (Args args, Completion complete)
    {
        if (! args.isEmpty())
            UrlLauncher::open (args[0].toString(), launch);

        complete ({});
    };
}
} // namespace

std::vector<NativeBridge::Function> NativeBridge::functionsFor (BridgedEditor& editor, UrlLauncher::Launch launch)
{
    const EditorPointer safe { &editor };
    return {
        { "setAdvOpen", setAdvOpen (safe) },
        { "setPencilCurve", setPencilCurve (safe) },
        { "clearPencilCurve", clearPencilCurve (safe) },
        { "getPencilCurve", getPencilCurve (safe) },
        { "savePreset",
          withPresetName (safe, [] (Presets& m, const juce::String& name) { return m.savePreset (name); }) },
        { "loadPreset",
          withPresetName (safe, [] (Presets& m, const juce::String& name) { return m.loadPreset (name); }) },
        { "deletePreset",
          withPresetName (safe, [] (Presets& m, const juce::String& name) { return m.deletePreset (name); }) },
        { "getPresetList", getPresetList (safe) },
        { "getCurrentPreset", getCurrentPreset (safe) },
        { "exportPreset", withPresetManager (safe, [] (Presets& m) { m.exportPresetToFile(); }) },
        { "importPreset", withPresetManager (safe, [] (Presets& m) { m.importPresetFromFile(); }) },
        { "openURL", openURL (std::move (launch)) },
        { "getUpdateStatus", UpdateStatusBridge::getUpdateStatus (safe) },
    };
}

int NativeBridge::advOpenHeight (const juce::Array<juce::var>& args)
{
    if (args.isEmpty() || ! static_cast<bool> (args[0]))
        return kClosedHeight;

    if (args.size() < 2)
        return kOpenHeight;

    // Read as a double first: a huge or non-finite number must not reach an
    // int conversion or ask for a window taller than any screen.
    const auto extra = static_cast<double> (args[1]);

    if (! std::isfinite (extra) || extra < 1.0)
        return kOpenHeight;

    return kOpenHeight + static_cast<int> (std::min (extra, static_cast<double> (kMaxExtraHeight)));
}

juce::var NativeBridge::vizPayload (const SelmoProcessor& processor)
{
    return static_cast<double> (processor.uiPosition.load());
}

juce::var NativeBridge::autoPayload (const SelmoProcessor& processor)
{
    auto* values = new juce::DynamicObject();
    values->setProperty ("spin", static_cast<double> (processor.uiSpin.load()));
    values->setProperty ("loft", static_cast<double> (processor.uiLoft.load()));
    values->setProperty ("keeper", static_cast<double> (processor.uiKeeperPos.load()));
    values->setProperty ("saved", processor.uiKeeperActive.load() != 0);
    values->setProperty ("delaySec", static_cast<double> (processor.uiSaveTime.load()));
    return juce::var (values);
}
