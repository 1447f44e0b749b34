// CQrvDlgPrefs_test.cpp: the preferences dialog on a real preference store: what it shows on
// an empty store and on stored values, what submit writes (and nothing else), the password
// masked, stored only scrambled and kept out of the trace and the transcript, the two browse
// dialogs and Cancel after browsing writing nothing.
#include "ui/CQrvDlgPrefs.h"
#include "ui/tests/UiFixture.h"

#include "coordination/tests/CoordFixture.h"
#include "datastore/PrefKeys.h"
#include "foundation/CRPrefs.h"
#include "foundation/CRTraceLog.h"
#include "platform/win32/ctl_edit.h"
#include "platform/win32/registry.h"
#include "testing/TempDir.h"
#include "testing/UiScript.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

namespace vt::ui::test {
namespace {

// The tests queue a script for the dialog through Run, then compare two registry snapshots from
// Stored with Changed. A value the dialog wrote without being expected to therefore shows up as
// well as the expected ones.
class Preferences : public vt::testing::CoordFixture {
protected:
    // The script is queued before DoModal because that call returns only once the dialog has
    // ended. Nothing here closes the dialog afterwards, so act has to click IDOK or IDCANCEL
    // itself, and that id is what Run returns.
    INT_PTR Run(std::function<void(CQrvDlgPrefs&)> act)
    {
        ui.dialogAs<CQrvDlgPrefs>(509, "Preferences", [&](CQrvDlgPrefs& d) {
            // Messages left over from opening the dialog are handled first, so act sees the
            // controls settled.
            PumpMessages();
            act(d);
        });
        // Declared before the dialog, so it is destroyed after it and covers the constructor, the
        // modal loop and the destructor.
        CQrvResourceGuard guard(plugin);
        CQrvDlgPrefs dlg(nullptr);
        return dlg.DoModal();
    }
    // Sends the notification straight to the dialog, so the handler has finished when Click
    // returns. The button itself is not pressed: a check box would keep its state, which is why
    // Check exists.
    static void Click(CWnd& d, int id) { d.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
    static std::string Text(CWnd& d, int id)
    {
        CString t;
        d.GetDlgItemText(id, t);
        return t.str();
    }
    static bool Checked(CWnd& d, int id) { return d.SendDlgItemMessage(id, BM_GETCHECK) == BST_CHECKED; }
    // BM_SETCHECK raises no BN_CLICKED, so this changes what submit will read without running a
    // click handler.
    static void Check(CWnd& d, int id, bool on)
    {
        d.SendDlgItemMessage(id, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED);
    }

    // Every value of the user's preference key, by name (the window position left out: moving
    // the dialog stores it whatever the user answers).
    static std::map<std::string, std::string> Stored()
    {
        std::map<std::string, std::string> out;
        HKEY key = nullptr;
        // A key that does not exist yet counts as a store without values, so everything written
        // later shows as changed.
        if (RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\QRV\\LUMO\\Preferences", 0, KEY_READ, &key) != ERROR_SUCCESS)
            return out;
        for (DWORD i = 0;; ++i) {
            char name[256];
            BYTE data[1024];
            // RegEnumValue overwrites both sizes with the lengths it found, so they are set back
            // to the full buffer sizes on every pass.
            DWORD nameSize = sizeof name, dataSize = sizeof data, type = 0;
            if (RegEnumValue(key, i, name, &nameSize, nullptr, &type, data, &dataSize) != ERROR_SUCCESS)
                break;
            // Registry strings normally carry their terminating NUL in the data. Trimming it lets
            // the two bytes "1\0" compare equal to "1"; data of nothing but NULs becomes an empty
            // string.
            std::string value(reinterpret_cast<const char*>(data), dataSize);
            while (!value.empty() && value.back() == '\0')
                value.pop_back();
            if (std::string(name) != kPrefDlgPrefsPos)
                out[name] = value;
        }
        RegCloseKey(key);
        return out;
    }
    // The names whose values differ between two snapshots.
    static std::vector<std::string> Changed(const std::map<std::string, std::string>& before,
                                            const std::map<std::string, std::string>& after)
    {
        // The first loop finds added and altered names, the second finds removed ones, so no name
        // is listed twice. Removed names come last, which means the result as a whole is not
        // necessarily sorted.
        std::vector<std::string> out;
        for (const auto& [name, value] : after) {
            auto it = before.find(name);
            if (it == before.end() || it->second != value)
                out.push_back(name);
        }
        for (const auto& [name, value] : before)
            if (!after.count(name))
                out.push_back(name);
        return out;
    }
};

// The script copies what it sees into locals and then submits; the checks follow once the dialog
// has closed and the values are in the registry.
TEST_F(Preferences, AnEmptyStoreShowsTheDefaultsAndSubmitWritesTheSevenValues)
{
    vt::testing::TempDir logs;
    const std::string debugFile = logs.windows("trace.txt");
    std::map<std::string, std::string> before = Stored();
    bool checks[3] = {};
    std::string texts[4];
    bool masked = false;
    HWND focus = nullptr, userEdit = nullptr;
    EXPECT_EQ(IDOK, Run([&](CQrvDlgPrefs& d) {
        // The order of the ids fixes the meaning of checks[0] to checks[2]: upload on save,
        // refresh on open, refresh on a new drawing. The edits below pair with texts[] in the same
        // way.
        const int boxes[] = {5101, 5102, 5104};
        for (int i = 0; i < 3; ++i)
            checks[i] = Checked(d, boxes[i]);
        const int edits[] = {5012, 5013, 5017, 5019};
        for (int i = 0; i < 4; ++i)
            texts[i] = Text(d, edits[i]);
        // The style has to be looked at because reading the text of a password edit within the
        // same process gives the real characters, not the mask.
        masked = (::GetWindowLong(d.GetDlgItem(5013)->m_hWnd, GWL_STYLE) & ES_PASSWORD) != 0;
        focus = ::GetFocus();
        userEdit = d.GetDlgItem(5012)->m_hWnd;
        // RDW_UPDATENOW paints the dialog and its children before the call returns, so the picture
        // does not catch half-drawn controls.
        d.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        PumpMessages();
        SavePng(d.m_hWnd, "dialog-509-preferences");
        // Box 5102 and edit 5019 are left alone on purpose: their values must still be written, as
        // "0" and as an empty string.
        Check(d, 5101, true);
        Check(d, 5104, false);
        d.SetDlgItemText(5012, "site-user");
        d.SetDlgItemText(5013, "Walrus-42x");
        d.SetDlgItemText(5017, debugFile.c_str());
        Click(d, IDOK);
    }));
    EXPECT_FALSE(checks[0]) << "upload on save";
    EXPECT_FALSE(checks[1]) << "refresh on open";
    EXPECT_TRUE(checks[2]) << "refresh on a new drawing";
    EXPECT_EQ(PortalUserDefault().str(), texts[0]);
    EXPECT_EQ(PortalPswdDefault().str(), texts[1]);
    EXPECT_TRUE(masked) << "the password shows as password characters";
    EXPECT_EQ("", texts[2]);
    EXPECT_EQ("", texts[3]);
    EXPECT_EQ(userEdit, focus);

    const std::map<std::string, std::string> after = Stored();
    std::vector<std::string> changed = Changed(before, after);
    // Sorted to match the alphabetical list below, whatever order Changed gives.
    std::sort(changed.begin(), changed.end());
    EXPECT_EQ((std::vector<std::string>{"DebugFile", "DlgPortalCnfg", "EntMapFile", "PortalUser", "RefrDwgNew",
                                        "RefrDwgOpen", "UpldDwgSave"}),
              changed);
    EXPECT_EQ("1", after.at("UpldDwgSave"));
    EXPECT_EQ("0", after.at("RefrDwgOpen"));
    EXPECT_EQ("0", after.at("RefrDwgNew"));
    EXPECT_EQ("site-user", after.at("PortalUser"));
    EXPECT_EQ(debugFile, after.at("DebugFile"));
    EXPECT_EQ("", after.at("EntMapFile"));
    // Looks for a part of the password, so a value that keeps only a piece of it readable fails
    // too. The next check shows that the scrambled form still reads back as the same password.
    EXPECT_EQ(std::string::npos, after.at("DlgPortalCnfg").find("Walrus")) << "kept scrambled";
    EXPECT_EQ("Walrus-42x", PortalPswdGet().str());
    EXPECT_EQ(debugFile, CRTraceLog::Get()->GetPath().str()) << "the trace log follows the file";

    // The password reaches neither the trace log nor the script's transcript.
    CRTraceLog::Get()->Printf("after the preferences\n");
    CRTraceLog::Release();
    std::ifstream in(logs.file("trace.txt"));
    std::stringstream trace;
    trace << in.rdbuf();
    // An empty or missing trace would let the next check pass without proving anything, so the
    // line printed above must have arrived in the file.
    EXPECT_NE("", trace.str()) << "the log was written where the dialog pointed it";
    EXPECT_EQ(std::string::npos, trace.str().find("Walrus-42x"));
    for (const std::string& line : ui.transcript())
        EXPECT_EQ(std::string::npos, line.find("Walrus-42x")) << line;
}

TEST_F(Preferences, StoredValuesAreShown)
{
    // The three boxes are stored as the opposite of their defaults (off, off, on), so a dialog
    // that ignored the store would fail on each of them.
    PrefsGet()->WriteBool(kPrefUpldDwgSave, 1);
    PrefsGet()->WriteBool(kPrefRefrDwgOpen, 1);
    PrefsGet()->WriteBool(kPrefRefrDwgNew, 0);
    PrefsGet()->Write(kPrefPortalUser, "me");
    PortalPswdSet("stored-pw");
    PrefsGet()->Write(kPrefDebugFile, "C:\\logs\\t.txt");
    PrefsGet()->Write(kPrefEntMapFile, "C:\\maps\\m.qrvmap");
    EXPECT_EQ(IDCANCEL, Run([](CQrvDlgPrefs& d) {
        EXPECT_TRUE(Checked(d, 5101));
        EXPECT_TRUE(Checked(d, 5102));
        EXPECT_FALSE(Checked(d, 5104));
        EXPECT_EQ("me", Text(d, 5012));
        EXPECT_EQ("stored-pw", Text(d, 5013));
        EXPECT_EQ("C:\\logs\\t.txt", Text(d, 5017));
        EXPECT_EQ("C:\\maps\\m.qrvmap", Text(d, 5019));
        // The mapping file cannot be typed in; the browse button fills it.
        EXPECT_TRUE(::GetWindowLong(d.GetDlgItem(5019)->m_hWnd, GWL_STYLE) & ES_READONLY);
        Click(d, IDCANCEL);
    }));
}

TEST_F(Preferences, BrowsingFillsTheFilesAndCancelWritesNothing)
{
    PortalPswdSet("stored-pw"); // reading a missing password stores the default
    // Taken after the password is stored, so that opening the dialog cannot add a default password
    // that would look like a change made by Cancel.
    const std::map<std::string, std::string> before = Stored();
    // One row for each browse button: the edit it fills, the title and leading detail of the file
    // dialog it opens, and the path the script answers with.
    struct Browser {
        int button, edit;
        const char* title;
        const char* detail;
        const char* chosen;
    } browsers[] = {
        {5031, 5017, "Open/Create troubleshooting file", "open filter=\"Troubleshooting File (*.txt)|*.txt||\" ext=\"txt\"",
         "C:\\logs\\new.txt"},
        {5033, 5019, "Open Entity Mapping File", "open filter=\"Entity Mapping File (*.qrvmap)|*.qrvmap||\" ext=\"qrvmap\"",
         "C:\\maps\\office.qrvmap"},
    };
    std::string shown[2];
    EXPECT_EQ(IDCANCEL, Run([&](CQrvDlgPrefs& d) {
        // Typed but not yet submitted. If the browse handler refreshed the controls without first
        // reading them, this text would be lost.
        d.SetDlgItemText(5012, "typed-before-browsing");
        for (int i = 0; i < 2; ++i) {
            // The answer is queued before the click because the file dialog runs inside the
            // click's handler.
            ui.fileDialog(browsers[i].title, browsers[i].chosen);
            Click(d, browsers[i].button);
            shown[i] = Text(d, browsers[i].edit);
            EXPECT_EQ("typed-before-browsing", Text(d, 5012)) << "edits read before the browser kept";
        }
        ui.cancelFileDialog("Open/Create troubleshooting file");
        Click(d, 5031);
        EXPECT_EQ("C:\\logs\\new.txt", Text(d, 5017)) << "a cancelled browser keeps the file";
        SavePng(d.m_hWnd, "dialog-509-preferences-browsed");
        Click(d, IDCANCEL);
    }));
    EXPECT_EQ("C:\\logs\\new.txt", shown[0]);
    EXPECT_EQ("C:\\maps\\office.qrvmap", shown[1]);
    int seen = 0;
    for (const vt::testing::UiCall& call : ui.calls()) {
        if (call.kind != "file dialog" || (call.text != browsers[0].title && call.text != browsers[1].title))
            continue; // the project database's own
        const Browser& b = browsers[call.text == browsers[0].title ? 0 : 1];
        SCOPED_TRACE(call.text);
        // Position 0 means the detail must begin with this text; the flags are looked for
        // separately.
        EXPECT_EQ(0u, call.detail.find(b.detail)) << call.detail;
        // The flags are recorded in decimal: 4 + 2048 + 8192 gives "flags=10244".
        const DWORD wanted = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_CREATEPROMPT;
        EXPECT_NE(std::string::npos, call.detail.find("flags=" + std::to_string(wanted))) << call.detail;
        ++seen;
    }
    // Two browsers answered with a file and one cancelled.
    EXPECT_EQ(3, seen);
    EXPECT_TRUE(Changed(before, Stored()).empty()) << "Cancel stores nothing";
}

} // namespace
} // namespace vt::ui::test
