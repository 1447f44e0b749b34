// TessacomFixture.h: test fixture of the Tessacom application object: a project database and
// an entity-mapping file of their own, the application object started as the module starts
// it, and helpers that store a project and answer the project choice.
#pragma once

#include <memory>
#include <string>

#include "comserver/CFactory.h"
#include "comserver/CtessacomApp.h"
#include "coordination/tests/CoordFixture.h"
#include "datastore/CQrvEntMapFile.h"
#include "plugin/CRegVal.h"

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
        std::string id = MakeProject(name)->GetProjDBID().str();
        ProjMgrFree();
        return id;
    }
    // The user picks the stored project `id` in the selection dialog.
    void PickProject(const std::string& id)
    {
        int number = std::stoi(id);
        ui.dialogAs<QrvStandIn::CQrvDlgProjSel>(521, "", [number](QrvStandIn::CQrvDlgProjSel& d) {
            d.m_option = 0;
            d.m_selection = number;
        });
    }
    // The user dismisses the selection dialog.
    void CancelChoice()
    {
        ui.dialogAs<QrvStandIn::CQrvDlgProjSel>(521, "", [](QrvStandIn::CQrvDlgProjSel& d) { d.m_option = -1; });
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
