// CRGuiComboProp_test.cpp: the pick-only choices of page values and mapping rows (the list in
// use, the selection loaded from the value, a choice written at once, downloaded lists and a
// single item filling the value) and the reference choice on a real project (headings that
// cannot be chosen, references without values left out, the selection from the value's
// references, no choice emptying them).
#include "ui/CRGuiComboMap.h"
#include "ui/CRGuiComboProp.h"
#include "ui/CRGuiComboRef.h"
#include "ui/CRGuiEdDropProp.h"
#include "ui/tests/EditorRows.h"

#include "coordination/tests/CoordFixture.h"
#include "datastore/CQrvSheet.h"
#include "datastore/CQrvSheetPage.h"
#include "portal/CQrvMemNode.h"
#include "widgets/CRGuiRootDrop.h"

#include <memory>
#include <tuple>

namespace vt::ui::test {
namespace {

// Items go to the list through AddChild in the order of labels. The returned unique_ptr keeps the
// list, while the widgets get only a raw pointer through SetList, so a test must hold the result
// in a local for as long as its widgets use it.
std::unique_ptr<CQrvMemList> Downloaded(const std::vector<const char*>& labels)
{
    auto list = std::make_unique<CQrvMemList>();
    for (const char* l : labels) {
        auto* item = new CQrvMemListItem;
        item->l = l;
        list->AddChild(item);
    }
    return list;
}

class ComboProp : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        MakeRoot(400, 100);
    }
};

// Both lists have two entries, so the item count cannot tell which one is in use; the text of item
// 0 does. With QRV_LT_MFG the pick-only combo shows "Acme" from the download while the edit with
// drop list, on the same row, still offers "own".
TEST_F(ComboProp, ManufacturerAndProductListsAreTheDownloadedOnes)
{
    const auto downloaded = Downloaded({"Acme", "Borel"});
    struct Case {
        int listType;
        const char* first; // the first item offered after the download
    } cases[] = {
        {QRV_LT_NONE, "own"},
        {QRV_LT_MFG, "Acme"},
        {QRV_LT_LOOKUP_MULTIPLE, "own"},
        {QRV_LT_PRODUCT, "Acme"},
        {QRV_LT_LOOKUP_SINGLE, "own"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.listType);
        PropRow row;
        row.defn.ListType = c.listType;
        SetLabels(row.defn, {"own", "list"});
        auto* combo = new CRGuiComboProp;
        auto* drop = new CRGuiEdDropProp;
        row.Add(combo);
        row.Add(drop);
        combo->SetList(downloaded.get());
        drop->SetList(downloaded.get());
        CString text;
        ASSERT_EQ(combo->GetItemCount(), 2);
        combo->GetItemText(0, text);
        EXPECT_STREQ(text, c.first);
        EXPECT_EQ(drop->GetItemCount(), 2);
        drop->GetItemText(0, text);
        EXPECT_STREQ(text, "own") << "suggestions: the definition's list while it has one";
    }
    // A fresh row without labels: the count goes from 0 to 2 only through SetList, which proves
    // that the downloaded list is the fallback.
    PropRow row;
    auto* drop = new CRGuiEdDropProp;
    row.Add(drop);
    EXPECT_EQ(drop->GetItemCount(), 0) << "no list and nothing downloaded: no suggestions";
    drop->SetList(downloaded.get());
    EXPECT_EQ(drop->GetItemCount(), 2) << "without a list of its own, the downloaded one";
}

