// CoordFixture.h: test fixture of the coordination layer: a project database on a new file,
// the catalogue client's account dialogs installed, the project information dialog answered
// through its controls, catalogue trees built in memory, helpers that make projects,
// worksheets and drawings, and the catalogue client's side: the user and the discovered systems set without
// a portal (UserReady), or the loopback portal started and discovered through its dialog.
// The user-master address points at a closed loopback port until a test starts the portal,
// so that nothing in a test reaches another machine.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "coordination/CQrvInterfaceX.h"
#include "coordination/CQrvProjMgr.h"
#include "coordination/CQrvProject.h"
#include "coordination/CQrvResourceGuard.h"
#include "coordination/QrvStoreSeams.h"
#include "coordination/tests/WindowProbe.h"
#include "datastore/CQrvDBaseProj.h"
#include "datastore/CQrvEntMap.h"
#include "datastore/CQrvEntMapFile.h"
#include "datastore/CQrvMenuNode.h"
#include "datastore/CQrvProjInfo.h"
#include "datastore/CQrvSheetPage.h"
#include "datastore/tests/ProjDBaseFixture.h"
#include "datastore/PrefKeys.h"
#include "portal/CQrvMem.h"
#include "portal/CQrvMemNode.h"
#include "portal/CQrvWebActvSys.h"
#include "portal/CQrvWebDlg.h"
#include "portal/CQrvWebQue.h"
#include "testing/CadFixtures.h"
#include "testing/SourceTree.h"
#include "testing/PortalServer.h"
#include "testing/PortalSinks.h"
#include "ui/CQrvDlgProjSel.h"
#include "ui/CQrvDlgProject.h"
#include "ui/CQrvDlgUser.h"
#include "ui/QrvDlgRunners.h"

#include <functional>

namespace vt::testing {

// A catalogue node (an end node when it carries a property list).
inline CQrvMemNode* MemNode(const char* id, const char* name, bool end = false, const char* type = "")
{
    auto* n = new CQrvMemNode;
    n->id = id;
    n->name = name;
    n->hasPropList = end;
    n->type = type;
    return n;
}

// Appends a child node under the node's children section.
inline CQrvMemNode* MemKid(CQrvMemNode* parent, CQrvMemNode* child)
{
    CQrvMemCont* kids = parent->FindCont(QRVMEM_CHILDREN);
    if (!kids) {
        kids = new CQrvMemCont(QRVMEM_CHILDREN);
        parent->AddChild(kids);
    }
    kids->AddChild(child);
    return child;
}

// SYS > D1 (W1 "DOOR", W2 "WIN"), D2 (W3).
inline CQrvMemNode* SysTree()
{
    CQrvMemNode* root = MemNode("SYS", "System");
    CQrvMemNode* d1 = MemKid(root, MemNode("D1", "Openings"));
    MemKid(d1, MemNode("W1", "Doors", true, "DOOR"));
    MemKid(d1, MemNode("W2", "Windows", true, "WIN"));
    CQrvMemNode* d2 = MemKid(root, MemNode("D2", "Finishes"));
    MemKid(d2, MemNode("W3", "Paint", true, "PAINT"));
    return root;
}

class CoordFixture : public ProjDBaseFixture {
protected:
    void SetUp() override
    {
        ProjDBaseFixture::SetUp();
        // The plug-in's resource module, which the data manager's own dialogs come from.
        std::string error;
        plugin = vt::win32::LoadResourceModuleFile(vt::testing::SourceFile("plugin/resources/Tessaplan.rc"), &error);
        ASSERT_NE(plugin, nullptr) << error;
        SetResourceModule(plugin);
        QrvStoreSeamsInstall();
        QrvDlgRunnersInstall();
        OpenNew();
        UserMasterURLSet(kNoPortal);
    }
    void TearDown() override
    {
        drawings.clear(); // interfaces first: they leave their projects
        ProjMgrFree();
        WebQueFree();
        server.reset();
        EntMapFileFree();
        EXPECT_EQ(0, LiveDataManagerWindows()) << "windows left over";
        SetResourceModule(nullptr);
        if (plugin)
            FreeResourceModule(plugin);
        ProjDBaseFixture::TearDown();
    }

    HINSTANCE plugin = nullptr;
    std::unique_ptr<PortalServer> server;
    // A loopback port nothing listens on.
    static constexpr const char* kNoPortal = "http://127.0.0.1:9/qrvonline/";

