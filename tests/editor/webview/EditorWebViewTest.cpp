// The real editor in the real web view. Needs a display: CTest runs this
// program under xvfb-run.

#include "NativeCall.h"
#include "PageScript.h"
#include "WebViewUpdateCache.h"
#include "editor/NativeBridge.h"
#include "editor/PluginEditor.h"
#include "editor/SelmoPlugin.h"
#include "processor/PluginProcessor.h"
#include "support/FakeFileChooser.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <vector>

namespace
{
// Each test gets a fresh processor and an editor shown on the desktop whose page has already
// loaded; tests reach both through these members, and NativeFunctions builds on this SetUp.
class EditorWebView : public ::testing::Test
{
protected:
    // The processor must exist before openEditor runs, because openEditor asks it for the editor.
    void SetUp() override
    {
        processor = std::make_unique<SelmoPlugin>();
        // A fatal assertion inside openEditor ends only openEditor, not SetUp; the failure is
        // still recorded for the test.
        openEditor();
    }

    /** Opens an editor on the processor and waits until its page has loaded. */
    void openEditor()
    {
        // Cleared first so that, when the editor below fails, webView never points into an editor
        // that was destroyed earlier.
        webView = nullptr;
        // dynamic_cast yields null when createEditor returns another editor type.
        // unique_ptr::reset stores the new editor before deleting the old one, so a caller that
        // did not reset first briefly has two editors on the same processor.
        editor.reset (dynamic_cast<SelmoEditor*> (processor->createEditor()));
        ASSERT_NE (editor, nullptr);
        // Gives the editor a native window; the web view is shown in it, and the embedded-page
        // test reads that window's handle through getPeer.
        editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        editor->setVisible (true);

        // Null when the editor holds no web view, which the next assertion catches.
        webView = webViewIn (*editor);

        ASSERT_NE (webView, nullptr);
        // evaluate gives void while the page cannot answer, so the comparison stays false until
        // the page's script has set window.Juce.
        ASSERT_TRUE (waitFor ([this] { return evaluate ("typeof window.Juce === 'object'") == juce::var (true); }))
            << "the page did not load";
    }

    // The editor goes before the processor it was created on, so no editor outlives its processor.
    void TearDown() override
    {
        editor.reset();
        processor.reset();
    }

    /** Evaluates a script in the page and returns its result (void on failure). */
    juce::var evaluate (const juce::String& script)
    {
        // The error is kept so that later failure messages can show why a script failed.
        const auto outcome = evaluateIn (*webView, script);
        lastError = outcome.error;
        return outcome.value;
    }

    // Any result that is not an array, including the void of a failed evaluation, gives an empty
    // list, so a comparison fails with a readable difference.
    juce::StringArray evaluateNames (const juce::String& arrayExpression)
    {
        juce::StringArray names;
        const auto result = evaluate (arrayExpression);
        if (auto* array = result.getArray())
            for (const auto& v : *array)
                names.add (v.toString());
        return names;
    }

    // Made as a SelmoPlugin in SetUp; tests reach its parameters, preset name and uiPosition
    // through it.
    std::unique_ptr<SelmoProcessor> processor;
    std::unique_ptr<SelmoEditor> editor;
    // Not owned: it points into the current editor and is only valid until that editor is reset
    // and openEditor runs again.
    juce::WebBrowserComponent* webView = nullptr;
    juce::String lastError; // of the last evaluation, for failure messages
};

// Takes a copy and sorts it case-sensitively, so two name lists compare equal whatever order each
// side produced them in.
juce::StringArray sorted (juce::StringArray a)
{
    a.sort (false);
    return a;
}
} // namespace

TEST_F (EditorWebView, OpensAtItsFixedSize)
{
    // The editor keeps 860 by 540 and cannot be resized, and the web view covers all of it.
    EXPECT_EQ (editor->getWidth(), 860);
    EXPECT_EQ (editor->getHeight(), 540);
    EXPECT_FALSE (editor->isResizable());
    EXPECT_EQ (webView->getBounds(), editor->getLocalBounds());
}

TEST_F (EditorWebView, PageSeesTheRelaysAndTheNativeFunctions)
{
    const auto init = juce::String ("window.__JUCE__.initialisationData.");
    // The page's initialisation data lists every relay the editor registered; each kind is
    // compared as a set of names.
    EXPECT_EQ (sorted (evaluateNames (init + "__juce__sliders")),
               sorted ({ "spin",         "speed",    "power",           "mix",          "color",      "save",
                         "keeperPos",    "panRange", "filterRange",     "dopplerRange", "loft",       "strikerChaos",
                         "keeperChance", "saveTime", "saveFeedback",    "saveTone",     "saveLevel",  "outputLevel",
                         "shimmerPitch", "width",    "kickSensitivity", "kickAttack",   "kickRelease" }));
    EXPECT_EQ (sorted (evaluateNames (init + "__juce__comboBoxes")),
               sorted ({ "character", "keeper", "space", "mode", "background", "voicing", "lfoWave", "syncDiv",
                         "saveTimeMode", "saveSyncDiv" }));
    EXPECT_EQ (sorted (evaluateNames (init + "__juce__toggles")),
               sorted ({ "trigger", "tempoSync", "pencilActive", "pencilLock", "lowAnchor" }));

    // The expected list comes from NativeBridge::functionsFor itself, with no URL launcher, so the
    // test follows whatever the bridge registers instead of a list kept by hand.
    juce::StringArray expectedFunctions;
    for (const auto& f : NativeBridge::functionsFor (*editor, nullptr))
        expectedFunctions.add (f.name.toString());
    EXPECT_EQ (sorted (evaluateNames (init + "__juce__functions")), sorted (expectedFunctions));
}

