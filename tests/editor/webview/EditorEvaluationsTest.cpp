// The editor pushes things into its page with scripts whose results nobody
// reads (the update status); the page answers those all the same. Every
// evaluation that does wait for its result must still get its own.

#include "EditorWithHelper.h"

using EditorEvaluations = EditorWithHelper;

TEST_F (EditorEvaluations, AnEvaluationWithoutACallbackLeavesTheNextOneItsOwnResult)
{
    constexpr int kRounds = 5;
    ASSERT_NO_FATAL_FAILURE (openEditor());

    for (int i = 0; i < kRounds; ++i)
    {
        webView->evaluateJavascript ("'nobody reads this " + juce::String (i) + "'");
        const auto evaluation = evaluateIn (*webView, juce::String (i) + " * 2");
        ASSERT_TRUE (evaluation.done) << "round " << i;
        EXPECT_EQ (evaluation.value, juce::var (i * 2)) << "round " << i;
    }
}
