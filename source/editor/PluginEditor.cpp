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
juce::RangedAudioParameter& parameter (SelmoProcessor& processor, const char* id)
{
    auto* p = processor.apvts.getParameter (id);
    jassert (p != nullptr); // every relay names one of the layout's parameters
    return *p;
}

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
    , webView (createWebViewOptions())
    , spinAttachment { parameter (p, selmo::ParamIDs::spin), spinRelay, nullptr }
    , speedAttachment { parameter (p, selmo::ParamIDs::speed), speedRelay, nullptr }
    , powerAttachment { parameter (p, selmo::ParamIDs::power), powerRelay, nullptr }
    , mixAttachment { parameter (p, selmo::ParamIDs::mix), mixRelay, nullptr }
    , colorAttachment { parameter (p, selmo::ParamIDs::color), colorRelay, nullptr }
    , saveAttachment { parameter (p, selmo::ParamIDs::save), saveRelay, nullptr }
    , keeperPosAttachment { parameter (p, selmo::ParamIDs::keeperPos), keeperPosRelay, nullptr }
    , panRangeAttachment { parameter (p, selmo::ParamIDs::panRange), panRangeRelay, nullptr }
    , filterRangeAttachment { parameter (p, selmo::ParamIDs::filterRange), filterRangeRelay, nullptr }
    , dopplerRangeAttachment { parameter (p, selmo::ParamIDs::dopplerRange), dopplerRangeRelay, nullptr }
    , loftAttachment { parameter (p, selmo::ParamIDs::loft), loftRelay, nullptr }
    , strikerChaosAttachment { parameter (p, selmo::ParamIDs::strikerChaos), strikerChaosRelay, nullptr }
    , keeperChanceAttachment { parameter (p, selmo::ParamIDs::keeperChance), keeperChanceRelay, nullptr }
    , characterAttachment { parameter (p, selmo::ParamIDs::character), characterRelay, nullptr }
    , keeperAttachment { parameter (p, selmo::ParamIDs::keeper), keeperRelay, nullptr }
    , spaceAttachment { parameter (p, selmo::ParamIDs::space), spaceRelay, nullptr }
    , modeAttachment { parameter (p, selmo::ParamIDs::mode), modeRelay, nullptr }
    , backgroundAttachment { parameter (p, selmo::ParamIDs::background), backgroundRelay, nullptr }
    , voicingAttachment { parameter (p, selmo::ParamIDs::voicing), voicingRelay, nullptr }
    , lfoWaveAttachment { parameter (p, selmo::ParamIDs::lfoWave), lfoWaveRelay, nullptr }
    , syncDivAttachment { parameter (p, selmo::ParamIDs::syncDiv), syncDivRelay, nullptr }
    , triggerAttachment { parameter (p, selmo::ParamIDs::trigger), triggerRelay, nullptr }
    , tempoSyncAttachment { parameter (p, selmo::ParamIDs::tempoSync), tempoSyncRelay, nullptr }
    , pencilActiveAttachment { parameter (p, selmo::ParamIDs::pencilActive), pencilActiveRelay, nullptr }
    , pencilLockAttachment { parameter (p, selmo::ParamIDs::pencilLock), pencilLockRelay, nullptr }
    , saveTimeModeAttachment { parameter (p, selmo::ParamIDs::saveTimeMode), saveTimeModeRelay, nullptr }
    , saveTimeAttachment { parameter (p, selmo::ParamIDs::saveTime), saveTimeRelay, nullptr }
    , saveSyncDivAttachment { parameter (p, selmo::ParamIDs::saveSyncDiv), saveSyncDivRelay, nullptr }
    , saveFeedbackAttachment { parameter (p, selmo::ParamIDs::saveFeedback), saveFeedbackRelay, nullptr }
    , saveToneAttachment { parameter (p, selmo::ParamIDs::saveTone), saveToneRelay, nullptr }
    , saveLevelAttachment { parameter (p, selmo::ParamIDs::saveLevel), saveLevelRelay, nullptr }
    , outputLevelAttachment { parameter (p, selmo::ParamIDs::outputLevel), outputLevelRelay, nullptr }
    , shimmerPitchAttachment { parameter (p, selmo::ParamIDs::shimmerPitch), shimmerPitchRelay, nullptr }
    , widthAttachment { parameter (p, selmo::ParamIDs::width), widthRelay, nullptr }
    , kickSensitivityAttachment { parameter (p, selmo::ParamIDs::kickSensitivity), kickSensitivityRelay, nullptr }
    , kickAttackAttachment { parameter (p, selmo::ParamIDs::kickAttack), kickAttackRelay, nullptr }
    , kickReleaseAttachment { parameter (p, selmo::ParamIDs::kickRelease), kickReleaseRelay, nullptr }
    , lowAnchorAttachment { parameter (p, selmo::ParamIDs::lowAnchor), lowAnchorRelay, nullptr }
    , presetManager { p, selmo::presets::userPresetsLocation(),
                      [this] (const juce::var& payload)
                      { webView.emitEventIfBrowserIsVisible ("presetListUpdated", payload); },
                      std::make_unique<selmo::presets::SystemPresetFileChooser>() }
{
#if JUCE_WINDOWS
    uiScale = WindowScale::forEditor (p.wrapperType, WindowsPlatform::system());
#endif

    presetManager.installFactoryPresets();
    presetManager.loadDefaultPresetIfNeeded();

    addAndMakeVisible (webView);
    webView.goToURL (juce::WebBrowserComponent::getResourceProviderRoot());

    setResizable (false, false);
    setScaledSize (NativeBridge::kClosedHeight);
    startTimer (kTimerIntervalMs);
    updateChecker.checkForUpdateAsync (UpdateStatusBridge::pushTo (this));
}

