// PortalJob.cpp: the main job's portal steps against the loopback portal program shipped
// beside it (bin/portal-server, catalogue in share/vellumtide/portal). The program is started
// on 127.0.0.1 port 0 with its standard input on a pipe; closing that pipe stops it. The
// sample project of these steps is not opened by the data manager: it reaches the portal
// client through a small adapter over its record and the project database. The main road
// (MainRoad.cpp) runs its own session of the portal (LoopbackPortal), in which the data
// manager itself talks to it.
#include "apps/PortalJob.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "datastore/CQrvDBaseProj.h"
#include "datastore/CQrvMenuNode.h"
#include "datastore/CQrvProjInfo.h"
#include "datastore/CQrvSheet.h"
#include "datastore/PrefKeys.h"
#include "platform/win32/install_layout.h"
#include "platform/win32/path_map.h"
#include "platform/win32/ui.h"
#include "portal/CQrvMem.h"
#include "portal/CQrvMemNode.h"
#include "portal/CQrvPortalSeams.h"
#include "portal/CQrvSpecMgr.h"
#include "portal/CQrvWebActvSys.h"
#include "portal/CQrvWebDlg.h"
#include "portal/CQrvWebItem.h"
#include "portal/CQrvWebQue.h"

// Runs the portal client against a child process on the loopback address, either for one
// self-contained job or for as long as a session object lives. Both paths start the child, learn
// its port from its first output line, and then point the user-master address and the account
// settings at it. The job path goes on to discovery, which supplies the active system for the tree
// download, and the tree has to be in the project database before the upload begins. The client's
// queue is shared state that outlives neither path: it is freed before the child is stopped.
extern char** environ;

namespace vt::mainjob {
namespace {

// The loopback portal program as a child process.
class PortalProgram {
public:
    // Covers the exits where no one called Stop, such as a Start that spawned the program but got
    // no port from it. After an explicit Stop both members are -1, so this second call does
    // nothing.
    ~PortalProgram() { Stop(); }

