// CQrvDlgUser_test.cpp: the portal account dialogs on a real project database: the user
// information dialog's checks in their order, what OK stores (the password only scrambled,
// the site address with its "/"), Cancel storing nothing, the password kept out of the trace
// and the transcript; the active system choice sorted by description, OK only with a choice,
// and a double click without one.
#include "ui/CQrvDlgActvSys.h"
#include "ui/CQrvDlgUser.h"
#include "ui/tests/UiFixture.h"

#include "coordination/tests/CoordFixture.h"
#include "datastore/CQrvDBaseProj.h"
#include "datastore/PrefKeys.h"
#include "foundation/CRPrefs.h"
#include "foundation/CRTraceLog.h"
#include "portal/CQrvWebActvSys.h"
#include "portal/CQrvWebQue.h"
#include "testing/TempDir.h"
#include "testing/UiScript.h"

#include <fstream>
#include <functional>
#include <sstream>

namespace vt::ui::test {
namespace {

// Opens two modal dialogs under script control and checks what they leave behind. RunUser and
// RunActvSys register a handler with `ui`, then call DoModal; the handler fills controls and
// clicks while the modal loop runs, and the helper returns DoModal's result. Because control
// states can be read only while the dialog is open, tests copy them into locals inside the handler
// and compare them afterwards. The user dialog works on the project database and the preferences,
// the system choice on the global web queue, so those are filled before the dialog opens.
class AccountDialogs : public vt::testing::CoordFixture {
protected:
    // Runs the user information dialog; `act` sets its controls and clicks.
    INT_PTR RunUser(std::function<void(CQrvDlgUser&)> act)
    {
        // The handler is registered before DoModal, which does not return until the dialog ends.
        // Capturing `act` by reference is sound because the dialog is over before RunUser returns.
        ui.dialogAs<CQrvDlgUser>(528, "User Information", [&](CQrvDlgUser& d) {
            PumpMessages();
            act(d);
        });
        // Declared before the dialog, so the guard covers both its construction and DoModal and is
        // released after the dialog object is destroyed.
        CQrvResourceGuard guard(plugin);
        CQrvDlgUser dlg(nullptr);
        return dlg.DoModal();
    }
    static void Fill(CQrvDlgUser& d, const char* user, const char* password, const char* url)
    {
        // 5012 is the user ID, 5013 the password and 5015 the site address; the test of the stored
        // values reads the same three ids back.
        d.SetDlgItemText(5012, user);
        d.SetDlgItemText(5013, password);
        d.SetDlgItemText(5015, url);
    }
    // SendMessage returns after the button's handler has run, so a message box the click raises
    // must be announced to the script beforehand.
    static void Click(CWnd& d, int id) { d.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }

    // Discovered systems in this order: code, description.
    void Systems(std::vector<std::pair<const char*, const char*>> systems)
    {
        // Empties the queue first, so that systems left from earlier do not mix with the ones
        // added here.
        WebQueFree();
        for (const auto& [code, desc] : systems) {
            // The list holds this very pointer, not a copy, and the fixture never deletes it; the
            // sorted-list test compares the chosen record with it by address.
            auto* sys = new CQrvWebActvSys;
            sys->sysCode = code;
            sys->desc = desc;
            WebQueGet()->m_actvSys.Add(sys);
        }
    }
    INT_PTR RunActvSys(std::function<void(CQrvDlgActvSys&)> act, CQrvWebActvSys** chosen = nullptr)
    {
        ui.dialogAs<CQrvDlgActvSys>(529, "Select Active System", [&](CQrvDlgActvSys& d) {
            PumpMessages();
            act(d);
        });
        CQrvResourceGuard guard(plugin);
        CQrvDlgActvSys dlg(nullptr);
        const INT_PTR result = dlg.DoModal();
        // The pointer is copied while the dialog still exists. The record it points to belongs to
        // the queue's list, so the caller may use it after the dialog is gone.
        if (chosen)
            *chosen = dlg.m_selected;
        return result;
    }
    static std::vector<std::string> Listed(CQrvDlgActvSys& d)
    {
        std::vector<std::string> out;
        // Reads the strings back from the list box, so the result has the displayed order, index 0
        // first.
        for (int i = 0; i < d.m_list.GetCount(); ++i) {
            CString t;
            d.m_list.GetText(i, t);
            out.push_back(t.str());
        }
        return out;
    }
    static void Select(CQrvDlgActvSys& d, int index)
    {
        // SetCurSel sends no LBN_SELCHANGE by itself, so the notification is sent by hand; without
        // it the dialog would not react to the new selection.
        d.m_list.SetCurSel(index);
        d.SendMessage(WM_COMMAND, MAKEWPARAM(5080, LBN_SELCHANGE), reinterpret_cast<LPARAM>(d.m_list.m_hWnd));
    }
};

TEST_F(AccountDialogs, UserInformationIsRefusedUntilEveryEntryIsGiven)
{
    // The stored user ID starts empty, so the comparison with "" after each case shows that the
    // typed "ann" was not stored.
    ProjDBaseGet()->UserIDSet("");
    // The first row lacks three entries yet expects the user ID message, and the third lacks two
    // yet expects the password message. The checks must therefore run user, password, address and
    // stop at the first gap.
    struct Case {
        const char* user;
        const char* password;
        const char* url;
        const char* message;
    } cases[] = {
        {"", "", "", "User ID Required"},
        {"", "pw", "http://portal.example/", "User ID Required"},
        {"ann", "", "", "Password Required"},
        {"ann", "pw", "", "Master URL Required"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        bool open = false;
        // The refused OK does not end the dialog, so DoModal returns the result of the Cancel that
        // follows.
        EXPECT_EQ(IDCANCEL, RunUser([&](CQrvDlgUser& d) {
            Fill(d, c.user, c.password, c.url);
            ui.messageBox(c.message, IDOK);
            Click(d, IDOK);
            // EndDialog leaves the window alive until the modal loop exits, so IsWindow alone
            // would not reveal a dialog that is already ending; ContinueModal does.
            open = ::IsWindow(d.m_hWnd) && d.ContinueModal();
            Click(d, IDCANCEL);
        }));
        EXPECT_TRUE(open) << "the dialog stays open";
        EXPECT_EQ("", ProjDBaseGet()->UserIDGet().str()) << "nothing stored";
        EXPECT_EQ(kNoPortal, UserMasterURLGet().str());
    }
}

TEST_F(AccountDialogs, UserInformationOpensOnTheStoredValuesAndOkStoresTheEdits)
{
    ProjDBaseGet()->UserIDSet("bob");
    ProjDBaseGet()->UserPswdSet("old-secret");
    UserMasterURLSet("http://old.example/qrv/");
    vt::testing::TempDir dir;
    // The log file is set before the dialog opens, so whatever the dialog traces lands in the file
    // searched below.
    CRTraceLog::Get()->SetPath(dir.windows("trace.txt").c_str());
    std::string opened[3];
    EXPECT_EQ(IDOK, RunUser([&](CQrvDlgUser& d) {
        const int ids[] = {5012, 5013, 5015};
        for (int i = 0; i < 3; ++i) {
            CString t;
            d.GetDlgItemText(ids[i], t);
            opened[i] = t.str();
        }
        // The address is typed without its final "/", which the stored value must have gained.
        Fill(d, "ann", "Tiger-7s3cret", "http://portal.example/qrv");
        PumpMessages();
        SavePng(d.m_hWnd, "dialog-528-user");
        Click(d, IDOK);
    }));
    EXPECT_EQ("bob", opened[0]);
    EXPECT_EQ("old-secret", opened[1]);
    EXPECT_EQ("http://old.example/qrv/", opened[2]);

    EXPECT_EQ("ann", ProjDBaseGet()->UserIDGet().str());
    // The getter gives the password back in clear, so the scrambling can be undone; the raw
    // preference is read next to see the stored form.
    EXPECT_EQ("Tiger-7s3cret", ProjDBaseGet()->UserPswdGet().str());
    CString stored, url;
    // Fatal on failure, because an empty `stored` would pass both searches below without proving
    // anything.
    ASSERT_TRUE(PrefsGet()->Read(kPrefDlgLookupCnfg, stored));
    EXPECT_EQ(std::string::npos, stored.str().find("Tiger")) << "kept scrambled";
    EXPECT_EQ(std::string::npos, stored.str().find_first_not_of("0123456789ABCDEFabcdef")) << stored.str();
    ASSERT_TRUE(PrefsGet()->Read(kPrefUserMasterURL, url));
    EXPECT_EQ("http://portal.example/qrv/", url.str()) << "the closing '/' added";

    // The password reaches neither the trace log nor the script's transcript.
    CRTraceLog::Get()->Printf("after the dialog\n");
    // Released before the file is opened for reading, so that what was logged can be found in it.
    CRTraceLog::Release();
    std::ifstream in(dir.file("trace.txt"));
    std::stringstream trace;
    trace << in.rdbuf();
    EXPECT_EQ(std::string::npos, trace.str().find("Tiger-7s3cret"));
    for (const std::string& line : ui.transcript())
        EXPECT_EQ(std::string::npos, line.find("Tiger-7s3cret")) << line;
}

TEST_F(AccountDialogs, UserInformationCancelledStoresNothing)
{
    ProjDBaseGet()->UserIDSet("bob");
    ProjDBaseGet()->UserPswdSet("old-secret");
    UserMasterURLSet("http://old.example/");
    // Each typed value differs from its seed, so storing any one of them on Cancel would fail a
    // comparison below.
    EXPECT_EQ(IDCANCEL, RunUser([](CQrvDlgUser& d) {
        Fill(d, "ann", "new-secret", "http://new.example");
        Click(d, IDCANCEL);
    }));
    EXPECT_EQ("bob", ProjDBaseGet()->UserIDGet().str());
    EXPECT_EQ("old-secret", ProjDBaseGet()->UserPswdGet().str());
    EXPECT_EQ("http://old.example/", UserMasterURLGet().str());
}

TEST_F(AccountDialogs, ActiveSystemsAreListedByDescriptionAndOkNeedsOne)
{
    // Sorting by code would give ARCH, INT, MEP; sorting by description gives ARCH, MEP, INT. The
    // data tells the two orders apart.
    Systems({{"INT", "Interiors"}, {"ARCH", "Architecture"}, {"MEP", "Building services"}});
    std::vector<std::string> listed;
    // Both flags start with the opposite of the expected value, so a handler that never ran would
    // fail the checks.
    BOOL okAtOpen = TRUE, okAfter = FALSE;
    CQrvWebActvSys* chosen = nullptr;
    EXPECT_EQ(IDOK, RunActvSys([&](CQrvDlgActvSys& d) {
        listed = Listed(d);
        okAtOpen = d.m_ok.IsWindowEnabled();
        ui.messageBox("You must select an Active System", IDOK);
        d.OnOK(); // Return with nothing chosen
        // Index 1 counts in the sorted list: "Building services", thus MEP. In discovery order it
        // would have been ARCH.
        Select(d, 1);
        okAfter = d.m_ok.IsWindowEnabled();
        PumpMessages();
        SavePng(d.m_hWnd, "dialog-529-active-system");
        Click(d, IDOK);
    }, &chosen));
    EXPECT_EQ((std::vector<std::string>{"Architecture", "Building services", "Interiors"}), listed)
        << "sorted, whatever the order of discovery";
    EXPECT_FALSE(okAtOpen);
    EXPECT_TRUE(okAfter);
    ASSERT_NE(nullptr, chosen);
    EXPECT_EQ("MEP", chosen->sysCode.str());
    EXPECT_EQ(chosen, WebQueGet()->FindActvSys("MEP")) << "a record of the discovery list";
}

TEST_F(AccountDialogs, DoubleClickChoosesOnlyWhenASystemIsSelected)
{
    Systems({{"INT", "Interiors"}, {"ARCH", "Architecture"}});
    CQrvWebActvSys* chosen = nullptr;
    bool openAfterEmptyClick = false;
    EXPECT_EQ(IDOK, RunActvSys([&](CQrvDlgActvSys& d) {
        d.SendMessage(WM_COMMAND, MAKEWPARAM(5080, LBN_DBLCLK), reinterpret_cast<LPARAM>(d.m_list.m_hWnd));
        PumpMessages();
        // Read inside the handler, before the second double click ends the dialog.
        openAfterEmptyClick = d.ContinueModal() != FALSE;
        // No LBN_SELCHANGE follows this time, so the double click itself must pick up the
        // selection. Sorted index 1 is "Interiors", hence INT.
        d.m_list.SetCurSel(1);
        d.SendMessage(WM_COMMAND, MAKEWPARAM(5080, LBN_DBLCLK), reinterpret_cast<LPARAM>(d.m_list.m_hWnd));
    }, &chosen));
    EXPECT_TRUE(openAfterEmptyClick) << "a double click beside the items does nothing";
    ASSERT_NE(nullptr, chosen);
    EXPECT_EQ("INT", chosen->sysCode.str());
}

} // namespace
} // namespace vt::ui::test