SelmoEditor::~SelmoEditor() { stopTimer(); }

juce::WebBrowserComponent::Options SelmoEditor::createWebViewOptions()
{
    auto options =
        platformWebViewOptions()
            .withNativeIntegrationEnabled()
            .withResourceProvider ([] (const juce::String& path) { return ResourceProvider::getResource (path); },
                                   kResourceOrigin)
            .withOptionsFrom (spinRelay)
            .withOptionsFrom (speedRelay)
            .withOptionsFrom (powerRelay)
            .withOptionsFrom (mixRelay)
            .withOptionsFrom (colorRelay)
            .withOptionsFrom (saveRelay)
            .withOptionsFrom (keeperPosRelay)
            .withOptionsFrom (panRangeRelay)
            .withOptionsFrom (filterRangeRelay)
            .withOptionsFrom (dopplerRangeRelay)
            .withOptionsFrom (loftRelay)
            .withOptionsFrom (strikerChaosRelay)
            .withOptionsFrom (keeperChanceRelay)
            .withOptionsFrom (characterRelay)
            .withOptionsFrom (keeperRelay)
            .withOptionsFrom (modeRelay)
            .withOptionsFrom (backgroundRelay)
            .withOptionsFrom (voicingRelay)
            .withOptionsFrom (lfoWaveRelay)
            .withOptionsFrom (syncDivRelay)
            .withOptionsFrom (triggerRelay)
            .withOptionsFrom (tempoSyncRelay)
            .withOptionsFrom (pencilActiveRelay)
            .withOptionsFrom (pencilLockRelay)
            .withOptionsFrom (saveTimeModeRelay)
            .withOptionsFrom (saveTimeRelay)
            .withOptionsFrom (saveSyncDivRelay)
            .withOptionsFrom (saveFeedbackRelay)
            .withOptionsFrom (saveToneRelay)
            .withOptionsFrom (saveLevelRelay)
            .withOptionsFrom (outputLevelRelay)
            .withOptionsFrom (shimmerPitchRelay)
            .withOptionsFrom (widthRelay)
            .withOptionsFrom (spaceRelay)
            .withOptionsFrom (kickSensitivityRelay)
            .withOptionsFrom (kickAttackRelay)
            .withOptionsFrom (kickReleaseRelay)
            .withOptionsFrom (lowAnchorRelay);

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

    if (! displayEventGate.shouldSend (juce::JSON::toString (juce::Array<juce::var> { viz, autoValues }, true)))
        return;

    webView.emitEventIfBrowserIsVisible ("viz", viz);
    webView.emitEventIfBrowserIsVisible ("auto", autoValues);
}
