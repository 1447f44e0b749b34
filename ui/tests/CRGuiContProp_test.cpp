// CRGuiContProp_test.cpp: the worksheet page editor in its single-page window on a real
// project database: the buttons' states, Save (to the database, or to a pending transaction
// of an open drawing applied at its save), a save the project refuses, the save question,
// New, Copy, Delete's questions, Restore, the tabs refused while an edit is invalid, the
// application visitors that reach the editor, the bands of its layout, closing the window
// with unsaved edits, a typed value and a reference choice kept for Save through a refresh,
// and a whole edit from a click to the database.
#include "ui/CRGuiContProp.h"
#include "ui/CQrvDlgAdv.h"
#include "ui/CRGuiComboRef.h"
#include "ui/CRGuiListProp.h"
#include "ui/CRGuiLRowProp.h"
#include "ui/CRGuiVisitorQrvAskSave.h"
#include "ui/CRGuiVisitorQrvPageNew.h"
#include "ui/CRGuiVisitorQrvPageSel.h"
#include "ui/tests/UiFixture.h"

#include "coordination/CQrvTrx.h"
#include "coordination/tests/CoordFixture.h"
#include "coordination/tests/WindowProbe.h"
#include "datastore/CQrvEntMap.h"
#include "datastore/CQrvEntityAsn.h"
#include "datastore/CQrvPropDefn.h"
#include "portal/CQrvMem.h"
#include "widgets/CRGuiBtn.h"
#include "widgets/CRGuiCtrl.h"
#include "widgets/CRGuiTabSet.h"

#include "platform/win32/sysparams.h"

#include <functional>
#include <string>
#include <vector>

namespace vt::ui::test {
namespace {

using vt::testing::MakeEntity;

const char* const kSave = "Save changes?";
const char* const kDelete = "Are you sure you wish to delete this page?";
const char* const kDeleteForGood = "Are you sure you wish to PERMANENTLY delete this page?";

CQrvPropDefn* Defn(const char* id, const char* name, int order, int dataType = QRV_DT_STRING)
{
    auto* d = new CQrvPropDefn;
    d->DefID = id;
    d->Name = name;
    d->Order = order;
    d->DataType = dataType;
    return d;
}

class PageEditor : public vt::testing::CoordFixture {
protected:
    void SetUp() override
    {
        vt::testing::CoordFixture::SetUp();
        previous = AfxGetResourceHandle();
        AfxSetResourceHandle(PluginResources());
        CRGuiImgStore::Release();
        p = MakeProject();
        doors = MakeSheet(p, "W1", "Doors");
        auto* mark = Defn("mark", "Mark", 0);
        mark->Mutability = QRV_MU_REQD;
        doors->PropDefnAdd(mark);
        doors->PropDefnAdd(Defn("w", "Width", 1));
        doors->PropDefnAdd(Defn("n", "Count", 2, QRV_DT_INTEGER));
        doors->PropDefnAdd(Defn("f", "Finish", 3));
        ProjDBaseGet()->SheetPut(doors);
        MakeTree(p); // the worksheets window's division tree reads it
    }
    void TearDown() override
    {
        CloseAll();
        vt::win32::SetScreenDpi(96);
        CRGuiImgStore::Release();
        AfxSetResourceHandle(previous);
        vt::testing::CoordFixture::TearDown();
    }

    // A stored page of W1 with the width; with `versions` stored versions of it (by three
    // users an hour apart) when more than 0.
    CQrvSheetPage* StoredPage(const char* width, int versions = 0)
    {
        CQrvSheetPage* page = doors->PageNew(QRV_PAGE_MANUAL);
        doors->PageDefaultsSet(page);
        doors->PageNameInit(page);
        const char* users[] = {"ann", "bob", "cy"};
        for (int i = 0; i < versions; ++i)
            page->PropValSet(*doors->PropDefnGet("w"), std::to_string(30 + 2 * i).c_str(), 0, "",
                             1700000000 + 3600 * i, users[i % 3], i + 1);
        page->PropValGetAdd("w", TRUE)->Value = width;
        EXPECT_TRUE(ProjDBaseGet()->PagePut(page));
        return page;
    }
    // The stored width of the page in the database.
    std::string StoredWidth(const CQrvSheetPage* page)
    {
        CQrvSheetPage stored;
        EXPECT_TRUE(ProjDBaseGet()->PageGet(page->PageDBID, &stored));
        return stored.ValueGet("w").str();
    }

    // A single-page window on the page (or none), as the project opens it.
    CQrvDlgAdv* Open(CQrvSheetPage* page)
    {
        CQrvResourceGuard guard(plugin);
        CQrvDlgAdv* w = CQrvDlgAdv::CreateWorksheet(p, page, nullptr);
        EXPECT_NE(w, nullptr);
        windows.push_back(w->m_hWnd);
        PumpMessages();
        wnd = w;
        editor = static_cast<CRGuiContProp*>(w->m_root->GetChild(0));
        list = editor->GetList();
        return w;
    }
    void CloseAll()
    {
        for (HWND h : windows)
            if (::IsWindow(h))
                ::DestroyWindow(h);
        windows.clear();
        PumpMessages();
    }
    HWND RootWnd() const { return wnd->m_root->m_hWnd; }