TEST_F(ComboProp, ASingleDownloadedItemFillsADifferentValueOnce)
{
    const auto one = Downloaded({"Acme"});
    const auto two = Downloaded({"Acme", "Borel"});
    struct Case {
        const char* name;
        const char* value;
        const CQrvMemList* list;
        const char* after;
        // The notices expected from both SetList calls together. "Zeta" with the list {"Acme"}
        // becomes "Acme" and gives {0}; the second call finds the value equal already, so no
        // second 0 follows.
        std::vector<int> changes;
    } cases[] = {
        {"empty value", "", one.get(), "Acme", {0}},
        {"another value", "Zeta", one.get(), "Acme", {0}},
        {"the same value", "Acme", one.get(), "Acme", {}},
        {"two items", "", two.get(), "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Kind 0 is the pick-only combo, kind 1 the edit with drop list. Each gets a fresh row, so
        // the notices of one cannot count for the other.
        for (int kind = 0; kind < 2; ++kind) {
            PropRow row;
            row.defn.ListType = QRV_LT_MFG;
            row.defn.PmFilter = "Model"; // the filling notice is 0 all the same
            row.value.Value = c.value;
            if (kind == 0) {
                auto* combo = new CRGuiComboProp;
                row.Add(combo);
                combo->SetList(c.list);
                combo->SetList(c.list); // arriving again changes nothing more
            } else {
                auto* drop = new CRGuiEdDropProp;
                row.Add(drop);
                // Loads the row's value into the edit text before the list arrives. In the case
                // "the same value" the lists change nothing, so m_text has its "Acme" from this
                // load.
                drop->Refresh(0);
                drop->SetList(c.list);
                drop->SetList(c.list);
                EXPECT_STREQ(drop->m_text, c.after);
            }
            EXPECT_STREQ(row.value.Value, c.after);
            EXPECT_EQ(row.changes, c.changes);
        }
    }
}

TEST_F(ComboProp, TheSelectionFollowsTheValueAndAChoiceIsWrittenAtOnce)
{
    auto* row = new PropRow;
    SetLabels(row->defn, {"Oak", "Ash", "Elm"});
    // With a filter name set, the choice made at the end is reported as 1, unlike the 0 of a value
    // filled from a single downloaded item.
    row->defn.PmFilter = "Species";
    auto* combo = new CRGuiComboProp;
    row->Add(combo);
    root->Add(row);
    Layout();
    struct Case {
        const char* value;
        // The cases share one combo and build on each other, so their order matters: "Teak" is in
        // no label and keeps the 1 left by "Ash", and the empty value keeps the 2 left by "Elm".
        int sel; // the selection after loading: the first equal Label, else as it was
    } cases[] = {{"Ash", 1}, {"Teak", 1}, {"Elm", 2}, {"", 2}, {"Oak", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        row->value.Value = c.value;
        combo->Refresh(0);
        EXPECT_EQ(combo->m_curSel, c.sel);
        EXPECT_EQ(combo->m_committedSel, c.sel);
    }
    root->SetFocusWidget(combo, TRUE);
    // The last case left "Oak" (0) selected, so choosing 2 is a real change. The single entry in
    // changes also shows that the five loads before it gave no notice.
    combo->OnCommand(RGC_DROPSELECT, 2, 0); // a choice in the drop list
    EXPECT_STREQ(row->value.Value, "Elm");
    EXPECT_EQ(row->changes, (std::vector<int>{1}));
    EXPECT_STREQ(combo->GetBoundText(), "Elm");
    Keep("combo-prop");
}

TEST_F(ComboProp, AMappingChoiceIsWrittenThroughTheRow)
{
    auto* row = new MapRow;
    SetLabels(row->defn, {"Oak", "Ash"});
    // The row's fixed text takes the place of the property value here: "Ash" is label 1, which is
    // the selection expected after Refresh.
    row->hasFixed = TRUE;
    row->fixed = "Ash";
    auto* combo = new CRGuiComboMap;
    row->Add(combo);
    root->Add(row);
    Layout();
    combo->Refresh(0);
    EXPECT_EQ(combo->m_curSel, 1);
    combo->CalcSize(333, 0);
    EXPECT_EQ(combo->m_cx, 333) << "as wide as offered";
    root->SetFocusWidget(combo, TRUE);
    combo->OnCommand(RGC_DROPSELECT, 0, 0);
    // The log holds the choice alone, so loading the selection and sizing the combo wrote nothing
    // to the row.
    EXPECT_EQ(row->log, (std::vector<std::string>{"fixed=Oak"}));
}

// The reference choice on a project: worksheet W1 has no values of D1, W2 has pages with D2.
class ComboRef : public vt::testing::CoordFixture {
protected:
    void SetUp() override
    {
        vt::testing::CoordFixture::SetUp();
        // Kept so that TearDown can put it back; the resource handle is shared state that would
        // otherwise leak into later tests.
        previous = AfxGetResourceHandle();
        AfxSetResourceHandle(PluginResources());
        project = MakeProject();
        MakeSheet(project, "W1", "Frames");
        CQrvSheet* doors = MakeSheet(project, "W2", "Doors");
        for (const char* v : {"D-1", "D-2"})
            doors->PageNew(0)->PropValGetAdd("D2", TRUE)->Value = v;
        row.defn.PmFilter = "";
        // The descriptions become the headings of the list. The first pair points at D1 in W1,
        // where no page gives a value, so only the second can add items.
        for (auto [desc, node, defn] : {std::tuple{"Frames", "W1", "D1"}, std::tuple{"Doors", "W2", "D2"}}) {
            auto* ref = new CQrvPropRef;
            ref->Desc = desc;
            ref->SysNode = node;
            ref->PropDefn = defn;
            row.defn.PropRef.Add(ref);
        }
        combo = new CRGuiComboRef(project);
        row.Add(combo);
    }
    // The image store is released while the plug-in's resources are still the current ones, and
    // the base goes last. The row is a member and lives on until the fixture itself is destroyed,
    // after this function.
    void TearDown() override
    {
        CRGuiImgStore::Release();
        AfxSetResourceHandle(previous);
        vt::testing::CoordFixture::TearDown();
    }
    // Gives each item as "text|refSysNode|refPage", so a heading, which has no references, reads
    // "Doors||" and a value "D-1|W2|D-1".
    std::vector<std::string> Items()
    {
        std::vector<std::string> out;
        for (const CRGuiPropRefItem& i : combo->m_items)
            out.push_back(std::string(i.text) + "|" + i.refSysNode.GetString() + "|" + i.refPage.GetString());
        return out;
    }
    CQrvProject* project = nullptr;
    PropRow row;
    CRGuiComboRef* combo = nullptr;
    HINSTANCE previous = nullptr;
};

TEST_F(ComboRef, HeadingsAndValuesOfTheReferencesWithValues)
{
    combo->Refresh(0); // the first load builds the items
    EXPECT_EQ(Items(), (std::vector<std::string>{"Doors||", "D-1|W2|D-1", "D-2|W2|D-2"}))
        << "the Frames reference has no values: no heading";
    EXPECT_EQ(combo->m_maxRows, 15);
    CString text;
    // An index of -1, meaning no selection, must give an empty text rather than read outside the
    // items.
    combo->GetItemText(-1, text);
    EXPECT_STREQ(text, "");

    struct Case {
        const char* name;
        const char *refSysNode, *refPage, *value;
        // Index 0 is the heading, so D-1 is 1 and D-2 is 2. References win over the value:
        // "W2"/"D-2" selects 2 although the value is "anything". References that match no item
        // give -1 even when the value "D-1" is listed; the value decides only when both references
        // are empty.
        int sel;
    } cases[] = {
        {"by its references", "W2", "D-2", "anything", 2},
        {"by the value alone", "", "", "D-1", 1},
        {"references not listed", "W9", "D-1", "D-1", -1},
        {"nothing", "", "", "", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        row.value.RefSysNode = c.refSysNode;
        row.value.RefPage = c.refPage;
        row.value.Value = c.value;
        combo->Refresh(0);
        EXPECT_EQ(combo->m_curSel, c.sel);
    }
}

TEST_F(ComboRef, AChoiceWritesTheReferencesAndNoChoiceEmptiesThem)
{
    row.defn.PmFilter = "Door";
    CString error;
    // Item 2 is "D-2|W2|D-2", so its three parts go to the value, RefSysNode and RefPage. No
    // Refresh comes first: the items must be there for StoreSel without it.
    EXPECT_TRUE(combo->StoreSel(2, error));
    EXPECT_STREQ(row.value.RefSysNode, "W2");
    EXPECT_STREQ(row.value.RefPage, "D-2");
    EXPECT_STREQ(row.value.Value, "D-2");
    EXPECT_TRUE(combo->StoreSel(-1, error));
    EXPECT_TRUE(row.value.RefSysNode.IsEmpty());
    EXPECT_TRUE(row.value.RefPage.IsEmpty());
    EXPECT_TRUE(row.value.Value.IsEmpty());
    // One notice for the choice and one for emptying it: clearing counts as a change as well.
    EXPECT_EQ(row.changes, (std::vector<int>{1, 1}));
    EXPECT_STREQ(combo->GetBoundText(), "") << "written through the selection only";
}

TEST_F(ComboRef, TheDropListOffersHeadingsThatCannotBeChosen)
{
    WNDCLASS wc{};
    wc.lpfnWndProc = ::DefWindowProc;
    wc.lpszClassName = "VtComboRefHost";
    ::RegisterClass(&wc);
    // A drop list needs a real, visible window, so this test builds its own host and root instead
    // of using the fixture's row alone.
    CWnd host;
    ASSERT_TRUE(host.CreateEx(0, "VtComboRefHost", "host", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr));
    auto* root = new CRGuiRoot;
    const RECT area = {0, 0, 300, 200};
    ASSERT_TRUE(root->Create(&host, area, 100));
    // A second row made with new, because it is handed to the root, which is deleted below; the
    // fixture's own row is a member and must not be given away.
    auto* owner = new PropRow;
    owner->defn = row.defn;
    auto* inRoot = new CRGuiComboRef(project);
    owner->Add(inRoot);
    root->Add(owner);
    root->RecalcLayout();
    PumpMessages();
    root->SetFocusWidget(inRoot, TRUE);
    inRoot->OpenDropList();
    ASSERT_EQ(root->GetDropOwner(), inRoot);
    CRGuiRootDrop* list = root->GetDropList();
    // The three entries are "Doors", "D-1" and "D-2". Asserted, because the lines below index into
    // the array.
    ASSERT_EQ(list->m_items.GetSize(), 3);
    EXPECT_FALSE(list->m_items[0]->selectable);
    EXPECT_TRUE(list->m_items[1]->selectable);
    EXPECT_TRUE(list->m_items[2]->selectable);
    // Taken down from the inside out: the drop list, then the root, then the host window the root
    // was created on. The last pump handles the messages this leaves behind.
    root->CloseDropList();
    delete root;
    host.DestroyWindow();
    PumpMessages();
}

} // namespace
} // namespace vt::ui::test
