// CSpecInterFace_test.cpp: the specification client: the dialog exchange's calls and arguments
// in order against a recording dialog factory, the database that must open first, the editor
// opened only for a file the dialog names, the schedule text of a worksheet the project knows,
// a failing call ending the request quietly; and one request against the real server library.
#include "plugin/CSpecInterFace.h"

#include "coordination/tests/CoordFixture.h"
#include "datastore/CQrvDBaseVrell.h"
#include "platform/com/ServerRegistration.h"
#include "platform/com/bstr.h"
#include "platform/com/runtime.h"
#include "platform/win32/ctl_listbox.h"
#include "plugin/CRegVal.h"
#include "testing/RecordingDispatch.h"
#include "testing/TempDir.h"
#include "testing/UiScript.h"

#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Names = std::vector<std::string>;

// The recording objects are registered under the class and interface ids the client asks for, so
// the client creates them through COM as it would the real server.
const CLSID kDialogFactoryClsid = {0xDB1ED9D5, 0xDFDA, 0x4FE1, {0xB8, 0xCA, 0x21, 0xF0, 0xD8, 0xA1, 0x46, 0xE6}};
const IID kDialogFactoryIid = {0xBE9BFA54, 0x80AB, 0x4F28, {0x94, 0x1E, 0xFA, 0x29, 0x94, 0x70, 0x4B, 0x60}};
const IID kDialogIid = {0x646ABC9E, 0xA42B, 0x4CC1, {0x97, 0xE7, 0x4A, 0xDA, 0x8C, 0x43, 0x31, 0x2E}};
const CLSID kEditorClsid = {0x6F2201A7, 0xFDA0, 0x4ABF, {0xBE, 0x58, 0x90, 0x84, 0xFA, 0xCE, 0x63, 0x8D}};
const IID kEditorFactoryIid = {0x3FE18CD7, 0x3C78, 0x49BB, {0x80, 0x38, 0x3B, 0x75, 0x26, 0x4E, 0x43, 0xA9}};
const IID kEditorIid = {0xE6695CF7, 0x2BFD, 0x4B81, {0x97, 0xE2, 0x7A, 0x54, 0x8F, 0x47, 0x3C, 0x6F}};

// The client takes a plain function to find the project, and such a function cannot carry a
// fixture with it, so the project passes through this global.
CQrvProject* g_project = nullptr;
CQrvProject* CurrentProject() { return g_project; }

class SpecClientTest : public vt::testing::CoordFixture {
protected:
    void SetUp() override
    {
        CoordFixture::SetUp();
        ::mkdir(dir.file("specs").c_str(), 0755);
        specs = dir.windows("specs");
        // The folder in which the client looks for its database; both folders also reach the
        // dialog as properties 2 and 3.
        CRegVal::WriteValue(HKEY_LOCAL_MACHINE, QRV_REGISTRY_KEY, "SSELOCATION", specs.c_str(), 0, TRUE);
        CRegVal::WriteValue(HKEY_LOCAL_MACHINE, QRV_REGISTRY_KEY, "RTFLOCATION", "C:\\Docs", 0, TRUE);
        // Each creation makes a new factory. Nothing here keeps it: the client's release must
        // destroy it, which TearDown checks.
        dialogs = std::make_unique<vt::testing::RecordingClass>(kDialogFactoryClsid, [this] {
            return static_cast<IUnknown*>(new vt::testing::RecordingDispatch(
                {kDialogFactoryIid}, &log, [this](const vt::testing::RecordedCall& c, VARIANT* r, EXCEPINFO*) {
                    if (c.id == 1 && r) {
                        r->vt = VT_DISPATCH;
                        // The new object goes to the caller with its reference. It writes to the
                        // same log as the factory, so the leading "1()" in the expected lists is
                        // the factory's call.
                        r->pdispVal = new vt::testing::RecordingDispatch({kDialogIid}, &log, [this](auto& call, VARIANT* rr, EXCEPINFO*) {
                            return DialogAnswer(call, rr);
                        });
                    }
                    return S_OK;
                }));
        });
        // Built like the dialog factory but with a log of its own, so a test can tell at once
        // whether the editor was touched.
        editors = std::make_unique<vt::testing::RecordingClass>(kEditorClsid, [this] {
            return static_cast<IUnknown*>(new vt::testing::RecordingDispatch(
                {kEditorFactoryIid}, &editorLog, [this](const vt::testing::RecordedCall& c, VARIANT* r, EXCEPINFO*) {
                    if (c.id == 1 && r) {
                        r->vt = VT_DISPATCH;
                        r->pdispVal = new vt::testing::RecordingDispatch({kEditorIid}, &editorLog);
                    }
                    return S_OK;
                }));
        });
    }
    void TearDown() override
    {
        g_project = nullptr;
        // The classes go first, so that the count below is not raised by anything they hold.
        dialogs.reset();
        editors.reset();
        EXPECT_EQ(vt::testing::RecordingDispatch::Alive(), 0) << "every object released";
        CoordFixture::TearDown();
    }
    // Answers for the dialog object. A call is already in the log when it gets here, so a call
    // made to fail still appears there.
    HRESULT DialogAnswer(const vt::testing::RecordedCall& c, VARIANT* r)
    {
        if (c.id == failOn)
            return E_FAIL;
        if (c.id == 4 && r) { // ShowDialog
            r->vt = VT_I2;
            r->iVal = status;
        }
        if (c.id == 13 && r) { // GetSelectedFile
            r->vt = VT_BSTR;
            // The string is allocated for the caller, who has to free it.
            r->bstrVal = vt::com::Utf8ToBstr("C:\\Specs\\Doors.sse");
        }
        return S_OK;
    }
    // The worksheet's files as the server stored them (making the database file).
    void Link(const char* sheet, std::vector<const char*> names)
    {
        CQrvDBaseVrell db;
        // Open asks before it makes a missing database, so the answer has to be ready first.
        ui.messageBox("does not exist.  Do you want to create it?", IDYES);
        ASSERT_TRUE(db.Open((specs + "\\VrellDBase.vrdb").c_str()));
        CQrvSpecSheet s;
        s.SheetID = sheet;
        for (const char* n : names) {
            CString id;
            ASSERT_TRUE(db.DBIDAlloc(id));
            CQrvSpecFile f;
            f.FileDBID = id;
            f.Pathname = n;
            db.SpecFilePut(f);
            s.FileAdd(id);
        }
        // Comes after the loop, because the stored sheet must already hold the ids of its files.
        db.SpecSheetPut(s);
    }
    // Starts a request with fixed texts that are easy to find in the logs: Doors arrives in call
    // 12, the sheet in 8, Tower in 10 and Office in 11.
    CString Edit(CSpecInterFace& client, const char* sheet = "W1")
    {
        return client.EditWorksheetSpecs("Doors", sheet, "P1", "Tower", "Office", "P1");
    }

