// CRGuiVisitorQrv_test.cpp: the application visitor's dispatch (each panel's own operation for
// an application visitor, the toolkit's for any other, the fallbacks), the window tests, the
// page selection's worksheet id and name, and the close check's answer.
#include "ui/CRGuiAskSave.h"
#include "ui/CRGuiVisitorQrv.h"
#include "ui/CRGuiVisitorQrvAskSave.h"
#include "ui/CRGuiVisitorQrvPageAdd.h"
#include "ui/CRGuiVisitorQrvPageSel.h"

#include "datastore/CQrvMenuNode.h"
#include "datastore/CQrvSheet.h"
#include "datastore/CQrvSheetPage.h"
#include "widgets/CRGuiList.h"
#include "widgets/CRGuiRoot.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// A panel of each application kind: its Accept goes through QrvAccept with its slot.
template <class Base> class Panel : public Base {
public:
    using Slot = void (CRGuiVisitorQrv::*)(Base*);
    // The slot is a pointer to a visitor operation, so one template can stand in for panels of
    // different kinds; the name identifies the panel in the logs.
    Panel(const char* name, Slot slot) : m_name(name), m_slot(slot) {}
    void CalcSize(int cx, int cy) override
    {
        this->m_cx = cx;
        this->m_cy = cy;
    }
    // Passes on the slot this panel was built with; the tests expect it to be called for an
    // application visitor and the toolkit's operation for a plain one.
    void Accept(CRGuiVisitor* v) override { QrvAccept(v, this, m_slot); }
    std::string m_name;
    Slot m_slot;
};
using ContPanel = Panel<CRGuiCont>;
using ListPanel = Panel<CRGuiList>;

// The two panel types are separate template instances with no common base that holds the name, so
// each is tried in turn. Any other widget gives "?", which shows up as a mismatch in a log
// comparison.
std::string NameOf(CRGui* w)
{
    if (auto* c = dynamic_cast<ContPanel*>(w))
        return c->m_name;
    if (auto* l = dynamic_cast<ListPanel*>(w))
        return l->m_name;
    return "?";
}

// Records every operation it is called with (slot name: panel name).
class RecordingQrv : public CRGuiVisitorQrv {
public:
    // With true the slots log themselves; with false they run the base class versions, so the log
    // shows where those defaults lead.
    explicit RecordingQrv(bool overrideSlots) : m_slots(overrideSlots) {}
// Each use defines one override. The slot name becomes text, so VisitCatCont on the panel "cat"
// logs "VisitCatCont:cat". The base call must stay qualified: an unqualified call would dispatch
// back to this override and never end.
#define VT_SLOT(Name, Type)                     \
    void Name(Type* w) override                 \
    {                                           \
        if (!m_slots)                           \
            return CRGuiVisitorQrv::Name(w);    \
        log.push_back(#Name ":" + NameOf(w));   \
    }
    VT_SLOT(VisitCatCont, CRGuiCont)
    VT_SLOT(VisitCatSwap, CRGuiCont)
    VT_SLOT(VisitContProp, CRGuiCont)
    VT_SLOT(VisitContSched, CRGuiCont)
    VT_SLOT(VisitListDivTree, CRGuiList)
    VT_SLOT(VisitListProp, CRGuiList)
    VT_SLOT(VisitLRowDivTree, CRGuiCont)
    VT_SLOT(VisitMinBottomWks, CRGuiCont)
#undef VT_SLOT
    void VisitCont(CRGuiCont* w) override { log.push_back("VisitCont:" + NameOf(w)); }
    // Like VisitCont, this logs whatever m_slots says, which is how a fallback from an application
    // slot becomes visible.
    void VisitList(CRGuiList* w) override { log.push_back("VisitList:" + NameOf(w)); }
    bool m_slots;
    std::vector<std::string> log;
};

// Derives from the toolkit's visitor directly, so it has no application slots and a panel can
// reach it just through VisitCont or VisitList.
class RecordingPlain : public CRGuiVisitor {
public:
    void VisitCont(CRGuiCont* w) override { log.push_back("VisitCont:" + NameOf(w)); }
    void VisitList(CRGuiList* w) override { log.push_back("VisitList:" + NameOf(w)); }
    std::vector<std::string> log;
};

TEST(VisitorQrv, EachPanelCallsItsOwnSlotForApplicationVisitorsAndTheToolkitsOtherwise)
{
    struct Case {
        const char* panel;
        const char* slot;
        const char* fallback;
    } cases[] = {
        {"cat", "VisitCatCont", "VisitCont"},      {"swap", "VisitCatSwap", "VisitCont"},
        {"prop", "VisitContProp", "VisitCont"},    {"sched", "VisitContSched", "VisitCont"},
        {"tree", "VisitListDivTree", "VisitList"}, {"props", "VisitListProp", "VisitList"},
        {"row", "VisitLRowDivTree", "VisitCont"},  {"preview", "VisitMinBottomWks", "VisitCont"},
    };
    // The panels must stand in the same order as the cases, because the loop pairs them by index.
    // They have no parent here, so the pointers own them.
    std::vector<std::unique_ptr<CRGui>> panels;
    panels.emplace_back(new ContPanel("cat", &CRGuiVisitorQrv::VisitCatCont));
    panels.emplace_back(new ContPanel("swap", &CRGuiVisitorQrv::VisitCatSwap));
    panels.emplace_back(new ContPanel("prop", &CRGuiVisitorQrv::VisitContProp));
    panels.emplace_back(new ContPanel("sched", &CRGuiVisitorQrv::VisitContSched));
    panels.emplace_back(new ListPanel("tree", &CRGuiVisitorQrv::VisitListDivTree));
    panels.emplace_back(new ListPanel("props", &CRGuiVisitorQrv::VisitListProp));
    panels.emplace_back(new ContPanel("row", &CRGuiVisitorQrv::VisitLRowDivTree));
    panels.emplace_back(new ContPanel("preview", &CRGuiVisitorQrv::VisitMinBottomWks));
    for (size_t i = 0; i < panels.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.panel);
        // Fresh visitors for each panel, so each log must hold exactly one entry. A panel that
        // called both its slot and the toolkit's operation would fail the comparison.
        RecordingQrv own(true), defaults(false);
        RecordingPlain plain;
        panels[i]->Accept(&own);
        panels[i]->Accept(&defaults);
        panels[i]->Accept(&plain);
        EXPECT_EQ(own.log, std::vector<std::string>{std::string(c.slot) + ":" + c.panel});
        EXPECT_EQ(defaults.log, std::vector<std::string>{std::string(c.fallback) + ":" + c.panel})
            << "a slot not overridden falls back to the toolkit's operation";
        EXPECT_EQ(plain.log, std::vector<std::string>{std::string(c.fallback) + ":" + c.panel});
    }
}

