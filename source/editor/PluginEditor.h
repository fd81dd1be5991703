#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include "BridgedEditor.h"
#include "DisplayEventGate.h"
#include "PageWebView.h"
#include "ParameterAttachments.h"
#include "ParameterRelays.h"
#include "presets/PresetManager.h"
#include "update/UpdateChecker.h"
#include "windows/WebView2DataFolderUse.h"

class SelmoProcessor;

/** The plug-in's window: nothing but a web view showing the embedded page.

    The page reaches the plug-in through three doors only: the parameter
    relays (one per parameter, named by its ID), the native functions of
    NativeBridge, and the embedded resources of ResourceProvider. Every 33 ms
    the editor sends the processor's display values as the events "viz" and
    "auto". 860 by 540 pixels; the page's advanced panel asks for 770 high.

    Declaration order is lifetime: relays first, then the web view built from
    them, then the attachments that drive them, so that destruction tears down
    each before what it points at. Message thread only. */
class SelmoEditor final : public juce::AudioProcessorEditor, public BridgedEditor, private juce::Timer
{
public:
    /** Builds the web view and loads the page; only SelmoPlugin::createEditor calls it. */
    explicit SelmoEditor (SelmoProcessor&);
    ~SelmoEditor() override;

    /** Fills the window with the page's dark backdrop until the page has drawn. */
    void paint (juce::Graphics&) override;
    /** Gives the web view the whole window. */
    void resized() override;

    /** The processor this editor belongs to. */
    SelmoProcessor& getProcessor() const noexcept override { return processorRef; }

    /** The update checker's status as the object the page receives. */
    juce::var makeUpdateStatusVar() const override;

    /** Calls the page's __DELKA_VERSION__ with the current update status. */
    void pushUpdateStatus() override;

    /** Sizes the window to 860 by height, both times the window scale. */
    void setScaledSize (int height) override;

    /** The preset files behind the page's preset browser. */
    selmo::presets::PresetManager& getPresetManager() noexcept override { return presetManager; }

    static constexpr int kTimerIntervalMs = 33; // ms between display events

private:
    void timerCallback() override;
    juce::WebBrowserComponent::Options createWebViewOptions();

    float uiScale = 1.0f; // above 1 only under AAX on Windows, from the system DPI
    SelmoProcessor& processorRef;
    WebView2DataFolderUse webView2DataFolder; // before the web view: released after it is gone

    ParameterRelays relays; // one per parameter, named by its ID

    PageWebView webView;

    ParameterAttachments attachments;

    DisplayEventGate displayEventGate;

    // Emits its list into the web view, so it is declared after it and destroyed first.
    selmo::presets::PresetManager presetManager;

    UpdateChecker updateChecker; // last: gone first, so no late answer reaches the page

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SelmoEditor)
};
