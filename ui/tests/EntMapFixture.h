// EntMapFixture.h: the harness of the entity mapping dialogs' tests: an entity-mapping file of
// their own, the loopback portal with its catalogue (the worksheets Doors and Windows given
// descriptions), a project whose division tree holds them, and a host-less entity with CAD
// properties (one with a value list). Helpers answer the division tree, run the dialog under
// the plug-in's resources, and drag rows by a scripted path through the dialog's drop target.
#pragma once

#include "ui/CQrvDlgDivTree.h"
#include "ui/CQrvDlgEntMap.h"
#include "ui/CRGuiLRowDivTree.h"
#include "ui/CRGuiListCADProp.h"
#include "ui/CRGuiListDivTree.h"
#include "ui/CRGuiListMap.h"
#include "ui/tests/CatalogFixture.h"

#include "coordination/CQrvProject.h"
#include "coordination/CQrvResourceGuard.h"
#include "datastore/CQrvEntMap.h"
#include "datastore/CQrvEntMapFile.h"
#include "foundation/SysClipboard.h"
#include "testing/CadFixtures.h"
#include "testing/UiScript.h"
#include "widgets/CRGuiRoot.h"

#include "platform/mfc/COleDataSource.h"
#include "platform/win32/dragdrop.h"

#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace vt::ui::test {

inline POINT Middle(CRGui* w)
{
    RECT r;
    w->GetRect(&r);
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}
// The drag path: over the end point twice, then released there.
inline void ScriptPath(POINT end)
{
    auto steps = std::make_shared<std::vector<vt::win32::DragStep>>(3);
    (*steps)[0].pt = end;
    (*steps)[0].keyState = MK_LBUTTON;
    (*steps)[1].pt = POINT{end.x + 1, end.y};
    (*steps)[1].keyState = MK_LBUTTON;
    (*steps)[2].kind = vt::win32::DragStep::Release;
    (*steps)[2].pt = POINT{end.x + 1, end.y};
    auto next = std::make_shared<size_t>(0);
    vt::win32::SetDragPath([steps, next](vt::win32::DragStep& s) {
        if (*next >= steps->size())
            return false;
        s = (*steps)[(*next)++];
        return true;
    });
}

// A drag from the middle of `from` to the middle of `to` (both in the root's tree), as the
// user presses, moves and releases the left button.
inline void DragRow(CRGui* from, CRGui* to)
{
    ASSERT_TRUE(from && to);
    HWND h = from->GetRoot()->m_hWnd;
    POINT start = Middle(from), end = Middle(to);
    POINT screenEnd = end;
    ::ClientToScreen(to->GetRoot()->m_hWnd, &screenEnd);
    ScriptPath(screenEnd);
    AdvanceClock(1000);
    MouseInput(h, WM_LBUTTONDOWN, start.x, start.y);
    MouseInput(h, WM_LBUTTONUP, start.x, start.y);
    PumpMessages();
    vt::win32::SetDragPath(nullptr);
}

// A drag of data the lists do not take (plain text) onto `to`; its effect.
inline DROPEFFECT DragPlainText(CRGui* to, const char* text)
{
    POINT end = Middle(to);
    ::ClientToScreen(to->GetRoot()->m_hWnd, &end);
    ScriptPath(end);
    COleDataSource source;
    source.CacheGlobalData(CF_TEXT, AllocGlobalText(text));
    const DROPEFFECT effect = source.DoDragDrop(DROPEFFECT_COPY, nullptr);
    vt::win32::SetDragPath(nullptr);
    PumpMessages();
    return effect;
}