    // Starts it and reads its port; false with the reason.
    bool Start(const std::string& program, const std::string& data, const std::string& log, const std::string& uploads,
               std::string& why, bool makeProjects = false)
    {
        int in[2], out[2];
        // Close-on-exec keeps the parent's pipe ends out of the child. If the child inherited the
        // write end of its own input, closing m_stdin would never give it end of file and Stop
        // would have to resort to signals.
        if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) {
            why = "no pipe";
            return false;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The copies made by dup2 do not carry the close-on-exec flag, so descriptors 0 and 1
        // survive the exec while the original pipe ends vanish.
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        std::vector<std::string> args = {program, "--port", "0", "--data", data, "--log", log};
        if (!uploads.empty()) {
            args.push_back("--uploads");
            args.push_back(uploads);
        }
        if (makeProjects)
            args.push_back("--make-projects");
        // The pointers refer into the strings of args, so args must be complete before this loop
        // and stay unchanged until the spawn has returned. Pushing another argument afterwards
        // could move the strings.
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        const int rc = posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        // Stored before the result is checked, so that Stop closes this end after a failed spawn
        // too.
        m_stdin = in[1];
        // posix_spawn returns the error number itself instead of setting errno, hence
        // strerror(rc). Setting m_pid back to -1 keeps Stop from waiting for or signalling a
        // process that does not exist.
        if (rc != 0) {
            m_pid = -1;
            ::close(out[0]);
            why = std::strerror(rc);
            return false;
        }
        // The first line is "PORT <n>" once it listens.
        std::string line;
        char c;
        // Read byte by byte up to the line break. The parent has already closed its copy of the
        // write end, so a program that dies early ends this loop with end of file rather than
        // blocking it; line is then empty or partial.
        while (::read(out[0], &c, 1) == 1 && c != '\n')
            line += c;
        ::close(out[0]);
        if (line.rfind("PORT ", 0) != 0) {
            why = line.empty() ? "it ended without saying its port" : "it said \"" + line + "\"";
            return false;
        }
        // Skips the five characters of "PORT ": for "PORT 40123" atoi sees "40123". Text that is
        // no number gives 0, which the next line turns into a failure, so a port above 0 means
        // that Start succeeded.
        m_port = std::atoi(line.c_str() + 5);
        return m_port > 0;
    }
    // Closes its input (it ends then) and waits for it: 5 seconds, then SIGTERM and 2 more, then
    // SIGKILL. "" when it ended on its input; otherwise what it took.
    std::string Stop()
    {
        // Closing the pipe is the request to end, so it has to come before the first wait;
        // otherwise each stop would use up the full 5 seconds.
        if (m_stdin >= 0)
            ::close(m_stdin);
        m_stdin = -1;
        std::string how;
        if (m_pid > 0) {
            if (!Reaped(5000)) {
                ::kill(m_pid, SIGTERM);
                how = "it was still running 5 seconds after its input closed: ended by SIGTERM";
                if (!Reaped(2000)) {
                    ::kill(m_pid, SIGKILL);
                    // SIGKILL cannot be caught or ignored, so waiting without a limit is
                    // acceptable here, and it collects the child so that no zombie remains.
                    Reaped(-1);
                    how = "it was still running 5 seconds after its input closed and 2 after SIGTERM: killed";
                }
            }
        }
        m_pid = -1;
        return how;
    }
    int port() const { return m_port; }

private:
    // Waits up to ms milliseconds (forever when negative) for the program's end.
    bool Reaped(int ms)
    {
        // Polls every 10 ms and counts only the sleeps: with ms = 2000 the program is checked at
        // 0, 10, ... 2000, then given up. A negative ms makes waitpid itself block, and the loop
        // then repeats only after an interrupted call.
        for (int waited = 0;; waited += 10) {
            int status = 0;
            const pid_t r = ::waitpid(m_pid, &status, ms < 0 ? 0 : WNOHANG);
            // An error other than EINTR, such as there being no such child, also counts as ended,
            // because further waiting could not bring a result.
            if (r == m_pid || (r < 0 && errno != EINTR))
                return true;
            if (ms >= 0 && waited >= ms)
                return false;
            ::usleep(10000);
        }
    }
    pid_t m_pid = -1;
    int m_stdin = -1;
    int m_port = 0;
};

// The sample project as the portal client sees it: its record, stored on every change, and
// its worksheets from the project database.
class SampleProject : public CQrvPortalProject {
public:
    // Holds a reference, not a copy: the record must outlive this object, and what the portal
    // client changes through SetProjInfo shows up in the caller's record as well.
    explicit SampleProject(CQrvProjInfo& record) : m_record(record) {}
    ~SampleProject() override
    {
        for (auto& s : m_sheets)
            delete s.second;
        delete m_menu;
    }
    CString GetActvSys() override { return m_record.ActvSys; }
    CString GetProjDBID() override { return m_record.ProjDBID; }
    CQrvProjInfo* GetProjInfo() override { return &m_record; }
    BOOL IsProjInfoComplete() override { return m_record.IsComplete(); }
    void SetProjInfo(const CQrvProjInfo& info) override
    {
        m_record = info;
        ProjDBaseGet()->ProjPut(&m_record);
    }
    CQrvMenuNode* LoadMenuTree() override
    {
        // The previous tree is freed on each load, so a pointer from an earlier call is dead once
        // this is called again. The caller must not delete the tree it gets.
        delete m_menu;
        CMapStringToPtr sheets, products;
        m_menu = ProjDBaseGet()->MenuTreeLoad(m_record.ProjDBID, nullptr, sheets, products);
        return m_menu;
    }
    CQrvSheet* GetSheet(const char* id) override
    {
        const std::string key = id ? id : "";
        // Each sheet is read from the database once and then shared, so edits such as SpecDirty
        // stay visible to later calls. The object keeps ownership until its destructor. A sheet
        // that was not found is not remembered and is looked up again next time.
        auto it = m_sheets.find(key);
        if (it != m_sheets.end())
            return it->second;
        CQrvSheet* sheet = ProjDBaseGet()->SheetGet(m_record.ProjDBID, id);
        if (sheet)
            m_sheets[key] = sheet;
        return sheet;
    }
    CQrvSheet* SheetFromNode(CQrvMemNode*) override { return nullptr; }
    void PageUpdate(CQrvMemInst*, BOOL) override {}
    void GetDirtySheets(CStringArray& ids) override
    {
        // Looks only at sheets already fetched through GetSheet; a sheet still in the database
        // alone is not reported.
        for (auto& s : m_sheets)
            if (s.second->SpecDirty)
                ids.Add(s.first.c_str());
    }
    void ClearSheetDirty(const char* id) override
    {
        if (CQrvSheet* sheet = GetSheet(id)) {
            // The flag is cleared in the cached sheet and written back at once, so the database
            // and the cache agree.
            sheet->SpecDirty = FALSE;
            ProjDBaseGet()->SheetPut(sheet);
        }
    }
    int GetPageVersion() override { return m_version; }
    void PageVersionAdd() override { ++m_version; }

private:
    CQrvProjInfo& m_record;
    std::map<std::string, CQrvSheet*> m_sheets;
    CQrvMenuNode* m_menu = nullptr;
    int m_version = 1;
};

// The shipped fixture accounts (accounts.xml of the catalogue): the first user and the
// portal account, as name and password.
bool FixtureAccounts(const std::string& file, std::string& user, std::string& userPassword, std::string& portal,
                     std::string& portalPassword)
{
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    const std::string xml = text.str();
    std::smatch m;
    // Expects name directly followed by password, and takes the first match. Values containing &
    // do not match, because entities are not decoded here and an escaped value would be used
    // wrongly. An unreadable file gives empty text and therefore false.
    const std::regex userRe("<user name=\"([^\"&]*)\" password=\"([^\"&]*)\"");
    const std::regex portalRe("<portal name=\"([^\"&]*)\" password=\"([^\"&]*)\"");
    if (!std::regex_search(xml, m, userRe))
        return false;
    user = m[1];
    userPassword = m[2];
    if (!std::regex_search(xml, m, portalRe))
        return false;
    portal = m[1];
    portalPassword = m[2];
    return true;
}

// Counts the node itself plus everything below it, so a root with two leaves gives 1 + 1 + 1 = 3.
// A null tree gives 0, which Steps uses to recognise that nothing was stored.
int CountNodes(const CQrvMenuNode* node)
{
    if (!node)
        return 0;
    int n = 1;
    for (INT_PTR i = 0; i < node->Children.GetSize(); ++i)
        n += CountNodes(node->Children[i]);
    return n;
}

// Returns 1 so that a step can print its reason and leave with a single return statement.
int Fail(const char* what)
{
    std::fprintf(stderr, "Portal: %s\n", what);
    return 1;
}

// Points the user-master address at the portal on the port and fills in the catalogue's
// accounts where the user has none; false with the reason printed.
bool UsePortal(int port, const std::string& accounts)
{
    CQrvDBaseProj* db = ProjDBaseGet();
    const std::string master = "http://127.0.0.1:" + std::to_string(port) + "/qrvonline/";
    UserMasterURLSet(master.c_str());
    std::printf("Portal: the user-master site is %s\n", master.c_str());
    // The user's own accounts are kept; the catalogue's fixture accounts fill those not set.
    CString portalUser;
    // A preference that is present but empty counts as not set. The user and the portal account
    // are judged separately, so one can be filled in while the other keeps the user's own value.
    const bool portalSet = PrefsGet()->Read(kPrefPortalUser, portalUser) && !portalUser.IsEmpty();
    if (db->UserIDGet().IsEmpty() || !portalSet) {
        std::string user, userPassword, fixturePortal, portalPassword;
        if (!FixtureAccounts(accounts, user, userPassword, fixturePortal, portalPassword)) {
            Fail(("no fixture accounts in " + accounts).c_str());
            return false;
        }
        if (db->UserIDGet().IsEmpty()) {
            db->UserIDSet(user.c_str());
            db->UserPswdSet(userPassword.c_str());
            std::printf("Portal: no user was set; using the catalogue's account \"%s\"\n", user.c_str());
        }
        if (!portalSet) {
            PrefsGet()->Write(kPrefPortalUser, fixturePortal.c_str());
            PortalPswdSet(portalPassword.c_str());
            std::printf("Portal: no portal account was set; using the catalogue's \"%s\"\n", fixturePortal.c_str());
        }
    }
    return true;
}

// The steps once the portal runs.
int Steps(CQrvProjInfo& sample, int port, const std::string& accounts)
{
    CQrvDBaseProj* db = ProjDBaseGet();
    // Has to come before discovery, which needs both the address and an account.
    if (!UsePortal(port, accounts))
        return 1;

    CQrvWebQue* que = WebQueGet();
    if (!que->UserDiscover())
        return Fail(("discovery found no active system for the user \"" + std::string(db->UserIDGet().GetString()) +
                     "\" (the loopback portal's accounts are in " + accounts + ")")
                        .c_str());
    std::printf("Portal: discovery found %d active system(s):\n", que->GetActvSysCount());
    for (INT_PTR i = 0; i < que->m_actvSys.GetSize(); ++i)
        std::printf("  %s (%s) at %s\n", que->m_actvSys[i]->sysCode.GetString(), que->m_actvSys[i]->desc.GetString(),
                    que->m_actvSys[i]->appURI.GetString());
    // A system already recorded in the project is kept. Otherwise the first one found is taken and
    // stored at once, since the tree download and the upload below both use it.
    if (sample.ActvSys.IsEmpty()) {
        sample.ActvSys = que->m_actvSys[0]->sysCode;
        db->ProjPut(&sample);
    }

    SampleProject project(sample);
    {
        CQrvWebDlg dlg(IDD_QRV_WEBDLG, new CQrvWebItemSysTree(sample.ActvSys), nullptr);
        if (dlg.DoModal() != IDOK)
            return Fail(("the system tree could not be downloaded: " + dlg.GetStatusText().str()).c_str());
        CQrvMem* root = dlg.TakeResultNode();
        // A result of another type is not stored, though it is still freed below. The nodes must
        // be in the database before DeleteDocument.
        if (auto* node = dynamic_cast<CQrvMemNode*>(root))
            db->MenuTreeStore(sample.ProjDBID, sample.ProjDBID, node, 0);
        if (root)
            root->DeleteDocument();
    }
    // Counts the tree as read back from the database, not the downloaded one, so the number
    // printed is what later readers will find.
    const int nodes = CountNodes(project.LoadMenuTree());
    if (nodes == 0)
        return Fail("the system tree was not stored");
    std::printf("Portal: stored the system tree of %s as project %s's menu tree (%d nodes)\n",
                sample.ActvSys.GetString(), sample.ProjDBID.GetString(), nodes);

    CQrvSpecMgr mgr(&project);
    // The short circuit matters: the project is added only after its record has passed the check.
    if (!mgr.ProjInfoCheck() || !mgr.ProjectAdd())
        return Fail("the sample project could not be uploaded");
    std::printf("Portal: uploaded project %s (\"%s\", number %s) to %s as a new project\n", sample.ProjDBID.GetString(),
                sample.ProjName.GetString(), sample.ProjNum.GetString(), sample.ActvSys.GetString());
    return 0;
}

} // namespace

int RunPortalJob(CQrvProjInfo& sample)
{
    const std::string program = vt::win32::ProgramFolder() + "/portal-server";
    const std::string data = vt::win32::SharedFile("portal");
    const std::string log = vt::win32::DriveFolder('C') + "/Vellumtide/portal.log";
    PortalProgram portal;
    std::string why;
    if (!portal.Start(program, data, log, "", why)) {
        std::fprintf(stderr, "Portal: the loopback portal %s could not be started: %s\n", program.c_str(), why.c_str());
        return 1;
    }
    std::printf("Portal: started the loopback portal on port %d (catalogue %s, request log %s)\n", portal.port(),
                data.c_str(), log.c_str());
    // The result is held back so that the queue is freed and the program stopped after a failed
    // step too.
    const int rc = Steps(sample, portal.port(), data + "/accounts.xml");
    WebQueFree();
    if (std::string how = portal.Stop(); !how.empty())
        std::fprintf(stderr, "Portal: the loopback portal did not stop by itself: %s\n", how.c_str());
    std::printf("Portal: stopped the loopback portal\n");
    return rc;
}

struct LoopbackPortal::Impl {
    PortalProgram program;
    std::string uploads;
};

LoopbackPortal::LoopbackPortal() : m(std::make_unique<Impl>()) {}

LoopbackPortal::~LoopbackPortal()
{
    // The port is above 0 only after a successful start. In the other cases nothing is printed
    // here, and the destructor of the program member does any stopping that is left.
    if (m->program.port() > 0) {
        WebQueFree();
        if (std::string how = m->program.Stop(); !how.empty())
            std::fprintf(stderr, "Portal: the loopback portal of the main road did not stop by itself: %s\n",
                         how.c_str());
        std::printf("Portal: stopped the loopback portal of the main road\n");
    }
}

bool LoopbackPortal::Start(bool makeProjects)
{
    const std::string program = vt::win32::ProgramFolder() + "/portal-server";
    const std::string data = vt::win32::SharedFile("portal");
    const std::string log = vt::win32::DriveFolder('C') + "/Vellumtide/portal-road.log";
    m->uploads = vt::win32::DriveFolder('C') + "/Vellumtide/portal-uploads";
    // The portal numbers its datasets from 1 in each session: an earlier session's files would
    // be taken for this one's.
    std::error_code ec;
    std::filesystem::remove_all(m->uploads, ec);
    std::filesystem::create_directories(m->uploads, ec);
    if (ec) {
        std::fprintf(stderr, "Portal: the folder for the loopback portal's datasets %s could not be made afresh: %s\n",
                     m->uploads.c_str(), ec.message().c_str());
        return false;
    }
    std::string why;
    if (!m->program.Start(program, data, log, m->uploads, why, makeProjects)) {
        std::fprintf(stderr, "Portal: the loopback portal %s could not be started: %s\n", program.c_str(), why.c_str());
        return false;
    }
    std::printf("Portal: started the loopback portal of the main road on port %d (request log %s, accepted datasets "
                "in %s)\n",
                m->program.port(), log.c_str(), m->uploads.c_str());
    // A queue of an earlier session knows another portal's systems.
    WebQueFree();
    // When this fails the portal is already running; it goes on until this object is destroyed.
    return UsePortal(m->program.port(), data + "/accounts.xml");
}

std::vector<std::string> LoopbackPortal::Uploads() const
{
    std::vector<std::string> names;
    std::error_code ec;
    // With the error code overload a folder that cannot be read gives an empty list instead of an
    // exception. Directory order is unspecified, hence the sort, which compares text: "10" comes
    // before "2".
    for (const auto& entry : std::filesystem::directory_iterator(m->uploads, ec))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string LoopbackPortal::Upload(const std::string& name) const
{
    // A name that cannot be opened gives an empty string, the same as an empty dataset.
    std::ifstream in(m->uploads + "/" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace vt::mainjob
