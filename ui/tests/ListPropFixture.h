// ListPropFixture.h: the page property list's tests: a real project database with worksheet
// "W1" "Doors" of nine definitions (every editor kind, catalogue selectors, a naming
// definition, a boolean, a reference, manufacturer and product lists, a filtering property)
// and a stored page with three versions, a read-only value and a reference; a window whose
// root holds a recording panel around the list.
#pragma once

#include "ui/CRGuiImgStore.h"
#include "ui/CRGuiLRowProp.h"
#include "ui/CRGuiListProp.h"
#include "ui/CRGuiListPropHost.h"
#include "ui/tests/UiCoordFixture.h"

#include "datastore/CQrvPropDefn.h"
#include "datastore/CQrvSheet.h"
#include "datastore/CQrvSheetPage.h"
#include "testing/TempDir.h"

#include <string>
#include <vector>

namespace vt::ui::test {

// The panel around the list: the list fills it; it records PageLoaded and every
// RGC_VALUECHANGED that reaches it.
class ListPanel : public CRGuiCont, public CRGuiListPropHost {
public:
    void CalcSize(int cx, int cy) override
    {
        m_cx = cx;
        m_cy = cy;
        if (GetCount()) {
            GetChild(0)->CalcSize(cx, cy);
            GetMem(0)->x = 0;
            GetMem(0)->y = 0;
        }
    }
    void PageLoaded() override { ++loaded; }
    BOOL OnCommand(int code, INT_PTR arg, INT_PTR data) override
    {
        if (code == RGC_VALUECHANGED) {
            changes.push_back(static_cast<int>(arg));
            return TRUE;
        }
        return CRGuiCont::OnCommand(code, arg, data);
    }
    int loaded = 0;
    std::vector<int> changes;
};

struct DefnSpec {
    const char* id;
    const char* name;
    int dataType, listType, mutability;
    const char* pmSelect;
    const char* pmFilter = "";
    const char* productDesc = "";
};

// The definitions added to the worksheet, in Order as listed.
inline void AddDefns(CQrvSheet* sheet, const std::vector<DefnSpec>& specs)
{
    int order = 1;
    for (const DefnSpec& s : specs) {
        auto* d = new CQrvPropDefn;
        d->DefID = s.id;
        d->Name = s.name;
        d->DataType = s.dataType;
        d->ListType = s.listType;
        d->Mutability = s.mutability;
        d->PmSelect = s.pmSelect;
        d->PmFilter = s.pmFilter;
        d->ProductDesc = s.productDesc;
        d->Order = order++;
        sheet->PropDefnAdd(d);
    }
}

// In Order: editor kinds 3, 3, 6, 2, 4, 1, 5, 0, 1.
inline const std::vector<DefnSpec>& Defns()
{
    static const std::vector<DefnSpec> d = {
        {"P-MARK", "Mark", QRV_DT_STRING, QRV_LT_NONE, QRV_MU_REQD, ""},
        {"P-WIDTH", "Width", QRV_DT_STRING, QRV_LT_NONE, QRV_MU_EDIT, ""},
        {"P-FIRE", "Fire rated", QRV_DT_BOOLEAN, QRV_LT_NONE, QRV_MU_EDIT, ""},
        {"P-FRAME", "Frame", QRV_DT_REFERENCE, QRV_LT_NONE, QRV_MU_EDIT, ""},
        {"P-MFG", "Manufacturer", QRV_DT_STRING, QRV_LT_MFG, QRV_MU_EDIT, "SUB"},
        {"P-FINISH", "Finish", QRV_DT_STRING, QRV_LT_LOOKUP_SINGLE, QRV_MU_RO, "xSUB"},
        {"P-OPTIONS", "Options", QRV_DT_STRING, QRV_LT_LOOKUP_MULTIPLE, QRV_MU_EDIT, "#sub"},
        {"P-HIDDEN", "Hidden", QRV_DT_STRING, QRV_LT_NONE, QRV_MU_HIDE, "xSUBX"},
        {"P-PRODUCT", "Product", QRV_DT_STRING, QRV_LT_PRODUCT, QRV_MU_REQD, ""},
    };
    return d;
}

class ListPropTest : public UiCoordTest {
protected:
    void SetUp() override
    {
        UiCoordTest::SetUp();
        project = MakeProject();
        sheet = MakeSheet(project, "W1", "Doors");
        AddDefns(sheet, Defns());
        Defn("P-MARK")->DefValue = "D-";
        Defn("P-WIDTH")->Help = "<p>The <b>leaf</b> width.</p>";
        Defn("P-WIDTH")->ProductDesc = "Width";
        Defn("P-FIRE")->PmFilter = "true";
        page = sheet->PageNew(QRV_PAGE_MANUAL);
        // Three versions, oldest first: ann makes the page, bob changes it, cy flags it.
        PropSet("P-MARK", "D-01", 0, "", 1000, "ann", 1);
        PropSet("P-WIDTH", "900", 0, "", 1000, "ann", 1);
        PropSet("P-WIDTH", "1000", 0, "", 2000, "bob", 2);
        PropSet("P-FIRE", "true", 0, "", 2000, "bob", 2);
        PropSet("P-WIDTH", "1000", 1, "too wide", 3000, "cy", 3);
        page->Versions[0]->ChgTime = 0; // the newest version's time is not known
        page->PropValGetAdd("P-FINISH", TRUE)->RdOnly = TRUE;
        CQrvPropVal* frame = page->PropValGetAdd("P-FRAME", TRUE);
        frame->RefSysNode = "W2";
        frame->RefPage = "F-1";
        frame->Value = "F-1";
        ASSERT_TRUE(ProjDBaseGet()->PagePut(page));
    }
    CQrvPropDefn* Defn(const char* id) { return sheet->PropDefnGet(id); }
    void PropSet(const char* id, const char* value, int flag, const char* desc, long long t, const char* user, int v)
    {
        page->PropValSet(*Defn(id), value, flag, desc, t, user, v);
    }
    // A window of cx x cy with the panel and the list (a new one when none is given) in its
    // root.
    void MakeWindow(int cx = 700, int cy = 400, CRGuiListProp* given = nullptr)
    {
        MakeRoot(cx, cy);
        panel = new ListPanel;
        list = given ? given : new CRGuiListProp(project);
        panel->Add(list);
        root->Add(panel);
        Layout();
    }
    void Layout()
    {
        root->RecalcLayout();
        root->Invalidate();
        PumpMessages();
    }
    CRGuiLRowProp* Row(int i) { return list->RowGet(i); }
    CRGuiLRowProp* RowOf(const char* id)
    {
        for (int i = 0; i < list->GetCount(); ++i)
            if (Row(i)->m_defn->DefID == id)
                return Row(i);
        return nullptr;
    }
    CQrvProject* project = nullptr;
    CQrvSheet* sheet = nullptr;
    CQrvSheetPage* page = nullptr;
    ListPanel* panel = nullptr;
    CRGuiListProp* list = nullptr;
};

} // namespace vt::ui::test
