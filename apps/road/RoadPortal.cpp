// RoadPortal.cpp: the road's portal steps on a sample project of their own, against the
// loopback portal program shipped beside the road (bin/portal-server, catalogue in
// share/vellumtide/portal), started through PortalChild. The sample project is not opened by
// the data manager: it reaches the portal client through a small adapter over its record and
// the project database.
#include "apps/road/RoadPortal.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "apps/road/RoadChild.h"
#include "apps/road/RoadOwnData.h"
#include "datastore/CQrvDBaseProj.h"
#include "datastore/CQrvMenuNode.h"
#include "datastore/CQrvProjInfo.h"
#include "datastore/CQrvSheet.h"
#include "datastore/PrefKeys.h"
#include "foundation/CRPrefs.h"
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

namespace vt::road {
namespace {

// Exercises the portal client from discovery to upload against a server started for the purpose,
// and wraps that server as an object another step can hold. PortalSteps enters the data folder,
// finds or stores the sample record, starts the server and hands over to Steps, which discovers
// systems, downloads the tree and uploads the project. The project database, the preferences and
// the web queue are reached through global accessors, so LoopbackPortal::Start has to set the
// address and accounts before Steps asks the queue to discover. Failures travel upward as text,
// and an empty string means success.
const char kSampleCity[] = "Springfield";

// The sample project as the portal client sees it: its record, stored on every change, and
// its worksheets from the project database.
class SampleProject : public CQrvPortalProject {
public:
    explicit SampleProject(CQrvProjInfo& record) : m_record(record) {}
    // The adapter owns the worksheets GetSheet handed out and the last tree from LoadMenuTree, so
    // pointers to either end with it.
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
    // The caller's record is changed first and stored from there, so memory and database carry the
    // same values.
    void SetProjInfo(const CQrvProjInfo& info) override
    {
        m_record = info;
        ProjDBaseGet()->ProjPut(&m_record);
    }
    CQrvMenuNode* LoadMenuTree() override
    {
        // Each call frees the tree the previous call returned, so nodes must not be held across
        // two calls.
        delete m_menu;
        // MenuTreeLoad takes these two maps as arguments; nothing here reads them afterwards.
        CMapStringToPtr sheets, products;
        m_menu = ProjDBaseGet()->MenuTreeLoad(m_record.ProjDBID, nullptr, sheets, products);
        return m_menu;
    }
    // A worksheet is read from the database once and the same object is returned from then on, so
    // later callers see changes made to it. A worksheet that is not found is not remembered, and
    // the next request asks the database again.
    CQrvSheet* GetSheet(const char* id) override
    {
        // A std::string must not be built from a null pointer, so a null id is looked up under the
        // empty key.
        const std::string key = id ? id : "";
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
    // Only worksheets already fetched through GetSheet are in the map, so only those can be
    // reported as dirty.
    void GetDirtySheets(CStringArray& ids) override
    {
        for (auto& s : m_sheets)
            if (s.second->SpecDirty)
                ids.Add(s.first.c_str());
    }
    // The flag is cleared on the cached object and then stored, which keeps GetDirtySheets and the
    // database in agreement. An id without a worksheet is ignored.
    void ClearSheetDirty(const char* id) override
    {
        if (CQrvSheet* sheet = GetSheet(id)) {
            sheet->SpecDirty = FALSE;
            ProjDBaseGet()->SheetPut(sheet);
        }
    }
    int GetPageVersion() override { return m_version; }
    void PageVersionAdd() override { ++m_version; }

private:
    // A reference and not a copy: Steps goes on reading the record after the upload and sees what
    // the client set through SetProjInfo. The record must outlive the adapter.
    CQrvProjInfo& m_record;
    std::map<std::string, CQrvSheet*> m_sheets;
    CQrvMenuNode* m_menu = nullptr;
    // Counted in memory only, so each new adapter starts again at 1.
    int m_version = 1;
};

// The shipped fixture accounts (accounts.xml of the catalogue): the first user and the
// portal account, as name and password.
bool FixtureAccounts(const std::string& file, std::string& user, std::string& userPassword, std::string& portal,
                     std::string& portalPassword)
{
    // A file that cannot be opened leaves the text empty and the first search fails, so a missing
    // file and one without accounts both give false.
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    const std::string xml = text.str();
    std::smatch m;
    // The attributes must stand in this order with single spaces between them. No XML entities are
    // decoded, so an element with an ampersand in either value is passed over.
    const std::regex userRe("<user name=\"([^\"&]*)\" password=\"([^\"&]*)\"");
    const std::regex portalRe("<portal name=\"([^\"&]*)\" password=\"([^\"&]*)\"");
    if (!std::regex_search(xml, m, userRe))
        return false;
    // The values are copied out before the second search overwrites the match.
    user = m[1];
    userPassword = m[2];
    // On failure here the user's name and password are already filled in, so the outputs count
    // only when the result is true.
    if (!std::regex_search(xml, m, portalRe))
        return false;
    portal = m[1];
    portalPassword = m[2];
    return true;
}

// Counts the node and, by recursion, everything below it: a root with two childless children gives
// 3. Null gives 0, which Steps takes to mean that no tree was stored.
int CountNodes(const CQrvMenuNode* node)
{
    if (!node)
        return 0;
    int n = 1;
    for (INT_PTR i = 0; i < node->Children.GetSize(); ++i)
        n += CountNodes(node->Children[i]);
    return n;
}

// Points the user-master address at the portal on the port and fills in the catalogue's
// accounts where the user has none; "" or the reason.
std::string UsePortal(int port, const std::string& accounts)
{
    CQrvDBaseProj* db = ProjDBaseGet();
    const std::string master = "http://127.0.0.1:" + std::to_string(port) + "/qrvonline/";
    // Unlike the accounts below, the address is replaced on every call, because the server may
    // listen on another port each time.
    UserMasterURLSet(master.c_str());
    std::printf("Portal: the user-master site is %s\n", master.c_str());
    // The user's own accounts are kept; the catalogue's fixture accounts fill those not set.
    CString portalUser;
    // An entry that exists but is empty counts as not set.
    const bool portalSet = PrefsGet()->Read(kPrefPortalUser, portalUser) && !portalUser.IsEmpty();
    // The catalogue's file is read only when an account is missing, so a user with both set does
    // not depend on it.
    if (db->UserIDGet().IsEmpty() || !portalSet) {
        std::string user, userPassword, fixturePortal, portalPassword;
        if (!FixtureAccounts(accounts, user, userPassword, fixturePortal, portalPassword))
            return "no fixture accounts in " + accounts;
        // The two accounts are filled independently: a user who is set but has no portal account
        // keeps the name and gets only the catalogue's portal account.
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
    return "";
}

// The sample project an earlier run stored: named and numbered after its own id.
bool FindSampleProject(CQrvDBaseProj* db, CQrvProjInfo& sample)
{
    CQrvProjInfoArray projects;
    db->ProjListGet(TRUE, projects);
    bool found = false;
    for (int i = 0; i < projects.GetSize() && !found; ++i) {
        const CQrvProjInfo* p = projects[i];
        // Both texts are rebuilt from the project's own id: project 12 matches only when it is
        // named "Sample project 12" and numbered "S-12", so a name that is merely similar does not
        // match.
        CString name, number;
        name.Format("Sample project %s", p->ProjDBID.GetString());
        number.Format("S-%s", p->ProjDBID.GetString());
        // The match is read into the caller's object because the listed one is freed below. If
        // that read fails, found stays false and the search goes on.
        if (p->ProjName.Compare(name) == 0 && p->ProjNum.Compare(number) == 0)
            found = db->ProjGet(p->ProjDBID, &sample) != FALSE;
    }
    ProjInfoArrayFree(projects);
    return found;
}

// The sample project: found again, or stored under a newly allocated id; "" or the reason.
std::string SampleProjectRecord(CQrvProjInfo& sample)
{
    CQrvDBaseProj* db = ProjDBaseGet();
    if (FindSampleProject(db, sample)) {
        std::printf("Portal: found project %s, the sample project an earlier run stored\n", sample.ProjDBID.GetString());
        return "";
    }
    // The id has to come first, since name and number are built from it. FindSampleProject
    // recognizes the record by exactly this format, so the two must change together.
    if (!db->ProjDBIDAlloc(sample.ProjDBID))
        return "no project id could be allocated for the sample project";
    sample.ProjName.Format("Sample project %s", sample.ProjDBID.GetString());
    sample.ProjNum.Format("S-%s", sample.ProjDBID.GetString());
    sample.City = kSampleCity;
    if (!db->ProjPut(&sample))
        return "the sample project could not be stored";
    std::printf("Portal: stored the sample project as project %s\n", sample.ProjDBID.GetString());
    return "";
}

// The steps once the portal runs and the user is set; "" or the reason.
std::string Steps(CQrvProjInfo& sample)
{
    CQrvDBaseProj* db = ProjDBaseGet();
    CQrvWebQue* que = WebQueGet();
    // PortalSteps looks for the word "discovery" at the start of this reason before it adds its
    // hint about the accounts; rewording the text would drop the hint.
    if (!que->UserDiscover())
        return "discovery found no active system for the user \"" + std::string(db->UserIDGet().GetString()) + "\"";
    std::printf("Portal: discovery found %d active system(s):\n", que->GetActvSysCount());
    for (INT_PTR i = 0; i < que->m_actvSys.GetSize(); ++i)
        std::printf("  %s (%s) at %s\n", que->m_actvSys[i]->sysCode.GetString(), que->m_actvSys[i]->desc.GetString(),
                    que->m_actvSys[i]->appURI.GetString());
    // A record from an earlier run that already names a system keeps it. Otherwise the first
    // system discovered is taken and stored at once.
    if (sample.ActvSys.IsEmpty()) {
        sample.ActvSys = que->m_actvSys[0]->sysCode;
        db->ProjPut(&sample);
    }

    SampleProject project(sample);
    {
        CQrvWebDlg dlg(IDD_QRV_WEBDLG, new CQrvWebItemSysTree(sample.ActvSys), nullptr);
        if (dlg.DoModal() != IDOK)
            return "the system tree could not be downloaded: " + dlg.GetStatusText().str();
        // The result is taken over from the dialog, so it has to be released here, after
        // MenuTreeStore has used it.
        CQrvMem* root = dlg.TakeResultNode();
        // Only a CQrvMemNode can be stored as a menu tree. For null or another type nothing is
        // stored, and the count of the tree read back decides.
        if (auto* node = dynamic_cast<CQrvMemNode*>(root))
            db->MenuTreeStore(sample.ProjDBID, sample.ProjDBID, node, 0);
        if (root)
            root->DeleteDocument();
    }
    // The count is made on the tree as the database returns it, not on the downloaded one, so it
    // checks the storing too.
    const int nodes = CountNodes(project.LoadMenuTree());
    if (nodes == 0)
        return "the system tree was not stored";
    std::printf("Portal: stored the system tree of %s as project %s's menu tree (%d nodes)\n",
                sample.ActvSys.GetString(), sample.ProjDBID.GetString(), nodes);

    CQrvSpecMgr mgr(&project);
    // ProjectAdd is tried only when the check passes. The manager works through the adapter, which
    // is declared earlier and so is destroyed after it.
    if (!mgr.ProjInfoCheck() || !mgr.ProjectAdd())
        return "the sample project could not be uploaded";
    std::printf("Portal: uploaded project %s (\"%s\", number %s) to %s as a new project\n", sample.ProjDBID.GetString(),
                sample.ProjName.GetString(), sample.ProjNum.GetString(), sample.ActvSys.GetString());
    return "";
}

} // namespace

std::string PortalSteps(const std::string& runFolder, const OwnScenario& scenario)
{
    // Destructors run in reverse order of declaration: the portal declared further down stops
    // first, while the backend and the data folder object still exist.
    OwnData data(runFolder);
    OwnBackend backend(scenario);
    BackendScope scope(&backend);
    if (std::string why = data.Enter(); !why.empty())
        return why;
    CQrvProjInfo sample;
    if (std::string why = SampleProjectRecord(sample); !why.empty())
        return why;
    LoopbackPortal portal;
    if (std::string why = portal.Start(false); !why.empty())
        return why;
    if (std::string why = Steps(sample); !why.empty()) {
        // Searching backward from position 0 can match only at the very start, so this is a test
        // for a prefix.
        if (why.rfind("discovery", 0) == 0)
            why += " (the loopback portal's accounts are in " + win32::SharedFile("portal") + "/accounts.xml)";
        return why;
    }
    // The portal keeps what it accepted: the upload is there, not only answered.
    const std::string number = "projectNumber=\"" + sample.ProjNum.str() + "\"";
    // Start emptied the folder, so a hit comes from this session. The closing quote is part of the
    // text sought: looking for S-1 does not find a dataset of S-12.
    for (const std::string& name : portal.Uploads())
        if (portal.Upload(name).find(number) != std::string::npos) {
            std::printf("Portal: the portal keeps the dataset %s of project %s\n", name.c_str(), sample.ProjNum.GetString());
            return "";
        }
    return "the portal answered the upload of project " + sample.ProjNum.str() + " but kept no dataset of it";
}

// Keeps PortalChild out of the header. Start sets the uploads folder, which Uploads and Upload
// read, so both need Start to have run.
struct LoopbackPortal::Impl {
    PortalChild program;
    std::string uploads;
};

LoopbackPortal::LoopbackPortal() : m(std::make_unique<Impl>()) {}

LoopbackPortal::~LoopbackPortal()
{
    // A port above 0 marks a program that was started; otherwise there is nothing to undo. The
    // client's queue is freed before the program it talks to ends, and trouble in stopping is
    // printed because a destructor cannot return it.
    if (m->program.port() > 0) {
        WebQueFree();
        if (std::string how = m->program.Stop(); !how.empty())
            std::fprintf(stderr, "Portal: the loopback portal did not stop by itself: %s\n", how.c_str());
        std::printf("Portal: stopped the loopback portal\n");
    }
}

std::string LoopbackPortal::Start(bool makeProjects)
{
    const std::string program = win32::ProgramFolder() + "/portal-server";
    const std::string data = win32::SharedFile("portal");
    const std::string log = win32::DriveFolder('C') + "/Vellumtide/portal.log";
    m->uploads = win32::DriveFolder('C') + "/Vellumtide/portal-uploads";
    // The portal numbers its datasets from 1 in each session: an earlier session's files would
    // be taken for this one's.
    std::error_code ec;
    std::filesystem::remove_all(m->uploads, ec);
    std::filesystem::create_directories(m->uploads, ec);
    if (ec)
        return "the folder for the loopback portal's datasets " + m->uploads + " could not be made afresh: " +
               ec.message();
    // Port 0 asks for whichever port is free, so the real number is known only once the program
    // runs and has to be read from port().
    std::vector<std::string> args = {program, "--port", "0", "--data", data, "--log", log, "--uploads", m->uploads};
    if (makeProjects)
        args.push_back("--make-projects");
    std::string why;
    if (!m->program.Start(args, 30, why))
        return "the loopback portal " + program + " (catalogue " + data + "): " + why;
    std::printf("Portal: started the loopback portal on port %d (catalogue %s, request log %s, accepted datasets in "
                "%s)\n",
                m->program.port(), data.c_str(), log.c_str(), m->uploads.c_str());
    // A queue of an earlier session knows another portal's systems.
    WebQueFree();
    // This comes last because the address needs the port of the running program.
    return UsePortal(m->program.port(), data + "/accounts.xml");
}

std::vector<std::string> LoopbackPortal::Uploads() const
{
    std::vector<std::string> names;
    std::error_code ec;
    // With an error code given, a folder that cannot be opened yields an empty list instead of an
    // exception.
    for (const auto& entry : std::filesystem::directory_iterator(m->uploads, ec))
        names.push_back(entry.path().filename().string());
    // Directory order is unspecified, so sorting makes the result repeatable. It is text order, in
    // which "10" comes before "2".
    std::sort(names.begin(), names.end());
    return names;
}

std::string LoopbackPortal::Upload(const std::string& name) const
{
    // A file that cannot be opened gives an empty text, the same as an empty dataset.
    std::ifstream in(m->uploads + "/" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace vt::road
