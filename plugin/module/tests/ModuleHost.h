// ModuleHost.h: the plug-in module of each edition loaded into the CAD host run in the test
// process: the editions, the host's application folders, and a fixture that starts the host
// with no other application to find and loads the module.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/host/Host.h"
#include "platform/win32/registry.h"
#include "testing/TempDir.h"
#include "testing/UiScript.h"

namespace vt::testing {

struct Edition {
    const char* name;
    bool aec;
    const char* module;
};
inline const Edition kEditions[] = {{"plain", false, VT_TESSAPLAN}, {"aec", true, VT_TESSAPLAN_AEC}};

// The folders the host looks for applications in (NOTARBOR among them).
inline void SetArxPath(const std::string& folder)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, "Software\\Vellumtide\\Host", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                             &key, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueEx(key, "ArxPath", 0, REG_SZ, reinterpret_cast<const BYTE*>(folder.c_str()),
                            static_cast<DWORD>(folder.size() + 1)),
              ERROR_SUCCESS);
    RegCloseKey(key);
}

class ModuleHost : public ::testing::TestWithParam<Edition> {
protected:
    void SetUp() override
    {
        SetArxPath(noApps.path());
        options.aec = GetParam().aec;
        ASSERT_TRUE(host.start(options));
    }
    void TearDown() override { host.stop(); }
    std::string Load(const std::string& module)
    {
        host.takeTranscript();
        EXPECT_TRUE(host.load(module)) << host.transcript();
        return host.takeTranscript();
    }
    std::string Run(const std::string& input)
    {
        host.takeTranscript();
        host.feed(input);
        return host.takeTranscript();
    }

    TempDir noApps;
    UiScript ui;
    vt::host::HostOptions options;
    vt::host::Host host;
};

inline std::string EditionName(const ::testing::TestParamInfo<Edition>& i)
{
    return i.param.name;
}

} // namespace vt::testing
