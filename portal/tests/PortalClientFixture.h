// PortalClientFixture.h: what the catalogue client's tests share: a registry, preferences and
// trace log in a temporary folder, the user's and the portal account's credentials, settings
// under the plug-in's key, and the process-wide queue freed at the end.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "datastore/PrefKeys.h"
#include "datastore/tests/ProjDBaseFixture.h"
#include "foundation/CRTraceLog.h"
#include "foundation/PasswordKey.h"
#include "platform/win32/registry.h"
#include "portal/CQrvWebQue.h"

namespace vt::testing {

class PortalClientFixture : public ProjDBaseFixture {
protected:
    void SetUp() override
    {
        ProjDBaseFixture::SetUp();
        ui.cancelFileDialog("Open/Create a project information file");
        CQrvDBaseProj* db = ProjDBaseGet();
        db->UserIDSet("ann");
        db->UserPswdSet("ann-secret");
        PrefsGet()->Write(kPrefPortalUser, "qrv-portal");
        PortalPswdSet("portal-secret");
        CRTraceLog::Get()->SetPath(dir.windows("trace.log").c_str());
    }
    void TearDown() override
    {
        WebQueFree();
        CRTraceLog::Get()->SetPath("");
        ProjDBaseFixture::TearDown();
    }

    // A DWORD setting under the plug-in's key (read when a queue is made).
    static void SetSetting(const char* name, DWORD value)
    {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, kPluginRegKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                                 nullptr),
                  ERROR_SUCCESS);
        RegSetValueEx(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
        RegCloseKey(key);
    }

    std::string Trace() const { return ReadFileBytes(dir.file("trace.log")); }
};

} // namespace vt::testing
