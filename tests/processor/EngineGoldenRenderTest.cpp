// The engine's output, bit for bit: speed work on the motion engine must never change a sound.
// The fixture holds one SHA-256 per second of each render; scripts/make-engine-fixtures
// rewrites it from the code (set SELMO_WRITE_ENGINE_FIXTURE to a file and the renders are
// appended there instead of compared).
#include "EngineRenders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>

namespace
{
using namespace engine_renders;

std::vector<std::string> recordedLines (const std::string& scenarioName)
{
    std::ifstream file (std::string (SELMO_TEST_DATA_DIR) + "/processor/fixtures/engine-renders.txt");
    std::vector<std::string> lines;
    std::string line;
    while (std::getline (file, line))
        if (line.rfind (scenarioName + " ", 0) == 0)
            lines.push_back (line);
    return lines;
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

/** The renders reach the C library's sinf and tan, which pick FMA code paths at run time on
    x86-64 CPUs that have FMA; those round differently in the last place now and then, so the
    recorded bits hold only where the library takes the same paths. */
bool mathsLibraryMatchesTheRecording()
{
#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
    __builtin_cpu_init();
    return __builtin_cpu_supports ("fma") && __builtin_cpu_supports ("avx2");
#else
    return true;
#endif
}

class EngineGoldenRender : public ::testing::TestWithParam<size_t>
{
};

TEST_P (EngineGoldenRender, OutputMatchesTheRecordedRenderToTheBit)
{
    const auto& scenario = scenarios()[GetParam()];
    const auto output = render (scenario);
    const auto lines = fixtureLines (scenario, output);

    // A render that went silent or broke would pin nothing worth keeping.
    const float peak = peakOf (output);
    EXPECT_GT (peak, 0.01f);
    EXPECT_LE (peak, 1.4f);

    if (const char* path = std::getenv ("SELMO_WRITE_ENGINE_FIXTURE"))
    {
        std::ofstream file (path, std::ios::app);
        for (const auto& line : lines)
            file << line << '\n';
        ASSERT_TRUE (file.good()) << path;
        return;
    }

    if (! mathsLibraryMatchesTheRecording())
        GTEST_SKIP() << "the recording was made where the C library takes its FMA code paths";

    const auto expected = recordedLines (scenario.name);
    ASSERT_EQ (expected.size(), lines.size()) << "recorded seconds of " << scenario.name;
    for (size_t second = 0; second < lines.size(); ++second)
        EXPECT_EQ (lines[second], expected[second]) << "second " << second << " of " << scenario.name << " changed";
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
