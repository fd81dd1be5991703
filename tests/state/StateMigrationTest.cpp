/*
 * Tests the changes that applyStateXml makes when selmoStateVersion reads as 1 or lower, or is
 * missing. filterRange is recomputed by migratedFilterRange so the old cutoff stays, and the
 * parameter then snaps it to its 0.1 step. strikerChaos is zeroed for characters 0 and 0.4. A
 * missing color becomes 0. The version text is read like atoi, so only values of 2 and above skip
 * the migration. The caller's element is left exactly as it was.
 */
#include "StateTestSupport.h"

namespace selmo::test
{
namespace
{
    //==============================================================================
    // The old filter range is recomputed so that an old state's cutoff stays.

    struct FilterCase
    {
        double f, p, m; // filter range, power, mix in percent, as the old state stored them
        double exact; // the recomputed range before the parameter snaps it
        float heldByParameter; // what the parameter holds after snapping to its 0.1 step
    };

    class FilterRangeMigration : public StateFixture, public ::testing::WithParamInterface<FilterCase>
    {
    };

    TEST_P (FilterRangeMigration, KeepsTheOldCutoff)
    {
        const auto c = GetParam();
        // Checks the recomputed value before snapping. For example, 60, 45 and 100 give about
        // 0.2332, which the parameter then holds as 0.2.
        EXPECT_NEAR (selmo::state::migratedFilterRange (c.f, c.p, c.m), c.exact, 0.0001);

        // Starting at 77 makes a state that was not applied at all show up as a wrong value.
        setParam ("filterRange", 77.0f);
        // Version "1" counts as old, so the migration runs.
        processor->applyStateXml (*stateWith ({ { "filterRange", c.f }, { "power", c.p }, { "mix", c.m } }, "1"));
        EXPECT_NEAR (valueOf ("filterRange"), c.heldByParameter, 1.0e-4f);
    }

    INSTANTIATE_TEST_SUITE_P (Cases, FilterRangeMigration,
                              ::testing::Values (FilterCase { 60, 45, 100, 0.2332, 0.2f },
                                                 FilterCase { 80, 100, 100, 6.2056, 6.2f },
                                                 FilterCase { 100, 100, 100, 100.0, 100.0f }, // 135.3 before the limit
                                                 FilterCase { 60, 0, 100, 0.0, 0.0f },
                                                 FilterCase { 0, 45, 100, 0.0, 0.0f })); // rewritten as 0

    //==============================================================================
    // Which version texts count as old.

    struct VersionCase
    {
        const char* text; // nullptr: attribute missing
        bool migrated;
    };

    class VersionReading : public StateFixture, public ::testing::WithParamInterface<VersionCase>
    {
    };

    TEST_P (VersionReading, MigratesOnlyVersionsUpToOne)
    {
        processor->applyStateXml (
            *stateWith ({ { "filterRange", 60.0 }, { "power", 45.0 }, { "mix", 100.0 } }, GetParam().text));
        // 0.2 is what the first filter case migrates to. An unmigrated state keeps 60. Missing,
        // "1.9", "  +1x", "-3" and "abc" all read as 1 or lower, while " 12" reads as 12.
        EXPECT_NEAR (valueOf ("filterRange"), GetParam().migrated ? 0.2f : 60.0f, 1.0e-4f);
    }

    INSTANTIATE_TEST_SUITE_P (Texts, VersionReading,
                              ::testing::Values (VersionCase { nullptr, true }, VersionCase { "0", true },
                                                 VersionCase { "1", true }, VersionCase { "1.9", true },
                                                 VersionCase { "  +1x", true }, VersionCase { "-3", true },
                                                 VersionCase { "abc", true }, VersionCase { "2", false },
                                                 VersionCase { "3", false }, VersionCase { " 12", false }));

    TEST (StateVersion, ReadsLikeAtoi)
    {
        EXPECT_EQ (selmo::state::readVersion (""), 0);
        EXPECT_EQ (selmo::state::readVersion ("7"), 7);
        EXPECT_EQ (selmo::state::readVersion ("\t-2z"), -2);
        // A sign followed by a space is not a number, so the result is 0.
        EXPECT_EQ (selmo::state::readVersion ("- 2"), 0);
        // Too many digits saturate at the largest int rather than wrapping.
        EXPECT_EQ (selmo::state::readVersion ("99999999999999999999"), std::numeric_limits<int>::max());
    }

    //==============================================================================

    using Migration = StateFixture;

    TEST_F (Migration, ManualCharacterLosesItsChaos)
    {
        processor->applyStateXml (*stateWith ({ { "character", 0.0 }, { "strikerChaos", 35.0 } }, "1"));
        // Characters 0 and 0.4 both count as manual here, so their chaos is cleared.
        EXPECT_FLOAT_EQ (valueOf ("strikerChaos"), 0.0f);

        processor->applyStateXml (*stateWith ({ { "character", 0.4 }, { "strikerChaos", 35.0 } }, "1"));
        EXPECT_FLOAT_EQ (valueOf ("strikerChaos"), 0.0f);
    }

    TEST_F (Migration, OtherCharactersKeepTheirChaos)
    {
        processor->applyStateXml (*stateWith ({ { "character", 1.0 }, { "strikerChaos", 35.0 } }, "1"));
        EXPECT_FLOAT_EQ (valueOf ("strikerChaos"), 35.0f);
        EXPECT_FLOAT_EQ (valueOf ("character"), 1.0f);

        processor->applyStateXml (*stateWith ({ { "character", 0.5 }, { "strikerChaos", 20.0 } }, "1"));
        EXPECT_FLOAT_EQ (valueOf ("strikerChaos"), 20.0f);
    }

    TEST_F (Migration, MissingColourBecomesZeroOnlyInOldStates)
    {
        setParam ("color", 50.0f);
        // A version 2 state without color leaves the current 50 in place. An old state without it
        // sets color to 0.
        processor->applyStateXml (*stateWith ({ { "spin", 5.0 } }, "2"));
        EXPECT_FLOAT_EQ (valueOf ("color"), 50.0f);

        processor->applyStateXml (*stateWith ({ { "spin", 5.0 } }, "1"));
        EXPECT_FLOAT_EQ (valueOf ("color"), 0.0f);
    }

    TEST_F (Migration, OldStateWithColourKeepsIt)
    {
        processor->applyStateXml (*stateWith ({ { "color", 42.0 } }, "0"));
        EXPECT_FLOAT_EQ (valueOf ("color"), 42.0f);
    }

    TEST_F (Migration, NeverTouchesTheCallersElement)
    {
        auto state = stateWith ({ { "filterRange", 60.0 }, { "power", 45.0 }, { "mix", 100.0 } }, "1");
        const auto before = state->toString();
        processor->applyStateXml (*state);
        // The text before and after is compared, so any change made to the element while migrating
        // it would fail the test.
        EXPECT_EQ (state->toString(), before);
    }
} // namespace
} // namespace selmo::test