    // The loopback portal's user "ann" and its portal account, in the project database and the
    // preferences.
    static void SetUser()
    {
        ProjDBaseGet()->UserIDSet("ann");
        ProjDBaseGet()->UserPswdSet("ann-secret");
        PrefsGet()->Write(kPrefPortalUser, "qrv-portal");
        PortalPswdSet("portal-secret");
    }
    // The user set and the systems ARCH and INT discovered, without a portal: the user check
    // passes without a dialog, and a request to a system fails at once.
    void UserReady()
    {
        SetUser();
        for (const char* code : {"ARCH", "INT"}) {
            auto* sys = new CQrvWebActvSys;
            sys->sysCode = code;
            sys->desc = code;
            sys->appURI.Format("http://127.0.0.1:9/app/%s/", code);
            sys->portalURI.Format("http://127.0.0.1:9/portal/%s/", code);
            WebQueGet()->m_actvSys.Add(sys);
        }
    }
    // Nobody is set as the user and nothing is discovered: the user check shows the user
    // information dialog, which the test answers (see CancelUserDialog).
    void NoUser()
    {
        WebQueFree();
        ProjDBaseGet()->UserIDSet("");
    }
    // The user information dialog (528) cancelled.
    void CancelUserDialog()
    {
        ui.dialogAs<CQrvDlgUser>(528, "User Information",
                                 [](CQrvDlgUser& d) { d.SendMessage(WM_COMMAND, IDCANCEL, 0); });
    }
    // The project information dialog (518) of a new project: first its download of the
    // portal's projects (527), cancelled (`download` false: the discovery list is empty and
    // nothing is asked), then `act` on the dialog.
    void ExpectNewProject(std::function<void(CQrvDlgProject&)> act, bool download = true)
    {
        if (download)
            CancelProgress();
        ui.dialogAs<CQrvDlgProject>(518, "Project Information", std::move(act));
    }
    // The project information dialog filled in as the user types (name, number, the system
    // chosen in its list when given) and submitted.
    static void SubmitProject(CQrvDlgProject& d, const char* name, const char* number, const char* actvSys = "ARCH")
    {
        d.SetDlgItemText(5079, name);
        d.SetDlgItemText(5038, number);
        if (actvSys)
            d.m_actvSysList.SetCurSel(d.m_actvSysList.FindStringExact(-1, actvSys));
        d.SendMessage(WM_COMMAND, IDOK, 0);
    }
    static void CancelProject(CQrvDlgProject& d) { d.SendMessage(WM_COMMAND, IDCANCEL, 0); }
    // Answers a project selection as the user does: choice 0 picks the project numbered
    // `projectId` in the list, 1 and 2 click their radio buttons, then OK; -1 is Escape.
    static void ChooseProject(CQrvDlgProjSel& d, int choice, int projectId = -1)
    {
        if (choice < 0) {
            d.SendMessage(WM_COMMAND, IDCANCEL, 0);
            return;
        }
        if (choice == 0) {
            for (int i = 0; i < d.m_list.GetCount(); ++i)
                if (static_cast<int>(d.m_list.GetItemData(i)) == projectId)
                    d.m_list.SetCurSel(i);
            d.SendMessage(WM_COMMAND, MAKEWPARAM(5044, LBN_SELCHANGE), reinterpret_cast<LPARAM>(d.m_list.m_hWnd));
        } else {
            d.SendDlgItemMessage(choice == 1 ? 5046 : 5047, BM_CLICK);
        }
        d.SendMessage(WM_COMMAND, IDOK, 0);
        if (::IsWindow(d.m_hWnd) && d.ContinueModal()) {
            ADD_FAILURE() << "the selection refused choice " << choice << " of project " << projectId;
            d.SendMessage(WM_COMMAND, IDCANCEL, 0);
        }
    }
    // The portal project of that name picked from the dialog's name list, as the user picks it.
    static void PickPortalProject(CQrvDlgProject& d, const char* name)
    {
        const int index = d.m_nameList.FindStringExact(-1, name);
        EXPECT_GE(index, 0) << name << " is not offered";
        d.m_nameList.SetCurSel(index);
        d.SendMessage(WM_COMMAND, MAKEWPARAM(5079, CBN_SELENDOK), reinterpret_cast<LPARAM>(d.m_nameList.m_hWnd));
    }
    // A progress dialog (527) closed with its Cancel (or Close) button.
    void CancelProgress()
    {
        ui.dialog(IDD_QRV_WEBDLG, "", [](const auto& r) { ::SendMessage(r.window, WM_COMMAND, IDCANCEL, 0); });
    }
    // A progress dialog (527) left to run until its request completes or fails; a failure is
    // closed with its Close button. The dialog's status code and text at that point go to the
    // out-parameters (when given).
    void CloseWhenFailed(int* code = nullptr, std::string* text = nullptr)
    {
        ui.dialogAs<CQrvWebDlg>(IDD_QRV_WEBDLG, "", [code, text](CQrvWebDlg& d) {
            EXPECT_TRUE(PumpUntil([&] {
                const int status = d.GetStatusCode();
                return status == CQrvWebDlg::STATUS_COMPLETE || status == CQrvWebDlg::STATUS_ERROR;
            }));
            if (code)
                *code = d.GetStatusCode();
            if (text)
                *text = d.GetStatusText().str();
            if (d.GetStatusCode() == CQrvWebDlg::STATUS_ERROR)
                d.SendDlgItemMessage(IDCANCEL, BM_CLICK);
        });
    }
    // Starts the loopback portal (extra arguments after the standard ones), points the
    // user-master address at it and sets its user.
    void StartPortal(const std::vector<std::string>& args = {})
    {
        server = std::make_unique<PortalServer>(args);
        ASSERT_TRUE(server->started());
        UserMasterURLSet(server->UserMasterUrl().c_str());
        SetUser();
    }
    // Expects a progress dialog, left to run to its end.
    void ExpectProgress() { ui.dialog(IDD_QRV_WEBDLG, "Retrieving information from web site", [](const auto&) {}); }
    // Starts the portal and runs the user check against it (its progress dialog expected).
    void PortalDiscovered()
    {
        StartPortal();
        ExpectProgress();
        CQrvResourceGuard guard(GetResourceModule()); // as the callers of the check hold it
        ASSERT_TRUE(WebQueGet()->UserDiscover());
        ASSERT_EQ(2, WebQueGet()->GetActvSysCount());
    }
    // A new queue (the old one freed, its download in progress cancelled) and discovery again.
    void Rediscover()
    {
        WebQueFree();
        ExpectProgress();
        CQrvResourceGuard guard(GetResourceModule());
        ASSERT_TRUE(WebQueGet()->UserDiscover());
    }
    // The request log lines of the running portal that hold the text.
    std::vector<std::string> Requests(const std::string& text) const
    {
        std::vector<std::string> out;
        for (const std::string& line : server->Log())
            if (line.find(text) != std::string::npos)
                out.push_back(line);
        return out;
    }

