#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include "BridgedEditor.h"
#include "DisplayEventGate.h"
#include "PageWebView.h"
#include "presets/PresetManager.h"
#include "state/Parameters.h"
#include "update/UpdateChecker.h"
#include "windows/WebView2DataFolderUse.h"

class SelmoProcessor;

/** The plug-in's window: nothing but a web view showing the embedded page.

    The page reaches the plug-in through three doors only: the 38 parameter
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

    juce::WebSliderRelay spinRelay { selmo::ParamIDs::spin };
    juce::WebSliderRelay speedRelay { selmo::ParamIDs::speed };
    juce::WebSliderRelay powerRelay { selmo::ParamIDs::power };
    juce::WebSliderRelay mixRelay { selmo::ParamIDs::mix };
    juce::WebSliderRelay colorRelay { selmo::ParamIDs::color };
    juce::WebSliderRelay saveRelay { selmo::ParamIDs::save };
    juce::WebSliderRelay keeperPosRelay { selmo::ParamIDs::keeperPos };
    juce::WebSliderRelay panRangeRelay { selmo::ParamIDs::panRange };
    juce::WebSliderRelay filterRangeRelay { selmo::ParamIDs::filterRange };
    juce::WebSliderRelay dopplerRangeRelay { selmo::ParamIDs::dopplerRange };
    juce::WebSliderRelay loftRelay { selmo::ParamIDs::loft };
    juce::WebSliderRelay strikerChaosRelay { selmo::ParamIDs::strikerChaos };
    juce::WebSliderRelay keeperChanceRelay { selmo::ParamIDs::keeperChance };

    juce::WebComboBoxRelay characterRelay { selmo::ParamIDs::character };
    juce::WebComboBoxRelay keeperRelay { selmo::ParamIDs::keeper };
    juce::WebComboBoxRelay spaceRelay { selmo::ParamIDs::space };
    juce::WebComboBoxRelay modeRelay { selmo::ParamIDs::mode };
    juce::WebComboBoxRelay backgroundRelay { selmo::ParamIDs::background };
    juce::WebComboBoxRelay voicingRelay { selmo::ParamIDs::voicing };
    juce::WebComboBoxRelay lfoWaveRelay { selmo::ParamIDs::lfoWave };
    juce::WebComboBoxRelay syncDivRelay { selmo::ParamIDs::syncDiv };

    juce::WebToggleButtonRelay triggerRelay { selmo::ParamIDs::trigger };
    juce::WebToggleButtonRelay tempoSyncRelay { selmo::ParamIDs::tempoSync };
    juce::WebToggleButtonRelay pencilActiveRelay { selmo::ParamIDs::pencilActive };
    juce::WebToggleButtonRelay pencilLockRelay { selmo::ParamIDs::pencilLock };

    juce::WebComboBoxRelay saveTimeModeRelay { selmo::ParamIDs::saveTimeMode };
    juce::WebSliderRelay saveTimeRelay { selmo::ParamIDs::saveTime };
    juce::WebComboBoxRelay saveSyncDivRelay { selmo::ParamIDs::saveSyncDiv };

    juce::WebSliderRelay saveFeedbackRelay { selmo::ParamIDs::saveFeedback };
    juce::WebSliderRelay saveToneRelay { selmo::ParamIDs::saveTone };
    juce::WebSliderRelay saveLevelRelay { selmo::ParamIDs::saveLevel };
    juce::WebSliderRelay outputLevelRelay { selmo::ParamIDs::outputLevel };
    juce::WebSliderRelay shimmerPitchRelay { selmo::ParamIDs::shimmerPitch };
    juce::WebSliderRelay widthRelay { selmo::ParamIDs::width };
    juce::WebSliderRelay kickSensitivityRelay { selmo::ParamIDs::kickSensitivity };
    juce::WebSliderRelay kickAttackRelay { selmo::ParamIDs::kickAttack };
    juce::WebSliderRelay kickReleaseRelay { selmo::ParamIDs::kickRelease };

    juce::WebToggleButtonRelay lowAnchorRelay { selmo::ParamIDs::lowAnchor };

    PageWebView webView;

    juce::WebSliderParameterAttachment spinAttachment;
    juce::WebSliderParameterAttachment speedAttachment;
    juce::WebSliderParameterAttachment powerAttachment;
    juce::WebSliderParameterAttachment mixAttachment;
    juce::WebSliderParameterAttachment colorAttachment;
    juce::WebSliderParameterAttachment saveAttachment;
    juce::WebSliderParameterAttachment keeperPosAttachment;
    juce::WebSliderParameterAttachment panRangeAttachment;
    juce::WebSliderParameterAttachment filterRangeAttachment;
    juce::WebSliderParameterAttachment dopplerRangeAttachment;
    juce::WebSliderParameterAttachment loftAttachment;
    juce::WebSliderParameterAttachment strikerChaosAttachment;
    juce::WebSliderParameterAttachment keeperChanceAttachment;

    juce::WebComboBoxParameterAttachment characterAttachment;
    juce::WebComboBoxParameterAttachment keeperAttachment;
    juce::WebComboBoxParameterAttachment spaceAttachment;
    juce::WebComboBoxParameterAttachment modeAttachment;
    juce::WebComboBoxParameterAttachment backgroundAttachment;
    juce::WebComboBoxParameterAttachment voicingAttachment;
    juce::WebComboBoxParameterAttachment lfoWaveAttachment;
    juce::WebComboBoxParameterAttachment syncDivAttachment;

    juce::WebToggleButtonParameterAttachment triggerAttachment;
    juce::WebToggleButtonParameterAttachment tempoSyncAttachment;
    juce::WebToggleButtonParameterAttachment pencilActiveAttachment;
    juce::WebToggleButtonParameterAttachment pencilLockAttachment;

    juce::WebComboBoxParameterAttachment saveTimeModeAttachment;
    juce::WebSliderParameterAttachment saveTimeAttachment;
    juce::WebComboBoxParameterAttachment saveSyncDivAttachment;

    juce::WebSliderParameterAttachment saveFeedbackAttachment;
    juce::WebSliderParameterAttachment saveToneAttachment;
    juce::WebSliderParameterAttachment saveLevelAttachment;
    juce::WebSliderParameterAttachment outputLevelAttachment;
    juce::WebSliderParameterAttachment shimmerPitchAttachment;
    juce::WebSliderParameterAttachment widthAttachment;
    juce::WebSliderParameterAttachment kickSensitivityAttachment;
    juce::WebSliderParameterAttachment kickAttackAttachment;
    juce::WebSliderParameterAttachment kickReleaseAttachment;

    juce::WebToggleButtonParameterAttachment lowAnchorAttachment;

    DisplayEventGate displayEventGate;

    // Emits its list into the web view, so it is declared after it and destroyed first.
    selmo::presets::PresetManager presetManager;

    UpdateChecker updateChecker; // last: gone first, so no late answer reaches the page

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SelmoEditor)
};
