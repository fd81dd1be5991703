#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <memory>

/** How long a step in the page may take: generous, because the web view's
    helper process and WebKit's own processes share a loaded machine with the
    build. A test only waits this long when it is about to fail. */
inline constexpr int kPageStepTimeoutMs = 120000; // ms

/** Runs the message loop until the condition holds or the time runs out. */
template <typename Condition>
bool waitFor (Condition condition, int timeoutMs = kPageStepTimeoutMs)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > deadline)
            return false;

        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    }

    return true;
}

/** What one script evaluation in the page gave back. */
struct Evaluation
{
    bool done = false;
    juce::var value; // void on failure
    juce::String error;
};

/** Evaluates a script in the page and waits for its result. */
inline Evaluation evaluateIn (juce::WebBrowserComponent& webView, const juce::String& script)
{
    auto outcome = std::make_shared<Evaluation>();

    webView.evaluateJavascript (script,
                                [outcome] (juce::WebBrowserComponent::EvaluationResult result)
                                {
                                    if (const auto* value = result.getResult())
                                        outcome->value = *value;
                                    else if (const auto* error = result.getError())
                                        outcome->error = error->message;
                                    outcome->done = true;
                                });
    waitFor ([&] { return outcome->done; });
    return *outcome;
}

/** Opens the processor's editor in a window of its own, as a host does; nullptr when it has none. */
inline std::unique_ptr<juce::AudioProcessorEditor> showEditorOf (juce::AudioProcessor& processor)
{
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    if (editor != nullptr)
    {
        editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        editor->setVisible (true);
    }
    return editor;
}

/** The editor's web view, or nullptr when it has none. */
inline juce::WebBrowserComponent* webViewIn (juce::Component& editor)
{
    for (auto* child : editor.getChildren())
        if (auto* browser = dynamic_cast<juce::WebBrowserComponent*> (child))
            return browser;
    return nullptr;
}

/** Waits until the page's script runs, with the framework's bridge in place. */
inline bool waitForPage (juce::WebBrowserComponent& webView)
{
    return waitFor ([&] { return evaluateIn (webView, "typeof window.Juce").value == juce::var ("object"); });
}
