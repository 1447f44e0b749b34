// WorksheetSpecsRoad.h: what the plug-in's and Tessacom's end-to-end specification tests share:
// the specification server and the document viewer registered from their built libraries, a
// document folder holding one RTF document and an empty specification folder named in the
// settings, a worksheet's row menu in the worksheets window chosen as the user chooses it, the
// association dialog answered by adding that document and OK, and the files the specification
// database then links to a worksheet (read with the test's own copy of the database classes).
#pragma once

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

#include "datastore/CQrvDBaseVrell.h"
#include "platform/com/ServerRegistration.h"
#include "platform/com/runtime.h"
#include "platform/win32/ctl_listbox.h"
#include "platform/win32/display.h"
#include "plugin/CRegVal.h"
#include "testing/TempDir.h"
#include "testing/UiScript.h"
#include "ui/CRGuiLRowDivTree.h"
#include "ui/CRGuiListDivTree.h"
#include "ui/CQrvDlgAdv.h"
#include "ui/tests/UiFixture.h"
#include "widgets/CRGuiRoot.h"

namespace vt::testing {

// The association dialog's template and the controls the user works.
constexpr UINT kSpecDialog = 8000;
constexpr int kSpecAvailable = 228;
constexpr int kSpecAssociated = 229;
constexpr int kSpecAdd = 235;

struct SpecFolders {
    std::string specs; // Windows form
    std::string docs;
    std::string specsPosix;
};

// Registers the server and the viewer, makes "specs" and "docs" under `dir` with `document`
// (an RTF file whose text is `text`) in docs, and names both folders in the settings.
inline SpecFolders SpecRoadSetUp(TempDir& dir, const std::string& document, const std::string& text)
{
    EXPECT_EQ(vt::com::RunServerRegistration(VT_CLAUSEWELL, false), S_OK);
    EXPECT_EQ(vt::com::RunServerRegistration(VT_SPECDOC, false), S_OK);
    ::mkdir(dir.file("specs").c_str(), 0755);
    ::mkdir(dir.file("docs").c_str(), 0755);
    std::ofstream(dir.file("docs/" + document), std::ios::binary)
        << "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 " << text << "\\par}";
    SpecFolders f{dir.windows("specs"), dir.windows("docs"), dir.file("specs")};
    CRegVal::WriteValue(HKEY_LOCAL_MACHINE, QRV_REGISTRY_KEY, "SSELOCATION", f.specs.c_str(), 0, TRUE);
    CRegVal::WriteValue(HKEY_LOCAL_MACHINE, QRV_REGISTRY_KEY, "RTFLOCATION", f.docs.c_str(), 0, TRUE);
    return f;
}

// The row of that caption in the division tree; a collapsed division above it is opened
// first by a click on the division's row, as the user opens it.
inline CRGuiLRowDivTree* DivTreeRow(CRGuiListDivTree* tree, const char* division, const char* caption)
{
    auto find = [tree](const char* text) -> CRGuiLRowDivTree* {
        for (int i = 0; i < tree->GetCount(); ++i)
            if (tree->RowAt(i)->m_caption == text)
                return tree->RowAt(i);
        return nullptr;
    };
    if (CRGuiLRowDivTree* row = find(caption))
        return row;
    CRGuiLRowDivTree* above = find(division);
    if (!above) {
        ADD_FAILURE() << "no division " << division;
        return nullptr;
    }
    RECT r;
    above->GetRect(&r);
    HWND h = above->GetRoot()->m_hWnd;
    vt::win32::test::AdvanceClock(1000);
    vt::win32::test::MouseInput(h, WM_LBUTTONDOWN, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    vt::win32::test::MouseInput(h, WM_LBUTTONUP, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    vt::win32::test::PumpMessages();
    CRGuiLRowDivTree* row = find(caption);
    EXPECT_NE(row, nullptr) << caption << " is not under " << division;
    return row;
}

// A right-click on the row, where the user sees it.
inline void RightClickDivTreeRow(CRGuiLRowDivTree* row)
{
    RECT r;
    row->GetRect(&r);
    HWND h = row->GetRoot()->m_hWnd;
    vt::win32::test::AdvanceClock(1000);
    vt::win32::test::MouseInput(h, WM_RBUTTONDOWN, r.left + 20, (r.top + r.bottom) / 2);
    vt::win32::test::MouseInput(h, WM_RBUTTONUP, r.left + 20, (r.top + r.bottom) / 2);
    vt::win32::test::PumpMessages();
}

inline std::vector<std::string> ListItems(HWND dialog, int id)
{
    std::vector<std::string> out;
    const int n = static_cast<int>(::SendDlgItemMessage(dialog, id, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
        std::string text(static_cast<size_t>(::SendDlgItemMessage(dialog, id, LB_GETTEXTLEN, i, 0)) + 1, '\0');
        ::SendDlgItemMessage(dialog, id, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text.data()));
        text.resize(text.find('\0'));
        out.push_back(text);
    }
    return out;
}

// What the user saw: the row's pop-up menus, and in the association dialog.
struct SpecDialogSeen {
    std::vector<std::string> menus; // each pop-up menu's items, "|"-joined
    std::string caption;            // the worksheet's caption at the top of the dialog
    std::vector<std::string> available, associatedBefore, associatedAfter;
};

// The association dialog as the user answers it: `document` chosen in the documents list,
// Add, then OK. The dialog is kept as <png>.png (in VT_KEEP_PNG when set) after the Add.
inline void AnswerSpecDialogWithAdd(UiScript& ui, const std::string& document, SpecDialogSeen& seen,
                                    const std::string& png)
{
    ui.dialog(kSpecDialog, "Spec to WorkSheet Association", [&seen, document, png](const win32::ModalDialogRequest& r) {
        HWND d = r.window;
        char text[256] = {};
        ::GetDlgItemText(d, 8000, text, sizeof text);
        seen.caption = text;
        seen.available = ListItems(d, kSpecAvailable);
        seen.associatedBefore = ListItems(d, kSpecAssociated);
        const LRESULT at = ::SendDlgItemMessage(d, kSpecAvailable, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                                reinterpret_cast<LPARAM>(document.c_str()));
        ASSERT_NE(at, LB_ERR) << document << " is not offered";
        ::SendDlgItemMessage(d, kSpecAvailable, LB_SETCURSEL, static_cast<WPARAM>(at), 0);
        ::SendMessage(d, WM_COMMAND, MAKEWPARAM(kSpecAvailable, LBN_SELCHANGE),
                      reinterpret_cast<LPARAM>(::GetDlgItem(d, kSpecAvailable)));
        ::SendMessage(::GetDlgItem(d, kSpecAdd), BM_CLICK, 0, 0);
        seen.associatedAfter = ListItems(d, kSpecAssociated);
        vt::win32::test::PumpMessages();
        const char* keep = std::getenv("VT_KEEP_PNG");
        const std::string folder = keep && *keep ? std::string(keep) : ::testing::TempDir();
        EXPECT_TRUE(vt::win32::SaveWindowPng(d, folder + "/" + png + ".png"));
        ::SendMessage(::GetDlgItem(d, IDOK), BM_CLICK, 0, 0);
    });
}

// In the open worksheets window: the worksheet's row under its division, its menu's "Edit Local
// Specifications"; the client's question to make the specification database answered yes; the
// dialog answered with `document` added and OK. False when the window or the row is missing.
inline bool EditLocalSpecsFromWorksheetsWindow(UiScript& ui, CQrvDlgAdv* wnd, const char* division,
                                               const char* worksheet, const std::string& document,
                                               SpecDialogSeen& seen, const std::string& png)
{
    if (!wnd) {
        ADD_FAILURE() << "the worksheets window is not open";
        return false;
    }
    vt::win32::test::PumpMessages();
    CRGuiListDivTree* tree = vt::ui::test::FindWidget<CRGuiListDivTree>(wnd->m_root);
    CRGuiLRowDivTree* row = tree ? DivTreeRow(tree, division, worksheet) : nullptr;
    if (!row)
        return false;
    const size_t before = ui.calls().size();
    ui.menuChoice("Edit Local Specifications");
    ui.messageBox("does not exist.  Do you want to create it?", IDYES);
    AnswerSpecDialogWithAdd(ui, document, seen, png);
    RightClickDivTreeRow(row);
    const std::vector<UiCall> calls = ui.calls();
    for (size_t i = before; i < calls.size(); ++i)
        if (calls[i].kind == "menu")
            seen.menus.push_back(calls[i].text);
    return true;
}

// The files the specification database links to the worksheet, in its order.
inline std::vector<std::string> LinkedSpecFiles(const SpecFolders& f, const char* sheetID)
{
    std::vector<std::string> out;
    CQrvDBaseVrell db;
    if (!db.Open((f.specs + "\\VrellDBase.vrdb").c_str())) {
        ADD_FAILURE() << "no specification database in " << f.specs;
        return out;
    }
    CQrvSpecFileArray files;
    db.SheetSpecFilesGet(sheetID, files);
    for (INT_PTR i = 0; i < files.GetSize(); ++i)
        out.push_back(files[i]->Pathname.str());
    SpecFileArrayFree(files);
    return out;
}

inline std::string FileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

} // namespace vt::testing
