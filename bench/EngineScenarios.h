#pragma once

#include "processor/PluginProcessor.h"

#include <functional>
#include <vector>

/** The settings the engine benchmarks run under, shared by every engine case. */
namespace engine_scenarios
{
constexpr double kRate = 48000.0; // Hz
constexpr int kBlock = 512; // samples
constexpr int kWall = 1; // keeper choice
constexpr int kPhantom = 4; // keeper choice
constexpr int kEpicHall = 4; // space choice

/** Sets a parameter to a value in its own range. */
void setParameter (SelmoProcessor& processor, const char* id, float realValue);

/** Applies the factory preset "Kick-Off". */
void loadKickOff (SelmoProcessor& processor);

/** Drum-like input: a decaying click every quarter second over quiet noise. */
juce::AudioBuffer<float> drumLoop (int numSamples);

struct Scenario
{
    const char* label;
    std::function<void (SelmoProcessor&)> configure;
};

/** Kick-Off with a keeper that brings a reverb, saving every flight at the given save amount (%). */
std::function<void (SelmoProcessor&)> savingKeeper (int keeper, int space = 0, float save = 70.0f);

/** Kick-Off, each Phantom space and the Wall. */
const std::vector<Scenario>& scenarios();

/** Share of the real-time budget that seconds of work on samples of audio take, in percent. */
inline double percentOfRealTime (double seconds, double samples) { return seconds / (samples / kRate) * 100.0; }
} // namespace engine_scenarios