TEST_F (EditorWebView, DisplayEventsArriveAndFollowChanges)
{
    // The listeners record every 'viz' and 'auto' event in window.__seen; the script ends with
    // true so that evaluate gets a plain value.
    evaluate ("window.__seen = { viz: [], auto: [] };"
              "window.__JUCE__.backend.addEventListener('viz', (v) => window.__seen.viz.push(v));"
              "window.__JUCE__.backend.addEventListener('auto', (a) => window.__seen.auto.push(a));"
              "true");
    // Three events of each kind show that display events keep coming, not that one arrived once.
    ASSERT_TRUE (waitFor (
        [this]
        { return evaluate ("window.__seen.viz.length >= 3 && window.__seen.auto.length >= 3") == juce::var (true); }));

    EXPECT_EQ (evaluate ("window.__seen.viz[0]"), juce::var (-1.0)); // no block has run yet
    // StringArray comparison is ordered, so the keys must arrive in exactly this order.
    EXPECT_EQ (evaluateNames ("Object.keys(window.__seen.auto[0])"),
               (juce::StringArray { "spin", "loft", "keeper", "saved", "delaySec" }));
    EXPECT_EQ (evaluate ("typeof window.__seen.auto[0].saved"), juce::var ("boolean"));

    // The value is set from the test; any later 'viz' event carrying 0.5 shows the page follows
    // the processor.
    processor->uiPosition = 0.5f;
    ASSERT_TRUE (waitFor ([this] { return evaluate ("window.__seen.viz.includes(0.5)") == juce::var (true); }));
}

TEST_F (EditorWebView, PageLoadsItsFontsAndLogo)
{
    // Waits until the page's two font faces can render at the weights and sizes it uses.
    EXPECT_TRUE (waitFor (
        [this]
        {
            return evaluate ("document.fonts.status === 'loaded' && document.fonts.check('700 15px MuseoModerno')"
                             " && document.fonts.check('400 11px Comfortaa')")
                   == juce::var (true);
        }));
    // Exactly two faces reach the loaded state, so neither shipped font failed to decode.
    EXPECT_TRUE (waitFor (
        [this]
        { return evaluate ("[...document.fonts].filter((f) => f.status === 'loaded').length") == juce::var (2); }))
        << "both shipped fonts decode";
    // naturalWidth stays 0 until the logo has decoded, so an exact width shows the image itself
    // arrived.
    EXPECT_TRUE (
        waitFor ([this] { return evaluate ("document.querySelector('.hdr img').naturalWidth") == juce::var (329); }));
}

TEST_F (EditorWebView, AdvancedButtonGrowsAndShrinksTheWindow)
{
    // Kept as a string because the hero's height is checked again after the panel opens.
    const auto heroHeight = "document.getElementById('scopeWrap').getBoundingClientRect().height";
    EXPECT_EQ (evaluate (heroHeight), juce::var (296));

    // Clicking the page's own button goes through the same path a user's click takes.
    evaluate ("document.getElementById('advBtn').click(); true");
    // The window grows from 540 to 770 while the width stays at 860.
    ASSERT_TRUE (waitFor ([this] { return editor->getHeight() == 770; }));
    EXPECT_EQ (editor->getWidth(), 860);
    EXPECT_EQ (webView->getHeight(), 770);
    // The advanced panel reaches its full height only after the window has grown.
    EXPECT_TRUE (waitFor (
        [this] {
            return evaluate ("document.getElementById('advPanel').getBoundingClientRect().height") == juce::var (230);
        }));
    // The panel opens in the page's next frame, the taller window arrives later.
    EXPECT_TRUE (waitFor ([&] { return evaluate (heroHeight) == juce::var (296); }))
        << evaluate (heroHeight).toString();

    // A second click closes the panel, and the window returns to its closed height.
    evaluate ("document.getElementById('advBtn').click(); true");
    ASSERT_TRUE (waitFor ([this] { return editor->getHeight() == 540; }));
    // lastError is printed so a failed script shows its error and not only a mismatch.
    EXPECT_EQ (evaluate ("document.getElementById('advBtn').textContent === 'ADVANCED \\u25B4'"), juce::var (true))
        << lastError;
}

TEST_F (EditorWebView, AReopenedEditorStartsClosedWithAFreshPage)
{
    // The panel is opened and a mark is left on the page, both of which a fresh page must not
    // carry.
    evaluate ("document.getElementById('advBtn').click(); window.__before = true; true");
    ASSERT_TRUE (waitFor ([this] { return editor->getHeight() == 770; }));

    // Destroying the editor destroys its web view and page; the processor stays.
    editor.reset();
    openEditor(); // on the same processor, as a host does when the window reopens

    // 540 shows the open panel was not carried over from the processor into the new editor.
    EXPECT_EQ (editor->getHeight(), 540);
    EXPECT_EQ (evaluate ("window.__before === undefined"), juce::var (true));
    EXPECT_EQ (evaluate ("document.getElementById('advPanel').getBoundingClientRect().height"), juce::var (0));
}

// A dropped file, a link or a script sends the web view to another address:
// it is refused, and the interface stays. The other page would show itself
// by its title; the wait for it is long enough for it to load.
TEST_F (EditorWebView, StaysOnItsPageWhenSentElsewhere)
{
    // A temporary page of its own, identified by its title, stands for any other local page.
    const auto other = juce::File::createTempFile (".html");
    other.replaceWithText ("<html><head><title>other</title></head><body>not the plug-in</body></html>");
    const auto root = juce::WebBrowserComponent::getResourceProviderRoot();

    // One local file address and one data address; each must be refused.
    for (const auto& address :
         { juce::URL (other).toString (false), juce::String ("data:text/html,<title>other</title>") })
    {
        // JSON::toString makes a quoted script string literal from the address.
        evaluate ("window.__stayed = true; window.location.href = " + juce::JSON::toString (address) + "; true");
        // Passing means the title never became 'other' within the 5000 ms wait given to waitFor.
        EXPECT_FALSE (waitFor ([this] { return evaluate ("document.title") == juce::var ("other"); }, 5000))
            << address << " replaced the page";
        // A replaced document would lose window.__stayed, so its presence shows the same document
        // is still there.
        EXPECT_EQ (evaluate ("window.__stayed === true && typeof window.Juce === 'object'"), juce::var (true))
            << address;
        EXPECT_TRUE (evaluate ("window.location.href").toString().startsWith (root));
    }
    // The loop holds only non-fatal checks, so the temporary file is always deleted.
    other.deleteFile();
}

