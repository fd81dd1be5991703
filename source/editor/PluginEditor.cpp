/*
 * Builds the plug-in window in member order: the WebView2 data folder, the relays, the web view
 * with options gathered from the relays and NativeBridge, the attachments, then the preset manager
 * that emits into the web view. The constructor body prepares presets, loads the page, sizes the
 * window and starts the timer. Each tick builds the display values, passes their JSON text through
 * the gate and, when it lets them through, emits them.
 */
#include "PluginEditor.h"

#include "NativeBridge.h"
#include "ResourceProvider.h"
#include "UpdateStatusBridge.h"
#include "presets/PresetFolders.h"
#include "processor/PluginProcessor.h"
#include "windows/WebView2Setup.h"
#include "windows/WindowScale.h"

namespace
{
const juce::Colour kBackdrop { 0xff1a1712 }; // shown until the page has drawn

// Windows shows the page in WebView2, with a data folder per process (removed
// when the process's last editor closes), and its resource answers carry a
// cross-origin header; elsewhere the defaults hold.
#if JUCE_WINDOWS
juce::WebBrowserComponent::Options platformWebViewOptions()
{
    return WebView2Setup::withWebView2 ({}, WindowsPlatform::system());
}
juce::File processWebView2DataFolder()
{
    const auto& platform = WindowsPlatform::system();
    return WebView2Setup::dataFolder (platform.temporaryFolder(), platform.currentProcessId());
}
const std::optional<juce::String> kResourceOrigin { WebView2Setup::kAllowedOrigin };
#else
juce::WebBrowserComponent::Options platformWebViewOptions() { return {}; }
juce::File processWebView2DataFolder() { return {}; }
const std::optional<juce::String> kResourceOrigin;
#endif
} // namespace

SelmoEditor::SelmoEditor (SelmoProcessor& p)
    : AudioProcessorEditor (p)
    , processorRef (p)
    , webView2DataFolder (processWebView2DataFolder())
    , relays (p.getParameters())
    , webView (createWebViewOptions())
    , attachments (relays)
    , presetManager { p, selmo::presets::userPresetsLocation(),
                      [this] (const juce::var& payload)
                      { webView.emitEventIfBrowserIsVisible ("presetListUpdated", payload); },
                      std::make_unique<selmo::presets::SystemPresetFileChooser>() }
{
#if JUCE_WINDOWS
    // Set here, before setScaledSize below multiplies by it.
    uiScale = WindowScale::forEditor (p.wrapperType, WindowsPlatform::system());
#endif

    // The preset manager's callback emits into the web view, which already exists as an earlier
    // member.
    presetManager.installFactoryPresets();
    presetManager.loadDefaultPresetIfNeeded();

    addAndMakeVisible (webView);
    // The resource root is one of the addresses PageWebView lets through.
    webView.goToURL (juce::WebBrowserComponent::getResourceProviderRoot());

    setResizable (false, false);
    // Opens at the closed height; resized then gives the web view the whole window.
    setScaledSize (NativeBridge::kClosedHeight);
    startTimer (kTimerIntervalMs);
    updateChecker.checkForUpdateAsync (UpdateStatusBridge::pushTo (this));
}

// Stops the timer before any member is destroyed; the Timer base goes only after all members.
SelmoEditor::~SelmoEditor() { stopTimer(); }

juce::WebBrowserComponent::Options SelmoEditor::createWebViewOptions()
{
    // Outside Windows kResourceOrigin is empty, so no cross-origin header is added.
    auto options = platformWebViewOptions().withNativeIntegrationEnabled().withResourceProvider (
        [] (const juce::String& path) { return ResourceProvider::getResource (path); }, kResourceOrigin);
    options = relays.addTo (std::move (options));

    // Runs while the web view member is being built; the functions only keep a weak reference to
    // this editor.
    for (auto& function : NativeBridge::functionsFor (*this, UrlLauncher::launchWithSystem))
        options = options.withNativeFunction (function.name, std::move (function.callback));

    return options;
}

juce::var SelmoEditor::makeUpdateStatusVar() const { return UpdateStatusBridge::toVar (updateChecker.status); }

void SelmoEditor::pushUpdateStatus()
{
    webView.evaluateJavascript (UpdateStatusBridge::pageCall (makeUpdateStatusVar()));
}

void SelmoEditor::setScaledSize (int height)
{
    setSize (WindowScale::scaled (NativeBridge::kWidth, uiScale), WindowScale::scaled (height, uiScale));
}

void SelmoEditor::paint (juce::Graphics& g) { g.fillAll (kBackdrop); }

void SelmoEditor::resized() { webView.setBounds (getLocalBounds()); }

void SelmoEditor::timerCallback()
{
    const auto viz = NativeBridge::vizPayload (processorRef);
    const auto autoValues = NativeBridge::autoPayload (processorRef);

    // Both payloads are built every tick and compared as one compact JSON text, so a change in
    // either one sends both.
    if (! displayEventGate.shouldSend (juce::JSON::toString (juce::Array<juce::var> { viz, autoValues }, true)))
        return;

    // Each tick's values supersede the last ones, so a tick that finds the web
    // view busy (its helper stalled) is dropped rather than waited for.
    webView.emitDroppableEventIfBrowserIsVisible ("viz", viz);
    webView.emitDroppableEventIfBrowserIsVisible ("auto", autoValues);
}
