#pragma once

#include "UrlLauncher.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <vector>

class BridgedEditor;
class SelmoProcessor;

/** The functions the page calls by name, and the display events the editor
    sends it on every timer tick. Message thread only.

    Every function calls its completion exactly once, also when it does nothing.
    Those that need the editor hold a safe pointer to it and, once it is gone,
    skip their work and complete with their fallback. Missing or surplus
    arguments never raise an error. */
class NativeBridge
{
public:
    /** A native function and the name the page calls it by. */
    struct Function
    {
        juce::Identifier name;
        juce::WebBrowserComponent::NativeFunction callback;
    };

    /** The native functions in registration order. openURL hands accepted
        addresses to launch. */
    static std::vector<Function> functionsFor (BridgedEditor& editor, UrlLauncher::Launch launch);

    /** The window height setAdvOpen asks for: closed 540 px, open 770 px plus
        an optional extra height from the second argument. */
    static int advOpenHeight (const juce::Array<juce::var>& args);

    /** Payload of "viz": the flight position 0..1, or -1 when there is none. */
    static juce::var vizPayload (const SelmoProcessor& processor);

    /** Payload of "auto": spin, loft, keeper, saved, delaySec, in that order. */
    static juce::var autoPayload (const SelmoProcessor& processor);

    static constexpr int kWidth = 860; // px
    static constexpr int kClosedHeight = 540; // px
    static constexpr int kOpenHeight = 770; // px: the page adds a 230 px panel
    static constexpr int kMaxExtraHeight = 1000; // px: bounds a request for a taller panel
};
