// CQrvDlgProject_test.cpp: the project information dialog on a real project database against
// the loopback portal: a new project's lists (the portal's projects no local project numbers,
// its templates as types, the active systems with the preset one preselected and asked for),
// a portal project picked (fields filled from it and locked, its stamps kept, a project without
// metadata or with bad dates), a type reducing the systems, the checks of a submission, a
// stalled or failed download, an empty discovery list, and an existing project of which only
// "Project Active" changes.
#include "ui/CQrvDlgProject.h"
#include "ui/tests/UiFixture.h"

#include "coordination/tests/CoordFixture.h"
#include "datastore/CQrvDBaseProj.h"
#include "datastore/CQrvProjInfo.h"
#include "portal/CQrvWebActvSys.h"
#include "portal/CQrvWebQue.h"
#include "testing/TempDir.h"
#include "testing/UiScript.h"

#include <fstream>
#include <functional>
#include <memory>

namespace vt::ui::test {
namespace {

using vt::testing::PumpUntil;

// The thirteen controls a portal project or an existing project locks, so EnabledFields gives 13
// for an open form and 0 for a locked one. The "Project Active" box, 5056, is left out because it
// stays usable in both cases.
const int kFields[] = {5079, 5038, 5081, 5073, 5040, 5042, 5071, 5045, 5072, 5074, 5076, 5077, 5078};

// Each test scripts the dialog through Run: the callback acts on the live dialog while DoModal is
// still running and copies what it sees into locals, which the test compares after the window is
// gone.
class ProjectDialog : public vt::testing::CoordFixture {
protected:
    // The loopback portal (on its shipped data, or on `data`) and discovery against it.
    void Portal(const std::vector<std::string>& args = {})
    {
        // The progress dialog has to be expected before UserDiscover runs, because discovery shows
        // it and does not return until it has closed.
        StartPortal(args);
        ExpectProgress();
        CQrvResourceGuard guard(GetResourceModule());
        ASSERT_TRUE(WebQueGet()->UserDiscover());
    }
    // Runs the dialog on the record; `act` gets the live dialog. `download`: the portal's
    // project list is expected in its progress dialog first, left to run to its end.
    INT_PTR Run(CQrvProjInfo& record, std::function<void(CQrvDlgProject&)> act, bool download = true)
    {
        // Expectations are registered in the order the windows appear: the download's progress
        // dialog, then the project dialog. Tests that script the progress window themselves, or
        // where no download happens, pass false.
        if (download)
            ExpectProgress();
        // The callback is held by reference to this frame, which works because DoModal is called
        // below, within the same function.
        ui.dialogAs<CQrvDlgProject>(518, "Project Information", [&](CQrvDlgProject& d) {
            PumpMessages();
            act(d);
        });
        // The guard comes before the dialog object, so construction, DoModal and destruction all
        // happen under the plug-in's resources.
        CQrvResourceGuard guard(plugin);
        CQrvDlgProject dlg(&record, nullptr);
        return dlg.DoModal();
    }
    // Returns the texts in list order, so comparing with a vector checks the order of the entries
    // as well as their presence.
    static std::vector<std::string> Items(CComboBox& list)
    {
        std::vector<std::string> out;
        for (int i = 0; i < list.GetCount(); ++i) {
            CString t;
            list.GetLBText(i, t);
            out.push_back(t.str());
        }
        return out;
    }
    // Gives an empty string when nothing is selected, since GetCurSel is then -1 and the text is
    // never fetched.
    static std::string Selected(CComboBox& list)
    {
        CString t;
        if (list.GetCurSel() >= 0)
            list.GetLBText(list.GetCurSel(), t);
        return t.str();
    }
    static std::string Text(CWnd& d, int id)
    {
        CString t;
        d.GetDlgItemText(id, t);
        return t.str();
    }
    // The data controls that are enabled.
    static int EnabledFields(CQrvDlgProject& d)
    {
        int n = 0;
        for (int id : kFields)
            n += d.GetDlgItem(id)->IsWindowEnabled() ? 1 : 0;
        return n;
    }
    // Acts like a user's pick. SetCurSel alone sends no notification, so CBN_SELENDOK is sent by
    // hand to make the dialog react. A text that is not listed is reported, and the index -1 then
    // clears the selection before the command still goes out.
    static void Choose(CQrvDlgProject& d, CComboBox& list, int id, const char* text)
    {
        const int index = list.FindStringExact(-1, text);
        EXPECT_GE(index, 0) << text << " is not offered";
        list.SetCurSel(index);
        d.SendMessage(WM_COMMAND, MAKEWPARAM(id, CBN_SELENDOK), reinterpret_cast<LPARAM>(list.m_hWnd));
    }
    static void ChooseType(CQrvDlgProject& d, const char* text) { Choose(d, d.m_typeList, 5081, text); }
    // Sends the command to the dialog itself instead of pressing the button, so the handler has
    // finished when this returns, including any message box it opened.
    static void Click(CWnd& d, int id) { d.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
};

// With two systems discovered and none preset, the dialog selects neither, yet still needs a
// project list and asks the first system for it.
TEST_F(ProjectDialog, NewProjectOffersThePortalsProjectsNotNumberedLocallyAndItsTemplatesAsTypes)
{
    Portal();
    // The local name differs from the portal's on purpose: only the shared number HO-7 can be what
    // removes "Harbour offices" from the offered names.
    MakeProject("Our harbour", "HO-7"); // numbers the portal's "Harbour offices"
    CQrvProjInfo record;
    std::vector<std::string> names, types, systems;
    std::string system;
    int enabled = 0;
    EXPECT_EQ(IDCANCEL, Run(record, [&](CQrvDlgProject& d) {
        names = Items(d.m_nameList);
        types = Items(d.m_typeList);
        systems = Items(d.m_actvSysList);
        system = Selected(d.m_actvSysList);
        enabled = EnabledFields(d);
        EXPECT_TRUE(d.m_newProject);
        Click(d, IDCANCEL);
    }));
    EXPECT_EQ(std::vector<std::string>{"Quay warehouse"}, names);
    // The extra parentheses keep the macro from splitting its arguments at the comma inside the
    // braces. The one-element vector above needs none.
    EXPECT_EQ((std::vector<std::string>{"Office fit-out", "Retail unit"}), types);
    EXPECT_EQ((std::vector<std::string>{"ARCH", "INT"}), systems);
    EXPECT_EQ("", system) << "two systems and none preset: none is chosen";
    EXPECT_EQ(13, enabled);
    EXPECT_EQ(1u, Requests("GET /app/ARCH/fetchProjects.do").size()) << "the first system's projects";
    EXPECT_EQ("", record.ProjName.str()) << "cancelled: the record is as it was";
}

TEST_F(ProjectDialog, PresetOrSingleActiveSystemIsPreselectedAndAskedFor)
{
    Portal();
    // The cases share one discovery list, and the last one shortens it for good, so "one system"
    // has to stay at the end.
    struct Case {
        const char* name;
        const char* preset;
        bool oneSystem;
        const char* selected;
        const char* asked;
    } cases[] = {
        {"preset and discovered", "INT", false, "INT", "/app/INT/"},
        {"preset but not discovered", "NOPE", false, "", "/app/ARCH/"},
        {"one system", "", true, "ARCH", "/app/ARCH/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.oneSystem) {
            // The array holds pointers, so the object is deleted while its slot can still be read;
            // after RemoveAt, index 1 no longer refers to it.
            delete WebQueGet()->m_actvSys[1];
            WebQueGet()->m_actvSys.RemoveAt(1);
        }
        // The portal's request log grows over the cases, so each case counts from here and expects
        // exactly one more download.
        const size_t before = Requests("fetchProjects.do").size();
        CQrvProjInfo record;
        record.ActvSys = c.preset;
        std::string selected;
        Run(record, [&](CQrvDlgProject& d) {
            selected = Selected(d.m_actvSysList);
            Click(d, IDCANCEL);
        });
        EXPECT_EQ(c.selected, selected);
        const std::vector<std::string> asked = Requests("fetchProjects.do");
        // An assertion rather than an expectation, because back() below needs a non-empty list.
        ASSERT_EQ(before + 1, asked.size());
        EXPECT_NE(std::string::npos, asked.back().find(c.asked)) << asked.back();
    }
}

// Picking a portal project replaces what was typed and locks the form; OK then hands the portal's
// own times and users to the record instead of stamping it with the current ones.
TEST_F(ProjectDialog, PickingAPortalProjectFillsAndLocksTheFieldsAndKeepsItsStamps)
{
    Portal();
    CQrvProjInfo record;
    BOOL fromPortal = FALSE;
    // Starts at -1 so that the expected 0 can only come from the callback having counted.
    int enabled = -1;
    std::vector<std::string> systems;
    std::string type, city, client;
    EXPECT_EQ(IDOK, Run(record, [&](CQrvDlgProject& d) {
        // Gives the city a value to lose: the pick must overwrite it with "Bergen" rather than
        // fill only empty fields.
        d.SetDlgItemText(5072, "typed before");
        Choose(d, d.m_nameList, 5079, "Quay warehouse");
        fromPortal = d.m_fromPortal;
        enabled = EnabledFields(d);
        systems = Items(d.m_actvSysList);
        type = Selected(d.m_typeList);
        city = Text(d, 5072);
        client = Text(d, 5040);
        EXPECT_TRUE(d.GetDlgItem(5056)->IsWindowEnabled()) << "Project Active is never locked";
        PumpMessages();
        SavePng(d.m_hWnd, "dialog-518-new-from-portal");
        Click(d, IDOK);
    }));
    EXPECT_TRUE(fromPortal);
    EXPECT_EQ(0, enabled) << "the thirteen fields locked, the name list too";
    EXPECT_EQ(std::vector<std::string>{"ARCH"}, systems);
    EXPECT_EQ("Office fit-out", type) << "the template the project was made from";
    EXPECT_EQ("Bergen", city);
    EXPECT_EQ("Harbour Ltd", client);

    EXPECT_EQ("Quay warehouse", record.ProjName.str());
    EXPECT_EQ("1001", record.ProjNum.str());
    EXPECT_EQ("Office fit-out", record.ProjType.str());
    EXPECT_EQ("ARCH", record.ActvSys.str());
    EXPECT_EQ("Harbour Ltd", record.Client.str());
    EXPECT_EQ("250000", record.Budget.str());
    EXPECT_EQ("1200", record.Size.str());
    EXPECT_EQ("", record.Addr.str());
    // Times are UTC seconds since 1970. 1 January 2026 is 1767225600; eleven days (950400) and
    // eight hours (28800) more give 1768204800. The creation time is four days and eight hours
    // after the same start.
    EXPECT_EQ(1768204800, record.ChgTime) << "2026-01-12T08:00:00Z, the portal's";
    EXPECT_EQ(1767600000, record.CreateTime) << "2026-01-05T08:00:00Z";
    EXPECT_EQ("ann", record.ChgUser.str());
    EXPECT_EQ("ann", record.CreateUser.str());
    EXPECT_FALSE(record.Inactive);
    EXPECT_EQ("", record.ProjDBID.str()) << "the caller gives the id";
}

// Runs the portal on a data directory of its own, in which the single project has neither client
// nor city and both of its dates are unusable.
TEST_F(ProjectDialog, APortalProjectWithoutMetadataOrWithBadDatesFillsEmptyTextsAndTimeZero)
{
    vt::testing::TempDir data;
    // Accounts and catalogue are the shipped ones, so discovery works as in the other tests and
    // only the project list differs.
    for (const char* f : {"accounts.xml", "catalogue.xml"}) {
        std::ifstream in(vt::testing::SourceFile(std::string("portal/server/catalogue/") + f));
        // The temporary stream closes at the end of the statement, so the file is completely
        // written before the portal starts. The project file below relies on the same.
        std::ofstream(data.file(f)) << in.rdbuf();
    }
    // The two dates fail differently: "yesterday" has no date in it at all, while "2026-01-05 at
    // eight" begins with a proper one. Both must end as time 0, so a valid beginning is not
    // enough.
    std::ofstream(data.file("projects.xml"))
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<aecdatamodel><project>\n"
           "<proj projID=\"P-B\" name=\"Bare\" type=\"PROJECT\" activeSystem=\"INT\" projectNumber=\"B-1\" "
           "status=\"OPEN\" change_date=\"yesterday\" create_date=\"2026-01-05 at eight\" change_user=\"eve\"/>\n"
           "</project></aecdatamodel>\n";
    Portal({"--data", data.path()});
    CQrvProjInfo record;
    // An old value in the record shows that a city absent from the portal project comes back empty
    // instead of leaving the previous text.
    record.City = "Old town";
    EXPECT_EQ(IDOK, Run(record, [&](CQrvDlgProject& d) {
        Choose(d, d.m_nameList, 5079, "Bare");
        Click(d, IDOK);
    }));
    EXPECT_EQ("B-1", record.ProjNum.str());
    EXPECT_EQ("INT", record.ActvSys.str());
    EXPECT_EQ("", record.City.str());
    EXPECT_EQ("", record.Client.str());
    EXPECT_EQ(0, record.ChgTime);
    EXPECT_EQ(0, record.CreateTime);
    EXPECT_EQ("eve", record.ChgUser.str());
    // With no types on offer, OK is accepted without one, so the record's type stays empty.
    EXPECT_EQ("", record.ProjType.str()) << "the portal has no templates";
}

// Unlike picking a portal project, choosing a type leaves typed texts alone and the fields open.
// It cuts the systems from ARCH and INT to the template's ARCH, which is then selected.
TEST_F(ProjectDialog, ATypeReducesTheActiveSystemsToTheTemplates)
{
    Portal();
    CQrvProjInfo record;
    std::vector<std::string> systems;
    Run(record, [&](CQrvDlgProject& d) {
        d.SetDlgItemText(5040, "Kept client");
        ChooseType(d, "Retail unit");
        systems = Items(d.m_actvSysList);
        EXPECT_EQ("ARCH", Selected(d.m_actvSysList));
        EXPECT_EQ("Kept client", Text(d, 5040)) << "what was typed stays";
        EXPECT_EQ(13, EnabledFields(d));
        Click(d, IDCANCEL);
    });
    EXPECT_EQ(std::vector<std::string>{"ARCH"}, systems);
}

TEST_F(ProjectDialog, SubmissionIsCheckedAndANewProjectIsStamped)
{
    Portal();
    MakeProject("Local", "L-1");
    // One row per refusal, then one that passes. The first row lacks everything and must bring up
    // the name message alone; each later refused row has a single fault, so its message can come
    // from that check only. Number 1001 belongs to the portal's "Quay warehouse" and L-1 to the
    // local project made above.
    struct Case {
        const char* name;
        const char* number;
        const char* type; // "" none chosen
        const char* system;
        const char* message; // "" accepted
    } cases[] = {
        {"", "", "", "", "You must specify a project name"}, // the first failure only
        {"Tower", "", "Office fit-out", "ARCH", "You must specify a project number"},
        {"Tower", "T-9", "", "ARCH", "You must select a project type"},
        {"Tower", "T-9", "Office fit-out", "", "You must select an active system"},
        {"Tower", "1001", "Office fit-out", "ARCH", "Project Number \"1001\" is already in use"},
        {"Tower", "TPL-RETAIL", "Office fit-out", "ARCH", "Project Number \"TPL-RETAIL\" is already in use"},
        {"Tower", "L-1", "Office fit-out", "ARCH", "Project Number \"L-1\" is already in use"},
        {"Tower", "T-9", "Office fit-out", "ARCH", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + std::string(" ") + c.number + " " + c.message);
        CQrvProjInfo record;
        bool open = false;
        // Read before and after the dialog, these two times enclose the creation stamp, whose
        // exact second the test cannot know.
        const __time64_t before = _time64(nullptr);
        const INT_PTR result = Run(record, [&](CQrvDlgProject& d) {
            d.SetDlgItemText(5079, c.name);
            d.SetDlgItemText(5038, c.number);
            if (*c.type)
                ChooseType(d, c.type);
            // Must follow the type, because choosing a type can refill this list and select an
            // entry by itself. The index -1 clears that selection for the row without a system.
            d.m_actvSysList.SetCurSel(*c.system ? d.m_actvSysList.FindStringExact(-1, c.system) : -1);
            d.SetDlgItemText(5072, "Springfield");
            // Registered before the click, since Click does not return until the message box has
            // been answered.
            if (*c.message)
                ui.messageBox(c.message, IDOK);
            Click(d, IDOK);
            // The window still exists just after an accepted OK, because it is destroyed only when
            // DoModal unwinds. ContinueModal already turns false at that point, so both are needed
            // to tell open from closing.
            open = ::IsWindow(d.m_hWnd) && d.ContinueModal();
            // A refused dialog has to be cancelled here, or DoModal would never return.
            if (open)
                Click(d, IDCANCEL);
        });
        const __time64_t after = _time64(nullptr);
        EXPECT_EQ(*c.message != 0, open) << "a refusal leaves the dialog open";
        if (*c.message) {
            EXPECT_EQ(IDCANCEL, result);
            EXPECT_EQ("", record.ProjName.str());
            continue;
        }
        EXPECT_EQ(IDOK, result);
        EXPECT_EQ("Tower", record.ProjName.str());
        EXPECT_EQ("T-9", record.ProjNum.str());
        EXPECT_EQ("Office fit-out", record.ProjType.str());
        EXPECT_EQ("ARCH", record.ActvSys.str());
        EXPECT_EQ("Springfield", record.City.str());
        EXPECT_GE(record.CreateTime, before);
        EXPECT_LE(record.CreateTime, after);
        // A new project carries the same time for creation and change, and the portal user "ann"
        // for both names.
        EXPECT_EQ(record.CreateTime, record.ChgTime);
        EXPECT_EQ("ann", record.CreateUser.str());
        EXPECT_EQ("ann", record.ChgUser.str());
    }
}

// Without the project list the dialog still opens and accepts a project: names and types are
// empty, no type is demanded, and a number used on the portal goes through unchallenged.
TEST_F(ProjectDialog, AStalledOrFailedDownloadLeavesEmptyListsAndNoNumberCheck)
{
    Portal();
    // Each rule is the tail of a control request that makes the portal misbehave for ARCH's
    // project list, the one asked for when no system is preset.
    struct Case {
        const char* name;
        const char* rule;
    } cases[] = {{"stalled, then cancelled", "action=stall"}, {"failed with 500", "action=status&status=500"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rediscover(); // a stalled request holds its queue's worker
        ASSERT_TRUE(server->Control(std::string("/_control/rule?path=/app/ARCH/fetchProjects.do&") + c.rule));
        const bool stall = std::string(c.rule) == "action=stall";
        if (stall) {
            ui.dialogAs<CQrvWebDlg>(IDD_QRV_WEBDLG, "", [](CQrvWebDlg& d) {
                // Cancels only once the transfer is reported as running, so the case covers a
                // download broken off midway and not one that had yet to begin.
                EXPECT_TRUE(PumpUntil([&] { return d.GetStatusCode() == CQrvWebDlg::STATUS_PROGRESS; }));
                d.SendDlgItemMessage(IDCANCEL, BM_CLICK);
            });
        } else {
            CloseWhenFailed();
        }
        CQrvProjInfo record;
        // Starts at 9 so that the zeros expected below must have been read from the dialog.
        size_t names = 9, types = 9;
        // Run is passed false because the progress dialog already has its script from the branch
        // above; expecting it twice would leave one expectation unmet.
        EXPECT_EQ(IDOK, Run(record, [&](CQrvDlgProject& d) {
            names = d.m_nameList.GetCount();
            types = d.m_typeList.GetCount();
            d.SetDlgItemText(5079, "Harbour offices");
            d.SetDlgItemText(5038, "HO-7"); // the portal's, unknown without its list
            // The systems come from discovery, not from the failed download, so there is still a
            // first one to choose.
            d.m_actvSysList.SetCurSel(0);
            Click(d, IDOK);
        }, false));
        EXPECT_EQ(0u, names);
        EXPECT_EQ(0u, types);
        EXPECT_EQ("HO-7", record.ProjNum.str());
        EXPECT_EQ("", record.ProjType.str()) << "no types: none needed";
    }
}

// With discovery freed, even a preset system is not offered and no progress dialog is expected.
// The type check falls away because there are no types, but the system check still applies, so OK
// is refused and Cancel has to close the dialog.
TEST_F(ProjectDialog, AnEmptyDiscoveryListAsksThePortalNothing)
{
    WebQueFree();
    CQrvProjInfo record;
    record.ActvSys = "ARCH";
    EXPECT_EQ(IDCANCEL, Run(record, [&](CQrvDlgProject& d) {
        EXPECT_EQ(0, d.m_nameList.GetCount());
        EXPECT_EQ(0, d.m_typeList.GetCount());
        EXPECT_EQ(0, d.m_actvSysList.GetCount());
        d.SetDlgItemText(5079, "Tower");
        d.SetDlgItemText(5038, "T-1");
        ui.messageBox("You must select an active system", IDOK);
        Click(d, IDOK);
        Click(d, IDCANCEL);
    }, false));
    EXPECT_EQ("", record.ProjName.str());
}

// No portal is started and no download expected: the dialog shows the record's own values, locks
// them, and on OK changes the active flag and the change stamp.
TEST_F(ProjectDialog, AnExistingProjectChangesOnlyItsActiveFlagAndChangeStamp)
{
    // A user other than the record's "ann", so that the new ChgUser can be told from the old one.
    ProjDBaseGet()->UserIDSet("carl");
    CQrvProjInfo record;
    record.ProjDBID = "7";
    record.ProjName = "Harbour offices";
    record.ProjNum = "HO-7";
    record.ProjType = "Office fit-out";
    record.ActvSys = "ARCH";
    record.Addr = "1 Quay";
    record.Addr2 = "Pier 2";
    record.City = "Bergen";
    record.State = "VL";
    record.Zip = "5003";
    record.Client = "Harbour Ltd";
    record.Contact = "Ann Archer";
    record.Budget = "250000";
    record.Size = "1200";
    record.CreateTime = 1767600000;
    record.ChgTime = 1768204800;
    record.CreateUser = "ann";
    record.ChgUser = "ann";
    record.LastSubID = 12;
    // Copied before the dialog gets the record, because Run edits the original in place.
    const CQrvProjInfo before = record;
    int enabled = -1;
    std::vector<std::string> names;
    const __time64_t start = _time64(nullptr);
    EXPECT_EQ(IDOK, Run(record, [&](CQrvDlgProject& d) {
        EXPECT_FALSE(d.m_newProject);
        enabled = EnabledFields(d);
        names = Items(d.m_nameList);
        EXPECT_EQ("Office fit-out", Selected(d.m_typeList));
        EXPECT_EQ("ARCH", Selected(d.m_actvSysList));
        EXPECT_EQ("Pier 2", Text(d, 5045));
        PumpMessages();
        SavePng(d.m_hWnd, "dialog-518-existing");
        // CheckDlgButton sends no click notification, so the dialog has to read the box when OK is
        // handled.
        d.CheckDlgButton(5056, BST_UNCHECKED);
        Click(d, IDOK);
    }, false));
    EXPECT_EQ(0, enabled);
    EXPECT_EQ(std::vector<std::string>{"Harbour offices"}, names);
    EXPECT_TRUE(record.Inactive);
    EXPECT_GE(record.ChgTime, start);
    EXPECT_EQ("carl", record.ChgUser.str());
    // Everything else is written back as it was.
    CQrvProjInfo expected = before;
    // The old copy is brought up to date in the three fields allowed to change. The time is taken
    // from the result because only its lower bound is known, and that was checked above.
    expected.Inactive = TRUE;
    expected.ChgTime = record.ChgTime;
    expected.ChgUser = "carl";
    // Comparing the written forms covers every field that Write puts out, so an unintended change
    // shows up without a line per field. LastSubID is also checked on its own.
    CRStrmStrOut a, b;
    expected.Write(a);
    record.Write(b);
    EXPECT_STREQ(a.GetText(), b.GetText());
    EXPECT_EQ(12, record.LastSubID);
}

} // namespace
} // namespace vt::ui::test
