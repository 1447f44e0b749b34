// PortalDialogFixture.h: what the tests of the catalogue client's dialogs share: the client
// fixture with the loopback portal running, the user-master URL pointing at it, and the
// plug-in's resource module current (as the resource guard will make it).
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32/resources.h"
#include "portal/CQrvWebActvSys.h"
#include "portal/CQrvWebDlg.h"
#include "portal/CQrvWebItem.h"
#include "portal/CQrvWebQue.h"
#include "portal/tests/PortalClientFixture.h"
#include "testing/Guard.h"
#include "testing/PortalServer.h"
#include "testing/PortalSinks.h"
#include "testing/SourceTree.h"

namespace vt::testing {

class PortalDialogFixture : public PortalClientFixture {
protected:
    void SetUp() override
    {
        PortalClientFixture::SetUp();
        std::string error;
        module = vt::win32::LoadResourceModuleFile(vt::testing::SourceFile("plugin/resources/Tessaplan.rc"), &error);
        ASSERT_NE(module, nullptr) << error;
        previous = AfxGetResourceHandle();
        AfxSetResourceHandle(module);
        server = std::make_unique<PortalServer>(ServerArgs());
        ASSERT_TRUE(server->started());
        UserMasterURLSet(server->UserMasterUrl().c_str());
    }
    void TearDown() override
    {
        PortalClientFixture::TearDown();
        server.reset();
        AfxSetResourceHandle(previous);
        if (module)
            FreeResourceModule(module);
    }
    virtual std::vector<std::string> ServerArgs() { return {}; }

    // Discovery straight through a progress dialog (no user check), for the tests that need
    // the systems.
    void Discover()
    {
        ui.dialog(IDD_QRV_WEBDLG, "Retrieving information from web site", [](const auto&) {});
        CQrvWebDlg dlg(IDD_QRV_WEBDLG, new CQrvWebItemActvSys, nullptr);
        ASSERT_EQ(dlg.DoModal(), IDOK);
        CQrvMemRoot* doc = dlg.TakeResultDoc();
        ASSERT_NE(doc, nullptr);
        WebQueGet()->ParseDiscovery(doc);
        delete doc;
        ASSERT_EQ(WebQueGet()->GetActvSysCount(), 2);
    }

    // The log lines holding the text, once there are at least n (or after the guard of
    // Guard.h).
    std::vector<std::string> Requests(const std::string& text, size_t n = 0)
    {
        std::vector<std::string> out;
        const auto deadline = vt::testing::GuardDeadline();
        for (;;) {
            out.clear();
            for (const std::string& line : server->Log())
                if (line.find(text) != std::string::npos)
                    out.push_back(line);
            if (out.size() >= n || std::chrono::steady_clock::now() > deadline)
                return out;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    // Waits (without dispatching messages) until the condition holds, the guard of Guard.h at
    // most; answers it.
    static bool WaitFor(const std::function<bool()>& done)
    {
        const auto deadline = vt::testing::GuardDeadline();
        while (!done() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return done();
    }
    static std::string ItemText(CWnd& dlg, int id)
    {
        CString text;
        dlg.GetDlgItemText(id, text);
        return text.str();
    }

    std::unique_ptr<PortalServer> server;
    HINSTANCE module = nullptr;
    HINSTANCE previous = nullptr;
};

} // namespace vt::testing