    void ClickAt(int x, int y)
    {
        AdvanceClock(1000); // two clicks at one place are two clicks, not a double click
        MouseInput(RootWnd(), WM_LBUTTONDOWN, x, y);
        MouseInput(RootWnd(), WM_LBUTTONUP, x, y);
        PumpMessages();
    }
    void ClickWidget(CRGui* w)
    {
        RECT r;
        w->GetRect(&r);
        ClickAt((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    void Press(int command) { ClickWidget(editor->GetButton(command)); }
    void ClickTab(int index)
    {
        RECT r;
        editor->GetTabs()->GetTabRect(index, &r);
        ClickAt((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    // The row of a definition and its value editor.
    CRGuiLRowProp* Row(const char* defId)
    {
        for (int i = 0; i < list->GetCount(); ++i) {
            CRGuiLRowProp* row = list->RowGet(i);
            if (row && row->PropDefnGet() && row->PropDefnGet()->DefID == defId)
                return row;
        }
        ADD_FAILURE() << "no row for " << defId;
        return nullptr;
    }
    CRGui* Editor(const char* defId) { return Row(defId)->EditorGet(); }
    // Types the text into the definition's field (clicked) and leaves it with Tab.
    void Edit(const char* defId, const char* text)
    {
        ClickWidget(Editor(defId));
        Type(text);
        Key(VK_TAB);
    }
    // "E" enabled or "-" for each button 200 to 211, then "S" shown or "-" for each.
    std::string States()
    {
        std::string enabled, shown;
        for (int cmd = RGC_PROP_SAVE; cmd <= RGC_PROP_VERSNEXT; ++cmd) {
            CRGuiBtn* b = editor->GetButton(cmd);
            enabled += b->m_enabled ? 'E' : '-';
            shown += b->m_visible ? 'S' : '-';
        }
        return enabled + " " + shown;
    }
    // What the project broadcast to its worksheets panel since the last call.
    std::vector<std::string> Broadcasts()
    {
        CQrvDlgAdv* panel = p->Panel(3);
        if (!panel)
            return {};
        vt::testing::ProbePanel* probe = vt::testing::Probe(panel);
        std::vector<std::string> out = probe->visits;
        probe->visits.clear();
        return out;
    }
    void OpenWorksheetsPanel()
    {
        p->DoCommand(cmdPanelWorksheets, nullptr);
        ASSERT_NE(p->Panel(3), nullptr);
    }
    void Keep(const std::string& name) { SavePng(wnd->m_hWnd, name); }

    HINSTANCE previous = nullptr;
    CQrvProject* p = nullptr;
    CQrvSheet* doors = nullptr;
    CQrvDlgAdv* wnd = nullptr;
    CRGuiContProp* editor = nullptr;
    CRGuiListProp* list = nullptr;
    std::vector<HWND> windows;
};

TEST_F(PageEditor, ButtonsFollowTheStateOfThePageShown)
{
    CQrvSheetPage* threeVersions = StoredPage("34", 3);
    ASSERT_EQ(3, threeVersions->Versions.GetSize());
    CQrvSheetPage* deleted = StoredPage("30");
    deleted->DltState = QRV_PAGE_DELETED;
    // Buttons 200 to 211 (Save, Clear, Restore, Schedule, Spec, New, Copy, Delete, Attach,
    // Help, previous and next version): E enabled, then S shown.
    struct Case {
        const char* name;
        std::function<void()> make;
        const char* enabled;
        const char* shown;
    } cases[] = {
        {"unbound", [&] { Open(nullptr); }, "---------EEE", "SS-SSSSSSS--"},
        {"live", [&] { Open(threeVersions); }, "-E-EEEEEEEEE", "SS-SSSSSSS--"},
        {"modified", [&] { Open(threeVersions); Edit("f", "Oak"); }, "EE-EEEEEEEEE", "SS-SSSSSSS--"},
        {"deleted", [&] { Open(deleted); }, "--E----E-EEE", "--SSSSSSSS--"},
        {"history, first version", [&] { Open(threeVersions); ClickTab(1); }, "-E-EEEEEEEEE", "SS---SSSSS-S"},
        {"history, second version", [&] { Open(threeVersions); ClickTab(1); Press(RGC_PROP_VERSNEXT); },
         "-E-EEEEEEEEE", "SS---SSSSSSS"},
        {"history, last version",
         [&] { Open(threeVersions); ClickTab(1); Press(RGC_PROP_VERSNEXT); Press(RGC_PROP_VERSNEXT); },
         "-E-EEEEEEEEE", "SS---SSSSSS-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.make();
        EXPECT_EQ(States(), std::string(c.enabled) + " " + c.shown);
        const std::string name = c.name;
        if (name == "deleted")
            Keep("page-editor-deleted");
        else if (name == "history, second version")
            Keep("page-editor-history");
        else if (name == "live")
            Keep("page-editor-latest");
        CloseAll();
    }
}

// The open drawing C:\a.dwg of the project, with door entity E1 mapped to W1 (Width from
// its property "W") and assigned to the page.
class PageEditorDwg : public PageEditor {
protected:
    void SetUp() override
    {
        PageEditor::SetUp();
        ui.fileDialog("Open/Create an entity mapping file", dir.windows("maps.qrvmap"));
        ui.messageBox("does not exist.  Do you want to create it?", IDYES);
        ASSERT_TRUE(EntMapFileGet()->IsOpen());
        CQrvEntMap map;
        map.MapID = "DOOR";
        auto* wks = new CQrvEntMapWks;
        wks->WksID = "W1";
        wks->ProdType = "DOOR";
        wks->PageAsn = QRV_PAGEASN_SELECT;
        CQrvEntMapProp width;
        width.QrvID = "Width";
        width.CadIDSet("W");
        wks->PropSet(width);
        map.WksAdd(wks);
        ASSERT_TRUE(EntMapFileGet()->MapPut(&map));
        open = Attach(p, "C:\\a.dwg");
        open->OnDwgSave("C:\\a.dwg");
    }
    void Assign(CQrvSheetPage* page, const char* handle)
    {
        CQrvEntityAsn asn;
        asn.DwgDBID = open->GetDwgDBID();
        asn.EntInstID = handle;
        asn.EntMapID = "DOOR";
        asn.SheetID = page->SheetID;
        asn.PageSet(page->PageDBID);
        page->EntityAsnAdd(&asn);
        page->DwgAdd(open->GetDwgDBID());
        ASSERT_TRUE(ProjDBaseGet()->EntityAsnPut(&asn));
    }
    CQrvInterfaceX* open = nullptr;
};

TEST_F(PageEditorDwg, SaveStoresTheEditAtOnceOrWithTheOpenDrawingsSave)
{
    struct Case {
        const char* name;
        bool assigned; // to an entity of the open drawing
    } cases[] = {{"no drawing open", false}, {"an entity of an open drawing", true}};
    OpenWorksheetsPanel();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CQrvSheetPage* page = StoredPage("36");
        if (c.assigned)
            Assign(page, "E1");
        const INT_PTR trxBefore = p->GetTrxMgr()->GetCount();
        Open(page);
        Broadcasts();
        Edit("w", "44");
        EXPECT_TRUE(editor->m_modified);
        EXPECT_TRUE(editor->GetButton(RGC_PROP_SAVE)->m_enabled);
        EXPECT_EQ("36", page->ValueGet("w").str()) << "the edit lives in the editor's copy";

        Press(RGC_PROP_SAVE);
        EXPECT_FALSE(editor->m_modified);
        EXPECT_FALSE(editor->GetButton(RGC_PROP_SAVE)->m_enabled);
        EXPECT_EQ("44", page->ValueGet("w").str()) << "the project's page";
        EXPECT_EQ("44", list->PageGet()->ValueGet("w").str()) << "the editor shows the stored page";
        EXPECT_NE(list->PageGet(), page) << "still its own copy";
        EXPECT_EQ(Broadcasts(), (std::vector<std::string>{"PageChg"}));
        if (c.assigned) {
            ASSERT_EQ(trxBefore + 1, p->GetTrxMgr()->GetCount()) << "kept for the drawing's save";
            EXPECT_EQ("36", StoredWidth(page)) << "not yet in the database";
            CString w;
            ASSERT_TRUE(FactoryOf(open)->entity.GetPropValue("W", w));
            EXPECT_EQ("44", w.str()) << "the entity took the value";
            EXPECT_EQ(1, list->PageGet()->PropValGet("w")->Link) << "and the value is linked to it";
            open->OnDwgSave("C:\\a.dwg");
        } else {
            EXPECT_EQ(trxBefore, p->GetTrxMgr()->GetCount());
        }
        EXPECT_EQ("44", StoredWidth(page));
        CloseAll();
    }
}

TEST_F(PageEditor, ASaveTheProjectRefusesKeepsTheEdits)
{
    // A page the worksheet does not hold: the project cannot store it.
    CQrvSheetPage stray;
    stray.SheetSet(doors);
    stray.PageDBIDSet("P-99");
    stray.Page = 99;
    OpenWorksheetsPanel();
    Open(&stray);
    Broadcasts();
    Edit("w", "44");
    ASSERT_TRUE(editor->m_modified);
    EXPECT_FALSE(editor->Save());
    EXPECT_TRUE(editor->m_modified);
    EXPECT_EQ("44", list->PageGet()->ValueGet("w").str());
    EXPECT_TRUE(Broadcasts().empty());
    vt::testing::UiScript answers;
    answers.messageBox(kSave, IDYES);
    EXPECT_FALSE(editor->AskSave()) << "Yes to a save that fails does not let the caller go on";
}

TEST_F(PageEditor, AskSaveLetsTheCallerGoOnOnlyWithNothingLost)
{
    CQrvSheetPage* page = StoredPage("36");
    struct Case {
        const char* name;
        const char* field;
        const char* typed;
        int answer;           // to "Save changes?"; 0: not asked
        BOOL want;
        const char* stored;   // the database afterwards
        bool stillModified;
    } cases[] = {
        {"unmodified", nullptr, "", 0, TRUE, "36", false},
        {"yes", "w", "41", IDYES, TRUE, "41", false},
        {"no", "w", "42", IDNO, TRUE, "41", true},
        {"cancel", "w", "43", IDCANCEL, FALSE, "41", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open(page);
        if (c.field)
            Edit(c.field, c.typed);
        vt::testing::UiScript answers;
        if (c.answer)
            answers.messageBox(kSave, c.answer);
        EXPECT_EQ(editor->AskSave(), c.want);
        EXPECT_EQ(StoredWidth(page), c.stored);
        EXPECT_EQ(!!editor->m_modified, c.stillModified);
        if (c.field) {
            EXPECT_EQ(list->PageGet()->ValueGet(c.field).str(), c.typed) << "the edits stay in the list";
        }
        CloseAll();
    }

    // A pending edit that is not valid: its own message, and no question.
    Open(page);
    ClickWidget(Editor("n"));
    Type("abc");
    vt::testing::UiScript answers;
    answers.messageBox("Value is not a valid integer number", IDOK);
    EXPECT_FALSE(editor->AskSave());
    EXPECT_EQ(answers.pending(), 0u);
}

TEST_F(PageEditor, NewAndCopyAddStoredPages)
{
    CQrvSheetPage* page = StoredPage("36");
    page->PropValGetAdd("f", TRUE)->Value = "Oak";
    OpenWorksheetsPanel();
    struct Case {
        const char* name;
        int command;
        const char* finish; // of the page added
    } cases[] = {{"new", RGC_PROP_NEW, ""}, {"copy", RGC_PROP_COPY, "Oak"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open(page);
        Broadcasts();
        const int before = doors->PageCount();
        Press(c.command);
        ASSERT_EQ(before + 1, doors->PageCount());
        CQrvSheetPage* added = doors->PageAt(doors->PageCount() - 1);
        for (int i = 0; i < doors->PageCount(); ++i)
            if (doors->PageAt(i)->Page > added->Page)
                added = doors->PageAt(i);
        EXPECT_FALSE(added->PageDBID.IsEmpty()) << "a stored page has its database id";
        CQrvSheetPage stored;
        EXPECT_TRUE(ProjDBaseGet()->PageGet(added->PageDBID, &stored));
        EXPECT_EQ(c.finish, stored.ValueGet("f").str());
        EXPECT_EQ(Broadcasts(), (std::vector<std::string>{"PageAdd"}));
        EXPECT_EQ(list->PageGet()->Page, page->Page) << "a single window keeps its page";
        CloseAll();
    }
}

TEST_F(PageEditorDwg, DeleteAsksThenMarksTheStoredPageDeletedThenRemovesIt)
{
    CQrvSheetPage* plain = StoredPage("36");
    CQrvSheetPage* assigned = StoredPage("38");
    for (const char* handle : {"E1", "E2", "E3"})
        Assign(assigned, handle);
    struct Case {
        const char* name;
        CQrvSheetPage* page;
        int answer;
        const char* question;
        int state; // of the stored page afterwards
    } cases[] = {
        {"no", plain, IDNO, kDelete, QRV_PAGE_LIVE},
        {"cancel", plain, IDCANCEL, kDelete, QRV_PAGE_LIVE},
        {"yes", plain, IDYES, kDelete, QRV_PAGE_DELETED},
        {"deleted page, no", plain, IDNO, kDeleteForGood, QRV_PAGE_DELETED},
        {"deleted page, yes", plain, IDYES, kDeleteForGood, QRV_PAGE_GONE},
        {"assigned entities", assigned, IDYES,
         "Are you sure you wish to delete this page?\nIt has 3 assigned entities that will NOT be deleted",
         QRV_PAGE_DELETED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open(c.page);
        vt::testing::UiScript answers;
        answers.messageBox(c.question, c.answer);
        Press(RGC_PROP_DELETE);
        EXPECT_EQ(answers.pending(), 0u);
        if (std::string(c.question) == kDelete) {
            EXPECT_EQ(answers.calls().back().text.find("PERMANENTLY"), std::string::npos);
        }
        EXPECT_EQ(c.page->DltState, c.state);
        EXPECT_EQ(p->GetPage("W1", c.page->Page), c.page) << "the project's own page was handed over";
        EXPECT_NE(list->PageGet(), nullptr) << "the single window keeps showing its copy";
        CloseAll();
    }
}

TEST_F(PageEditor, RestoreBringsBackTheDeletedPage)
{
    CQrvSheetPage* page = StoredPage("36");
    p->DeletePage(page);
    ASSERT_EQ(QRV_PAGE_DELETED, page->DltState);
    OpenWorksheetsPanel();
    Open(page);
    Broadcasts();
    ASSERT_TRUE(editor->GetButton(RGC_PROP_RESTORE)->m_visible);
    Press(RGC_PROP_RESTORE);
    EXPECT_EQ(QRV_PAGE_LIVE, page->DltState);
    CQrvSheetPage stored;
    ASSERT_TRUE(ProjDBaseGet()->PageGet(page->PageDBID, &stored));
    EXPECT_EQ(QRV_PAGE_LIVE, stored.DltState);
    EXPECT_EQ(Broadcasts(), (std::vector<std::string>{"PageUnDlt"}));
}

// "Restore Deleted Page" is laid out over the inner halves of "Save Changes" and "Clear All
// Fields"; a press where they overlap goes to the button shown: Save or Clear for a live page,
// Restore for a deleted one.
TEST_F(PageEditor, APressWhereTheCommandButtonsOverlapGoesToTheButtonShown)
{
    struct Case {
        const char* name;
        int shown;   // the button under the press
        bool deleted; // the page shown is deleted
    } cases[] = {{"save", RGC_PROP_SAVE, false}, {"clear", RGC_PROP_CLEAR, false}, {"restore", RGC_PROP_RESTORE, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CQrvSheetPage* page = StoredPage("36");
        if (c.deleted) {
            ASSERT_TRUE(p->DeletePage(page));
        }
        Open(page);
        if (!c.deleted)
            Edit("w", "44");
        RECT shown, restore;
        editor->GetButton(c.shown == RGC_PROP_RESTORE ? RGC_PROP_SAVE : c.shown)->GetRect(&shown);
        editor->GetButton(RGC_PROP_RESTORE)->GetRect(&restore);
        RECT overlap;
        ASSERT_TRUE(::IntersectRect(&overlap, &shown, &restore)) << "the buttons overlap";
        ClickAt((overlap.left + overlap.right) / 2, (overlap.top + overlap.bottom) / 2);
        switch (c.shown) {
        case RGC_PROP_SAVE:
            EXPECT_EQ("44", StoredWidth(page));
            EXPECT_FALSE(editor->m_modified);
            break;
        case RGC_PROP_CLEAR:
            EXPECT_EQ("", list->PageGet()->ValueGet("w").str()) << "the fields were cleared";
            EXPECT_EQ("36", StoredWidth(page));
            break;
        default:
            EXPECT_EQ(QRV_PAGE_LIVE, page->DltState);
            break;
        }
        CloseAll();
    }
}

// In the project's worksheets window the editor hears the project's broadcasts: deleting the
// page it shows empties it (the project's own page was handed over, not the copy that the
// broadcast deletes), and restoring shows the page again.
TEST_F(PageEditor, DeleteAndRestoreInTheWorksheetsWindowFollowTheBroadcasts)
{
    CQrvSheetPage* page = StoredPage("36");
    OpenWorksheetsPanel();
    CQrvDlgAdv* panel = p->Panel(3);
    // The window's own page editor, right of its division tree and above the preview.
    std::function<CRGuiContProp*(CRGui*)> find = [&](CRGui* w) -> CRGuiContProp* {
        if (auto* e = dynamic_cast<CRGuiContProp*>(w))
            return e;
        if (auto* c = dynamic_cast<CRGuiCont*>(w))
            for (int i = 0; i < c->GetCount(); ++i)
                if (CRGuiContProp* e = find(c->GetChild(i)))
                    return e;
        return nullptr;
    };
    editor = find(panel->m_root);
    ASSERT_NE(editor, nullptr);
    list = editor->GetList();
    wnd = panel;
    CRGuiVisitorQrvPageSel select(nullptr, page, doors, nullptr);
    panel->m_root->Accept(&select);
    PumpMessages();
    ASSERT_NE(list->PageGet(), nullptr);

    vt::testing::UiScript answers;
    answers.messageBox(kDelete, IDYES);
    Press(RGC_PROP_DELETE);
    EXPECT_EQ(QRV_PAGE_DELETED, page->DltState);
    EXPECT_EQ(list->PageGet(), nullptr) << "the editor showing the page emptied";
    EXPECT_FALSE(editor->GetButton(RGC_PROP_DELETE)->m_enabled);
    EXPECT_TRUE(editor->GetButton(RGC_PROP_NEW)->m_enabled) << "the worksheet stays";

    panel->m_root->Accept(&select); // the deleted page selected again
    PumpMessages();
    ASSERT_TRUE(editor->GetButton(RGC_PROP_RESTORE)->m_visible);
    Press(RGC_PROP_RESTORE);
    EXPECT_EQ(QRV_PAGE_LIVE, page->DltState);
    ASSERT_NE(list->PageGet(), nullptr) << "the restored page is shown in the window that restored it";
    EXPECT_EQ(QRV_PAGE_LIVE, list->PageGet()->DltState);
    EXPECT_FALSE(editor->GetButton(RGC_PROP_RESTORE)->m_visible);
}

TEST_F(PageEditor, TabsAreRefusedWhileAnEditIsInvalid)
{
    Open(StoredPage("36", 3));
    ClickWidget(Editor("n"));
    Type("abc");
    {
        vt::testing::UiScript answers;
        answers.messageBox("Value is not a valid integer number", IDOK);
        ClickTab(1);
        EXPECT_FALSE(list->m_histMode);
        EXPECT_EQ(editor->GetTabs()->m_selected, 0) << "the tab shown follows the mode kept";
        EXPECT_TRUE(editor->GetButton(RGC_PROP_SCHEDULE)->m_visible);
    }
    Key(VK_ESCAPE);
    ClickTab(1);
    EXPECT_TRUE(list->m_histMode);
    EXPECT_EQ(editor->GetTabs()->m_selected, 1);
    EXPECT_EQ(list->m_histFirst, 0);
    EXPECT_EQ(wnd->m_root->GetFocusWidget(), nullptr) << "the focus goes";
    ClickTab(0);
    EXPECT_FALSE(list->m_histMode);
}

TEST_F(PageEditor, VisitorsReachTheEditor)
{
    CQrvSheetPage* page = StoredPage("36");
    struct Case {
        const char* name;
        int answer;     // to "Save changes?"
        BOOL canClose;  // the ask-save visitor's answer
    } cases[] = {{"yes", IDYES, TRUE}, {"no", IDNO, TRUE}, {"cancel", IDCANCEL, FALSE}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open(page);
        Edit("f", "Pine");
        vt::testing::UiScript answers;
        answers.messageBox(kSave, c.answer);
        CRGuiVisitorQrvAskSave ask(nullptr);
        wnd->m_root->Accept(&ask);
        EXPECT_EQ(ask.m_answer, c.canClose);
        CloseAll();
    }

    // The division tree's request for a new page runs the editor's New.
    Open(page);
    const int before = doors->PageCount();
    CRGuiVisitorQrvPageNew request(nullptr);
    wnd->m_root->Accept(&request);
    EXPECT_EQ(before + 1, doors->PageCount());
    Open(nullptr);
    CRGuiVisitorQrvPageNew unbound(nullptr);
    wnd->m_root->Accept(&unbound);
    EXPECT_EQ(before + 1, doors->PageCount()) << "no worksheet: no page";
}

TEST_F(PageEditor, LayoutBandsAndVersionArrows)
{
    CQrvSheetPage* page = StoredPage("36", 3);
    struct Case {
        int dpi;
        int T, H, B, S; // title, caption and command bands, gap between the page commands
    } cases[] = {{96, 18, 48, 48, 12}, {120, 23, 60, 60, 15}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dpi);
        vt::win32::SetScreenDpi(c.dpi);
        CRGuiImgStore::Release(); // the store reads the screen's resolution when it is made
        Open(page);
        ClickTab(1);
        RECT r;
        editor->GetRect(&r);
        RECT lr;
        list->GetRect(&lr);
        EXPECT_EQ(lr.top - r.top, c.T + c.H);
        EXPECT_EQ(r.bottom - lr.bottom, c.B);
        EXPECT_EQ(lr.right - lr.left, r.right - r.left);
        // The page commands in the title band, right to left, the gap before each.
        int right = r.right;
        for (int cmd : {RGC_PROP_HELP, RGC_PROP_ATTACH, RGC_PROP_DELETE, RGC_PROP_COPY, RGC_PROP_NEW}) {
            SCOPED_TRACE(cmd);
            RECT b;
            editor->GetButton(cmd)->GetRect(&b);
            EXPECT_EQ(b.right, right - c.S);
            EXPECT_EQ(b.top, r.top);
            EXPECT_EQ(b.bottom - b.top, c.T);
            right = b.left;
        }
        // Save and Clear either side of the centre gap, in the command band.
        const int cx = r.right - r.left, g = static_cast<int>(cx * 5.0 / 78 + 0.5), w = (cx - g) / 2;
        RECT save, clear;
        editor->GetButton(RGC_PROP_SAVE)->GetRect(&save);
        editor->GetButton(RGC_PROP_CLEAR)->GetRect(&clear);
        EXPECT_EQ(save.right, r.left + w);
        EXPECT_EQ(clear.left, r.left + (cx + g) / 2);
        EXPECT_GE(save.top, r.bottom - c.B);
        // The arrows: the previous one ends over the first version column, the next at the
        // edge (the history columns are fixed widths, not scaled).
        RECT prev, next;
        editor->GetButton(RGC_PROP_VERSPREV)->GetRect(&prev);
        editor->GetButton(RGC_PROP_VERSNEXT)->GetRect(&next);
        EXPECT_EQ(prev.left - r.left, 40 + 32 + 160 + 12 + list->m_rowWidest + 2 * 4 - (prev.right - prev.left) + 4);
        EXPECT_EQ(next.right, r.right - 4);
        EXPECT_EQ(prev.top - r.top, c.T + 4);
        // The bands' colours: the title band red, the caption band's field inside its white
        // frames, the command band's field.
        EXPECT_EQ(GetWindowPixel(RootWnd(), r.left + 1, r.top + 1), RGB(206, 25, 32));
        EXPECT_EQ(GetWindowPixel(RootWnd(), r.left + 2, r.top + c.T + 2), RGB(255, 255, 255));
        EXPECT_EQ(GetWindowPixel(RootWnd(), r.left + 1, r.top + c.T + 1), RGB(224, 226, 235));
        EXPECT_EQ(GetWindowPixel(RootWnd(), r.left + 1, r.bottom - 1), RGB(224, 226, 235));
        CloseAll();
    }
    vt::win32::SetScreenDpi(96);
    CRGuiImgStore::Release();
}

// The window as the project opens it: a cancelled save question keeps it, in the project's
// list, with its edit; the project hears of it only when it closes.
TEST_F(PageEditor, ClosingTheWindowWithUnsavedEditsAsksFirst)
{
    CQrvSheetPage* page = StoredPage("36");
    p->OpenWorksheetWnd(page);
    ASSERT_EQ(1, p->Windows().GetSize());
    wnd = p->Windows()[0];
    windows.push_back(wnd->m_hWnd);
    PumpMessages();
    editor = static_cast<CRGuiContProp*>(wnd->m_root->GetChild(0));
    list = editor->GetList();
    Edit("w", "47");
    const HWND h = wnd->m_hWnd;
    {
        vt::testing::UiScript answers;
        answers.messageBox(kSave, IDCANCEL);
        ::SendMessage(h, WM_CLOSE, 0, 0);
        PumpMessages();
        EXPECT_TRUE(::IsWindow(h)) << "Cancel keeps the window";
        EXPECT_TRUE(wnd->IsWindowVisible());
        EXPECT_TRUE(editor->m_modified);
        ASSERT_EQ(1, p->Windows().GetSize()) << "the project is not told";
        EXPECT_EQ(wnd, p->Windows()[0]);
        EXPECT_EQ(p, wnd->m_project);
        EXPECT_EQ("36", StoredWidth(page));
    }
    vt::testing::UiScript answers;
    answers.messageBox(kSave, IDYES);
    ::SendMessage(h, WM_CLOSE, 0, 0);
    PumpMessages();
    EXPECT_FALSE(::IsWindow(h));
    EXPECT_EQ(0, p->Windows().GetSize()) << "closed, it leaves the project's list";
    EXPECT_EQ("47", StoredWidth(page));
}

// The catalogue lists of a page arrive from the portal's worker whenever it answers: when
// they arrive between the typing and the click on Save (as on a loaded machine), the typed
// value is still the one saved.
TEST_F(PageEditor, AListArrivingWhileTheUserTypesKeepsTheTypedValueForSave)
{
    CQrvSheetPage* page = StoredPage("36");
    Open(page);
    ClickWidget(Editor("w"));
    Type("52"); // over the loaded text, all selected
    CQrvMemRoot lists; // a reply holding no list for this worksheet: only the refresh follows
    list->OnDynListLoaded(&lists);
    PumpMessages();
    Press(RGC_PROP_SAVE);
    EXPECT_EQ("52", StoredWidth(page));
    EXPECT_FALSE(editor->m_modified);
}

// The reference choice is stored when the focus leaves the field: a catalogue list arriving
// between the choice and the click on Save (and the refresh it brings) keeps the choice, and
// Save stores the reference the field shows.
TEST_F(PageEditor, AListArrivingAfterAReferenceChoiceKeepsItForSave)
{
    CQrvSheet* frames = MakeSheet(p, "W2", "Frames");
    frames->PropDefnAdd(Defn("fm", "Frame mark", 0));
    ASSERT_TRUE(ProjDBaseGet()->SheetPut(frames));
    for (const char* mark : {"F-1", "F-2"}) {
        CQrvSheetPage* framePage = frames->PageNew(QRV_PAGE_MANUAL);
        framePage->PropValGetAdd("fm", TRUE)->Value = mark;
        ASSERT_TRUE(ProjDBaseGet()->PagePut(framePage));
    }
    CQrvPropDefn* frame = Defn("fr", "Frame", 4, QRV_DT_REFERENCE);
    auto* ref = new CQrvPropRef;
    ref->Desc = "Frames";
    ref->SysNode = "W2";
    ref->PropDefn = "fm";
    frame->PropRef.Add(ref);
    doors->PropDefnAdd(frame);
    ASSERT_TRUE(ProjDBaseGet()->SheetPut(doors));
    CQrvSheetPage* page = StoredPage("36");
    CQrvPropVal* value = page->PropValGetAdd("fr", TRUE);
    value->RefSysNode = "W2";
    value->RefPage = "F-1";
    value->Value = "F-1";
    ASSERT_TRUE(ProjDBaseGet()->PagePut(page));
    Open(page);
    auto* combo = dynamic_cast<CRGuiComboRef*>(Editor("fr"));
    ASSERT_NE(combo, nullptr);
    ASSERT_STREQ(combo->GetShownText(), "F-1");
    RECT button;
    wnd->m_root->GetDropButtonRect(combo, &button);
    ClickAt((button.left + button.right) / 2, (button.top + button.bottom) / 2);
    ASSERT_EQ(wnd->m_root->GetDropOwner(), combo) << "the list is open";
    Key(VK_DOWN); // the heading, F-1 (current), F-2
    Key(VK_RETURN);
    ASSERT_STREQ(combo->GetShownText(), "F-2");
    EXPECT_TRUE(editor->GetButton(RGC_PROP_SAVE)->m_enabled) << "the choice shows the page changed";
    CQrvMemRoot lists; // a reply holding no list for this worksheet: only the refresh follows
    list->OnDynListLoaded(&lists);
    PumpMessages();
    EXPECT_STREQ(combo->GetShownText(), "F-2") << "the choice is still the one shown";
    Press(RGC_PROP_SAVE);
    CQrvSheetPage stored;
    ASSERT_TRUE(ProjDBaseGet()->PageGet(page->PageDBID, &stored));
    const CQrvPropVal* saved = stored.PropValGet("fr");
    ASSERT_NE(saved, nullptr);
    EXPECT_STREQ(saved->RefSysNode, "W2");
    EXPECT_STREQ(saved->RefPage, "F-2");
    EXPECT_STREQ(saved->Value, "F-2");
    EXPECT_FALSE(editor->m_modified);
}

TEST_F(PageEditor, AnEditFromClickToDatabaseShowsWhenThePageIsOpenedAgain)
{
    CQrvSheetPage* page = StoredPage("36");
    p->OpenWorksheetWnd(page);
    ASSERT_EQ(1, p->Windows().GetSize()) << "the project opened one window";
    wnd = p->Windows()[0];
    windows.push_back(wnd->m_hWnd);
    PumpMessages();
    EXPECT_EQ(vt::testing::Title(wnd), "QRV Worksheet");
    editor = static_cast<CRGuiContProp*>(wnd->m_root->GetChild(0));
    list = editor->GetList();
    ASSERT_NE(list->PageGet(), nullptr);
    EXPECT_EQ(list->PageGet()->PageDBID, page->PageDBID);
    ClickWidget(Editor("w"));
    Type("52");
    Key(VK_TAB);
    ClickWidget(editor->GetButton(RGC_PROP_SAVE));
    EXPECT_EQ("52", StoredWidth(page));
    // The page opened again goes into the same window and shows the stored value.
    CQrvDlgAdv* first = wnd;
    p->OpenWorksheetWnd(p->GetPage("W1", page->Page));
    ASSERT_EQ(1, p->Windows().GetSize());
    EXPECT_EQ(first, p->Windows()[0]);
    PumpMessages();
    EXPECT_EQ("52", list->PageGet()->ValueGet("w").str());
    EXPECT_FALSE(editor->m_modified);
    Keep("page-editor-opened-again");
}

// Another page opened while the page editor's window holds a typed, unsaved value goes into the
// same window once the value was asked about: Cancel keeps the edited page in the window, No
// drops the value, Yes stores it first. The value is still in its field, not committed.
TEST_F(PageEditor, AnotherPageOpenedInTheWindowAsksAboutTheTypedValueFirst)
{
    struct Case {
        const char* id;
        int answer;
        bool switched;
        const char* stored;
    } cases[] = {
        {"cancel", IDCANCEL, false, "36"},
        {"no", IDNO, true, "36"},
        {"yes", IDYES, true, "47"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        CQrvSheetPage* page = StoredPage("36");
        CQrvSheetPage* other = StoredPage("40");
        p->OpenWorksheetWnd(page);
        ASSERT_EQ(1, p->Windows().GetSize());
        wnd = p->Windows()[0];
        windows.push_back(wnd->m_hWnd);
        PumpMessages();
        editor = static_cast<CRGuiContProp*>(wnd->m_root->GetChild(0));
        list = editor->GetList();
        ClickWidget(Editor("w"));
        Type("47");
        {
            vt::testing::UiScript answers;
            answers.messageBox(kSave, c.answer);
            p->OpenWorksheetWnd(other);
            PumpMessages();
        }
        ASSERT_EQ(1, p->Windows().GetSize()) << "one window";
        EXPECT_EQ(list->PageGet()->PageDBID, (c.switched ? other : page)->PageDBID);
        EXPECT_EQ(c.stored, StoredWidth(page));
        EXPECT_EQ(editor->m_modified, !c.switched);
        vt::testing::UiScript answers;
        if (editor->m_modified)
            answers.messageBox(kSave, IDNO);
        ::SendMessage(wnd->m_hWnd, WM_CLOSE, 0, 0);
        PumpMessages();
        ASSERT_EQ(0, p->Windows().GetSize());
    }
}

} // namespace
} // namespace vt::ui::test