// The other files under the page's own root are its resources, not pages: an
// unknown one would leave an empty document, the framework's script would show
// as text, either until the editor is opened again. The page stays, still
// works, and still loads the script. As above, the wait for a replacement is
// long enough for it to load.
TEST_F (EditorWebView, StaysOnItsPageWhenSentToAnotherFileUnderItsRoot)
{
    const auto root = juce::WebBrowserComponent::getResourceProviderRoot();

    // An unknown file, the page's script itself, and that script with a query that names the page.
    for (const auto* path : { "no-such-page.html", "index.js", "index.js?index.html" })
    {
        const auto address = juce::JSON::toString (root + path);
        evaluate ("window.__stayed = true; window.location.href = " + address + "; true");
        // The page counts as replaced only when the mark is gone and the address is the one asked
        // for; the fatal check stops at the first path that replaced it.
        ASSERT_FALSE (waitFor (
            [&] {
                return evaluate ("window.__stayed !== true && window.location.href === " + address) == juce::var (true);
            },
            5000))
            << path << " replaced the page";
        EXPECT_EQ (evaluate ("window.__stayed === true && typeof window.Juce === 'object'"), juce::var (true)) << path;
    }

    // After the refused navigations, a native call and a module import must both still work.
    processor->setCurrentPresetName ("Sub Anchor");
    // The '?again' query gives the import a new module address, so the script is fetched again as
    // a resource instead of reusing the module already loaded.
    evaluate ("Juce.getNativeFunction('getCurrentPreset')().then((v) => { window.__preset = v; });"
              "import('./index.js?again').then((m) => { window.__library = typeof m.getNativeFunction; }); true");
    EXPECT_TRUE (waitFor ([this] { return evaluate ("window.__preset") == juce::var ("Sub Anchor"); }))
        << "native calls from the page still complete";
    EXPECT_TRUE (waitFor ([this] { return evaluate ("window.__library") == juce::var ("function"); }))
        << "the script still loads as a resource";
}

namespace
{
/** The geometries ("WxH+X+Y") of the X windows directly inside a window, as xwininfo reads them. */
juce::StringArray childWindowGeometries (juce::uint64 window)
{
    // Runs xwininfo on the given window id; when it cannot start, the list is empty.
    juce::ChildProcess xwininfo;
    if (! xwininfo.start (juce::StringArray { "xwininfo", "-children", "-id", juce::String (window) }))
        return {};
    juce::StringArray geometries;
    // Window lines begin with a hex id. After the last closing parenthesis come the relative
    // geometry and the absolute offset, for example '860x540+0+30  +10+40', and the first token,
    // '860x540+0+30', is kept.
    for (const auto& line : juce::StringArray::fromLines (xwininfo.readAllProcessOutput()))
        if (line.trimStart().startsWith ("0x"))
            geometries.add (
                juce::StringArray::fromTokens (line.fromLastOccurrenceOf (")", false, false).trim(), true)[0]);
    // The output is read in full before this wait, which allows the program up to 10 s to exit.
    xwininfo.waitForProcessToFinish (10000);
    return geometries;
}
} // namespace

// The page is a window of the web view's helper, embedded in the editor's
// window at the web view's place. When a parent of the web view moves within
// the window (a standalone window placing its editor below its banner after
// the editor joined the window), the embedded window must move with it.
TEST_F (EditorWebView, EmbeddedPageFollowsTheWebViewWhenAParentMoves)
{
    // The web view's first child stands for the helper's embedded window.
    auto* embedded = webView->getChildComponent (0);
    ASSERT_NE (embedded, nullptr);
    // The peer's native handle, cast to an integer, is the X window id that xwininfo is given.
    const auto window = (juce::uint64) (juce::pointer_sized_uint) editor->getPeer()->getNativeHandle();

    // Moving down by 30 and back to 0 checks that the embedded window follows a move in either
    // direction.
    for (const auto offset : { 30, 0 })
    {
        webView->setTopLeftPosition (0, offset); // moves the embedded component's parent only
        // Relative to the editor's window: for an 860 by 540 child at offset 30 this reads
        // '860x540+0+30'.
        const auto expected = juce::String (embedded->getWidth()) + "x" + juce::String (embedded->getHeight()) + "+0+"
                              + juce::String (offset);
        const auto deadline = juce::Time::getMillisecondCounter() + 30000; // the X server answers at once when idle
        auto geometries = childWindowGeometries (window);
        // The message loop runs 100 ms between polls so the web view can act on the move before
        // xwininfo is asked again.
        while (! geometries.contains (expected) && juce::Time::getMillisecondCounter() < deadline)
        {
            juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
            geometries = childWindowGeometries (window);
        }
        EXPECT_TRUE (geometries.contains (expected)) << expected << " not among " << geometries.joinIntoString (" ");
    }
}

