#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "ParameterSnapshot.h"
#include "PendingPencilCurve.h"
#include "PresetTarget.h"
#include "dsp/ControlRate.h"
#include "dsp/DeflectionEcho.h"
#include "dsp/FixedStereoDelay.h"
#include "dsp/FlightControls.h"
#include "dsp/FlightPan.h"
#include "dsp/HostTiming.h"
#include "dsp/KeeperTouch.h"
#include "dsp/KickDetector.h"
#include "dsp/LoudnessCompensation.h"
#include "dsp/LowAnchor.h"
#include "dsp/MicroDoppler.h"
#include "dsp/MotionEnvelope.h"
#include "dsp/OutputStage.h"
#include "dsp/ReverbRouting.h"
#include "dsp/SampleGuard.h"
#include "dsp/SaturationFits.h"
#include "dsp/Saturator.h"
#include "dsp/SaveEchoTime.h"
#include "dsp/SelmoFilter.h"
#include "dsp/SelmoLFO.h"
#include "dsp/StereoLookaheadLimiter.h"
#include "dsp/StrikerChaos.h"
#include "dsp/TrajectoryEngine.h"
#include "state/Parameters.h"

#include <atomic>
#include <vector>

/** The plug-in's audio processor: one per plug-in instance. Owns the
    parameters, every stage of the motion engine and the state hand-offs.
    Block calls come on the host's audio thread; everything else outside it.

    The engine has no window of its own: the interface's SelmoPlugin adds the
    editor, so nothing here depends on the web view. */
class SelmoProcessor : public juce::AudioProcessor, public selmo::PresetTarget
{
public:
    SelmoProcessor();
    ~SelmoProcessor() override;

    //==============================================================================
    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    void processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;
    using juce::AudioProcessor::processBlockBypassed;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;

    /** None here: SelmoPlugin, on the interface side, makes the editor. */
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int) override;
    const juce::String getProgramName (int) override;
    void changeProgramName (int, const juce::String&) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    void updateTrackProperties (const TrackProperties&) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    //==============================================================================
    /** The motion engine's block function; the flag is not used. */
    void processBlockInternal (juce::AudioBuffer<float>& buffer, bool = false);

    /** Latency in samples for a host sample rate: Doppler centre delay plus limiter look-ahead. */
    static int latencyForSampleRate (double sampleRate) noexcept;

    /** Control-rate phase (0..15), continuous across blocks. */
    int getControlCounter() const noexcept { return controlCounter; }

    /** The striker's and keeper's values of the last block, after chaos and chance. */
    const selmo::FlightControls& getFlightControls() const noexcept { return flight; }

    /** The motion envelope as the last block left it. */
    const selmo::MotionEnvelope& getMotionEnvelope() const noexcept { return motionEnvelope; }

    /** The flight clock as the last block left it. */
    const selmo::SelmoLFO& getFlightClock() const noexcept { return lfo; }

    /** The sweeping filter as the last block left it. */
    const selmo::SelmoFilter& getSweepFilter() const noexcept { return sweepFilter; }

    /** Kick sweep length in samples, set each block from the flight speed. */
    int getSweepPeriodSamples() const noexcept { return sweepPeriodSamples; }

    /** Vertical velocity (−1..1) of the flight at position t with this block's spin and
        loft; 0 for an idle position (t < 0). For the Doppler's control ticks. */
    float flightVelocityAt (float t) const noexcept;

    //==============================================================================
    /** Builds the state element (parameters, version and the stored drawn curve)
        for the host chunk and for preset files. Never called on the audio thread. */
    std::unique_ptr<juce::XmlElement> stateToXml() override;

    /** Applies a state element: refuses one of another type as a whole, migrates
        old versions, takes over its drawn curve (or drops the current one) and
        replaces the parameter state. Never called on the audio thread. */
    void applyStateXml (const juce::XmlElement& state) override;

    /** The preset name shown by the page and saved with the host state. */
    juce::String getCurrentPresetName() const override;

    /** Sets the preset name; the preset manager calls this when it loads or saves. */
    void setCurrentPresetName (const juce::String& name) override;

    /** Every parameter back to its default, each change told to the host. */
    void resetParametersToDefaults() override;

    /** Clears the save echo at the start of the next block (audio thread). */
    void requestEchoReset() noexcept override { echo.requestReset(); }

    /** Clears needsDefaultPreset; true if this call was the one that cleared it. */
    bool claimDefaultPresetLoad() noexcept override { return needsDefaultPreset.exchange (false); }

    //==============================================================================
    /** Replaces the drawn curve from the page's text: comma-separated numbers,
        x then y of each point. Fewer than two usable numbers change nothing. */
    void setPencilCurve (const juce::String& text);

    /** Removes the drawn curve; the engine returns to the analytic path. */
    void clearPencilCurve();

    /** The stored curve as 512 four-decimal numbers (x0,y0,x1,y1,...), or "" without a curve. */
    juce::String getPencilCurve() const;

    /** True while a drawn curve exists (it is saved with the state and shown by the page). */
    bool hasDrawnCurve() const;

    /** Number of points of a drawn curve. */
    static constexpr int kPencilPoints = 256;

    //==============================================================================
    juce::AudioProcessorValueTreeState apvts;

    /** The flight path, with the engine's copy of the drawn curve; audio thread only. */
    selmo::TrajectoryEngine trajectory;

    /** Display values, written once per block by the audio thread. */
    std::atomic<float> uiPosition { -1.0f }, uiSaveTime { 0.0f };
    std::atomic<float> uiSpin { 50.0f }, uiLoft { 0.0f }, uiKeeperPos { 64.0f };
    std::atomic<int> uiKeeperActive { 1 };

    selmo::DeflectionEcho echo;

    /** True until the first host state restore or the first editor; whoever clears it
        first (with an exchange) decides whether "Kick-Off" is loaded. */
    std::atomic<bool> needsDefaultPreset { true };

