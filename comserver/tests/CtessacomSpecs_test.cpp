// CtessacomSpecs_test.cpp: Tessacom's specification client: made when the server starts a
// session, handed to the project it opens, and sending the schedule text of the open
// project's worksheet to the dialog; from the open project's worksheets window it runs the
// registered specification server's dialog, whose added document the database then links.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "comserver/tests/TessacomFixture.h"
#include "datastore/CQrvDBaseVrell.h"
#include "plugin/CSpecInterFace.h"
#include "plugin/tests/WorksheetSpecsRoad.h"
#include "testing/RecordingDispatch.h"

namespace {

const CLSID kDialogFactoryClsid = {0xDB1ED9D5, 0xDFDA, 0x4FE1, {0xB8, 0xCA, 0x21, 0xF0, 0xD8, 0xA1, 0x46, 0xE6}};
const IID kDialogFactoryIid = {0xBE9BFA54, 0x80AB, 0x4F28, {0x94, 0x1E, 0xFA, 0x29, 0x94, 0x70, 0x4B, 0x60}};
const IID kDialogIid = {0x646ABC9E, 0xA42B, 0x4CC1, {0x97, 0xE7, 0x4A, 0xDA, 0x8C, 0x43, 0x31, 0x2E}};

class TessacomSpecs : public vt::testing::TessacomFixture {};

TEST_F(TessacomSpecs, TheOpenProjectGetsTheClientWhichSendsItsWorksheetsScheduleText)
{
    std::string id = StoredProject("Harbour");
    ExpectProgress();
    ASSERT_TRUE(app->OpenProject(id.c_str()));
    ASSERT_NE(app->m_project, nullptr);
    auto* client = dynamic_cast<CSpecInterFace*>(app->m_project->m_specInterface);
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(client, app->m_specInterface);
    MakeSheet(app->m_project, "W7", "Frames");

    CRegVal::WriteValue(HKEY_LOCAL_MACHINE, QRV_REGISTRY_KEY, "SSELOCATION", dir.windows("").c_str(), 0, TRUE);
    ui.messageBox("does not exist.  Do you want to create it?", IDYES);
    std::vector<std::string> log;
    vt::testing::RecordingClass dialogs(kDialogFactoryClsid, [&log] {
        return static_cast<IUnknown*>(new vt::testing::RecordingDispatch(
            {kDialogFactoryIid}, &log, [&log](const vt::testing::RecordedCall& c, VARIANT* r, EXCEPINFO*) {
                if (c.id == 1 && r) {
                    r->vt = VT_DISPATCH;
                    r->pdispVal = new vt::testing::RecordingDispatch({kDialogIid}, &log);
                }
                return S_OK;
            }));
    });
    app->m_project->m_specInterface->EditWorksheetSpecs("Frames", "W7", id.c_str(), "Harbour", "", id.c_str());
    auto sent = std::find_if(log.begin(), log.end(), [](const std::string& l) { return l.rfind("16(", 0) == 0; });
    ASSERT_NE(sent, log.end());
    EXPECT_NE(sent->find("Frames SCHEDULE~~T"), std::string::npos) << *sent;
    EXPECT_EQ(log.back(), "14()");
}

// The project the user picked opened; its worksheets window shown (as IDoorway's WorkSheetTree
// shows it); the "Paint" row's menu, "Edit Local Specifications": Tessacom's own client runs
// the registered server's dialog, the user adds a document and clicks OK, and the
// specification database links it to the worksheet.
TEST_F(TessacomSpecs, TheOpenProjectsWorksheetMenuRunsTheRegisteredDialogAndTheAddedDocumentIsLinked)
{
    const vt::testing::SpecFolders folders = vt::testing::SpecRoadSetUp(dir, "Paint.rtf", "Two coats, eggshell.");
    PickProject(StoredProject("Harbour"));
    ASSERT_TRUE(app->OpenSelectedProject());
    app->ShowCommand(cmdPanelWorksheets);
    vt::testing::SpecDialogSeen seen;
    CQrvDlgAdv* worksheets = app->m_project->Panel(PanelIndex(cmdPanelWorksheets));
    ASSERT_TRUE(vt::testing::EditLocalSpecsFromWorksheetsWindow(ui, worksheets, "Finishes", "Paint", "Paint.rtf", seen,
                                                                 "tessacom-spec-dialog-after-add"));
    EXPECT_EQ(seen.menus, (std::vector<std::string>{"Required|Edit Local Specifications"}));
    EXPECT_EQ(seen.caption, "Paint");
    EXPECT_EQ(seen.available, (std::vector<std::string>{"Paint.rtf"}));
    EXPECT_EQ(seen.associatedAfter, (std::vector<std::string>{"Paint.sse"}));
    EXPECT_EQ(vt::testing::LinkedSpecFiles(folders, "W3"), (std::vector<std::string>{"Paint.sse"}));
    EXPECT_EQ(vt::testing::FileText(folders.specsPosix + "/Paint.sse"), "Two coats, eggshell.\r\n");
    CoFreeUnusedLibraries();
}

} // namespace