namespace
{
/** Every folder directly in the home's cache and data folders, by path. */
juce::StringArray cacheAndDataFolders (const juce::File& home)
{
    // Only the folders directly in each place are listed, not their contents.
    juce::StringArray found;
    for (const auto& place : { home.getChildFile (".cache"), home.getChildFile (".local/share") })
        for (const auto& folder : place.findChildFiles (juce::File::findDirectories, false))
            found.add (folder.getFullPathName());
    // Sorted so that two listings compare equal whatever order the file system returns.
    found.sort (false);
    return found;
}

/** Points the home, and the cache and data folders the web view uses, at a
    fresh folder for one test, and back afterwards. */
class WebViewHome
{
public:
    // The variables' old values are saved before any change; only those that were set at all are
    // saved.
    WebViewHome()
    {
        folder.createDirectory();
        // HOME and the config folder then point into the fresh folder, and with the cache and data
        // variables unset the web view falls back to the XDG defaults under that HOME.
        for (const auto* name : kNames)
            if (const auto* value = std::getenv (name))
                previous[name] = value;
        ::setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
        ::setenv ("XDG_CONFIG_HOME", folder.getChildFile (".config").getFullPathName().toRawUTF8(), 1);
        ::unsetenv ("XDG_CACHE_HOME");
        ::unsetenv ("XDG_DATA_HOME");
    }

    // Restores each variable to its saved value, unsets those that had none, and removes the
    // folder with everything the openings wrote.
    ~WebViewHome()
    {
        // A variable missing from previous was unset before the test, so it is unset again.
        for (const auto* name : kNames)
            if (previous.count (name) > 0)
                ::setenv (name, previous[name].toRawUTF8(), 1);
            else
                ::unsetenv (name);
        folder.deleteRecursively();
    }

    // A new Uuid in the name gives every test object a folder of its own.
    const juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                  .getChildFile ("selmo-webview-home-" + juce::Uuid().toString());

private:
    // The variables the constructor changes and the destructor restores.
    static constexpr const char* kNames[] = { "HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME" };
    // Holds only the variables that had a value before the test.
    std::map<juce::String, juce::String> previous;
};
} // namespace

// Inside a host the web view's helper is a temporary program with a new name
// at every opening; what the web view stores must not pile up in new folders
// named after it. After the first opening, later openings add no folder.
TEST_F (EditorWebView, OpeningsLeaveNoNewFoldersInTheHome)
{
    // The editor from SetUp was opened under the real home, so it is closed before the home
    // changes.
    editor.reset();
    WebViewHome home;
    writeFreshUpdateCache(); // the new home's update cache, so no opening reaches past the machine

    // The first opening under the new home may create folders; their list is the baseline.
    openEditor();
    editor.reset();
    const auto afterFirst = cacheAndDataFolders (home.folder);

    // Four more openings, each closed again, must add nothing to that baseline.
    for (int opening = 2; opening <= 5; ++opening)
    {
        openEditor();
        editor.reset();
    }
    // Joined into text so that a failure shows both listings in full.
    EXPECT_EQ (cacheAndDataFolders (home.folder).joinIntoString ("\n"), afterFirst.joinIntoString ("\n"));
}

TEST_F (EditorWebView, RelaysFollowTheHostAndThePage)
{
    auto* trigger = processor->apvts.getParameter ("trigger");
    // A change made as a host makes it must reach the page's toggle state.
    trigger->setValueNotifyingHost (1.0f);
    EXPECT_TRUE (
        waitFor ([this] { return evaluate ("Juce.getToggleState('trigger').getValue()") == juce::var (true); }));

    auto* background = processor->apvts.getParameter ("background");
    background->setValueNotifyingHost (1.0f); // Night
    EXPECT_TRUE (waitFor (
        [this]
        {
            // The page's computed style shows the scene colour the page derived from the
            // parameter.
            return evaluate ("getComputedStyle(document.documentElement).getPropertyValue('--accent-scene').trim()")
                   == juce::var ("#B5804A");
        }));

    // A normalised 0.25 set by the page reads as 25 in the parameter's raw value.
    evaluate ("Juce.getSliderState('mix').setNormalisedValue(0.25); true");
    EXPECT_TRUE (waitFor (
        [this] { return juce::approximatelyEqual (processor->apvts.getRawParameterValue ("mix")->load(), 25.0f); }));
}

TEST_F (EditorWebView, NativeCallsFromThePageComplete)
{
    processor->setCurrentPresetName ("Sub Anchor");
    // evaluate cannot wait for a promise, so the result is stored on window and polled.
    evaluate ("Juce.getNativeFunction('getCurrentPreset')().then((v) => { window.__preset = v; }); true");
    EXPECT_TRUE (waitFor ([this] { return evaluate ("window.__preset") == juce::var ("Sub Anchor"); }));

    // The expected 890 is 120 above the 770 that setAdvOpen(true) alone gives in
    // NativeFunctions.SetAdvOpenSizesTheWindow.
    evaluate ("Juce.getNativeFunction('setAdvOpen')(true, 120).then((v) => { window.__adv = v; }); true");
    // The promise resolves to null, which shows the call completed.
    EXPECT_TRUE (waitFor ([this] { return evaluate ("window.__adv === null") == juce::var (true); }));
    EXPECT_EQ (editor->getHeight(), 890);
}

TEST_F (EditorWebView, TheSettingsShowTheCachedUpdate)
{
    // The update row is shown because the cached update is newer than the plug-in's own version.
    EXPECT_TRUE (waitFor (
        [this]
        { return evaluate ("document.getElementById('setUpdateRow').classList.contains('on')") == juce::var (true); }));
    EXPECT_EQ (evaluate ("document.getElementById('setVersionVal').textContent"), juce::var ("1.0.1"));
    // The advertised version is read from kCachedLatestVersion, the same value the update cache
    // was written with.
    EXPECT_EQ (evaluate ("document.getElementById('setUpdateVer').textContent"),
               juce::var ("v" + juce::String (kCachedLatestVersion) + " available"));
    EXPECT_EQ (evaluate ("document.getElementById('setBtnDot').classList.contains('on')"), juce::var (true));
}

