#pragma once

#include "HelperProcess.h"
#include "PageScript.h"
#include "editor/SelmoPlugin.h"

#include <gtest/gtest.h>

#include <memory>

/** A fixture with the plug-in's editor open in a window, as a host opens it,
    and the web view helper process that shows its page. */
class EditorWithHelper : public ::testing::Test
{
protected:
    /** Opens the editor and finds its helper; waits for the page unless told not to. */
    void openEditor (bool waitForThePage = true)
    {
        editor = showEditorOf (processor);
        ASSERT_NE (editor, nullptr);
        webView = webViewIn (*editor);
        ASSERT_NE (webView, nullptr);
        if (waitForThePage)
        {
            ASSERT_TRUE (waitForPage (*webView)) << "the page did not load";
        }

        const auto helpers = webViewHelpers();
        ASSERT_EQ (helpers.size(), 1u) << "one helper per editor";
        helper = helpers.front();
    }

    SelmoPlugin processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    juce::WebBrowserComponent* webView = nullptr;
    pid_t helper = 0;
};
