// Tessacom_test.cpp: the server library libtessacom.so as a client meets it: its registration
// written and removed, created by ProgID, driven through IDoorway with a talk-back window, and
// unloaded by CoFreeUnusedLibraries once its object is released.
#include <gtest/gtest.h>

#include <sys/mman.h>

#include <string>
#include <vector>

#include "comserver/IDoorway.h"
#include "comserver/tests/TessacomFixture.h"
#include "datastore/CQrvDBase.h"
#include "platform/com/ServerRegistration.h"
#include "platform/com/comutil.h"
#include "platform/com/regutil.h"
#include "platform/com/runtime.h"
#include "platform/mfc/CWinThread.h"
#include "platform/win32/modules.h"
#include "platform/win32/path_map.h"
#include "platform/win32/window.h"
#include "testing/TempDir.h"
#include "testing/UiScript.h"

namespace {

const std::string kLibrary = vt::win32::PosixToWindowsPath(VT_TESSACOM);
const std::string kClsidKey = "CLSID\\" TESSACOM_CLSID_TEXT;

std::string ReadText(const std::string& key, const char* name = nullptr)
{
    std::string out;
    return vt::com::RegReadText(HKEY_CLASSES_ROOT, key, name, out) ? out : "<none>";
}

TEST(TessacomRegistration, WritesTheClassScriptAndRemovesAllButTheClsidKey)
{
    vt::testing::TempDir dir;
    vt::testing::ScopedEnv registry("VELLUMTIDE_REGISTRY", dir.path());
    ASSERT_EQ(S_OK, vt::com::RunServerRegistration(VT_TESSACOM, false));
    struct Key {
        std::string key;
        const char* name;
        std::string value;
    } keys[] = {
        {"tessacom.Doorway.1", nullptr, "Doorway Class"},
        {"tessacom.Doorway.1\\CLSID", nullptr, "{336AB16E-9104-11D1-82FF-00A0C91BC942}"},
        {"tessacom.Doorway", nullptr, "Doorway Class"},
        {"tessacom.Doorway\\CLSID", nullptr, "{336AB16E-9104-11D1-82FF-00A0C91BC942}"},
        {"tessacom.Doorway\\CurVer", nullptr, "tessacom.Doorway.1"},
        {kClsidKey, nullptr, "tessacom"},
        {kClsidKey + "\\ProgID", nullptr, "tessacom.Doorway.1"},
        {kClsidKey + "\\VersionIndependentProgID", nullptr, "tessacom.Doorway"},
        {kClsidKey + "\\InprocServer32", nullptr, kLibrary},
        {kClsidKey + "\\InprocServer32", "ThreadingModel", ""},
        {kClsidKey + "\\TypeLib", nullptr, "{336AB160-9104-11D1-82FF-00A0C91BC942}"},
        {kClsidKey, "Description", "Allows notes to be taken and shown in the output window"},
        {"TypeLib\\{336AB160-9104-11D1-82FF-00A0C91BC942}\\1.1", nullptr, "tessacom 1.1 Type Library"},
        {"TypeLib\\{336AB160-9104-11D1-82FF-00A0C91BC942}\\1.1\\0\\win32", nullptr, kLibrary},
    };
    for (const Key& k : keys) {
        SCOPED_TRACE(k.key + (k.name ? std::string(" ") + k.name : std::string()));
        EXPECT_EQ(k.value, ReadText(k.key, k.name));
    }
    CLSID clsid{};
    EXPECT_EQ(S_OK, CLSIDFromProgID(u"tessacom.Doorway", &clsid));
    EXPECT_EQ(CLSID_Doorway, clsid);

    ASSERT_EQ(S_OK, vt::com::RunServerRegistration(VT_TESSACOM, true));
    for (const std::string& gone : {std::string("tessacom.Doorway.1"), std::string("tessacom.Doorway"), kClsidKey,
                                    std::string("TypeLib\\{336AB160-9104-11D1-82FF-00A0C91BC942}")}) {
        SCOPED_TRACE(gone);
        EXPECT_FALSE(vt::com::RegKeyExists(HKEY_CLASSES_ROOT, gone));
    }
    EXPECT_TRUE(vt::com::RegKeyExists(HKEY_CLASSES_ROOT, "CLSID")) << "the shared CLSID key stays";
    EXPECT_FALSE(vt::com::IsServerLoaded(kLibrary));
}

// The talk-back window of the test: counts the messages the server's windows send it.
std::vector<UINT> g_received;
LRESULT CALLBACK TalkBackProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == TESSACOM_WM_WNDCLOSED)
        g_received.push_back(message);
    return DefWindowProc(hwnd, message, wParam, lParam);
}

