// CQrvDlgHtmlHelp_test.cpp: the help dialog's address rule, its page file (the wrapper with and
// without the portal application's base address, replaced and deleted), and the dialog run;
// the issue description dialog's text back on "submit" only.
#include "ui/CQrvDlgHtmlHelp.h"
#include "ui/CQrvDlgIssueDesc.h"
#include "ui/tests/UiFixture.h"

#include "coordination/tests/CoordFixture.h"
#include "portal/CQrvWebActvSys.h"
#include "portal/CQrvWebQue.h"
#include "testing/UiScript.h"

#include "platform/win32/path_map.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace vt::ui::test {
namespace {

// The dialog holds its page file under a Windows path. The checks use fstream, stat and
// std::filesystem, which need the path on the host.
std::string Posix(const CString& windows)
{
    std::string out;
    vt::win32::MapWindowsPath(windows.GetString(), out);
    return out;
}

// Binary mode keeps each CR LF as it is on the disk, which the line-end check depends on. A file
// that cannot be opened gives an empty string.
std::string Slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(HelpAddress, SchemesAreKeptAndOnlyPlainTextGetsHttp)
{
    // A scheme is recognised in either case and kept as typed, with or without slashes after the
    // colon, and may contain a plus sign. "8080:x" starts with a digit, so its colon does not end
    // a scheme and it gets the http prefix.
    struct Case {
        const char* address;
        const char* want;
    } cases[] = {
        {"www.x.com/help", "http://www.x.com/help"},
        {"http://x/help", "http://x/help"},
        {"HTTP://X", "HTTP://X"},
        {"https://x/a", "https://x/a"},
        {"Mailto:someone@x.org", "Mailto:someone@x.org"},
        {"svn+ssh://x/y", "svn+ssh://x/y"},
        {"x:y", "http://x:y"}, // one letter is a drive, not a scheme
        {"8080:x", "http://8080:x"},
        {"", "about:blank"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_STREQ(CQrvDlgHtmlHelp::NavigationAddress(c.address), c.want);
    }
}

// Systems are put into the queue object that WebQueGet returns, which is shared and not owned by
// the test, so the fixture remembers what it added and takes it out again.
class HtmlHelp : public vt::testing::CoordFixture {
protected:
    void TearDown() override
    {
        // Each system leaves the shared list before it is deleted, so the list never holds a
        // dangling pointer. The queue is freed only after this loop, which still reaches it
        // through WebQueGet.
        for (CQrvWebActvSys* s : added) {
            for (INT_PTR i = 0; i < WebQueGet()->m_actvSys.GetSize(); ++i)
                if (WebQueGet()->m_actvSys[i] == s)
                    WebQueGet()->m_actvSys.RemoveAt(i);
            delete s;
        }
        WebQueFree(); // with its hidden window
        vt::testing::CoordFixture::TearDown();
    }
    // The code is what links a system to a project: it matches the third argument of MakeProject.
    // An empty app stands for a system without an application address.
    CQrvWebActvSys* AddSystem(const char* code, const char* app)
    {
        auto* s = new CQrvWebActvSys;
        s->sysCode = code;
        s->appURI = app;
        WebQueGet()->m_actvSys.Add(s);
        added.push_back(s);
        return s;
    }
    // Owns the systems, which TearDown deletes.
    std::vector<CQrvWebActvSys*> added;
};

TEST_F(HtmlHelp, PageFileWrapsTheFragmentWithTheApplicationsBaseWhenKnown)
{
    CQrvProject* withApp = MakeProject("Tower", "T-1", "ARCH");
    CQrvProject* withoutApp = MakeProject("Annex", "A-1", "NONE");
    AddSystem("ARCH", "http://portal.example/app/");
    AddSystem("NONE", "");
    struct Case {
        const char* name;
        CQrvProject* project;
        const char* want;
    } cases[] = {
        {"no project", nullptr, "<html>\n<head>\n</head>\n<body>\n<p>Fire rating</p>\n</body>\n</html>\n"},
        {"system without application address", withoutApp,
         "<html>\n<head>\n</head>\n<body>\n<p>Fire rating</p>\n</body>\n</html>\n"},
        {"portal application", withApp,
         "<html>\n  <base href=\"http://portal.example/app/dummy.html\"/>\n<head>\n</head>\n<body>\n<p>Fire rating</p>\n"
         "</body>\n</html>\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared outside the inner block, because the path is needed once more after the dialog
        // has been destroyed, to see that the file went with it.
        std::string file;
        {
            CQrvDlgHtmlHelp dlg(nullptr);
            dlg.SetHtml("<p>Fire rating</p>", c.project);
            ASSERT_FALSE(dlg.m_pageFile.IsEmpty());
            file = Posix(dlg.m_pageFile);
            // A CR is inserted before each line feed. The line feed then sits one place further
            // on, so the search resumes two places on: in "a\nb" it is found at 1, the text
            // becomes "a\r\nb", and the next search starts at 3. A smaller step would find the
            // same line feed again.
            std::string want = c.want, got = Slurp(file);
            // Text mode: every line ends with CR LF on the disk.
            for (size_t at = 0; (at = want.find('\n', at)) != std::string::npos; at += 2)
                want.insert(at, "\r");
            EXPECT_EQ(got, want);
            struct stat st {};
            ASSERT_EQ(::stat(file.c_str(), &st), 0);
            // The mask drops the file type bits that stat reports along with the permissions.
            EXPECT_EQ(st.st_mode & 0777, 0600u) << "readable by the user only";
            EXPECT_NE(file.find("/Qrv"), std::string::npos) << "the prefix's first three characters";
        }
        EXPECT_FALSE(std::filesystem::exists(file)) << "the dialog deletes its page file";
    }
}

TEST_F(HtmlHelp, SecondPageReplacesAndDeletesTheFirst)
{
    // The dialog lives through the whole test, so the first file must be gone because of the
    // second SetHtml and not because of the destructor.
    CQrvDlgHtmlHelp dlg(nullptr);
    dlg.SetHtml("first", nullptr);
    const std::string first = Posix(dlg.m_pageFile);
    dlg.SetHtml("second", nullptr);
    const std::string second = Posix(dlg.m_pageFile);
    EXPECT_NE(first, second);
    EXPECT_FALSE(std::filesystem::exists(first));
    EXPECT_NE(Slurp(second).find("second"), std::string::npos);
}

TEST_F(HtmlHelp, DialogShowsThePageFileOrTheAddress)
{
    // Exactly one of html and address is set in each case: a null html means the address is put
    // straight into m_address, with no page file made.
    struct Case {
        const char* name;
        const char* html;
        const char* address;
        const char* png;
    } cases[] = {
        {"page file", "<h3>Door hardware</h3><p>Lever handles, <b>stainless steel</b>, to EN 1906 grade 4.</p>", nullptr,
         "dialog-508-help"},
        {"address", nullptr, "127.0.0.1:9/help", nullptr},
        {"empty address", nullptr, "", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vt::testing::UiScript script;
        CString shown;
        int focus = 0;
        // The callback runs inside DoModal, so what it sees goes into locals that are checked
        // afterwards. Messages are pumped first to let the dialog settle before the picture is
        // taken and the focus read.
        script.dialogAs<CQrvDlgHtmlHelp>(508, "Help", [&](CQrvDlgHtmlHelp& d) {
            PumpMessages();
            if (c.png)
                SavePng(d.m_hWnd, c.png);
            CWnd* f = CWnd::GetFocus();
            focus = f ? f->GetDlgCtrlID() : 0;
            d.EndDialog(IDOK);
        });
        // Built before the dialog, and so destroyed after it: the guard covers the dialog's whole
        // life.
        CQrvResourceGuard guard(plugin);
        CQrvDlgHtmlHelp dlg(nullptr);
        if (c.html)
            dlg.SetHtml(c.html, nullptr);
        else
            dlg.m_address = c.address;
        dlg.DoModal();
        if (c.html) {
            // The dialog object is still alive after DoModal, so m_navigated and m_pageFile can be
            // compared. The path is appended in its Windows form, not the one Posix returns.
            EXPECT_EQ(std::string(dlg.m_navigated.GetString()), "file://" + std::string(dlg.m_pageFile.GetString()));
        } else {
            EXPECT_STREQ(dlg.m_navigated, CQrvDlgHtmlHelp::NavigationAddress(c.address));
        }
        EXPECT_EQ(focus, 5011) << "the view has the focus";
    }
}

TEST_F(HtmlHelp, IssueTextComesBackOnSubmitOnly)
{
    struct Case {
        const char* name;
        int end;
        const char* want;
    } cases[] = {{"submit", IDOK, "Frame to be\r\nrepainted"}, {"cancel", IDCANCEL, "Frame to be repainted"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vt::testing::UiScript script;
        int focus = 0;
        script.dialogAs<CQrvDlgIssueDesc>(505, "Issue Description", [&](CQrvDlgIssueDesc& d) {
            PumpMessages();
            CWnd* f = CWnd::GetFocus();
            focus = f ? f->GetDlgCtrlID() : 0;
            // The text is changed in both cases, so the cancelled one shows that an edit is
            // dropped and m_text keeps what it held before, not merely that nothing was typed.
            d.SetDlgItemText(5010, "Frame to be\r\nrepainted");
            if (c.end == IDOK)
                SavePng(d.m_hWnd, "dialog-505-issue");
            d.SendMessage(WM_COMMAND, c.end, 0);
        });
        CQrvResourceGuard guard(plugin);
        CQrvDlgIssueDesc dlg(nullptr);
        dlg.m_text = "Frame to be repainted";
        EXPECT_EQ(dlg.DoModal(), c.end);
        EXPECT_STREQ(dlg.m_text, c.want);
        EXPECT_EQ(focus, 5010);
    }
}

} // namespace
} // namespace vt::ui::test