class EntMapTest : public CatalogTest {
protected:
    void SetUp() override
    {
        CatalogTest::SetUp();
        ui.fileDialog("Open/Create an entity mapping file", dir.windows("maps.qrvmap"));
        ui.messageBox("does not exist.  Do you want to create it?", IDYES);
        ASSERT_TRUE(EntMapFileGet()->IsOpen());
        StartCatalogPortal(Catalogue());
        p = MakeProject();
        // SYS > Openings (Doors N-DOORS, Windows N-WINDOWS)
        CQrvMemNode* tree = vt::testing::MemNode("SYS", "System");
        CQrvMemNode* openings = vt::testing::MemKid(tree, vt::testing::MemNode("DIV-08", "Openings"));
        vt::testing::MemKid(openings, vt::testing::MemNode("N-DOORS", "Doors", true, "worksheet"));
        vt::testing::MemKid(openings, vt::testing::MemNode("N-WINDOWS", "Windows", true, "worksheet"));
        ProjDBaseGet()->MenuTreeStore(p->GetProjDBID(), p->GetProjDBID(), tree, 0);
        tree->DeleteDocument();
        p->LoadMenuTree();
        entity = vt::testing::MakeEntity("2A", "DOOR-A",
                                         {{"Width", "36"}, {"mark", "m"}, {"Material", "Oak"}, {"Height", "80"}},
                                         "Door 2A");
        entity->valueLists["Material"] = {"Oak", "Ash", "Steel"};
    }
    void TearDown() override
    {
        vt::win32::SetDragPath(nullptr);
        CatalogTest::TearDown();
    }

    // The shipped catalogue with descriptions on the two worksheets.
    static std::string Catalogue()
    {
        std::ifstream in(vt::testing::SourceFile("portal/server/catalogue/catalogue.xml"));
        std::stringstream text;
        text << in.rdbuf();
        std::string s = text.str();
        auto describe = [&s](const std::string& at, const std::string& desc) {
            const size_t i = s.find(at);
            EXPECT_NE(i, std::string::npos) << at;
            if (i != std::string::npos)
                s.insert(i + at.size(), " desc=\"" + desc + "\"");
        };
        describe("snID=\"N-DOORS\"", "Doors");
        describe("snID=\"N-WINDOWS\"", "Windows");
        return s;
    }

    // A stored mapping of the entity's id: per worksheet (id, description, page assignment,
    // property matching) with its property mappings.
    struct WksSpec {
        const char* id;
        const char* desc;
        int pageAsn;
        BOOL propMch;
        std::vector<CQrvEntMapProp> props;
    };
    static void StoreMap(const char* mapId, const std::vector<WksSpec>& worksheets)
    {
        CQrvEntMap map;
        map.MapID = mapId;
        for (const WksSpec& w : worksheets) {
            auto* wks = new CQrvEntMapWks;
            wks->WksID = w.id;
            wks->Desc = w.desc;
            wks->ProdType = "worksheet";
            wks->PageAsn = w.pageAsn;
            wks->PropMch = w.propMch;
            for (const CQrvEntMapProp& prop : w.props)
                wks->PropSet(prop);
            map.WksAdd(wks);
        }
        ASSERT_TRUE(EntMapFileGet()->MapPut(&map));
    }
    static CQrvEntMapProp Prop(const char* qrvId, const char* cadId, const char* fixed = "", BOOL rdOnly = FALSE)
    {
        CQrvEntMapProp prop;
        prop.QrvID = qrvId;
        prop.QrvValueSet(fixed);
        prop.CadIDSet(cadId);
        prop.RdOnly = rdOnly;
        return prop;
    }
    // The stored mapping of the id (null when none), for a look at what was saved.
    static std::unique_ptr<CQrvEntMap> Stored(const char* mapId)
    {
        return std::unique_ptr<CQrvEntMap>(EntMapFileGet()->MapGet(mapId));
    }