// A project database and an entity-mapping file made by the test's own copy of the data
// manager, closed again before the library (which carries a copy of its own) opens them; the
// library registered; a talk-back window.
class TessacomServer : public vt::testing::TessacomFixture {
protected:
    void SetUp() override
    {
        TessacomFixture::SetUp();
        projectId = StoredDoorProject();
        app->ResetSession();
        CQrvDBaseEngineClose();
        ASSERT_EQ(S_OK, CoInitialize(nullptr));
        ASSERT_EQ(S_OK, vt::com::RunServerRegistration(VT_TESSACOM, false));
        WNDCLASS wc;
        wc.lpfnWndProc = TalkBackProc;
        wc.lpszClassName = "TessacomTalkBack";
        RegisterClass(&wc);
        talkBack = CreateWindowEx(0, "TessacomTalkBack", "client", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        g_received.clear();
    }
    void TearDown() override
    {
        CoFreeUnusedLibraries();
        EXPECT_FALSE(vt::com::IsServerLoaded(kLibrary)) << "an object of the server is still alive";
        DestroyWindow(talkBack);
        UnregisterClass("TessacomTalkBack", nullptr);
        CoUninitialize();
        TessacomFixture::TearDown();
    }

    IDoorway* Create()
    {
        CLSID clsid{};
        if (CLSIDFromProgID(u"tessacom.Doorway", &clsid) != S_OK)
            return nullptr;
        IDoorway* out = nullptr;
        if (CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IDoorway, reinterpret_cast<void**>(&out)) != S_OK)
            return nullptr;
        return out;
    }

    std::string projectId;
    HWND talkBack = nullptr;
};

// Keeps the addresses a library occupied from every later mapping, so that a library loaded
// again lands elsewhere and a call into the old place faults at once instead of finding the
// same code there again by chance.
class HeldSpans {
public:
    ~HeldSpans()
    {
        for (auto& [at, size] : held)
            munmap(at, size);
    }
    bool Hold(const vt::win32::ModuleSpan& span)
    {
        const size_t page = 4096;
        auto begin = reinterpret_cast<uintptr_t>(span.begin) & ~(page - 1);
        size_t size = reinterpret_cast<uintptr_t>(span.end) - begin;
        void* at = mmap(reinterpret_cast<void*>(begin), size, PROT_NONE,
                        MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_FIXED_NOREPLACE, -1, 0);
        if (at == MAP_FAILED)
            return false;
        held.emplace_back(at, size);
        return true;
    }

private:
    std::vector<std::pair<void*, size_t>> held;
};

