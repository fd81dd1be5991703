#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace selmo
{
/** Identifiers of the 38 parameters, shared by the engine, the state XML,
    the presets, the editor's relays and the page. */
namespace ParamIDs
{
    inline constexpr const char* spin = "spin";
    inline constexpr const char* speed = "speed";
    inline constexpr const char* power = "power";
    inline constexpr const char* mix = "mix";
    inline constexpr const char* color = "color";
    inline constexpr const char* lfoWave = "lfoWave";
    inline constexpr const char* tempoSync = "tempoSync";
    inline constexpr const char* syncDiv = "syncDiv";
    inline constexpr const char* mode = "mode";
    inline constexpr const char* panRange = "panRange";
    inline constexpr const char* filterRange = "filterRange";
    inline constexpr const char* dopplerRange = "dopplerRange";
    inline constexpr const char* trigger = "trigger";
    inline constexpr const char* kickSensitivity = "kickSensitivity";
    inline constexpr const char* kickAttack = "kickAttack";
    inline constexpr const char* kickRelease = "kickRelease";
    inline constexpr const char* save = "save";
    inline constexpr const char* keeperPos = "keeperPos";
    inline constexpr const char* saveTimeMode = "saveTimeMode";
    inline constexpr const char* saveTime = "saveTime";
    inline constexpr const char* saveSyncDiv = "saveSyncDiv";
    inline constexpr const char* saveFeedback = "saveFeedback";
    inline constexpr const char* saveTone = "saveTone";
    inline constexpr const char* saveLevel = "saveLevel";
    inline constexpr const char* outputLevel = "outputLevel";
    inline constexpr const char* shimmerPitch = "shimmerPitch";
    inline constexpr const char* space = "space";
    inline constexpr const char* width = "width";
    inline constexpr const char* lowAnchor = "lowAnchor";
    inline constexpr const char* background = "background";
    inline constexpr const char* voicing = "voicing";
    inline constexpr const char* pencilActive = "pencilActive";
    inline constexpr const char* pencilLock = "pencilLock";
    inline constexpr const char* loft = "loft";
    inline constexpr const char* character = "character";
    inline constexpr const char* strikerChaos = "strikerChaos";
    inline constexpr const char* keeperChance = "keeperChance";
    inline constexpr const char* keeper = "keeper";
} // namespace ParamIDs

/** Number of parameters the plug-in declares to its host. */
inline constexpr int kNumParameters = 38;

/** The identifiers in host order (index 0 to 37). */
const juce::StringArray& parameterIDsInOrder();

/** The 13 note values shared by the flight's and the echo's tempo sync. */
const juce::StringArray& syncDivisionNames();

/** Builds the plug-in's 38 parameters in host order; called once per processor. */
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
} // namespace selmo
