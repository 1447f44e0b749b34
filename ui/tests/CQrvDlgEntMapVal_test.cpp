// CQrvDlgEntMapVal_test.cpp: the value mapping dialog on its own: worksheet values in list
// order beside the CAD values and "<none>", pairs made and removed by drags (another format
// and the row's own value change nothing), the split of its heading dragged within 0.1 and
// 0.9, and only OK handing the working copy back.
#include "ui/CQrvDlgEntMapVal.h"
#include "ui/CRGuiListMapVal.h"
#include "ui/tests/EntMapFixture.h"
#include "ui/tests/UiFixture.h"

#include "datastore/CQrvPropDefn.h"

namespace vt::ui::test {
namespace {

class EntMapValDialog : public UiTest {
protected:
    // Gives the row numbers the steps below use: Wood 0, Steel 1, Glass 2 on the worksheet side,
    // Oak 0 and Ash 1 on the CAD side. Wood starts paired with Oak, so there is a pair to remove
    // as well as one to make.
    void SetUp() override
    {
        UiTest::SetUp();
        CQrvList list;
        for (const char* label : {"Wood", "Steel", "Glass"})
            list.ItemAdd("", label);
        defn.Name = "Material";
        defn.ListSet(&list);
        mapping.QrvID = "Material";
        mapping.CadIDSet("Mat");
        mapping.ValMapSet("Wood", "Oak");
        cadValues.Add("Oak");
        cadValues.Add("Ash");
    }
    // Drops the drag path set during the test, so that the next one does not start with it.
    void TearDown() override
    {
        vt::win32::SetDragPath(nullptr);
        UiTest::TearDown();
    }
    INT_PTR Run(CQrvDlgEntMapVal& dlg, std::function<void(CQrvDlgEntMapVal&)> act)
    {
        ui.dialogAs<CQrvDlgEntMapVal>(515, "Entity Property Value Mapping", [act](CQrvDlgEntMapVal& d) {
            PumpMessages();
            act(d);
        });
        return dlg.DoModal();
    }
    // Shows every worksheet value, paired or not: an unpaired one ends in "=", as in "Glass=". The
    // casts rely on the list holding no other kind of row.
    static std::vector<std::string> Rows(CQrvDlgEntMapVal& d)
    {
        std::vector<std::string> out;
        for (int i = 0; i < d.m_valueList->GetCount(); ++i) {
            auto* r = static_cast<CRGuiLRowMapVal*>(d.m_valueList->GetChild(i));
            out.push_back(r->m_qrvValue.str() + "=" + r->m_cadValue.str());
        }
        return out;
    }
    // Shows the stored pairs alone. A value without a partner is missing here, while Rows still
    // lists it with an empty right side.
    static std::vector<std::string> Pairs(const CQrvEntMapProp& p)
    {
        std::vector<std::string> out;
        for (INT_PTR i = 0; i < p.ValMap.GetSize(); ++i)
            out.push_back(p.ValMap[i]->QrvValue.str() + "=" + p.ValMap[i]->CadValue.str());
        return out;
    }