// A client's project choice whose user check fails at the portal (it discovers no system for
// the user) after the check's worker thread and window were made; the client lets the object
// go and frees unused libraries, then chooses a project again, several times. Whenever the
// library is unloaded, nothing of it may still run or be registered for a call: its old
// addresses are held empty, so such a call would fault.
TEST_F(TessacomServer, ALibraryUnloadedAfterAFailedUserCheckLeavesNothingThatCallsIntoIt)
{
    ProjDBaseGet()->UserIDSet("nobody");
    app->ResetSession();
    CQrvDBaseEngineClose();
    HeldSpans held;
    int unloads = 0;
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        IDoorway* doorway = Create();
        ASSERT_NE(nullptr, doorway);
        vt::win32::ModuleSpan span;
        ASSERT_TRUE(vt::win32::ModuleSpanOf(
            reinterpret_cast<const void*>(GetProcAddress(GetModuleHandle(kLibrary.c_str()), "DllGetClassObject")), span));
        ExpectProgress();
        ui.messageBox("Do you want to modify your user information?", IDNO);
        BSTR name = nullptr, id = nullptr;
        EXPECT_EQ(S_FALSE, doorway->OpenSelectedProject2(_bstr_t("NoDrawing").GetBSTR(), &name, &id));
        EXPECT_EQ(0u, doorway->Release());
        CoFreeUnusedLibraries();
        if (vt::com::IsServerLoaded(kLibrary))
            continue;
        ++unloads;
        EXPECT_FALSE(vt::mfc::ThreadsRunningFrom(span)) << "a thread of the library runs on";
        EXPECT_FALSE(vt::win32::WindowCallbacksInto(span)) << "a procedure of the library is still registered";
        EXPECT_TRUE(held.Hold(span)) << "the library's addresses are still mapped";
    }
    EXPECT_GT(unloads, 0) << "a library nobody uses is unloaded";
}

TEST_F(TessacomServer, AClientAddsAnInstanceFetchesItBackAndTheLibraryUnloads)
{
    IDoorway* doorway = Create();
    ASSERT_NE(nullptr, doorway);
    EXPECT_TRUE(vt::com::IsServerLoaded(kLibrary));
    EXPECT_EQ(1, doorway->GetCount());
    EXPECT_EQ(S_OK, doorway->SetTalkBackWindowHandle(reinterpret_cast<long>(talkBack)));
    EXPECT_EQ(S_FALSE, doorway->IsActivated());

    PickProject(projectId);
    BSTR name = nullptr, id = nullptr;
    ASSERT_EQ(S_OK, doorway->OpenSelectedProject2(_bstr_t("NoDrawing").GetBSTR(), &name, &id));
    EXPECT_EQ("Tower", vt::com::BstrToUtf8(name));
    EXPECT_EQ(projectId, vt::com::BstrToUtf8(id));
    SysFreeString(name);
    SysFreeString(id);
    EXPECT_EQ(S_OK, doorway->IsActivated());
    // The library's own resources name the preferences' key, where the database's path is.
    EXPECT_TRUE(vt::com::RegKeyExists(HKEY_CURRENT_USER, "Software\\QRV\\LUMO\\Preferences"));

    CancelProgress(); // the project has no menu tree yet: its download is cancelled
    EXPECT_EQ(S_OK, doorway->AddInstanceItem(_bstr_t("DOOR").GetBSTR(), _bstr_t("2F").GetBSTR(),
                                             _bstr_t("Width`Finish").GetBSTR(), _bstr_t("36`Oak").GetBSTR()));
    BSTR instance = nullptr, params = nullptr, values = nullptr;
    ASSERT_EQ(S_OK, doorway->FetchChangedElementData(&instance, &params, &values));
    EXPECT_EQ("2F", vt::com::BstrToUtf8(instance));
    EXPECT_EQ("Width`Finish", vt::com::BstrToUtf8(params));
    EXPECT_EQ("36`Oak", vt::com::BstrToUtf8(values));
    for (BSTR s : {instance, params, values})
        SysFreeString(s);
    EXPECT_EQ(S_OK, doorway->SaveProject(_bstr_t("C:\\Projects\\Tower.dwg").GetBSTR()));

    // The worksheets window opens; it goes with the session when the library goes. Its
    // division tree asks for the missing menu tree again, and that download is cancelled too.
    CancelProgress();
    short shown = 0;
    EXPECT_EQ(S_OK, doorway->WorkSheetTree(&shown));
    EXPECT_EQ(1, shown);

    EXPECT_EQ(0u, doorway->Release());
    CoFreeUnusedLibraries();
    EXPECT_FALSE(vt::com::IsServerLoaded(kLibrary));
}

} // namespace
