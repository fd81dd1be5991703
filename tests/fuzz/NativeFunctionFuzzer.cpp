// Fuzz target: calls of the page's native functions. An input is the JSON the
// page's script sends for one call ({"name": ..., "params": [...]}); it is read
// and dispatched as the framework reads and dispatches it, to the functions the
// editor registers. Checks that every call completes exactly once, that the
// window height stays in its range and that only safe addresses reach the
// launcher, then that the processor still renders finite audio.

#include "FuzzedProcessor.h"
#include "editor/NativeBridge.h"
#include "editor/PluginEditor.h"
#include "state/StateXml.h"

#include <cstdlib>
#include <map>

namespace
{
/** An address the launcher may see: a web or mail address without white
    space, double quotes, back quotes, angle brackets, backslashes or control
    characters. */
bool isSafeToLaunch (const juce::String& url)
{
    // Schemes are case-insensitive, so "MailTo:" is a mail address too.
    if (! (url.startsWithIgnoreCase ("https://") || url.startsWithIgnoreCase ("mailto:"))
        || url.containsAnyOf (" \"`\\<>"))
        return false;

    for (auto c = url.getCharPointer(); ! c.isEmpty(); ++c)
        if (*c < 0x20 || *c == 0x7f) // control characters
            return false;

    return true;
}

class EditorUnderFuzz
{
public:
    EditorUnderFuzz()
    {
        // Without a display the web view's helper cannot start and the editor
        // stays inert: the functions run, but no page and no helper process
        // live through the whole run.
        unsetenv ("DISPLAY");
        editor.reset (dynamic_cast<SelmoEditor*> (FuzzedProcessor::shared().get().createEditor()));
        FuzzedProcessor::require (editor != nullptr, "the processor made no editor");

        auto recordLaunch = [] (const juce::String& url)
        {
            FuzzedProcessor::require (isSafeToLaunch (url), "an unsafe address reached the launcher");
            return true;
        };
        for (auto& function : NativeBridge::functionsFor (*editor, recordLaunch))
            functions.emplace (function.name.toString(), std::move (function.callback));
    }

    void call (const juce::var& invocation)
    {
        const auto found = functions.find (invocation.getProperty ("name", {}).toString());
        const auto params = invocation.getProperty ("params", {});
        // The framework drops calls of unknown functions and calls without an argument list.
        if (found == functions.end() || ! params.isArray())
            return;

        int completions = 0;
        found->second (*params.getArray(), [&completions] (const juce::var&) { ++completions; });
        FuzzedProcessor::require (completions == 1, "a native function did not complete exactly once");

        const auto height = editor->getHeight();
        FuzzedProcessor::require (height >= NativeBridge::kClosedHeight
                                      && height <= NativeBridge::kOpenHeight + NativeBridge::kMaxExtraHeight,
                                  "the window height left its range");
    }

private:
    std::unique_ptr<SelmoEditor> editor;
    std::map<juce::String, juce::WebBrowserComponent::NativeFunction> functions;
};

/** The run's one editor; like the shared processor, never destroyed. */
EditorUnderFuzz& editorUnderFuzz()
{
    static auto* instance = new EditorUnderFuzz();
    return *instance;
}
} // namespace

// The editor is built here, outside any input's run: the web view's helper
// is forked while it is built, and a helper that fails and exits must not look
// to libFuzzer like a target that exited during an input.
extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    editorUnderFuzz();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // The page's calls arrive as the JSON text the web view passes on: always valid UTF-8.
    const auto text = juce::String::fromUTF8 (reinterpret_cast<const char*> (data), (int) size);
    if (! selmo::state::isValidUtf8 (text))
        return -1; // not an input the page can send: libFuzzer drops it

    editorUnderFuzz().call (juce::JSON::fromString (text));
    FuzzedProcessor::shared().requireFiniteOutput();
    return 0;
}