    vt::testing::UiScript ui;
    CQrvPropDefn defn;
    CQrvEntMapProp mapping;
    CStringArray cadValues;
};

TEST_F(EntMapValDialog, DropsPairValuesAndOnlyOkHandsThemBack)
{
    struct Step {
        const char* name;
        int cad;   // CAD row dragged (-1: plain text)
        int value; // worksheet row dropped on
        std::vector<std::string> rows;
    };
    const Step steps[] = {
        {"a value paired", 1, 1, {"Wood=Oak", "Steel=Ash", "Glass="}},
        {"the row's own value again", 1, 1, {"Wood=Oak", "Steel=Ash", "Glass="}},
        {"plain text refused", -1, 2, {"Wood=Oak", "Steel=Ash", "Glass="}},
        {"<none> unpairs", 2, 0, {"Wood=", "Steel=Ash", "Glass="}},
    };
    // Both passes start from the same `mapping`, so the second would show wrong first rows if the
    // first had written into it.
    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "OK" : "closed");
        CQrvDlgEntMapVal dlg(&defn, &mapping, cadValues, nullptr);
        std::vector<std::string> cadRows;
        EXPECT_EQ(ok ? IDOK : IDCANCEL, Run(dlg, [&](CQrvDlgEntMapVal& d) {
                      EXPECT_EQ("Material", std::string(d.m_property.str()));
                      EXPECT_EQ((std::vector<std::string>{"Wood=Oak", "Steel=", "Glass="}), Rows(d));
                      for (int i = 0; i < d.m_cadList->GetCount(); ++i)
                          cadRows.push_back(
                              static_cast<CRGuiLRowCADProp*>(d.m_cadList->GetChild(i))->DisplayGet().str());
                      for (const Step& s : steps) {
                          SCOPED_TRACE(s.name);
                          // Plain text is a format the row does not take, so the drop must report
                          // DROPEFFECT_NONE even though the text names a real CAD value.
                          if (s.cad < 0)
                              EXPECT_EQ(DROPEFFECT_NONE, DragPlainText(d.m_valueList->GetChild(s.value), "Ash"));
                          else
                              DragRow(d.m_cadList->GetChild(s.cad), d.m_valueList->GetChild(s.value));
                          EXPECT_EQ(s.rows, Rows(d));
                      }
                      // Unpairing removes the entry from the map; it does not leave "Wood=" with
                      // an empty partner.
                      EXPECT_EQ(std::vector<std::string>{"Steel=Ash"}, Pairs(d.m_work));
                      d.SendMessage(WM_COMMAND, ok ? IDOK : IDCANCEL, 0);
                  }));
        EXPECT_EQ((std::vector<std::string>{"Oak", "Ash", "<none>"}), cadRows);
        EXPECT_EQ(std::vector<std::string>{"Wood=Oak"}, Pairs(mapping)) << "the caller's mapping is left alone";
        // The working copy keeps the edits after a cancel too. A caller therefore has to look at
        // the result of DoModal before taking m_work.
        EXPECT_EQ(std::vector<std::string>{"Steel=Ash"}, Pairs(dlg.m_work));
    }
}

TEST_F(EntMapValDialog, TheSplitIsDraggedWithinATenthOfEitherEnd)
{
    struct Case {
        const char* name;
        int to; // where the split is released: 0 far left, 1 far right, 2 the middle of the band
        double split;
    } cases[] = {{"far left", 0, 0.1}, {"far right", 1, 0.9}};
    CQrvDlgEntMapVal dlg(&defn, &mapping, cadValues, nullptr);
    Run(dlg, [&](CQrvDlgEntMapVal& d) {
        CRGuiListMapVal* list = d.m_valueList;
        HWND h = d.m_root->m_hWnd;
        RECT r;
        list->GetRect(&r);
        // Halfway down the heading, the band in which the split can be grabbed.
        const int y = r.top + list->GetHeaderHeight() / 2;
        EXPECT_EQ(0.5, list->m_split);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // Asked anew for each case because the drag before moved the split: the second one has
            // to grab it at 0.1, no longer at 0.5.
            const int x = list->SplitX();
            // The list's outermost pixels. The right side of a RECT lies outside it, so one is
            // taken off to stay within the list.
            const int to = c.to == 0 ? r.left : r.right - 1;
            AdvanceClock(1000);
            // The pointer is brought onto the split before the button goes down, then moved and
            // released at the same spot, as a real drag would be.
            MouseInput(h, WM_MOUSEMOVE, x, y);
            MouseInput(h, WM_LBUTTONDOWN, x, y);
            MouseInput(h, WM_MOUSEMOVE, to, y);
            MouseInput(h, WM_LBUTTONUP, to, y);
            PumpMessages();
            // Released at the left edge the split would be at 0, and at the right edge close to 1;
            // it must stop at 0.1 and 0.9. The tolerance allows for rounding in the double.
            EXPECT_NEAR(c.split, list->m_split, 1e-9);
        }
        // Ends the modal loop, without which Run would not return. The result is not checked, as
        // this test is about the split.
        d.SendMessage(WM_COMMAND, IDCANCEL, 0);
    });
}

} // namespace
} // namespace vt::ui::test