private:
    //==============================================================================
    void resetDisplayValues() noexcept;
    void prepareBlockBuffers (int maxBlockSize);
    void reportLatency (int samples);
    void pushDryHistory (const juce::AudioBuffer<float>& buffer) noexcept;
    void processBypassedChunk (juce::AudioBuffer<float>& buffer, int start, int numSamples) noexcept;

    // Block engine steps, in the order they run.
    void chooseVoicing (const selmo::BlockParameters&) noexcept;
    bool runLaunchStages (const juce::AudioBuffer<float>& buffer, const selmo::BlockParameters&) noexcept;
    void runFlightClock (const selmo::BlockParameters&) noexcept;
    void runCycleDecisions (const selmo::BlockParameters&, bool launched, int numSamples) noexcept;
    void sanitiseInput (juce::AudioBuffer<float>& buffer, int numSamples) noexcept;
    void growWorkArrays (int numSamples);
    bool runMotionPass (const juce::AudioBuffer<float>& buffer, const selmo::BlockParameters&, int numSamples) noexcept;
    void runSaturation (const selmo::BlockParameters&, bool anyActive, int numSamples) noexcept;
    void configureSaveEcho (const selmo::BlockParameters&) noexcept;
    float saveEchoLevel (const selmo::BlockParameters&) const noexcept;
    double saveSyncTempo() noexcept;
    void runSecondPass (juce::AudioBuffer<float>& buffer, const selmo::BlockParameters&, int numSamples) noexcept;
    void runDoppler (float* outL, float* outR, int numSamples) noexcept;
    void runReverbs (juce::AudioBuffer<float>& buffer, const selmo::BlockParameters&, int numSamples) noexcept;
    bool isKeeperEngaged (const selmo::BlockParameters&) const noexcept;
    void runPanicResetIfNeeded (juce::AudioBuffer<float>& buffer) noexcept;
    void publishDisplayValues (const selmo::BlockParameters&, int numSamples) noexcept;

    // Motion stages (MotionStages.cpp).
    void prepareMotion (double rate) noexcept;
    selmo::HostTiming readHostTiming() noexcept;
    float nextKickPosition() noexcept;
    float nextMovePosition (bool followsDrawnCurve, bool positionRead) noexcept;
    void runLoopPointDip (double increment, float phase) noexcept;
    void publishMotionDisplay (const selmo::BlockParameters&, int numSamples) noexcept;

    static void stepControlCounter (int& counter) noexcept
    {
        counter = counter == selmo::kControlInterval - 1 ? 0 : counter + 1;
    }

    static constexpr int kMaxBypassChunk = 2048; // samples handed to the engine at a time while bypassed

    //==============================================================================
    selmo::ParameterSnapshot parameters { apvts };

    selmo::SelmoLFO lfo;
    double sampleRateInUse = 44100.0;
    double sweepSampleRate = 44100.0;
    int sweepPeriodSamples = 44100, sweepCounter = 0;
    bool sweepActive = false;
    selmo::MotionEnvelope motionEnvelope;
    float sweepPosition = 0.0f, prevLoopPhase = 0.0f;
    bool loopDipStarted = false;
    double bpm = 120.0; // last tempo the host reported, for the synced echo time
    selmo::FlightPan pan;
    selmo::SelmoFilter sweepFilter;
    selmo::MicroDoppler doppler;
    selmo::StereoLookaheadLimiter limiter;
    selmo::FixedStereoDelay dryDelay;
    juce::AudioBuffer<float> bypassBuffer;
    int preparedBlockSize = 1; // longest piece handed to the engine
    int bypassChunkSize = 1;
    selmo::KickDetector kickDetector;
    Delka::Saturation::Saturator saturator;

    juce::AudioBuffer<float> wetBuffer;
    std::vector<float> positionBuffer;
    std::vector<float> headDelayBuffer; // the Doppler head's delay at each sample, glided in the motion pass
    int controlCounter = 0;
    std::vector<float> inputPowerBuffer;
    Delka::Saturation::LoudnessCompensation loudness;
    selmo::KeeperTouch keeperTouch;

    bool prevTrigger = false;
    selmo::StrikerChaos strikerChaos;
    selmo::HostTiming hostTiming; // the play head's answer for this block
    selmo::FlightControls flight; // this block's effective spin, loft and keeper

    selmo::ReverbRouting reverbs;

    selmo::LowAnchor lowAnchor;
    selmo::OutputStage outputStage;
    selmo::SampleGuard sampleGuard;
    bool prepared = false;

    //==============================================================================
    // Drawn-curve hand-off to the audio thread, which never waits for it.
    void storePencilCurve (const float* x, const float* y);
    void dropPencilCurve();
    void takeOverPencilCurve (bool pencilModeOn) noexcept;

    selmo::PendingPencilCurve pendingPencilCurve;

    // Message-side state. Hosts may save or restore from a thread other than the
    // message thread while the page edits the curve, so these sit behind
    // messageStateLock; the audio thread never takes it.
    juce::CriticalSection messageStateLock;
    float storedPencilX[kPencilPoints] {}, storedPencilY[kPencilPoints] {};
    bool hasPencilCurve = false;
    juce::String currentPresetName { "Kick-Off" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SelmoProcessor)
};
