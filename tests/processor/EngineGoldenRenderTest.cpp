// The engine's output, bit for bit: speed work on the motion engine must never change a sound.
// The fixture holds one SHA-256 per second of each render; scripts/make-engine-fixtures
// rewrites it from the code (set SELMO_WRITE_ENGINE_FIXTURE to a file and the renders are
// appended there instead of compared, and SELMO_WRITE_ENGINE_LEVELS for their levels).
#include "EngineRenders.h"
#include "support/BandLevels.h"
#include "support/MathsLibraryKey.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>

namespace
{
using namespace engine_renders;

/** The fixture's lines that start with `key` and a space. */
std::vector<std::string> recordedLines (const char* fixture, const std::string& key)
{
    std::ifstream file (std::string (SELMO_TEST_DATA_DIR) + "/processor/fixtures/" + fixture);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline (file, line))
        if (line.rfind (key + " ", 0) == 0)
            lines.push_back (line);
    return lines;
}

/** What the bits were recorded under: the renders reach the C library's sinf and tan, whose
    last place differs between libraries, and within glibc between its FMA code paths and the
    others, and the recorded bits hold only where they all round alike. */
std::string recordedMathsKey()
{
    const auto lines = recordedLines ("engine-renders.txt", "maths");
    return lines.empty() ? std::string() : lines.front().substr (std::string ("maths ").size());
}

/** Peak magnitude, or infinity when a sample is not finite. */
float peakOf (const Render& output)
{
    float peak = 0.0f;
    for (const auto* side : { &output.left, &output.right })
        for (float x : *side)
            peak = std::isfinite (x) ? std::max (peak, std::abs (x)) : INFINITY;
    return peak;
}

/** Each scenario's render, made once for both comparisons. */
const Render& renderOf (size_t index)
{
    static std::map<size_t, Render> renders;
    auto found = renders.find (index);
    if (found == renders.end())
        found = renders.emplace (index, render (scenarios()[index])).first;
    return found->second;
}

std::vector<double> levelsOf (const Scenario& scenario, const Render& output)
{
    return band_levels::levelsOf (output.left, output.right, scenario.rate);
}

/** Appends to the file an environment variable names; false when it names none. */
bool appendedTo (const char* variable, const std::vector<std::string>& lines)
{
    const char* path = std::getenv (variable);
    if (path == nullptr)
        return false;
    std::ofstream file (path, std::ios::app);
    for (const auto& line : lines)
        file << line << '\n';
    EXPECT_TRUE (file.good()) << path;
    return true;
}

class EngineGoldenRender : public ::testing::TestWithParam<size_t>
{
};

TEST_P (EngineGoldenRender, OutputMatchesTheRecordedRenderToTheBit)
{
    const auto& scenario = scenarios()[GetParam()];
    const auto& output = renderOf (GetParam());
    const auto lines = fixtureLines (scenario, output);

    // A render that went silent or broke would pin nothing worth keeping.
    const float peak = peakOf (output);
    EXPECT_GT (peak, 0.01f);
    EXPECT_LE (peak, 1.4f);

    std::vector<std::string> recording = lines;
    if (GetParam() == 0)
        recording.insert (recording.begin(), "maths " + maths_library_key::current());
    if (appendedTo ("SELMO_WRITE_ENGINE_FIXTURE", recording))
        return;

    const auto here = maths_library_key::current();
    if (here != recordedMathsKey())
        GTEST_SKIP() << "the bits were recorded where the maths library and architecture give \"" << recordedMathsKey()
                     << "\", here \"" << here << "\"; the levels are compared instead";

    const auto expected = recordedLines ("engine-renders.txt", scenario.name);
    ASSERT_EQ (expected.size(), lines.size()) << "recorded seconds of " << scenario.name;
    for (size_t second = 0; second < lines.size(); ++second)
        EXPECT_EQ (lines[second], expected[second]) << "second " << second << " of " << scenario.name << " changed";
}

// Where the bits may differ in the last place, a change of sound still shows in the levels.
TEST_P (EngineGoldenRender, LevelsPerBandAndSliceMatchTheRecordingOnEveryMachine)
{
    const auto& scenario = scenarios()[GetParam()];
    const auto levels = levelsOf (scenario, renderOf (GetParam()));
    if (appendedTo ("SELMO_WRITE_ENGINE_LEVELS", { scenario.name + " " + band_levels::toText (levels) }))
        return;

    const auto recorded = recordedLines ("engine-levels.txt", scenario.name);
    ASSERT_EQ (recorded.size(), 1u) << "recorded levels of " << scenario.name;
    EXPECT_EQ (band_levels::firstDifference (levels, band_levels::fromText (recorded[0].substr (scenario.name.size()))),
               "");
}

std::string scenarioName (const ::testing::TestParamInfo<size_t>& scenario)
{
    auto name = scenarios()[scenario.param].name;
    std::replace (name.begin(), name.end(), '-', '_');
    return name;
}

INSTANTIATE_TEST_SUITE_P (Settings, EngineGoldenRender, ::testing::Range ((size_t) 0, scenarios().size()),
                          scenarioName);
} // namespace