    std::string specs;
    std::vector<std::string> log, editorLog;
    // What ShowDialog answers. The tests open no editor with 0 and open it with 666.
    short status = 0;
    // The id of the call that shall fail; -1 matches none of the calls made here.
    DISPID failOn = -1;
    std::unique_ptr<vt::testing::RecordingClass> dialogs, editors;
};

TEST_F(SpecClientTest, DrivesTheDialogWithTheWorksheetsFilesInTheServersOrder)
{
    Link("W1", {"a.sse", "b.sse"});
    CSpecInterFace client;
    EXPECT_STREQ(Edit(client), "");
    // The files come one by one in call 5, then the folders and the worksheet's texts, and call 4
    // shows the dialog once all of it is set. Call 14 follows after the dialog has closed.
    EXPECT_EQ(log, (Names{"1()", "15()", "5(a.sse)", "5(b.sse)", "put 3(C:\\Docs)", "put 2(" + specs + ")", "9(P1)",
                          "10(Tower)", "11(Office)", "12(Doors)", "8(W1)", "4()", "14()"}));
    EXPECT_TRUE(editorLog.empty()) << "status 0 opens no editor";
    EXPECT_STREQ(client.m_unused, "");
}

TEST_F(SpecClientTest, AWorksheetWithoutFilesStillOpensTheDialog)
{
    // The files belong to W2 while the request is for W1. The database therefore exists, but no
    // call 5 appears.
    Link("W2", {"a.sse"});
    CSpecInterFace client;
    Edit(client);
    EXPECT_EQ(log, (Names{"1()", "15()", "put 3(C:\\Docs)", "put 2(" + specs + ")", "9(P1)", "10(Tower)", "11(Office)",
                          "12(Doors)", "8(W1)", "4()", "14()"}));
}

TEST_F(SpecClientTest, WithoutTheDatabaseNoDialogRuns)
{
    // The user declines to create the database, and the client gives up before it even creates the
    // factory.
    ui.messageBox("does not exist.  Do you want to create it?", IDNO);
    CSpecInterFace client;
    EXPECT_STREQ(Edit(client), "");
    EXPECT_TRUE(log.empty());
}

