#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

/** Loads an installed LV2 plug-in by its URI through the framework's LV2 hosting and
    prepares it for the given rate and block size; null (with a reason in error) when it
    cannot be found or started. Message thread. */
std::unique_ptr<juce::AudioPluginInstance> loadLv2Plugin (const juce::String& uri, double sampleRate, int blockSize,
                                                          juce::String& error);
