// CPlansmithDlgAutoProxy_test.cpp: the automation object: its use count, kill in both start
// modes, its running-object entry, and showing the frame.
#include "tray/CPlansmithDlgAutoProxy.h"

#include "platform/com/comdef.h"
#include "platform/com/rot.h"
#include "platform/com/runtime.h"
#include "platform/mfc/afxdisp.h"
#include "platform/win32/display.h"
#include "platform/win32/gdi.h"
#include "platform/win32/message.h"
#include "platform/win32/minmaxinfo.h"
#include "tray/tests/TrayFixture.h"

namespace {

class AutomationTest : public vt::tray_testing::TrayTest {
protected:
    // Whether a WM_QUIT waits in this thread's queue (taken away).
    static bool QuitPosted()
    {
        MSG msg;
        bool quit = false;
        while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
            quit = quit || msg.message == WM_QUIT;
        return quit;
    }
    // Running-object entries named after the class.
    static int RunningEntries(REFCLSID clsid)
    {
        const std::u16string wanted = u"!" + [&] {
            std::string s = vt::win32::GuidToString(clsid, true);
            return std::u16string(s.begin(), s.end());
        }();
        int n = 0;
        IRunningObjectTable* rot = nullptr;
        GetRunningObjectTable(0, &rot);
        IEnumMoniker* e = nullptr;
        rot->EnumRunning(&e);
        IMoniker* m = nullptr;
        ULONG got = 0;
        while (e->Next(1, &m, &got) == S_OK) {
            IBindCtx* bc = nullptr;
            CreateBindCtx(0, &bc);
            LPOLESTR name = nullptr;
            m->GetDisplayName(bc, nullptr, &name);
            n += name && wanted == name;
            CoTaskMemFree(name);
            bc->Release();
            m->Release();
        }
        e->Release();
        rot->Release();
        return n;
    }
};

TEST_F(AutomationTest, StartedByAutomationTheCountAndKillEndTheProgram)
{
    ASSERT_TRUE(Start({"-Embedding"}));
    IDispatchPtr object;
    ASSERT_EQ(object.CreateInstance(CPlansmithDlgAutoProxy::guid), S_OK);
    auto* proxy = static_cast<CPlansmithDlgAutoProxy*>(CCmdTarget::FromIDispatch(object.GetInterfacePtr()));
    ASSERT_NE(proxy, nullptr);
    EXPECT_EQ(app->m_pFrame->m_pAutoProxy, proxy);

    // myAddRef through the dispatch interface: 0, 1, 2.
    DISPPARAMS none{};
    for (short expected : {0, 1, 2}) {
        _variant_t r;
        ASSERT_EQ(object->Invoke(1, IID_NULL, 0, DISPATCH_METHOD, &none, &r, nullptr, nullptr), S_OK);
        EXPECT_EQ(r.iVal, expected);
    }
    proxy->myRelease();
    proxy->myRelease();
    EXPECT_EQ(proxy->m_useCount, 1);
    EXPECT_NE(app->m_pFrame, nullptr);
    EXPECT_EQ(vt::win32::NotifyIcons().size(), 1u);
    EXPECT_FALSE(QuitPosted());
    // The third acts as kill: icon gone, frame destroyed, the program asked to quit.
    proxy->myRelease();
    EXPECT_EQ(app->m_pFrame, nullptr);
    EXPECT_TRUE(vt::win32::NotifyIcons().empty());
    EXPECT_TRUE(QuitPosted());
    object = nullptr;
}

TEST_F(AutomationTest, StartedNormallyKillDoesNothingWhileTheProgramsOwnObjectExists)
{
    ASSERT_TRUE(Start());
    app->CreateOwnProxy();
    ASSERT_NE(app->m_pOwnProxy, nullptr);
    app->m_pOwnProxy->kill();
    app->m_pOwnProxy->topMost(0); // no panel yet: nothing
    EXPECT_NE(app->m_pFrame, nullptr);
    // A close request only hides the frame while an object is attached.
    app->m_pFrame->ShowWindow(SW_SHOW);
    app->m_pFrame->SendMessage(WM_CLOSE, 0, 0);
    ASSERT_NE(app->m_pFrame, nullptr);
    EXPECT_FALSE(app->m_pFrame->IsWindowVisible());
    // The exit command detaches the object first and ends the program.
    app->m_pFrame->SendMessage(WM_COMMAND, 113, 0);
    EXPECT_EQ(app->m_pFrame, nullptr);
    EXPECT_EQ(app->m_pOwnProxy, nullptr);
    EXPECT_TRUE(QuitPosted());
}

TEST_F(AutomationTest, TwoObjectsMakeOneRunningEntryAndAnUnregisteredClassNone)
{
    // The class was not registered when this copy started: no entry.
    COleObjectFactory::UpdateRegistryAll(FALSE);
    ASSERT_TRUE(Start());
    app->CreateOwnProxy();
    EXPECT_EQ(RunningEntries(CPlansmithDlgAutoProxy::guid), 0);
    End();

    ASSERT_TRUE(Start()); // registered by the previous start
    ASSERT_TRUE(app->m_bClassRegistered);
    app->CreateOwnProxy();
    EXPECT_EQ(RunningEntries(CPlansmithDlgAutoProxy::guid), 1);
    auto* second = new CPlansmithDlgAutoProxy;
    EXPECT_EQ(RunningEntries(CPlansmithDlgAutoProxy::guid), 1);
    EXPECT_EQ(second->m_cookie, 0u);
    IUnknown* running = nullptr;
    ASSERT_EQ(GetActiveObject(CPlansmithDlgAutoProxy::guid, nullptr, &running), S_OK);
    running->Release();
    second->ExternalRelease();
    app->DeleteOwnProxy();
    EXPECT_EQ(RunningEntries(CPlansmithDlgAutoProxy::guid), 0);
}

TEST_F(AutomationTest, FetchInArrayWritesOneValueAndAnswersTen)
{
    ASSERT_TRUE(Start());
    app->CreateOwnProxy();
    short values[2] = {-1, 77};
    EXPECT_EQ(app->m_pOwnProxy->FetchInArray(values), 10);
    EXPECT_EQ(values[0], 0);
    EXPECT_EQ(values[1], 77) << "nothing beyond the caller's one short";
}

TEST_F(AutomationTest, ShowWindowShowsTheBlueFrameWithItsTitle)
{
    ASSERT_TRUE(Start());
    app->CreateOwnProxy();
    app->m_pFrame->SetWindowPos(nullptr, 0, 0, 150, 480, SWP_NOMOVE | SWP_NOZORDER);
    app->m_pOwnProxy->showWindow(1);
    EXPECT_TRUE(app->m_pFrame->IsWindowVisible());
    app->m_pFrame->UpdateWindow();
    const char* outDir = std::getenv("VT_TEST_OUTPUT");
    const std::string path = std::string(outDir && *outDir ? outDir : ".") + "/plansmith_frame.png";
    ASSERT_TRUE(vt::win32::SaveWindowPng(app->m_pFrame->m_hWnd, path));
    // The client area below the title is the scheme's third colour.
    HDC dc = GetDC(app->m_pFrame->m_hWnd);
    EXPECT_EQ(GetPixel(dc, 75, 200), RGB(191, 191, 255));
    ReleaseDC(app->m_pFrame->m_hWnd, dc);
    app->m_pOwnProxy->showWindow(0);
    EXPECT_FALSE(app->m_pFrame->IsWindowVisible());

    MINMAXINFO info{};
    app->m_pFrame->SendMessage(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(info.ptMinTrackSize.x, 150);
    EXPECT_EQ(info.ptMaxTrackSize.x, 150);
    EXPECT_EQ(info.ptMinTrackSize.y, 480);
    EXPECT_EQ(info.ptMaxTrackSize.y, 1600);
}

} // namespace
