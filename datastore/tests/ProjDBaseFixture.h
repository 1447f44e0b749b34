// ProjDBaseFixture.h: test fixture of the project database: a registry and a database path in
// a temporary folder, the preference key resource, a scripted UI, and helpers that open a new
// file through the dialog and look at raw keys.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "datastore/CQrvDBase.h"
#include "datastore/CQrvDBaseProj.h"
#include "datastore/CQrvDTbl.h"
#include "datastore/PrefKeys.h"
#include "platform/win32/resources.h"
#include "testing/TempDir.h"
#include "testing/UiScript.h"

namespace vt::testing {

class ProjDBaseFixture : public ::testing::Test {
protected:
    TempDir dir;
    ScopedEnv env{"VELLUMTIDE_REGISTRY", dir.path()};
    UiScript ui;
    std::string path = dir.windows("projects.qrvprj");
    HINSTANCE oldModule = AfxGetResourceHandle();
    HINSTANCE module = nullptr;

    void SetUp() override
    {
        std::string error;
        module = vt::win32::LoadResourceModuleFromText(
            "STRINGTABLE\nBEGIN\n    33100 \"Software\\\\QRV\\\\LUMO\\\\Preferences\"\nEND\n", "prefs.rc", "", &error);
        ASSERT_NE(module, nullptr) << error;
        AfxSetResourceHandle(module);
    }
    void TearDown() override
    {
        ProjDBaseFree();
        PrefsFree();
        CQrvDBaseEngineClose();
        AfxSetResourceHandle(oldModule);
        if (module)
            FreeResourceModule(module);
    }

    // The process-wide database on a new file named in the file dialog.
    CQrvDBaseProj* OpenNew()
    {
        ui.fileDialog("Open/Create a project information file", path);
        CQrvDBaseProj* db = ProjDBaseGet();
        EXPECT_TRUE(db->IsOpen());
        return db;
    }

    // Every key1 (full text) of a table in key order.
    static std::vector<std::string> Keys(CQrvDTbl* t, int index = 0)
    {
        std::vector<std::string> out;
        for (BOOL more = t->First(nullptr, index, FALSE); more; more = t->Next(nullptr, index, FALSE)) {
            CString key;
            t->KeyFullGet(key);
            out.push_back(key.str());
        }
        return out;
    }

    // One raw record per table of a project: the project, its root menu node, and one record
    // under the project's id in every other table.
    static void PutRawProject(CQrvDBaseProj* db, const std::string& proj)
    {
        ASSERT_TRUE(db->TblGet(CQrvDBaseProj::TBL_PROJECT)->Write(proj.c_str(), "", "p"));
        ASSERT_TRUE(db->TblGet(CQrvDBaseProj::TBL_MENUTREE)->Write(proj.c_str(), "", "root"));
        std::string sub = proj + "-1";
        for (int t = CQrvDBaseProj::TBL_DRAWING; t <= CQrvDBaseProj::TBL_ENTITYASN; ++t)
            ASSERT_TRUE(db->TblGet(t)->Write(sub.c_str(), (proj + "-x").c_str(), "r"));
    }
};

} // namespace vt::testing
