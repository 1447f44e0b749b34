// ArxDbgUtilsAcadUi_test.cpp: status reports, picking one entity, queuing a command and reading
// a real system variable.
#include "cad/AcadUtils/ArxDbgUtils.h"

#include "cad/tests/DrawingHost.h"
#include "platform/arx/AcDbEntity.h"
#include "platform/host/AcEdCommandStack.h"
#include "platform/host/HostImpl.h"
#include "platform/host/aced.h"
#include "testing/UiScript.h"

namespace {

using Kind = vt::win32::CommandPromptKind;
using vt::testing::UiScript;

// Checks the helpers that talk to the user or the command line, by capturing what is printed and
// scripting the answers to prompts and message boxes. Picking returns an open entity that the
// caller must close, or null with a message. The queuing test registers two commands of its own
// and records the order in which they run.
class UtilsUiTest : public DrawingHost {};

TEST_F(UtilsUiTest, StatusErrorsArePrintedOrShownExceptEOk)
{
    EXPECT_EQ(printed([] { ArxDbgUtils::printStatusError(Acad::eOk); }), "");
    EXPECT_EQ(printed([] { ArxDbgUtils::printStatusError(Acad::eInvalidInput); }), "\nARX ERROR: eInvalidInput");
    UiScript ui;
    ui.messageBox("ARX ERROR: eKeyNotFound", IDOK);
    ArxDbgUtils::alertStatusError(Acad::eOk);
    ArxDbgUtils::alertStatusError(Acad::eKeyNotFound);
    // Two alerts were asked for but one box was shown: eOk is silent.
    ASSERT_EQ(ui.calls().size(), 1u);
}

TEST_F(UtilsUiTest, PickEntityPromptsAndReportsNothingSelected)
{
    run("LINE 0,0 1,0 \n");
    // The line just drawn is the last entity of the space, and its handle is what the script
    // answers with.
    AcDbObjectId id = vt::host::CurrentSpaceEntities(cur()).back();
    CString handle;
    ArxDbgUtils::objectIdToHandleText(id, handle);
    struct Case {
        const char* id;
        const char* prompt;
        const char* shown;  // the prompt the user saw (the host shows it without leading line ends)
        bool cancel;
        const char* printed;
    } cases[] = {
        {"null prompt", nullptr, "Select an entity: ", false, ""},
        {"empty prompt", "", "", false, ""},
        {"own prompt", "Select entity to assign", "Select entity to assign", false, ""},
        {"escape", nullptr, "Select an entity: ", true, "\nNothing selected."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        UiScript ui;
        if (c.cancel)
            ui.cancelCommandPrompt(Kind::Entity, "");
        else
            ui.commandPrompt(Kind::Entity, "", std::string("#") + handle.GetString());
        AcDbEntity* ent = nullptr;
        // The prompt text is left out of the script and compared below, so one script form serves
        // each row.
        std::string out = printed([&] { ent = ArxDbgUtils::pickEntity(c.prompt, AcDb::kForRead); });
        ASSERT_EQ(ui.calls().size(), 1u);
        EXPECT_EQ(ui.calls()[0].text, c.shown);
        EXPECT_EQ(ent != nullptr, !c.cancel);
        if (ent) {
            EXPECT_EQ(ent->objectId(), id);
            // The entity comes back open for read, and closing it is up to the caller.
            ent->close();
        }
        // An empty expected text is found in any output, so this line proves nothing for the
        // successful rows; the check below covers them.
        EXPECT_NE(out.find(c.printed), std::string::npos) << out;
        if (!*c.printed) {
            EXPECT_EQ(out.find("Nothing selected"), std::string::npos) << out;
        }
    }
    // The starting text shows that a cancelled pick leaves the output as it was.
    CString out("unchanged");
    {
        UiScript ui;
        ui.cancelCommandPrompt(Kind::Entity, "Pick");
        EXPECT_FALSE(ArxDbgUtils::pickEntityHandleText("Pick", out));
        EXPECT_STREQ(out, "unchanged");
    }
    UiScript ui;
    ui.commandPrompt(Kind::Entity, "Pick", std::string("#") + handle.GetString());
    EXPECT_TRUE(ArxDbgUtils::pickEntityHandleText("Pick", out));
    EXPECT_EQ(out, handle);
}

// The command callbacks capture nothing, so they record their runs in this shared list, which the
// test clears before use.
std::vector<std::string>& Ran()
{
    static std::vector<std::string> ran;
    return ran;
}

TEST_F(UtilsUiTest, QueuedCommandRunsAfterTheCurrentCommand)
{
    // An empty command adds nothing to the queue.
    ArxDbgUtils::sendCommandToCurrentDocument("", false);
    EXPECT_TRUE(cur()->vtPending().empty());

    Ran().clear();
    acedRegCmds->addCommand("VT_UTILS_TEST", "NoteModified", "NoteModified", ACRX_CMD_MODAL,
                            [] { Ran().push_back("NoteModified"); });
    acedRegCmds->addCommand("VT_UTILS_TEST", "VtSender", "VtSender", ACRX_CMD_MODAL, [] {
        // The call only queues the text, with a line end added to submit it. The text is still
        // pending while VtSender runs, so "VtSender ends" is recorded before "NoteModified".
        ArxDbgUtils::sendCommandToCurrentDocument("_NoteModified", false);
        ASSERT_EQ(acDocManager->curDocument()->vtPending().size(), 1u);
        EXPECT_EQ(acDocManager->curDocument()->vtPending().front().text, "_NoteModified\n");
        Ran().push_back("VtSender ends");
    });
    run("VtSender\n");
    // The commands are taken out again so that they do not stay registered after this test.
    acedRegCmds->removeGroup("VT_UTILS_TEST");
    EXPECT_EQ(Ran(), (std::vector<std::string>{"VtSender ends", "NoteModified"}));
}

TEST_F(UtilsUiTest, RealSystemVariable)
{
    // The value -1 shows that a failed read does not touch the output.
    double v = -1;
    EXPECT_EQ(ArxDbgUtils::getRealSysVar("NOSUCHVARIABLE", v), Acad::eInvalidInput);
    EXPECT_EQ(v, -1);
    EXPECT_EQ(ArxDbgUtils::getRealSysVar("DIMSCALE", v), Acad::eOk);
    EXPECT_EQ(v, curDb()->dimscale());
}

} // namespace
