// Scenario files: what the parser accepts and refuses, and how long a scenario runs.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <ostream>
#include <string>

#include "sim/programs/demo/scenario.h"

namespace {

// One row of the refusal table: a scenario text and the exact message the parser must give for it.
// The rows feed ScenarioErrors, which parses each text and compares the message, while the plain
// tests below cover texts that must parse and the number of frames they run for.
struct Refused {
    const char* name;
    const char* text;
    const char* error;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Refused.
// Without it a failing case would be shown as the raw bytes of three pointers.
void PrintTo(const Refused& r, std::ostream* os) {
    *os << r.name;
}

class ScenarioErrors : public ::testing::TestWithParam<Refused> {};

TEST_P(ScenarioErrors, NameTheLineAndTheFault) {
    demo::Scenario s;
    std::string error;
    EXPECT_FALSE(demo::ParseScenario(GetParam().text, s, error));
    // The whole message is compared, so rewording one in the parser means changing its row here
    // too.
    EXPECT_EQ(error, GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, ScenarioErrors,
    ::testing::Values(
        Refused{"UnknownCommand", "run 1\njump 2\n", "line 2: unknown command \"jump\""},
        Refused{"MissingArgument", "# only a comment\n\nmouse 1\n", "line 3: \"mouse\" takes 2 arguments"},
        Refused{"NotANumber", "walk fast\n", "line 1: \"fast\" is not a number"},
        Refused{"NotASwitch", "aim yes\n", "line 1: \"yes\" is neither on nor off"},
        Refused{"NotAKey", "key ? on\n", "line 1: \"?\" is not a key"},
        Refused{"NotAControlConfiguration", "controls modern\n",
                "line 1: \"modern\" is neither classic nor standard"},
        Refused{"KeyOutOfRange", "key 300 on\n", "line 1: \"300\" is not a key"},
        Refused{"WeaponSlotOutOfRange", "weapon 13\n", "line 1: a weapon slot is 0 to 12"},
        Refused{"PadAxisBeyondTheHostsRange", "pad 0 171\n",
                "line 1: a pad axis is a whole number from -170 to 170"},
        Refused{"ZeroStep", "step 0\n", "line 1: the frame step must be 1 to 1000 ms"},
        Refused{"NegativeDuration", "run -1\n", "line 1: a negative duration"},
        Refused{"TooManyArguments", "drive 1 2 3\n", "line 1: \"drive\" takes 1 or 2 arguments"},
        Refused{"OneArgumentMore", "run 1 s\n", "line 1: \"run\" takes 1 argument"},
        Refused{"AnArgumentToACommandOfNone", "enter-vehicle now\n",
                "line 1: \"enter-vehicle\" takes no arguments"}),
    [](const ::testing::TestParamInfo<Refused>& p) { return std::string(p.param.name); });

TEST(Scenario, AcceptsCommentsCaptionsOptionalArgumentsAndHexadecimal) {
    demo::Scenario s;
    std::string error;
    ASSERT_TRUE(demo::ParseScenario("caption Drive #1 is ignored after the hash\n"
                                    "  drive 5   # no turn\n"
                                    "vehicle-zoom 0x4000\nkey alt on\nkey B off\n",
                                    s, error))
        << error;
    // Stops the test here on a wrong count, since the lines below index into the list.
    ASSERT_EQ(s.commands.size(), 5u);
    // The hash cuts a caption short as well, and the space before it goes too.
    EXPECT_EQ(s.commands[0].rest, "Drive");
    EXPECT_EQ(s.commands[1].line, 2);
    // An optional argument left out is not filled in: "drive 5" keeps one argument.
    EXPECT_EQ(s.commands[1].args.size(), 1u);
}

TEST(Scenario, CountsFramesAtEachStep) {
    demo::Scenario s;
    std::string error;
    ASSERT_TRUE(demo::ParseScenario("run 1\nstep 20\nrun 0.5\ncursor 10 10 0.1\n", s, error)) << error;
    // A step holds from its line onwards. The first second runs at the default 40 ms, 1000 / 40 =
    // 25 frames; then at 20 ms, 500 / 20 = 25 and the cursor's 0.1 s gives 100 / 20 = 5.
    EXPECT_EQ(demo::CountFrames(s), 25 + 25 + 5);
}

TEST(Scenario, TheBuiltInSessionParses) {
    demo::Scenario s;
    std::string error;
    ASSERT_TRUE(demo::ParseScenario(demo::BuiltInScenario(), s, error)) << error;
    EXPECT_GT(demo::CountFrames(s), 500);
}

TEST(Scenario, TheExampleInTheDocsParses) {
    std::ifstream in(std::string(VT_SOURCE_DIR) + "/docs/demo-scenario.txt");
    ASSERT_TRUE(in.good());
    // The extra parentheses around the first iterator keep this from being read as a function
    // declaration.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    demo::Scenario s;
    std::string error;
    EXPECT_TRUE(demo::ParseScenario(text, s, error)) << error;
    EXPECT_GT(demo::CountFrames(s), 0);
}

} // namespace
