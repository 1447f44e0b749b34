// TrayFixture.h: what the tray program's tests share: a temporary registry, runtime, config,
// temporary and product folders, the program's resources as the current module, and an
// application object per test (ended with ExitInstance, its frame destroyed).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/mfc/COleObjectFactory.h"
#include "platform/win32/resources.h"
#include "platform/win32/shellnotify.h"
#include "testing/TempDir.h"
#include "tray/CMainFrame.h"
#include "tray/CPlansmithApp.h"

namespace vt::tray_testing {

class TrayTest : public ::testing::Test {
protected:
    TrayTest()
        : registry("VELLUMTIDE_REGISTRY", dir.file("registry")), home("VELLUMTIDE_HOME", dir.file("home")),
          runtime("XDG_RUNTIME_DIR", dir.file("run")), config("XDG_CONFIG_HOME", dir.file("config")),
          temp("TMPDIR", dir.file("tmp"))
    {
        for (const char* sub : {"registry", "home", "home/c", "run", "config", "tmp"})
            ::mkdir(dir.file(sub).c_str(), 0700);
    }
    void SetUp() override
    {
        static HINSTANCE module = [] {
            std::string error;
            HINSTANCE m = vt::win32::LoadResourceModuleFile(VT_TRAY_RESOURCES, &error);
            EXPECT_NE(m, nullptr) << error;
            return m;
        }();
        AfxSetResourceHandle(module);
        vt::win32::ClearNotices();
    }
    void TearDown() override { End(); }

    // The install folder of the default location, made (installed) or not.
    std::string ProductFolder() const { return dir.file("home/c/Program Files/Qorvane/TESSAPLAN"); }
    void MakeProductFolder() const
    {
        std::string path = dir.file("home/c");
        for (const char* part : {"/Program Files", "/Qorvane", "/TESSAPLAN"}) {
            path += part;
            ::mkdir(path.c_str(), 0755);
        }
    }

    // A new application object with the arguments; InitInstance's answer.
    BOOL Start(std::vector<const char*> args = {})
    {
        End();
        app = std::make_unique<CPlansmithApp>();
        app->m_programFolder = VT_PROGRAM_FOLDER;
        app->SetCommandLine(static_cast<int>(args.size()), args.data());
        return app->InitInstance();
    }
    // Ends the application as its program would.
    void End()
    {
        if (!app)
            return;
        if (app->m_pFrame && app->m_pFrame->m_hWnd)
            app->m_pFrame->DestroyWindow();
        app->ExitInstance();
        COleObjectFactory::RevokeAll();
        app.reset();
    }

    vt::testing::TempDir dir;
    vt::testing::ScopedEnv registry, home, runtime, config, temp;
    std::unique_ptr<CPlansmithApp> app;
};

} // namespace vt::tray_testing
