// SpecFixture.h: the association dialog's surroundings in a test: the server's resources, a
// specification folder (also the database's folder) and an input folder of documents, a
// recording viewer and a recording editor in the class table, and the scripted user interface.
//
// The viewer records every call; SaveIntermediate writes "intermediate of <shown document>"
// to the path it is given and answers TRUE, or FALSE when the path's folder is missing. The
// editor's factory hands out an editor that records its calls; `editorFails` makes RunEditor
// fail with E_FAIL.
#pragma once

#include "platform/com/bstr.h"
#include "platform/win32/path_map.h"
#include "plugin/CRegVal.h"
#include "specserver/CReImportDlg.h"
#include "specserver/CSpecDatabase.h"
#include "specserver/CSpecSelectDlg.h"
#include "testing/RecordingDispatch.h"
#include "testing/TempDir.h"
#include "testing/UiScript.h"

#include "platform/mfc/afxwin.h"
#include "platform/win32/resources.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace vt::specserver::testing {

// {4CB3EBBD-FF93-4901-A92F-2FED2664F970}
inline const CLSID kViewerClsid = {0x4CB3EBBD, 0xFF93, 0x4901, {0xA9, 0x2F, 0x2F, 0xED, 0x26, 0x64, 0xF9, 0x70}};

class SpecFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        module = vt::win32::LoadResourceModuleFile(
            std::string(std::getenv("VT_SOURCE_DIR")) + "/specserver/resources/Clausewell.rc", &error);
        ASSERT_NE(module, nullptr) << error;
        previous = AfxGetResourceHandle();
        AfxSetResourceHandle(module);
        ::mkdir(dir.file("specs").c_str(), 0755);
        ::mkdir(dir.file("input").c_str(), 0755);
        specs = dir.windows("specs");
        input = dir.windows("input");
        CRegVal::WriteValue(HKEY_LOCAL_MACHINE, QRV_REGISTRY_KEY, "SSELOCATION", specs.c_str(), 0, TRUE);
        viewer = std::make_unique<vt::testing::RecordingClass>(kViewerClsid, [this] {
            return static_cast<IUnknown*>(new vt::testing::RecordingDispatch({}, &viewerLog, [this](auto& c, VARIANT* r, EXCEPINFO*) {
                return ViewerAnswer(c, r);
            }));
        });
        editor = std::make_unique<vt::testing::RecordingClass>(CLSID_SpecDocEditor, [this] {
            return static_cast<IUnknown*>(new vt::testing::RecordingDispatch(
                {IID_SpecDocEditorFactory}, &editorLog, [this](auto& c, VARIANT* r, EXCEPINFO*) {
                    if (c.id == 1 && r) { // GetEditor
                        r->vt = VT_DISPATCH;
                        r->pdispVal = new vt::testing::RecordingDispatch(
                            {IID_SpecDocEditor}, &editorLog, [this](auto& call, VARIANT*, EXCEPINFO*) {
                                return call.id == 1 && editorFails ? E_FAIL : S_OK;
                            });
                    }
                    return S_OK;
                }));
        });
    }
    void TearDown() override
    {
        SpecDatabaseDelete();
        viewer.reset();
        editor.reset();
        AfxSetResourceHandle(previous);
        ::FreeResourceModule(module);
        CWnd::DeleteTempMap();
        EXPECT_EQ(vt::win32::WindowCount(), 0u) << "a window was left over";
    }

    HRESULT ViewerAnswer(const vt::testing::RecordedCall& c, VARIANT* r)
    {
        if (c.id == 23 && (c.flags & DISPATCH_PROPERTYPUT) && !c.args.empty())
            shown = c.args[0];
        if (c.id == 82 && r && !c.args.empty()) {
            std::string posix;
            bool written = false;
            if (vt::win32::MapWindowsPath(c.args[0], posix)) {
                std::ofstream out(posix, std::ios::binary);
                out << "intermediate of " << shown;
                written = static_cast<bool>(out);
            }
            r->vt = VT_BOOL;
            r->boolVal = written ? VARIANT_TRUE : 0;
        }
        return S_OK;
    }

    // A document in the input folder.
    void Document(const std::string& name) { vt::testing::WriteFileBytes(dir.file("input/" + name), "{\\rtf1 " + name + "}"); }
    // An intermediate file in the specification folder.
    void Intermediate(const std::string& name) { vt::testing::WriteFileBytes(dir.file("specs/" + name), "sse"); }

    // A dialog object as the client fills it: database object, folders, worksheet W1.
    std::unique_ptr<CSpecSelectDlg> Dialog(bool withDatabase = true)
    {
        auto d = std::make_unique<CSpecSelectDlg>();
        if (withDatabase)
            d->initQRVDBase();
        d->SetSSELocation(specs.c_str());
        d->SetRTFLocation(input.c_str());
        d->PutWorkSheetId("W1");
        d->SetMenuText("Doors");
        d->SetCurrentProjectId("7");
        d->SetProjectName("Tower");
        d->SetProjectType("Office");
        return d;
    }
    // The database's file names for W1, in order (the dialog's database object).
    std::vector<std::string> Stored(const char* sheet = "W1")
    {
        std::vector<std::string> out;
        CSpecDatabase* spec = SpecDatabaseGet();
        if (!spec || !spec->db.IsOpen())
            return out;
        CQrvSpecFileArray files;
        spec->db.SheetSpecFilesGet(sheet, files);
        for (INT_PTR i = 0; i < files.GetSize(); ++i)
            out.push_back(files[i]->Pathname.str());
        SpecFileArrayFree(files);
        return out;
    }
    // A text a member answered, freed.
    static std::string Take(BSTR text)
    {
        std::string s = vt::com::BstrToUtf8(text);
        SysFreeString(text);
        return s;
    }
    static std::vector<std::string> Items(const CListBox& list)
    {
        std::vector<std::string> out;
        for (int i = 0; i < list.GetCount(); ++i) {
            CString t;
            list.GetText(i, t);
            out.push_back(t.str());
        }
        return out;
    }
    // Selects an item of a list box as the user would: the box changes, the dialog hears of it.
    static void Select(CSpecSelectDlg& d, CListBox& list, int index)
    {
        list.SetCurSel(index);
        d.SendMessage(WM_COMMAND, MAKEWPARAM(list.GetDlgCtrlID(), LBN_SELCHANGE), reinterpret_cast<LPARAM>(list.m_hWnd));
    }
    static void Click(CWnd& button) { button.SendMessage(BM_CLICK); }
    // The database file is made the first time (the user agrees).
    void ExpectNewDatabase() { ui.messageBox("does not exist.  Do you want to create it?", IDYES); }
    void OnDialog(std::function<void(CSpecSelectDlg&)> act)
    {
        ui.dialogAs<CSpecSelectDlg>(8000, "Spec to WorkSheet Association", std::move(act));
    }

    vt::testing::TempDir dir;
    std::string specs, input;
    HINSTANCE module = nullptr, previous = nullptr;
    std::vector<std::string> viewerLog, editorLog;
    std::string shown;
    bool editorFails = false;
    std::unique_ptr<vt::testing::RecordingClass> viewer, editor;
    vt::testing::UiScript ui;
};

} // namespace vt::specserver::testing