TEST_F (EditorWebView, ThePushCarriesWhatGetUpdateStatusAnswers)
{
    // The page's update hook is replaced by a recorder before the push, and the same status is
    // pulled through getUpdateStatus.
    evaluate ("window.__pushed = null; window.__DELKA_VERSION__ = (s) => { window.__pushed = s; };"
              "Juce.getNativeFunction('getUpdateStatus')().then((s) => { window.__pulled = s; }); true");
    // The push runs from the native side, independent of the page's pull.
    editor->pushUpdateStatus();

    ASSERT_TRUE (waitFor (
        [this] { return evaluate ("window.__pushed !== null && window.__pulled !== undefined") == juce::var (true); }));
    // Comparing JSON text checks the values and their key order as well.
    EXPECT_EQ (evaluate ("JSON.stringify(window.__pushed) === JSON.stringify(window.__pulled)"), juce::var (true));
    EXPECT_EQ (evaluate ("Object.keys(window.__pushed).join()"),
               juce::var ("checked,updateAvailable,currentVersion,latestVersion,updateUrl,changelog"));
    EXPECT_EQ (evaluate ("window.__pushed.latestVersion"), juce::var (kCachedLatestVersion));
}

TEST_F (EditorWebView, PresetBrowserListsThePresetsAndFollowsASave)
{
    const auto items = juce::String ("document.querySelectorAll('#pCatList .pItem').length");
    // A void result converts to 0, so the wait continues until the page has listed its presets.
    ASSERT_TRUE (waitFor ([&] { return (int) evaluate (items) >= 66; })) << lastError;
    EXPECT_EQ (evaluateNames ("[...document.querySelectorAll('#pCatList .pCatName')].map((e) => e.textContent)")[0],
               "Featured");

    // A save from the page comes back as "presetListUpdated", and the page lists it.
    const auto name = "Webview Save " + juce::String (juce::Time::currentTimeMillis());
    // A save from the page; the timestamp gives a name no earlier run left behind.
    evaluate ("Juce.getNativeFunction('savePreset')(" + juce::JSON::toString (name) + "); true");
    ASSERT_TRUE (waitFor (
        [&]
        {
            return evaluate ("[...document.querySelectorAll('#pCatList .pItem')].some((i) => i.dataset.name === "
                             + juce::JSON::toString (name) + ")")
                   == juce::var (true);
        }))
        << lastError;
    // The saved preset is removed only when the listing check above passed.
    evaluate ("Juce.getNativeFunction('deletePreset')(" + juce::JSON::toString (name) + "); true");
}

TEST_F (EditorWebView, OnePresetFileThatIsNoValidTextNeverEmptiesTheMenu)
{
    // A category that references no character, and a file name whose bytes are
    // not UTF-8: once, either one emptied the whole menu.
    const auto folder = editor->getPresetManager().getPresetsDirectory();
    // Both bad files carry a character reference that names no valid character; the good file
    // proves the list still arrives.
    const auto badCategory = folder.getChildFile ("Webview Odd Category.xml");
    const auto good = folder.getChildFile ("Webview Good.xml");
    // Built as a std::string of raw bytes and written with std::ofstream, because the name holds
    // bytes that are not text.
    const auto badName = folder.getFullPathName().toStdString() + "/Webview \xed\xa0\x80.xml";
    ASSERT_TRUE (badCategory.replaceWithText ("<SelmoState Category=\"&#xD800;\"/>"));
    ASSERT_TRUE (good.replaceWithText ("<SelmoState Category=\"Bass\"/>"));
    std::ofstream (badName, std::ios::binary) << "<SelmoState Category=\"&#x110000;\"/>";
    // Run before the assertions below, so that a failing assertion leaves no test files behind.
    const auto removeFiles = [&]
    {
        badCategory.deleteFile();
        good.deleteFile();
        std::remove (badName.c_str());
    };

    // Without a reset first, the new editor is made before the old one is deleted; its page loads
    // the list while the test files exist.
    openEditor(); // its page asks for the list as it loads
    // The name goes into single quotes as it is, so it must contain none.
    const auto listed = [this] (const char* name)
    {
        return evaluate ("[...document.querySelectorAll('#pCatList .pItem')].some((i) => i.dataset.name === '"
                         + juce::String (name) + "')")
               == juce::var (true);
    };
    // Every result is captured before removeFiles, and only then checked.
    const auto shown = waitFor ([&] { return listed ("Webview Good"); });
    const auto items = (int) evaluate ("document.querySelectorAll('#pCatList .pItem').length");
    const auto kickOff = listed ("Kick-Off");
    const auto oddCategory = listed ("Webview Odd Category");
    removeFiles();

    ASSERT_TRUE (shown) << "the menu never listed the presets " << lastError;
    EXPECT_TRUE (kickOff);
    EXPECT_TRUE (oddCategory);
    // The good file and the odd-category file add two items to the menu's usual count.
    EXPECT_GE (items, 66 + 2);
}

TEST_F (EditorWebView, ASaveTheEditorRefusesShowsWhyAndKeepsTheNameShown)
{
    const auto items = juce::String ("document.querySelectorAll('#pCatList .pItem').length");
    ASSERT_TRUE (waitFor ([&] { return (int) evaluate (items) >= 66; })) << lastError;
    const auto shown = juce::String ("document.getElementById('pCur').textContent");
    // The name shown before the attempt, which must still show after the refusal.
    const auto before = evaluate (shown);

    // Through the menu as a user would: Save As under a factory preset's name.
    evaluate ("document.getElementById('pNameBtn').click();"
              "document.getElementById('pSaveAsBtn').click();"
              "document.getElementById('pSaveName').value = 'Kick-Off';"
              "document.getElementById('pSaveBtn').click(); true");
    const auto message = juce::String ("document.getElementById('pMsg')");
    // The message element gets the class 'on' when the page shows it.
    ASSERT_TRUE (waitFor ([&] { return evaluate (message + ".classList.contains('on')") == juce::var (true); }))
        << lastError;
    // The refusal names the reason; the text is printed on failure.
    EXPECT_TRUE (evaluate (message + ".textContent").toString().contains ("built-in"))
        << evaluate (message + ".textContent").toString();
    // The shown name stays as it was, not the refused one.
    EXPECT_EQ (evaluate (shown), before);
}

