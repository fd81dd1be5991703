#include "editor/NativeBridge.h"
#include "editor/SelmoPlugin.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

namespace
{
struct HeightCase
{
    const char* name;
    juce::Array<juce::var> args;
    int height;
};

void PrintTo (const HeightCase& c, std::ostream* os) { *os << c.name; }

class AdvOpenHeight : public ::testing::TestWithParam<HeightCase>
{
};
} // namespace

TEST_P (AdvOpenHeight, FromThePagesArguments)
{
    EXPECT_EQ (NativeBridge::advOpenHeight (GetParam().args), GetParam().height);
}

INSTANTIATE_TEST_SUITE_P (
    Arguments, AdvOpenHeight,
    ::testing::Values (HeightCase { "none", {}, 540 }, HeightCase { "open", { true }, 770 },
                       HeightCase { "closed", { false }, 540 }, HeightCase { "openWithExtra", { true, 120 }, 890 },
                       HeightCase { "openWithZero", { true, 0 }, 770 },
                       HeightCase { "openWithNegative", { true, -50 }, 770 },
                       HeightCase { "openWithFraction", { true, 0.9 }, 770 },
                       HeightCase { "closedWithExtra", { false, 120 }, 540 },
                       HeightCase { "openWithExtraAsText", { true, "30" }, 800 },
                       HeightCase { "openWithSurplus", { true, 10, "x", 99 }, 780 },
                       HeightCase { "openWithHugeExtra", { true, 1.0e12 }, 770 + NativeBridge::kMaxExtraHeight },
                       HeightCase { "openWithObject", { true, juce::var (new juce::DynamicObject()) }, 770 },
                       HeightCase { "openAsNumber", { 1 }, 770 }, HeightCase { "openAsText", { "true" }, 770 },
                       HeightCase { "voidArgument", { juce::var() }, 540 }),
    [] (const ::testing::TestParamInfo<HeightCase>& testCase) { return std::string (testCase.param.name); });

TEST (SelmoPlugin, HostsGetTheEngineWithItsEditor)
{
    SelmoPlugin plugin;
    EXPECT_TRUE (plugin.hasEditor());
}

class DisplayEvents : public ::testing::Test
{
protected:
    SelmoProcessor processor;
};

TEST_F (DisplayEvents, BeforeTheFirstBlockVizCarriesNoPosition)
{
    const auto viz = NativeBridge::vizPayload (processor);
    ASSERT_TRUE (viz.isDouble());
    EXPECT_EQ (static_cast<double> (viz), -1.0);
}

TEST_F (DisplayEvents, AutoCarriesExactlyFivePropertiesInOrder)
{
    const auto payload = NativeBridge::autoPayload (processor);
    auto* object = payload.getDynamicObject();
    ASSERT_NE (object, nullptr);

    juce::StringArray names;
    for (const auto& property : object->getProperties())
        names.add (property.name.toString());
    EXPECT_EQ (names, (juce::StringArray { "spin", "loft", "keeper", "saved", "delaySec" }));
}

TEST_F (DisplayEvents, CarryTheDisplayValuesUnscaled)
{
    processor.uiPosition = 0.375f;
    processor.uiSpin = -42.5f;
    processor.uiLoft = 17.25f;
    processor.uiKeeperPos = 88.0f;
    processor.uiKeeperActive = 0;
    processor.uiSaveTime = 0.3125f;

    EXPECT_EQ (static_cast<double> (NativeBridge::vizPayload (processor)), 0.375);
    const auto payload = NativeBridge::autoPayload (processor);
    EXPECT_EQ (static_cast<double> (payload["spin"]), -42.5);
    EXPECT_EQ (static_cast<double> (payload["loft"]), 17.25);
    EXPECT_EQ (static_cast<double> (payload["keeper"]), 88.0);
    EXPECT_TRUE (payload["saved"].isBool());
    EXPECT_FALSE (static_cast<bool> (payload["saved"]));
    EXPECT_EQ (static_cast<double> (payload["delaySec"]), 0.3125);

    processor.uiKeeperActive = 3;
    EXPECT_TRUE (static_cast<bool> (NativeBridge::autoPayload (processor)["saved"]));
}