    // The project list window run modally for `project` (null: none), closed by its close box.
    void ExpectProjectList(CQrvProject* project)
    {
        ui.dialogAs<CQrvDlgAdv>(516, "QRV Project List", [project](CQrvDlgAdv& list) {
            EXPECT_EQ(project, list.m_project);
            UserClose(&list);
        });
    }

    // A project of that name and number stored and opened, as a new project whose template
    // download was cancelled leaves it (not registered on the portal).
    CQrvProject* MakeProject(const char* name = "Tower", const char* num = "T-1", const char* actvSys = "ARCH")
    {
        CQrvProjInfo info;
        info.ProjName = name;
        info.ProjNum = num;
        info.ActvSys = actvSys;
        EXPECT_TRUE(ProjDBaseGet()->ProjDBIDAlloc(info.ProjDBID));
        EXPECT_TRUE(ProjDBaseGet()->ProjPut(&info));
        return ProjMgrGet()->GetProject(info.ProjDBID);
    }

    // Stores the entity map mapId ("DOOR" unless given) in the open entity mapping file: its
    // entities go to worksheet W1, product type "DOOR", with the page assignment given.
    static bool MapDoors(int pageAsn, const char* mapId = "DOOR")
    {
        CQrvEntMap map;
        map.MapID = mapId;
        auto* wks = new CQrvEntMapWks;
        wks->WksID = "W1";
        wks->ProdType = "DOOR";
        wks->PageAsn = pageAsn;
        map.WksAdd(wks);
        return EntMapFileGet()->MapPut(&map);
    }

    // A worksheet made from a catalogue node of that id.
    CQrvSheet* MakeSheet(CQrvProject* p, const char* sheetID, const char* name)
    {
        CQrvMemNode* node = MemNode(sheetID, name, true);
        CQrvSheet* sheet = p->SheetFromNode(node);
        node->DeleteDocument();
        return sheet;
    }

    // The project's menu tree stored from SysTree() and loaded.
    CQrvMenuNode* MakeTree(CQrvProject* p)
    {
        CQrvMemNode* tree = SysTree();
        ProjDBaseGet()->MenuTreeStore(p->GetProjDBID(), p->GetProjDBID(), tree, 0);
        tree->DeleteDocument();
        return p->LoadMenuTree();
    }

    // A drawing with an interface attached to the project under a new drawing id.
    struct Drawing {
        RecordingDrawing* factory;
        std::unique_ptr<CQrvInterfaceX> iface;
    };
    CQrvInterfaceX* Attach(CQrvProject* p, const char* name, int on = 1)
    {
        auto* f = new RecordingDrawing(name);
        factories.emplace_back(f);
        auto iface = std::make_unique<CQrvInterfaceX>(f);
        iface->m_project = p;
        p->AddInterface(iface.get());
        ProjMgrGet()->DwgInit(iface.get());
        iface->m_on = on;
        f->states.clear();
        drawings.push_back(std::move(iface));
        return drawings.back().get();
    }
    RecordingDrawing* FactoryOf(CQrvInterfaceX* iface) { return static_cast<RecordingDrawing*>(iface->m_factory); }

    // Declared before the interfaces, so they go after them.
    std::vector<std::unique_ptr<RecordingDrawing>> factories;
    std::vector<std::unique_ptr<CQrvInterfaceX>> drawings;
};

} // namespace vt::testing