//==============================================================================
class NativeFunctions : public EditorWebView
{
protected:
    // The base SetUp opens the editor first, so that the file chooser and the functions are set on
    // that editor.
    void SetUp() override
    {
        EditorWebView::SetUp();
        // Export and import would open the system's file dialog.
        editor->getPresetManager().setFileChooser (std::make_unique<selmo::test::FakeFileChooser>());
        // The functions get a launcher that only records each address and reports success, so
        // nothing is opened.
        functions = NativeBridge::functionsFor (*editor,
                                                [this] (const juce::String& url)
                                                {
                                                    launched.add (url);
                                                    return true;
                                                });
    }

    // Built once in SetUp; a later test keeps calling them after the editor is gone.
    std::vector<NativeBridge::Function> functions;
    juce::StringArray launched;
};

TEST_F (NativeFunctions, EachCompletesOnceWithRightMissingAndWrongArguments)
{
    // No arguments, one bool, mixed types, text, a void and too many: each function is called with
    // each list.
    const std::vector<juce::Array<juce::var>> argumentLists {
        {}, { true }, { false, 5 }, { "text" }, { juce::var() }, { 1, 2, 3, 4 },
    };

    // Exactly one completion each time, whatever the arguments.
    for (const auto& f : functions)
        for (const auto& args : argumentLists)
            EXPECT_EQ (call (functions, f.name.toString().toRawUTF8(), args).completions, 1)
                << f.name.toString() << " with " << args.size() << " arguments";
}

TEST_F (NativeFunctions, SetAdvOpenSizesTheWindow)
{
    // setAdvOpen answers void and grows the window to 770 without changing its width.
    EXPECT_TRUE (call (functions, "setAdvOpen", { true }).result.isVoid());
    EXPECT_EQ (editor->getBounds().getWidth(), 860);
    EXPECT_EQ (editor->getHeight(), 770);
    call (functions, "setAdvOpen", { true, 120 });
    EXPECT_EQ (editor->getHeight(), 890);
    call (functions, "setAdvOpen", { false, 120 });
    EXPECT_EQ (editor->getHeight(), 540);
    // A call with no arguments after an open leaves the window at 540, so a missing first argument
    // closes the panel.
    call (functions, "setAdvOpen", { true });
    call (functions, "setAdvOpen", {});
    EXPECT_EQ (editor->getHeight(), 540);
}

TEST_F (NativeFunctions, GetCurrentPresetAnswersTheProcessorsName)
{
    processor->setCurrentPresetName ("808 Dive-Bomb");
    // The answer is the name the processor currently holds.
    EXPECT_EQ (call (functions, "getCurrentPreset", {}).result, juce::var ("808 Dive-Bomb"));
}

TEST_F (NativeFunctions, PencilCurveRoundTripsThroughTheProcessor)
{
    // No curve has been drawn yet, so the answer is an empty string.
    EXPECT_EQ (call (functions, "getPencilCurve", {}).result, juce::var (juce::String()));

    EXPECT_TRUE (call (functions, "setPencilCurve", { "0.12345,0.5" }).result.isVoid());
    const auto text = call (functions, "getPencilCurve", {}).result.toString();
    // Two values come back as a curve of 512 values written to four decimals, starting with the
    // two given values repeated.
    EXPECT_TRUE (text.startsWith ("0.1235,0.5000,0.1235,0.5000")) << text.substring (0, 40);
    EXPECT_EQ (juce::StringArray::fromTokens (text, ",", {}).size(), 512);
    // The native function answers exactly what the processor stores.
    EXPECT_EQ (text, processor->getPencilCurve());

    EXPECT_TRUE (call (functions, "clearPencilCurve", {}).result.isVoid());
    EXPECT_EQ (call (functions, "getPencilCurve", {}).result, juce::var (juce::String()));
    EXPECT_FALSE (processor->hasDrawnCurve());
}

TEST_F (NativeFunctions, PencilCurveIgnoresMissingAndWrongArguments)
{
    call (functions, "setPencilCurve", { "0.25,0.75" });
    const auto before = processor->getPencilCurve();
    ASSERT_TRUE (before.isNotEmpty());

    // Missing, void, numeric, boolean and unparsable arguments each complete once.
    for (const auto& args :
         std::vector<juce::Array<juce::var>> { {}, { 0.5 }, { juce::var() }, { true }, { "nonsense" } })
        EXPECT_EQ (call (functions, "setPencilCurve", args).completions, 1);

    // None of these calls changed the stored curve.
    EXPECT_EQ (processor->getPencilCurve(), before);
}

TEST_F (NativeFunctions, OpenUrlLaunchesOnlyAcceptedAddresses)
{
    // Only the first two addresses are expected to launch: an upper-case https address and a
    // mailto address. The plain http one, the one with '$(' and a space, the missing argument and
    // the number are not.
    call (functions, "openURL", { "HTTPS://example.org/manual" });
    call (functions, "openURL", { "mailto:support@example.org" });
    call (functions, "openURL", { "http://example.org/" });
    call (functions, "openURL", { "https://example.org/$(reboot) x" });
    call (functions, "openURL", {});
    call (functions, "openURL", { 42 });
    EXPECT_EQ (launched, (juce::StringArray { "HTTPS://example.org/manual", "mailto:support@example.org" }));
}

