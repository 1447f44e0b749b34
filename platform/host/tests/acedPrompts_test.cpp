// acedPrompts_test.cpp: each prompt kind answered, cancelled and left empty; selection sets;
// system variables; printing.
#include "platform/host/tests/HostFixture.h"

#include <cstring>
#include <functional>

#include "platform/host/aced.h"
#include "testing/UiScript.h"

#include <gtest/gtest-spi.h>

namespace {

using Lines = std::vector<std::string>;
using vt::testing::UiScript;
using Kind = vt::win32::CommandPromptKind;

// Each test starts with the test plugin loaded, which brings in TESTPROMPTS and TESTSELECT, and
// with two horizontal lines, one at y=0 and one at y=5. The expected counts and window picks below
// rest on these two lines.
class Prompts : public HostFixture {
protected:
    void SetUp() override
    {
        HostFixture::SetUp();
        ASSERT_TRUE(loadPlugin());
        // The space after the second point enters it, and the newline is then an empty answer that
        // ends LINE.
        run("LINE 0,0 10,0 \nLINE 0,5 10,5 \n"); // handles of two lines in the current space
        std::vector<AcDbObjectId> ids = vt::host::CurrentSpaceEntities(acDocManager->curDocument());
        ASSERT_EQ(ids.size(), 2u);
        // A 64-bit handle takes at most 16 hex digits and the NUL, so 20 bytes are enough.
        char buf[20];
        ids[0].handle().getIntoAsciiBuffer(buf, sizeof buf);
        first = std::string("#") + buf;
        ids[1].handle().getIntoAsciiBuffer(buf, sizeof buf);
        second = std::string("#") + buf;
    }
    // The lines' handles in the typed form "#<hex>", which an entity or selection prompt takes as
    // a pick; they follow the order of CurrentSpaceEntities.
    std::string first, second;
};

// TESTPROMPTS asks for a point, a string, a real, an integer and an entity in one run and prints
// the return code after each: 5100 is RTNORM, 5000 RTNONE, -5001 RTERROR, -5002 RTCAN. An empty
// answer differs by kind: the string gives 5100 with empty text, the entity -5001, the other three
// 5000.
TEST_F(Prompts, EachKindAnsweredEmptyAndCancelled)
{
    // A space ends an answer just as a newline does. In the row with five spaces the first ends
    // the command name, and the other four with the newline make five empty answers, one for each
    // prompt.
    struct Case {
        std::string input;
        std::string expect;
    } cases[] = {
        {"TESTPROMPTS 1.5,2 word 2.25 7 " + first + "\n", "point 5100 1.5,2\nWord: word\nstring 5100 word\nNumber: 2.25\nreal 5100 2.25\nInteger: 7\nint 5100 7\nEntity: " + std::string(first.c_str()) + "\nentsel 5100"},
        {"TESTPROMPTS     \n", "point 5000 0,0\nWord: \nstring 5100 \nNumber: \nreal 5000 0\nInteger: \nint 5000 0\nEntity: \nentsel -5001"},
        {"TESTPROMPTS ^C ^C ^C ^C ^C\n", "point -5002 0,0\nWord: ^C\n*Cancel*\nstring -5002 \nNumber: ^C\n*Cancel*\nreal -5002 0\nInteger: ^C\n*Cancel*\nint -5002 0\nEntity: ^C\n*Cancel*\nentsel -5002"},
        {"TESTPROMPTS x 1,1 w 1.0.0 3 99999 5 #FFFF " + first + "\n", "Invalid point.\nPoint: 1,1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        std::string t = run(c.input);
        EXPECT_NE(t.find(c.expect), std::string::npos) << t;
    }
    // The last row's expected text covers the point alone, so the same input runs again for the
    // later refusals: 1.0.0 is no number, 99999 is above 32767 and #FFFF names no entity here.
    // After each refusal the same prompt takes the next word: 3, 5 and the first line.
    std::string t = run("TESTPROMPTS x 1,1 w 1.0.0 3 99999 5 #FFFF " + first + "\n");
    EXPECT_NE(t.find("Requires numeric value."), std::string::npos) << t;
    EXPECT_NE(t.find("Requires an integer between -32768 and 32767."), std::string::npos) << t;
    EXPECT_NE(t.find("*Invalid selection*"), std::string::npos) << t;
    // The last cancelled prompt ended the command as cancelled.
    EXPECT_EQ(logOf({"commandCancelled"}), (Lines{"commandCancelled TESTPROMPTS"}));
}

// Points are two or three numbers as strtod reads them, separated by commas; anything else is
// asked again: a fourth coordinate, and a coordinate with a NUL byte inside it (the bytes after
// the NUL are part of what was typed).
TEST_F(Prompts, PointFormsAsTyped)
{
    using namespace std::string_literals;
    struct Case {
        // A std::string with the s suffix keeps the bytes after a NUL, which a C string would
        // lose. The literals are split as "\0""7" because "\07" would be read as one octal escape.
        std::string typed;
        const char* point; // x,y as the test command prints them; null: not a point
    } cases[] = {
        {"1.5,-2", "1.5,-2"}, {"-0.25,4,2", "-0.25,4"}, {"1e2,3", "100,3"}, {"+1,.5", "1,0.5"},
        {"0x10,1", "16,1"},   {"7.,-0", "7,-0"},          {"1,,2", nullptr},   {"1,2,", nullptr},
        {"1.2.3,4", nullptr}, {"-,1", nullptr},           {"1", nullptr},      {"1;2", nullptr},
        {"1,2,3,4", nullptr}, {"1,2,3,", nullptr},        {"1,2\0""7"s, nullptr}, {"1\0""9,2"s, nullptr},
        {"1,2,3\0""5"s, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // A refused point is asked again, so it needs five cancels: one for the repeated point
        // prompt and four for the prompts after it. An accepted point uses four, and the fifth
        // reaches the command line.
        std::string t = run("TESTPROMPTS " + c.typed + " ^C ^C ^C ^C ^C\n");
        if (c.point) {
            // The newline closes the match, so that 100,3 does not also accept 100,30. A third
            // coordinate is read but not printed: -0.25,4,2 shows as -0.25,4.
            EXPECT_NE(t.find(std::string("point 5100 ") + c.point + "\n"), std::string::npos) << t;
        } else {
            EXPECT_NE(t.find("Invalid point."), std::string::npos) << t;
        }
    }
}

TEST_F(Prompts, PromptsWithoutTypedInputAreAnsweredFromTheUiScript)
{
    UiScript ui;
    // The answers are used in the order they are listed. Real and integer prompts both count as
    // Kind::Number, so the prompt text tells them apart.
    ui.commandPrompt(Kind::Point, "Point:", "1.5,2")
        .commandPrompt(Kind::String, "Word:", "word")
        .commandPrompt(Kind::Number, "Number:", "2.25")
        .emptyCommandPrompt(Kind::Number, "Integer:")
        .cancelCommandPrompt(Kind::Entity, "Entity:");
    // The newline ends the command name and leaves nothing typed, so the prompts turn to the
    // script. With further spaces they would have taken empty typed answers instead.
    std::string t = run("TESTPROMPTS\n");
    EXPECT_NE(t.find("Point: 1.5,2\npoint 5100 1.5,2\nWord: word\nstring 5100 word\nNumber: 2.25\nreal 5100 2.25\n"
                     "Integer: \nint 5000 0\nEntity: ^C\n*Cancel*\nentsel -5002"),
              std::string::npos)
        << t;
    // The recorded prompt has lost its leading newline but kept its trailing space, hence the two
    // spaces before the arrow.
    EXPECT_EQ(ui.transcript(), (Lines{"point prompt: Point:  -> 1.5,2", "string prompt: Word:  -> word",
                                      "number prompt: Number:  -> 2.25", "number prompt: Integer:  -> ",
                                      "entity prompt: Entity:  -> ^C"}));
    EXPECT_TRUE(host.unansweredPrompts().empty());
}

TEST_F(Prompts, SelectionsWithoutTypedInputAreAnsweredFromTheUiScript)
{
    // One scripted Selection answer serves for the whole selection: the empty answer that closes
    // it needs no entry of its own. Several picks may stand in one answer, separated by spaces.
    struct Case {
        const char* id;
        std::function<void(UiScript&)> script;
        std::string expect;
    } cases[] = {
        {"every entity", [](UiScript& s) { s.commandPrompt(Kind::Selection, "Select objects", "ALL"); },
         "Select objects: ALL\n2 found\nSelect objects: \nselected 5100 2"},
        {"picks in one answer", [&](UiScript& s) { s.commandPrompt(Kind::Selection, "Select", first + " " + second); },
         "1 found\nSelect objects: " + second + "\n1 found\nSelect objects: \nselected 5100 2"},
        {"a window with its corners", [](UiScript& s) { s.commandPrompt(Kind::Selection, "Select", "W -1,-1 11,1"); },
         "Specify opposite corner: 11,1\n1 found\nSelect objects: \nselected 5100 1"},
        {"a window whose corners are asked",
         [](UiScript& s) {
             // W without corners makes the host ask for them as two Point prompts. The window from
             // -1,-1 to 11,6 holds both lines, while the one up to 11,1 in the row before holds
             // just the line at y=0.
             s.commandPrompt(Kind::Selection, "Select", "W")
                 .commandPrompt(Kind::Point, "first corner", "-1,-1")
                 .commandPrompt(Kind::Point, "opposite corner", "11,6");
         },
         "2 found\nSelect objects: \nselected 5100 2"},
        {"nothing", [](UiScript& s) { s.emptyCommandPrompt(Kind::Selection, "Select"); }, "selected -5001 0"},
        {"cancelled", [](UiScript& s) { s.cancelCommandPrompt(Kind::Selection, "Select"); }, "selected -5002 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        UiScript ui;
        c.script(ui);
        std::string t = run("TESTSELECT \n"); // the mode is typed (empty): interactive
        EXPECT_NE(t.find(c.expect), std::string::npos) << t;
        // An answer left over would mean that the host asked fewer prompts than the row describes.
        EXPECT_EQ(ui.pending(), 0u);
    }
    EXPECT_TRUE(host.unansweredPrompts().empty());
}

TEST_F(Prompts, AnUnexpectedPromptFailsTheTestWithItsText)
{
    ads_point p;
    int rc = 0;
    // No script exists yet, so the prompt itself is reported as a test failure, which the macro
    // catches and compares. The call still returns, as cancelled.
    EXPECT_NONFATAL_FAILURE(rc = acedGetPoint(nullptr, "\nCorner: ", p),
                            "unexpected point prompt \"Corner: \" (command line): this test has no UiScript");
    EXPECT_EQ(rc, RTCAN) << "a prompt nobody answers is cancelled";
    {
        UiScript ui;
        // The text "Corner" fits and 1,1 would be a valid point; the mismatch is in the kind,
        // String against Point.
        ui.commandPrompt(Kind::String, "Corner", "1,1");
        EXPECT_NONFATAL_FAILURE(rc = acedGetPoint(nullptr, "\nCorner: ", p),
                                "unexpected point prompt \"Corner: \": the script expected string prompt with \"Corner\"");
        EXPECT_EQ(rc, RTCAN);
    }
    EXPECT_EQ(host.unansweredPrompts(), (Lines{"Corner: ", "Corner: "}));
    // Both entries were provoked on purpose, so the list is emptied before the fixture is torn
    // down.
    host.impl()->unanswered.clear();
}

TEST_F(Prompts, TooLongTextIsRefusedWhole)
{
    // The command's buffer holds 132 characters and the NUL. The 200 typed here are refused
    // without a shortened copy: the text printed after -5001 is empty, and the 1 that follows goes
    // to the number prompt.
    std::string longWord(200, 'x');
    std::string t = run("TESTPROMPTS 0,0 " + longWord + " 1 1 " + first + "\n");
    EXPECT_NE(t.find("The text is too long.\nstring -5001 \n"), std::string::npos) << t;
}

TEST_F(Prompts, SelectionModes)
{
    // The first space ends the command name and the next one answers the mode prompt with nothing,
    // which makes the selection interactive. A word right after the first space is the mode
    // itself: _A takes all without asking, and _:$ makes the command pass its own prompts. Picking
    // the same line twice reports "1 found" twice but selects one entity.
    struct Case {
        std::string input;
        std::string expect;
    } cases[] = {
        {"TESTSELECT _A\n", "selected 5100 2"},
        {"TESTSELECT  " + first + " " + first + "  \n", "Select objects: " + first + "\n1 found\nSelect objects: " + first + "\n1 found\nSelect objects: \nselected 5100 1"},
        {"TESTSELECT  ALL \n", "selected 5100 2"},
        {"TESTSELECT  L \n", "selected 5100 1"},
        {"TESTSELECT  W -1,-1 11,1 \n", "1 found\nSelect objects: \nselected 5100 1"},
        {"TESTSELECT  \n", "selected -5001 0"},
        {"TESTSELECT  ^C\n", "selected -5002 0"},
        {"TESTSELECT _:$ " + second + " \n", "Pick some: " + second + "\n1 found\nPick some: \nselected 5100 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        std::string t = run(c.input);
        EXPECT_NE(t.find(c.expect), std::string::npos) << t;
    }
}

TEST_F(Prompts, SelectionSetCalls)
{
    ads_name ss, result;
    ASSERT_EQ(acedSSAdd(nullptr, nullptr, ss), RTNORM);
    // Starting at -1 shows that the 0 below was written by the call.
    int32_t n = -1;
    EXPECT_EQ(acedSSLength(ss, &n), RTNORM);
    EXPECT_EQ(n, 0);
    ads_name en;
    acdbGetAdsName(en, vt::host::CurrentSpaceEntities(acDocManager->curDocument()).front());
    EXPECT_EQ(acedSSAdd(en, ss, result), RTNORM);
    EXPECT_EQ(acedSSAdd(en, ss, result), RTNORM); // once only
    EXPECT_EQ(acedSSLength(ss, &n), RTNORM);
    EXPECT_EQ(n, 1);
    ads_name back;
    EXPECT_EQ(acedSSName(ss, 0, back), RTNORM);
    // Indexes start at 0, so 1 is already past the end of a set of one.
    EXPECT_EQ(acedSSName(ss, 1, back), RTERROR);
    EXPECT_EQ(acedSSFree(ss), RTNORM);
    EXPECT_EQ(acedSSLength(ss, &n), RTERROR);
}

TEST_F(Prompts, SystemVariables)
{
    resbuf rb;
    struct Case {
        const char* name;
        int type;
    } cases[] = {{"DBMOD", RTSHORT},   {"dwgname", RTSTR},  {"SAVETIME", RTSHORT}, {"VIEWCTR", RTPOINT},
                 {"VIEWSIZE", RTREAL}, {"OSMODE", RTSHORT}, {"DIMSCALE", RTREAL},  {"TILEMODE", RTSHORT}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(acedGetVar(c.name, &rb), RTNORM);
        EXPECT_EQ(rb.restype, c.type);
        // The string of an RTSTR result belongs to the caller, who must free it.
        if (rb.restype == RTSTR) acad_free(rb.resval.rstring);
    }
    EXPECT_EQ(acedGetVar("NOSUCHVAR", &rb), RTERROR);
    resbuf set;
    set.restype = RTSHORT;
    set.resval.rint = 0;
    EXPECT_EQ(acedSetVar("OSMODE", &set), RTNORM);
    ASSERT_EQ(acedGetVar("OSMODE", &rb), RTNORM);
    EXPECT_EQ(rb.resval.rint, 0);
    // The value has the type that DBMOD itself reports, RTSHORT, so the refusal is not about a
    // wrong type.
    EXPECT_EQ(acedSetVar("DBMOD", &set), RTERROR) << "read only";
    // The window is 8 wide and 6 high, with its centre at 4,3. VIEWSIZE is the height of the view,
    // so 6 holds as long as the view is at least as wide as 4:3.
    run("ZOOM W 0,0 8,6\n");
    ASSERT_EQ(acedGetVar("VIEWSIZE", &rb), RTNORM);
    EXPECT_DOUBLE_EQ(rb.resval.rreal, 6.0);
    ASSERT_EQ(acedGetVar("VIEWCTR", &rb), RTNORM);
    EXPECT_DOUBLE_EQ(rb.resval.rpoint[0], 4.0);
    EXPECT_DOUBLE_EQ(rb.resval.rpoint[1], 3.0);
    // 2X magnifies twofold, which halves the height from 6 to 3.
    run("ZOOM 2X\n");
    ASSERT_EQ(acedGetVar("VIEWSIZE", &rb), RTNORM);
    EXPECT_DOUBLE_EQ(rb.resval.rreal, 3.0);
}

TEST_F(Prompts, PrintingHasNoLengthLimit)
{
    std::string big(5000, 'y');
    // Drops what the setup printed, so that the comparison below can be exact. The newline that
    // opens the format does not appear in the expected text.
    host.takeTranscript();
    acutPrintf("\n%s|%d", big.c_str(), 7);
    EXPECT_EQ(host.takeTranscript(), big + "|7");
}

TEST_F(Prompts, GraphicsRequests)
{
    ads_point a = {0, 0, 0}, b = {1, 1, 0};
    acedGrDraw(a, b, 1, 0);
    // The same vector drawn again counts again, and REDRAW clears both.
    acedGrDraw(a, b, 1, 0);
    EXPECT_EQ(host.temporaryVectors(), 2);
    run("REDRAW\n");
    EXPECT_EQ(host.temporaryVectors(), 0);
    acedGrText(-1, "QRV Project: Demo", 1);
    EXPECT_EQ(host.statusLine(), "QRV Project: Demo");
    host.takeTranscript();
    acedHelp("QRVHelpfile.chm", "", 0);
    EXPECT_EQ(host.takeTranscript(), "Help: QRVHelpfile.chm\n");
    host.feed("");
}

TEST_F(Prompts, GrReadAnswersScriptedEvents)
{
    // A script answer stands for one event: a coordinate pair is a pick, K13 the key with code 13,
    // rclick a right click. An empty or unknown word is an error, not a cancel.
    struct Case {
        const char* answer;
        int rc;
        int type;
        short restype;
        double value; // x of a point, or the short
    } cases[] = {
        {"2.5,4", RTNORM, 3, RT3DPOINT, 2.5},
        {"K13", RTNORM, 2, RTSHORT, 13},
        {"rclick", RTNORM, 25, RTSHORT, 0},
        {"^C", RTCAN, -1, -1, 0},
        {"", RTERROR, -1, -1, 0},
        {"wiggle", RTERROR, -1, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        UiScript ui;
        ui.commandPrompt(Kind::Event, "", c.answer);
        // Both outputs start at -1, and the rows that fail expect -1 again: a failed read leaves
        // them untouched.
        int type = -1;
        resbuf rb;
        rb.restype = -1;
        EXPECT_EQ(acedGrRead(1, &type, &rb), c.rc);
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(rb.restype, c.restype);
        if (c.restype == RT3DPOINT) {
            EXPECT_EQ(rb.resval.rpoint[0], c.value);
        } else if (c.restype == RTSHORT) {
            EXPECT_EQ(rb.resval.rint, static_cast<short>(c.value));
        }
    }
    int type = 0;
    // No script is alive here, so RTERROR comes from the null result and not from an answer.
    EXPECT_EQ(acedGrRead(1, &type, nullptr), RTERROR);
}

} // namespace
