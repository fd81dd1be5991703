/*
 * Checks how UpdateStatusBridge turns an UpdateStatus into the object the page receives. The tests
 * cover six properties in a fixed order, the JSON a fresh status yields, and the one-line script
 * that hands the object to the page. They also cover the native function's answer once the editor
 * is gone.
 */
#include "editor/UpdateStatusBridge.h"

#include <gtest/gtest.h>

namespace
{
UpdateStatus newerRelease()
{
    UpdateStatus status;
    status.checked = true;
    status.updateAvailable = true;
    status.currentVersion = "1.0.1";
    status.latestVersion = "1.0.2";
    status.updateUrl = "https://www.maker.example/dl";
    // The newline, quotes and closing script tag make this changelog exercise the escaping inside
    // the page call.
    status.changelog = "First line\nSecond \"quoted\" line</script>";
    return status;
}

TEST (UpdateStatusBridge, TheStatusObjectHasSixPropertiesInOrder)
{
    const auto object = UpdateStatusBridge::toVar (newerRelease());
    auto* properties = object.getDynamicObject();
    ASSERT_NE (properties, nullptr);

    juce::StringArray names;
    for (const auto& p : properties->getProperties())
        names.add (p.name.toString());

    EXPECT_EQ (names.joinIntoString (","), "checked,updateAvailable,currentVersion,latestVersion,updateUrl,changelog");
    EXPECT_TRUE (object["checked"].isBool());
    EXPECT_TRUE (static_cast<bool> (object["updateAvailable"]));
    EXPECT_EQ (object["latestVersion"].toString(), "1.0.2");
    EXPECT_EQ (object["updateUrl"].toString(), "https://www.maker.example/dl");
}

TEST (UpdateStatusBridge, BeforeAnyCheckThePageSeesTheInitialStatus)
{
    UpdateStatus initial;
    initial.currentVersion = "1.0.1";
    // The JSON is written on one line, so the expected text also pins the property order and the
    // defaults of a status that was never checked.
    EXPECT_EQ (juce::JSON::toString (UpdateStatusBridge::toVar (initial), true),
               R"({"checked": false, "updateAvailable": false, "currentVersion": "1.0.1", )"
               R"("latestVersion": "", "updateUrl": "", "changelog": ""})");
}

TEST (UpdateStatusBridge, ThePageCallIsOneLineThatCarriesTheObjectIntact)
{
    const auto object = UpdateStatusBridge::toVar (newerRelease());
    const auto script = UpdateStatusBridge::pageCall (object);

    const juce::String prefix = "if(window.__DELKA_VERSION__) window.__DELKA_VERSION__(";
    ASSERT_TRUE (script.startsWith (prefix));
    ASSERT_TRUE (script.endsWith (")"));
    // The script must stay on one line even though the changelog holds a newline, so line breaks
    // can only reach it escaped.
    EXPECT_FALSE (script.containsAnyOf ("\r\n"));

    // The text between the prefix and the final parenthesis must parse back to the same object.
    const auto argument = juce::JSON::parse (script.substring (prefix.length(), script.length() - 1));
    EXPECT_EQ (juce::JSON::toString (argument, true), juce::JSON::toString (object, true));
    EXPECT_EQ (argument["changelog"].toString(), newerRelease().changelog);
}

TEST (UpdateStatusBridge, AnswersVoidOnceTheEditorIsGone)
{
    // A default-constructed EditorPointer models an editor that is already gone.
    auto function = UpdateStatusBridge::getUpdateStatus (UpdateStatusBridge::EditorPointer {});
    int completions = 0;
    // Starts as a non-void value, so a completion that is never called, or one called with a
    // value, shows as a failure.
    juce::var result { "unset" };
    function ({},
              [&] (juce::var v)
              {
                  ++completions;
                  result = v;
              });
    EXPECT_EQ (completions, 1);
    EXPECT_TRUE (result.isVoid());
}

} // namespace