TEST_F(SpecClientTest, TheDatabaseIsLookedForInTheFolderWithOneSeparator)
{
    struct Case {
        const char* id;
        const char* folder; // null: SSELOCATION unset
        // A regular expression inside a C++ string, so one backslash of the path is written as
        // four. The last two cases share a pattern, since a folder that already ends in a
        // separator must not get a second one.
        std::string pattern;
    } cases[] = {
        {"unset", nullptr, "C:\\\\Program Files\\\\Qorvane\\\\TESSAPLAN\\\\SpecDb\\\\VrellDBase\\.vrdb\\)\""},
        {"without separator", "D:\\Specs", "\"D:\\\\Specs\\\\VrellDBase\\.vrdb\""},
        {"with separator", "D:\\Specs\\", "\"D:\\\\Specs\\\\VrellDBase\\.vrdb\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        HKEY key = nullptr;
        // SetUp has stored a folder, so it is removed first; otherwise the "unset" case would find
        // it.
        if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, QRV_REGISTRY_KEY, 0, KEY_WRITE, &key) == ERROR_SUCCESS) {
            RegDeleteValue(key, "SSELOCATION");
            RegCloseKey(key);
        }
        if (c.folder)
            CRegVal::WriteValue(HKEY_LOCAL_MACHINE, QRV_REGISTRY_KEY, "SSELOCATION", c.folder, 0, TRUE);
        // Answering No keeps each round from creating a database that the next one would find.
        ui.messageBoxMatching(c.pattern + "\n does not exist", IDNO);
        CSpecInterFace client;
        Edit(client);
    }
    EXPECT_TRUE(log.empty());
}

TEST_F(SpecClientTest, AFileTheDialogNamesOpensInTheEditor)
{
    Link("W1", {});
    status = 666;
    CSpecInterFace client;
    EXPECT_STREQ(Edit(client), "");
    ASSERT_GE(log.size(), 3u);
    // Call 13 asks for the selected file and appears only with this status; in the test with
    // status 0 the log ends at 14.
    EXPECT_EQ(Names(log.end() - 3, log.end()), (Names{"4()", "14()", "13()"}));
    // Factory and editor share this log. The first "1()" must be the factory's, since the editor
    // object comes out of it. The file is opened before the texts are passed.
    EXPECT_EQ(editorLog, (Names{"1()", "2(C:\\Specs\\Doors.sse)", "5(P1)", "6(Tower)", "10(W1)", "7(Office)", "11(P1)",
                                "1()"}));
}

TEST_F(SpecClientTest, SendsTheScheduleTextOnlyForAWorksheetTheProjectKnows)
{
    Link("W1", {});
    CQrvProject* p = MakeProject();
    MakeSheet(p, "W1", "Doors");
    g_project = p;
    // The function is asked for the project. The tests above that compare the whole log build the
    // client without it, and no call 16 appears there.
    CSpecInterFace client(&CurrentProject);
    Edit(client, "W1");
    // Searching backwards from position 0 tests just the start of the entry, so a "16(" inside an
    // argument does not count.
    auto sent = std::find_if(log.begin(), log.end(), [](const std::string& l) { return l.rfind("16(", 0) == 0; });
    ASSERT_NE(sent, log.end());
    EXPECT_NE(sent->find("Doors SCHEDULE~~T"), std::string::npos) << *sent;
    EXPECT_EQ(*(sent + 1), "4()") << "just before the dialog runs";

    // The second request writes to the same log, and the entry of the first would be found again.
    log.clear();
    Edit(client, "W9");
    EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const std::string& l) { return l.rfind("16(", 0) == 0; }), 0);
    EXPECT_NE(std::find(log.begin(), log.end(), "4()"), log.end()) << "the dialog still runs";
}

TEST_F(SpecClientTest, AFailingCallEndsTheRequestQuietly)
{
    Link("W1", {"a.sse"});
    // With this status a working ShowDialog would lead to the editor, so an empty editor log shows
    // that the failure stopped the request.
    status = 666;
    failOn = 4; // ShowDialog
    CSpecInterFace client;
    EXPECT_STREQ(Edit(client), "");
    // Neither 14 nor 13 follows: the failing call is the last one made.
    EXPECT_EQ(log.back(), "4()");
    EXPECT_TRUE(editorLog.empty());
    dialogs.reset(); // no server at all: the request ends as quietly
    log.clear();
    Edit(client);
    EXPECT_TRUE(log.empty());
}

TEST_F(SpecClientTest, AgainstTheServerLibraryTheDialogShowsTheWorksheet)
{
    // The recording class has to go first so that creating the dialog factory reaches the real
    // library.
    dialogs.reset();
    ASSERT_EQ(vt::com::RunServerRegistration(VT_CLAUSEWELL, false), S_OK);
    Link("W1", {"Hinges.sse"});
    CString menu;
    std::string listed;
    ui.dialog(8000, "Spec to WorkSheet Association", [&](const vt::win32::ModalDialogRequest& r) {
        char text[256] = {};
        ::GetDlgItemText(r.window, 8000, text, sizeof text);
        // Copied before the next message, which uses the same buffer again.
        menu = text;
        ::SendDlgItemMessage(r.window, 229, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(text));
        listed = text;
        ::SendMessage(::GetDlgItem(r.window, IDOK), BM_CLICK, 0, 0);
    });
    CSpecInterFace client;
    EXPECT_STREQ(Edit(client), "");
    EXPECT_STREQ(menu, "Doors");
    EXPECT_EQ(listed, "Hinges.sse");
    EXPECT_TRUE(editorLog.empty());
    // Lets COM unload server libraries that have no live objects left, so the real one does not
    // linger into other tests.
    CoFreeUnusedLibraries();
}

} // namespace
