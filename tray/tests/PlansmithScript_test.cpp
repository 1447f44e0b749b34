// PlansmithScript_test.cpp: reading the tray program's script of user input: the actions with
// their quoted texts, and each kind of line it refuses, named by its number.
#include "tray/PlansmithScript.h"

#include <gtest/gtest.h>

namespace {

TEST(PlansmithScript, ReadsEachActionWithItsQuotedTexts)
{
    const std::string text = "# the keynote dialog\n"
                             "\n"
                             "menu \"Qrv KeyNotes\"\n"
                             "  click \"Qorvane\" #1001\n"
                             "click \"QRV KeyNote-Tree\" 10,-4\n"
                             "drag \"QRV KeyNote-Tree\" 112 \"08 71 00.B2 \\\"x\\\" \\\\ y\" 1500,1100\r\n"
                             "wait 250\n"
                             "snap \"QRV KeyNote-Tree\" /tmp/keynotes.png\n"
                             "double\n"
                             "quit\n";
    std::vector<PlansmithAction> actions;
    std::string error;
    ASSERT_TRUE(ParsePlansmithScript(text, actions, error)) << error;
    struct Expected {
        int line;
        const char* verb;
        std::vector<std::string> args;
    } expected[] = {
        {3, "menu", {"Qrv KeyNotes"}},
        {4, "click", {"Qorvane", "#1001"}},
        {5, "click", {"QRV KeyNote-Tree", "10,-4"}},
        {6, "drag", {"QRV KeyNote-Tree", "112", "08 71 00.B2 \"x\" \\ y", "1500,1100"}},
        {7, "wait", {"250"}},
        {8, "snap", {"QRV KeyNote-Tree", "/tmp/keynotes.png"}},
        {9, "double", {}},
        {10, "quit", {}},
    };
    // Must stop the test on a mismatch: the loop runs to actions.size() and would index past the
    // end of expected if there were more actions.
    ASSERT_EQ(actions.size(), std::size(expected));
    for (size_t i = 0; i < actions.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(actions[i].line, expected[i].line);
        EXPECT_EQ(actions[i].verb, expected[i].verb);
        EXPECT_EQ(actions[i].args, expected[i].args);
    }
}

TEST(PlansmithScript, RefusesALineItCannotReadAndTakesNoneOfTheScript)
{
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"left\nmenu \"QRV\n", "line 2: a quoted text has no closing quote"},
        {"press \"QRV\"\n", "line 1: unknown action \"press\""},
        {"\"left\"\n", "line 1: unknown action \"left\""},
        {"left now\n", "line 1: left takes 0 arguments"},
        {"menu QRV\n", "line 1: menu argument 1 must be in double quotes"},
        {"click \"Qorvane\" 10\n", "line 1: click \"10\" is neither a point x,y nor a control #<id>"},
        {"click \"Qorvane\" #0\n", "line 1: click \"#0\" is neither a point x,y nor a control #<id>"},
        {"drag \"QRV KeyNote-Tree\" tree \"08\" 1,1\n", "line 1: drag \"tree\" is no number from 0 to 3600000"},
        {"drag \"QRV KeyNote-Tree\" 112 \"08\" 1;1\n", "line 1: drag \"1;1\" is no point x,y"},
        {"drag \"QRV KeyNote-Tree\" 112 08 1,1\n", "line 1: drag argument 3 must be in double quotes"},
        {"wait -5\n", "line 1: wait \"-5\" is no number from 0 to 3600000"},
        {"snap \"QRV KeyNote-Tree\"\n", "line 1: snap takes 2 arguments"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // One action is put in beforehand, so a failed parse that cleared the list or appended to
        // it would change the size from 1.
        std::vector<PlansmithAction> actions{{1, "left", {}}};
        std::string error;
        EXPECT_FALSE(ParsePlansmithScript(c.text, actions, error));
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(actions.size(), 1u) << "what the caller had is kept";
    }
}

} // namespace