    // The division tree answered with the worksheet row of that caption (under Openings).
    void ChooseWorksheet(const std::string& caption)
    {
        ui.dialogAs<CQrvDlgDivTree>(510, "Division Tree", [caption](CQrvDlgDivTree& d) {
            PumpMessages();
            ClickRow(RowOf(d.m_tree, "Openings"));
            ClickRow(RowOf(d.m_tree, caption));
        });
    }
    void CancelWorksheetChoice()
    {
        ui.dialogAs<CQrvDlgDivTree>(510, "Division Tree",
                                    [](CQrvDlgDivTree& d) { d.SendMessage(WM_COMMAND, IDCANCEL, 0); });
    }
    static CRGuiLRowDivTree* RowOf(CRGuiListDivTree* tree, const std::string& caption)
    {
        for (int i = 0; i < tree->GetCount(); ++i)
            if (tree->RowAt(i)->m_caption.str() == caption)
                return tree->RowAt(i);
        ADD_FAILURE() << "no row " << caption;
        return nullptr;
    }
    // Runs the mapping dialog of the entity; `act` gets it once it is open (nothing expected
    // when null: the dialog ends before it shows).
    INT_PTR Run(std::function<void(CQrvDlgEntMap&)> act)
    {
        if (act) {
            ui.dialogAs<CQrvDlgEntMap>(511, "Entity Mapping", [act](CQrvDlgEntMap& d) {
                PumpMessages();
                act(d);
            });
        }
        CQrvDlgEntMap dlg(p, entity.get(), nullptr);
        CQrvResourceGuard guard(plugin);
        return dlg.DoModal();
    }

    // The texts of the rows of a list.
    static std::vector<std::string> CadRows(CQrvDlgEntMap& d)
    {
        std::vector<std::string> out;
        for (int i = 0; i < d.m_cadList->GetCount(); ++i)
            out.push_back(CadRow(d, i)->TextGet().str());
        return out;
    }
    static CRGuiLRowCADProp* CadRow(CQrvDlgEntMap& d, int i)
    {
        return static_cast<CRGuiLRowCADProp*>(d.m_cadList->GetChild(i));
    }
    static CRGuiLRowCADProp* CadRowOf(CQrvDlgEntMap& d, const std::string& id)
    {
        for (int i = 0; i < d.m_cadList->GetCount(); ++i)
            if (CadRow(d, i)->TextGet().str() == id)
                return CadRow(d, i);
        ADD_FAILURE() << "no CAD row " << id;
        return nullptr;
    }
    static std::vector<std::string> MapRows(CQrvDlgEntMap& d)
    {
        std::vector<std::string> out;
        for (int i = 0; i < d.m_mapList->GetCount(); ++i)
            out.push_back(MapRow(d, i)->m_defn.Name.str());
        return out;
    }
    static CRGuiLRowMap* MapRow(CQrvDlgEntMap& d, int i)
    {
        return static_cast<CRGuiLRowMap*>(d.m_mapList->GetChild(i));
    }
    static CRGuiLRowMap* MapRowOf(CQrvDlgEntMap& d, const std::string& name)
    {
        for (int i = 0; i < d.m_mapList->GetCount(); ++i)
            if (MapRow(d, i)->m_defn.Name.str() == name)
                return MapRow(d, i);
        ADD_FAILURE() << "no mapping row " << name;
        return nullptr;
    }
    static std::vector<std::string> ComboItems(CComboBox& combo)
    {
        std::vector<std::string> out;
        for (int i = 0; i < combo.GetCount(); ++i) {
            CString text;
            combo.GetLBText(i, text);
            out.push_back(text.str());
        }
        return out;
    }
    static std::string ComboShown(CComboBox& combo)
    {
        const int i = combo.GetCurSel();
        if (i < 0)
            return "(nothing)";
        CString text;
        combo.GetLBText(i, text);
        return text.str();
    }
    // The user picks the item of that text in a combo box of the dialog.
    static void Pick(CDialog& d, CComboBox& combo, int id, const char* text)
    {
        const int item = combo.FindStringExact(-1, text);
        ASSERT_GE(item, 0) << text;
        combo.SetCurSel(item);
        d.SendMessage(WM_COMMAND, MAKEWPARAM(id, CBN_SELENDOK), reinterpret_cast<LPARAM>(combo.m_hWnd));
        PumpMessages();
    }
    static bool Enabled(CDialog& d, int id) { return ::IsWindowEnabled(d.GetDlgItem(id)->m_hWnd) != FALSE; }

    CQrvProject* p = nullptr;
    std::unique_ptr<vt::testing::TestEntity> entity;
};

} // namespace vt::ui::test
