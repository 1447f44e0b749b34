// TessacomFixture.h: test fixture of the Tessacom application object: a project database and
// an entity-mapping file of their own, the loopback portal for the user check, the application
// object started as the module starts it, and helpers that store a project and answer the
// project choice. Each opening starts a new session, whose user check runs discovery again
// in its progress dialog (ExpectProgress).
#pragma once

#include <memory>
#include <string>

#include "comserver/CFactory.h"
#include "comserver/CtessacomApp.h"
#include "coordination/tests/CoordFixture.h"
#include "datastore/CQrvEntMap.h"
#include "datastore/CQrvEntMapFile.h"
#include "datastore/CQrvPropDefn.h"
#include "plugin/CRegVal.h"
#include "portal/CQrvWebDlgTmplt.h"

namespace vt::testing {

class TessacomFixture : public CoordFixture {
protected:
    void SetUp() override
    {
        CoordFixture::SetUp();
        // Remembered in the preferences, so the server reopens it after each reset.
        ui.fileDialog("Open/Create an entity mapping file", dir.windows("maps.qrvmap"));
        ui.messageBox("does not exist.  Do you want to create it?", IDYES);
        ASSERT_TRUE(EntMapFileGet()->IsOpen());
        StartPortal();
        app = std::make_unique<CtessacomApp>();
        app->InitInstance();
    }
    void TearDown() override
    {
        app->ExitInstance();
        app.reset();
        CoordFixture::TearDown();
    }

    // A kept project, then every project unloaded, as a new server process finds it.
    std::string StoredProject(const char* name = "Tower")
    {
        CQrvProject* p = MakeProject(name);
        MakeTree(p); // the menu the panels' division trees show
        std::string id = p->GetProjDBID().str();
        ProjMgrFree();
        return id;
    }
    // A kept project whose worksheet "Doors" (W1) has a Width (default 30) and a Mark
    // (default "D"), and the entity map "DOOR" that gives each entity a new page of W1, its
    // Width from the entity's "Width"; then every project unloaded.
    std::string StoredDoorProject()
    {
        CQrvProject* p = MakeProject();
        CQrvSheet* doors = MakeSheet(p, "W1", "Doors");
        doors->PropDefnAdd(Defn("w", "Width", "30", 0));
        doors->PropDefnAdd(Defn("m", "Mark", "D", 1));
        ProjDBaseGet()->SheetPut(doors);
        CQrvEntMap map;
        map.MapID = "DOOR";
        auto* wks = new CQrvEntMapWks;
        wks->WksID = "W1";
        wks->PageAsn = QRV_PAGEASN_NEW;
        CQrvEntMapProp width;
        width.QrvID = "Width";
        width.CadIDSet("Width");
        wks->PropSet(width);
        map.WksAdd(wks);
        EXPECT_TRUE(EntMapFileGet()->MapPut(&map));
        std::string id = p->GetProjDBID().str();
        ProjMgrFree();
        return id;
    }
    static CQrvPropDefn* Defn(const char* id, const char* name, const char* defValue, int order)
    {
        auto* d = new CQrvPropDefn;
        d->DefID = id;
        d->Name = name;
        d->DefValue = defValue;
        d->Order = order;
        return d;
    }
    // The user picks the stored project `id` in the selection dialog, after the opening's user
    // check; the refresh of its template that follows (on by default) is cancelled.
    void PickProject(const std::string& id)
    {
        ExpectProgress();
        int number = std::stoi(id);
        ui.dialogAs<CQrvDlgProjSel>(521, "", [number](CQrvDlgProjSel& d) { ChooseProject(d, 0, number); });
        ui.dialogAs<CQrvWebDlgTmplt>(IDD_QRV_WEBDLG, "", [](CQrvWebDlgTmplt& d) {
            EXPECT_FALSE(d.m_withTree) << "an existing project's template refreshed";
            d.SendDlgItemMessage(IDCANCEL, BM_CLICK);
        });
    }
    // The user dismisses the selection dialog, after the opening's user check.
    void CancelChoice()
    {
        ExpectProgress();
        ui.dialogAs<CQrvDlgProjSel>(521, "", [](CQrvDlgProjSel& d) { ChooseProject(d, -1); });
    }
    std::string LastProject()
    {
        CString value;
        CRegVal::ReadValue(HKEY_LOCAL_MACHINE, QRV_REGISTRY_KEY, "lastproject", &value, nullptr, TRUE);
        return value.str();
    }

    std::unique_ptr<CtessacomApp> app;
};

} // namespace vt::testing
