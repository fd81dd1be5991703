/*
 * Feeds DisplayEventGate::shouldSend one display string per timer tick and records the ticks on
 * which it answers yes. Going by the cases, a string that differs from the one before goes out at
 * once, while an unchanged one is held back until kRepeatTicks ticks have passed since its last
 * send.
 */
#include "editor/DisplayEventGate.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
constexpr int kRepeat = DisplayEventGate::kRepeatTicks;

struct GateCase
{
    const char* name;
    std::vector<const char*> ticks; // the display values on each timer tick
    std::vector<int> sentOn; // the ticks on which they go to the page
};

void PrintTo (const GateCase& c, std::ostream* os) { *os << c.name; }

// count copies of the same string, "[-1]", for the ticks on which nothing changes.
std::vector<const char*> unchanged (int count)
{
    return std::vector<const char*> (static_cast<size_t> (count), "[-1]");
}

class DisplayEventGateTicks : public ::testing::TestWithParam<GateCase>
{
};
} // namespace

TEST_P (DisplayEventGateTicks, SendsChangesAtOnceAndUnchangedValuesOnlyNowAndThen)
{
    DisplayEventGate gate;
    std::vector<int> sentOn;

    for (int tick = 0; tick < static_cast<int> (GetParam().ticks.size()); ++tick)
        if (gate.shouldSend (GetParam().ticks[static_cast<size_t> (tick)]))
            sentOn.push_back (tick);

    EXPECT_EQ (sentOn, GetParam().sentOn);
}

// In EveryChangeGoesOut the repeated "[0.2]" on tick 2 is held back, and the final "[-1]" counts
// as a change from "[0.3]"; with 2 × kRepeat + 1 unchanged ticks, sends fall on 0, kRepeat and 2 ×
// kRepeat.
INSTANTIATE_TEST_SUITE_P (
    DisplayEventGate, DisplayEventGateTicks,
    ::testing::Values (
        GateCase { "FirstValuesGoOut", unchanged (1), { 0 } },
        GateCase { "UnchangedValuesAreHeldBack", unchanged (5), { 0 } },
        GateCase { "EveryChangeGoesOut", { "[0.1]", "[0.2]", "[0.2]", "[0.3]", "[-1]" }, { 0, 1, 3, 4 } },
        GateCase { "UnchangedValuesRepeatAfterASecond", unchanged (2 * kRepeat + 1), { 0, kRepeat, 2 * kRepeat } }),
    [] (const auto& test) { return std::string (test.param.name); });