TEST_F (NativeFunctions, AfterTheEditorIsGoneTheyCompleteWithTheirFallbacks)
{
    processor->setCurrentPresetName ("Sub Anchor");
    // The functions were built while the editor lived; they are now called without it.
    editor.reset();

    const auto adv = call (functions, "setAdvOpen", { true });
    EXPECT_EQ (adv.completions, 1);
    EXPECT_TRUE (adv.result.isVoid());

    const auto preset = call (functions, "getCurrentPreset", {});
    EXPECT_EQ (preset.completions, 1);
    // With no editor the answer is this fallback name, not the 'Sub Anchor' set above.
    EXPECT_EQ (preset.result, juce::var ("Kick-Off"));

    processor->setPencilCurve ("0.5,0.5");
    const auto curve = processor->getPencilCurve();
    EXPECT_EQ (call (functions, "setPencilCurve", { "0.1,0.9" }).completions, 1);
    EXPECT_EQ (call (functions, "clearPencilCurve", {}).completions, 1);
    // Set and clear complete without touching the processor's curve.
    EXPECT_EQ (processor->getPencilCurve(), curve);
    const auto got = call (functions, "getPencilCurve", {});
    EXPECT_EQ (got.completions, 1);
    EXPECT_EQ (got.result, juce::var (juce::String()));

    // openURL still launches through the launcher the test gave, even with the editor gone.
    const auto url = call (functions, "openURL", { "https://example.org/" });
    EXPECT_EQ (url.completions, 1);
    EXPECT_EQ (launched, juce::StringArray { "https://example.org/" });
}

//==============================================================================
namespace
{
/** Counts the gestures the host hears about, per parameter index. */
struct GestureCounter : juce::AudioProcessorListener
{
    // Only the gesture callbacks count; the other overrides stay empty.
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { ++begins[index]; }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { ++ends[index]; }

    // operator[] on a missing index starts the count at 0.
    std::map<int, int> begins, ends;
};

/** Pointer events on the Spin knob's dial, as a mouse drag upward by the given pixels. */
juce::String spinKnobDrag (int upwardPixels)
{
    // The script presses at the dial's centre, moves up in ten equal steps and releases at the
    // full distance; for 40 pixels the moves land 4, 8, and so on up to 40 pixels above the
    // centre.
    return "(() => {"
           "  const el = document.querySelector('#k_spin .dial');"
           "  const r = el.getBoundingClientRect();"
           "  const x = r.left + r.width / 2, y = r.top + r.height / 2;"
           "  const send = (type, dy, buttons) => el.dispatchEvent(new PointerEvent(type, { bubbles: true,"
           "    cancelable: true, pointerId: 1, pointerType: 'mouse', isPrimary: true, button: 0, buttons,"
           "    clientX: x, clientY: y - dy }));"
           "  send('pointerdown', 0, 1);"
           "  for (let i = 1; i <= 10; i++) send('pointermove', "
           + juce::String (upwardPixels)
           + " * i / 10, 1);"
             "  send('pointerup', "
           + juce::String (upwardPixels)
           + ", 0);"
             "  return true;"
             "})()";
}
} // namespace

TEST_F (EditorWebView, HostChangeMovesTheKnobAndAKnobDragSetsTheParameter)
{
    auto* spin = processor->apvts.getParameter ("spin");
    const auto spinText = "document.querySelector('#k_spin .kval').textContent";

    // convertTo0to1 turns -30 in the parameter's own units into the normalised value the host
    // sets.
    spin->setValueNotifyingHost (spin->convertTo0to1 (-30.0f));
    ASSERT_TRUE (waitFor ([&] { return evaluate (spinText) == juce::var ("-30"); })) << evaluate (spinText).toString();

    spin->setValueNotifyingHost (0.5f); // 0 %: the middle of the knob
    ASSERT_TRUE (waitFor ([&] { return evaluate (spinText) == juce::var ("0"); }));

    // Added just before the drag and removed after it, so only the drag's gestures are counted.
    GestureCounter gestures;
    processor->addListener (&gestures);
    EXPECT_EQ (evaluate (spinKnobDrag (40)), juce::var (true)) << lastError;

    // 40 px of the knob's 200 px travel: a fifth of the normalised range, 40 % of spin
    EXPECT_TRUE (waitFor (
        [&] { return juce::approximatelyEqual (processor->apvts.getRawParameterValue ("spin")->load(), 40.0f); }))
        << processor->apvts.getRawParameterValue ("spin")->load();
    EXPECT_TRUE (waitFor ([&] { return evaluate (spinText) == juce::var ("+40"); }));
    processor->removeListener (&gestures);

    // One begin and one end for the whole drag, not one per move event.
    const auto spinIndex = spin->getParameterIndex();
    EXPECT_EQ (gestures.begins[spinIndex], 1);
    EXPECT_EQ (gestures.ends[spinIndex], 1);
}

TEST_F (EditorWebView, PageAnimatesTheFlightFromTheDisplayValues)
{
    // Spin, loft and power are set in their own units before the flight position is given.
    for (const auto& [id, value] : { std::pair { "spin", 50.0f }, { "loft", 0.0f }, { "power", 45.0f } })
    {
        auto* parameter = processor->apvts.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }
    processor->uiPosition = 0.5f;
    // The ball's centre at flight position 0.5 with the default spin, loft and power, in the
    // hero as shown: its big canvas with the moving parts' small canvases laid over it.
    const auto probe = "(() => { const scope = document.getElementById('scope');"
                       " const shown = document.createElement('canvas');"
                       " shown.width = scope.width; shown.height = scope.height;"
                       " const c = shown.getContext('2d'); c.drawImage(scope, 0, 0);"
                       " for (const s of scope.parentNode.querySelectorAll('.heroSprite'))"
                       "   if (!s.hidden && s.heroBox) c.drawImage(s, s.heroBox[0], s.heroBox[1]);"
                       " const d = c.getImageData(681, 340, 1, 1).data; return d[0] + d[1] + d[2]; })()";
    // The probe sums the red, green and blue of one pixel of the composed hero; a sum below 180
    // counts as the ball drawn there.
    EXPECT_TRUE (waitFor ([&] { return static_cast<int> (evaluate (probe)) < 180; })) << evaluate (probe).toString();
}