TEST(VisitorQrv, WalkGoesIntoThePanelsChildren)
{
    ContPanel outer("prop", &CRGuiVisitorQrv::VisitContProp);
    auto* inner = new ContPanel("row", &CRGuiVisitorQrv::VisitLRowDivTree);
    outer.Add(inner);
    inner->Add(new ListPanel("props", &CRGuiVisitorQrv::VisitListProp));
    // The expected log fixes the order as well as the reach: a parent is logged before its child,
    // through three nested levels.
    RecordingQrv v(true);
    outer.Accept(&v);
    EXPECT_EQ(v.log, (std::vector<std::string>{"VisitContProp:prop", "VisitLRowDivTree:row", "VisitListProp:props"}));
}

TEST(VisitorQrv, SameWindowAndInsideSourceTests)
{
    // Two roots stand for two windows; "elsewhere" has the same name and slot as the editor, so
    // just its root sets it apart.
    CRGuiRoot one, two;
    auto* editor = new ContPanel("prop", &CRGuiVisitorQrv::VisitContProp);
    auto* list = new ListPanel("props", &CRGuiVisitorQrv::VisitListProp);
    auto* sibling = new ContPanel("sched", &CRGuiVisitorQrv::VisitContSched);
    auto* elsewhere = new ContPanel("prop", &CRGuiVisitorQrv::VisitContProp);
    one.Add(editor);
    editor->Add(list);
    one.Add(sibling);
    two.Add(elsewhere);
    struct Case {
        const char* name;
        CRGui* source;
        CRGui* visited;
        BOOL sameWindow, inside;
    } cases[] = {
        {"the source itself", editor, editor, TRUE, TRUE},
        {"a widget inside the source", editor, list, TRUE, TRUE},
        {"a sibling of the source", editor, sibling, TRUE, FALSE},
        {"the source's parent", list, editor, TRUE, FALSE},
        {"another window", editor, elsewhere, FALSE, FALSE},
        {"no source", nullptr, editor, FALSE, FALSE},
    };
    // Inside counts the source itself and what lies below it, not what lies above: with the list
    // as source, the editor holding it is in the same window but not inside. Without a source both
    // tests answer FALSE.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CRGuiVisitorQrv v(c.source);
        EXPECT_EQ(v.GetSource(), c.source);
        EXPECT_EQ(v.IsSameWindow(c.visited), c.sameWindow);
        EXPECT_EQ(v.IsInsideSource(c.visited), c.inside);
    }
}