//==============================================================================
// Text beyond ASCII between the plug-in and its own page.

namespace
{
/** A page expression for the code points of a page string, joined by commas:
    plain ASCII, so both sides cannot agree on the same misread text. */
juce::String pageCodePointsOf (const juce::String& expression)
{
    // Spreading a string iterates by code point, so a character outside the basic plane counts
    // once; 'Café' gives '67,97,102,233'.
    return "[..." + expression + "].map((c) => c.codePointAt(0)).join()";
}

// The same text on the native side: getAndAdvance yields whole code points, and the comma join
// matches the page's default join, so 'Café' gives '67,97,102,233' here too.
juce::String codePointsOf (const juce::String& text)
{
    juce::StringArray codePoints;
    for (auto c = text.getCharPointer(); ! c.isEmpty();)
        codePoints.add (juce::String ((juce::int64) c.getAndAdvance()));
    return codePoints.joinIntoString (",");
}
} // namespace

TEST_F (EditorWebView, APresetNamedBeyondAsciiSavesListsAndAnswers)
{
    // Characters from several scripts and one outside the basic plane, plus a timestamp so no
    // earlier file matches.
    const auto name =
        juce::String::fromUTF8 ("Café Night — 夜 밤 鼓 🥁 ") + juce::String (juce::Time::currentTimeMillis());
    const auto file = editor->getPresetManager().getPresetsDirectory().getChildFile (name + ".xml");

    evaluate ("Juce.getNativeFunction('savePreset')(" + juce::JSON::toString (name) + "); true");
    // The file name on disk must use the same characters as the name sent from the page.
    ASSERT_TRUE (waitFor ([&] { return file.existsAsFile(); })) << "no preset file was written";

    evaluate ("window.__current = undefined;"
              "Juce.getNativeFunction('getCurrentPreset')().then((v) => { window.__current = v; }); true");
    EXPECT_TRUE (waitFor ([&] { return evaluate ("typeof window.__current") == juce::var ("string"); }));
    // The answer must have the same code points as the name sent.
    EXPECT_EQ (evaluate (pageCodePointsOf ("window.__current")), juce::var (codePointsOf (name)));

    // The list answers with the new file in it, and the page's browser shows it.
    evaluate ("window.__list = undefined;"
              "Juce.getNativeFunction('getPresetList')().then((v) => { window.__list = v; }); true");
    ASSERT_TRUE (waitFor ([&] { return evaluate ("Array.isArray(window.__list)") == juce::var (true); }))
        << "the preset list never answered";
    // Only user presets are searched; each name is turned into code points and compared as plain
    // ASCII.
    EXPECT_EQ (evaluate ("window.__list.filter((p) => !p.factory).map((p) => " + pageCodePointsOf ("p.name")
                         + ").includes('" + codePointsOf (name) + "')"),
               juce::var (true));

    // The test preset is removed again, and its file must disappear.
    evaluate ("Juce.getNativeFunction('deletePreset')(" + juce::JSON::toString (name) + "); true");
    EXPECT_TRUE (waitFor ([&] { return ! file.exists(); }));
}

TEST_F (EditorWebView, AChangelogBeyondAsciiReachesThePage)
{
    const auto changelog = juce::String::fromUTF8 ("Café — naïve 夜 밤 鼓 🥁\nSecond line");
    // A cache entry checked now whose changelog holds text beyond ASCII.
    UpdateCache::Entry entry;
    entry.lastCheckMs = juce::Time::currentTimeMillis();
    entry.status.latestVersion = kCachedLatestVersion;
    entry.status.changelog = changelog;
    // Written before the reopening, because the new editor's update checker reads the cache file.
    UpdateCache::write (UpdateCache::getCacheFile(), entry);
    editor.reset();
    openEditor(); // its update checker reads the cache just written
    // The cache is written fresh again once the new editor has read the entry above.
    writeFreshUpdateCache();

    // The page's update hook is replaced with a recorder before the push.
    evaluate ("window.__pushed = null; window.__DELKA_VERSION__ = (s) => { window.__pushed = s; }; true");
    editor->pushUpdateStatus();
    ASSERT_TRUE (waitFor ([this] { return evaluate ("window.__pushed !== null") == juce::var (true); }))
        << "the update status never reached the page";
    EXPECT_EQ (evaluate (pageCodePointsOf ("window.__pushed.changelog")), juce::var (codePointsOf (changelog)));
}

TEST_F (EditorWebView, ThePageIsReadAsUtf8SoItsManualKeepsItsText)
{
    // The page must be decoded as UTF-8, or its text beyond ASCII would change.
    EXPECT_EQ (evaluate ("document.characterSet"), juce::var ("UTF-8"));

    // Each selector with the text its element must show: labels in several scripts and ones with
    // symbols beyond ASCII.
    const std::pair<const char*, const char*> texts[] {
        { "#langSeg [data-lang=zh]", "繁中" }, { "#langSeg [data-lang=ko]", "한" },
        { "#langSeg [data-lang=ja]", "日" },   { "#infoTitle", "How to Use · SELMO" },
        { "#advBtn", "ADVANCED ▴" },
    };
    // Both sides are compared as code-point lists, and the selector is printed on failure.
    for (const auto& [selector, text] : texts)
        EXPECT_EQ (
            evaluate (pageCodePointsOf ("document.querySelector('" + juce::String (selector) + "').textContent")),
            juce::var (codePointsOf (juce::String::fromUTF8 (text))))
            << selector;
}