TEST(VisitorQrv, PageSelectionTakesTheWorksheetsIdAndNameFromWorksheetNodeOrNothing)
{
    CQrvSheet sheet;
    sheet.SheetID = "S-7";
    sheet.Name = "Doors";
    CQrvMenuNode endNode;
    endNode.EndNode = TRUE;
    endNode.SheetID = "S-9";
    endNode.MenuText = "Hardware";
    // Has an id and a text like the worksheet node but leaves EndNode unset, so the selection must
    // ignore both and give empty strings.
    CQrvMenuNode division;
    division.SheetID = "D-1";
    division.MenuText = "Openings";
    CQrvSheetPage page;
    struct Case {
        const char* name;
        CQrvSheetPage* page;
        CQrvSheet* sheet;
        CQrvMenuNode* node;
        const char* id;
        const char* text;
    } cases[] = {
        {"worksheet wins over the node", &page, &sheet, &endNode, "S-7", "Doors"},
        {"worksheet node", nullptr, nullptr, &endNode, "S-9", "Hardware"},
        {"division node", nullptr, nullptr, &division, "", ""},
        {"nothing", nullptr, nullptr, nullptr, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CRGuiVisitorQrvPageSel v(nullptr, c.page, c.sheet, c.node);
        EXPECT_EQ(v.m_page, c.page);
        // For a worksheet node alone m_sheet stays null although the id is "S-9", so a filled id
        // does not mean there is a sheet pointer.
        EXPECT_EQ(v.m_sheet, c.sheet);
        EXPECT_STREQ(v.m_sheetID, c.id);
        EXPECT_STREQ(v.m_sheetName, c.text);
    }
    // Set just before the page visitor is built, because that visitor is given no worksheet and
    // has to take it from the page.
    page.Sheet = &sheet;
    CRGuiVisitorQrvPageAdd added(nullptr, &page);
    EXPECT_EQ(added.m_sheet, &sheet) << "a page visitor carries the page's worksheet";
}

// A page editor or schedule panel with a fixed answer that counts the questions.
class AskingPanel : public ContPanel, public CRGuiAskSave {
public:
    AskingPanel(const char* name, Slot slot, BOOL answer) : ContPanel(name, slot), m_answer(answer) {}
    BOOL AskSave() override
    {
        // Counted before answering, so a panel that refused (asked once) can be told from one the
        // walk never asked (zero).
        ++asked;
        return m_answer;
    }
    BOOL m_answer;
    int asked = 0;
};

TEST(VisitorQrv, CloseCheckAnswersYesOnlyWhenEveryPanelAgreesAndStopsAtTheFirstRefusal)
{
    // The asked list gives the expected number of questions for each panel in order. For answers
    // 1, 0, 1 it is 1, 1, 0: the second panel refuses, the third is not asked, and the result
    // stays 0. With no panels the result is 1.
    struct Case {
        const char* name;
        std::vector<BOOL> answers;
        BOOL want;
        std::vector<int> asked;
    } cases[] = {
        {"no panel", {}, 1, {}},
        {"all agree", {1, 1}, 1, {1, 1}},
        {"a refusal is not overwritten by a later yes", {1, 0, 1}, 0, {1, 1, 0}},
        {"the first refuses", {0, 1}, 0, {1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A plain container that has no question to answer itself; it just holds the asking panels
        // so that one Accept reaches them.
        ContPanel window("window", &CRGuiVisitorQrv::VisitCatCont);
        std::vector<AskingPanel*> panels;
        for (size_t i = 0; i < c.answers.size(); ++i) {
            // Even positions become page editors and odd ones schedule panels, so both slots are
            // exercised. In the third case the refusal comes from a schedule panel, in the fourth
            // from a page editor.
            auto* p = new AskingPanel(i % 2 ? "sched" : "prop",
                                      i % 2 ? &CRGuiVisitorQrv::VisitContSched : &CRGuiVisitorQrv::VisitContProp,
                                      c.answers[i]);
            // Kept beside the window's children so the counts can be read after the walk.
            panels.push_back(p);
            window.Add(p);
        }
        // A new visitor for each case, so a refusal in one case cannot carry over into the next.
        CRGuiVisitorQrvAskSave v(nullptr);
        window.Accept(&v);
        EXPECT_EQ(v.m_answer, c.want);
        for (size_t i = 0; i < panels.size(); ++i)
            EXPECT_EQ(panels[i]->asked, c.asked[i]) << "panel " << i;
    }
}

} // namespace
