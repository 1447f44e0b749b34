// Clausewell_test.cpp: the server library libclausewell.so as a client meets it: registered by
// the registration tool, its factory made by ProgID, a new dialog object for each GetDialog
// freed at its last release, the dialog object's sixteen members by DISPID, and the library
// free to unload afterwards.
#include "platform/com/DispatchCall.h"
#include "platform/com/DispatchTable.h"
#include "platform/win32/ctl_button.h"
#include "platform/com/comerror.h"
#include "platform/com/regutil.h"
#include "platform/com/runtime.h"
#include "platform/win32/dialog.h"
#include "platform/win32/path_map.h"
#include "platform/win32/ui_backend.h"
#include "platform/win32/window.h"
#include "testing/UiScript.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Drives the library purely through COM. SetUp registers it in a separate process, finds the class
// by its ProgID and keeps the factory; the tests get dialog objects from NewDialog and reach their
// members through DispatchCall by number. Each test must release every object it takes, because
// TearDown gives up the factory and then expects the library to be unloaded.
const std::string kLibrary = vt::win32::PosixToWindowsPath(VT_CLAUSEWELL);
const char* const kClsidText = "{DB1ED9D5-DFDA-4FE1-B8CA-21F0D8A146E6}";
const IID kFactoryIid = {0xBE9BFA54, 0x80AB, 0x4F28, {0x94, 0x1E, 0xFA, 0x29, 0x94, 0x70, 0x4B, 0x60}};
const IID kDialogIid = {0x646ABC9E, 0xA42B, 0x4CC1, {0x97, 0xE7, 0x4A, 0xDA, 0x8C, 0x43, 0x31, 0x2E}};

std::string ReadText(const std::string& key)
{
    std::string out;
    return vt::com::RegReadText(HKEY_CLASSES_ROOT, key, nullptr, out) ? out : "<none>";
}

class ClausewellServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Starts as a failure, so a zero can only come from the tool. Starting the process and its
        // exit code are checked separately.
        DWORD exit = 1;
        ASSERT_EQ(vt::win32::SpawnProcess({VT_REGSVR, VT_CLAUSEWELL}, "", true, &exit), static_cast<DWORD>(ERROR_SUCCESS));
        ASSERT_EQ(exit, 0u);
        IUnknown* unknown = nullptr;
        CLSID clsid{};
        ASSERT_EQ(CLSIDFromProgID(u"Clausewell.ComDialogFactory", &clsid), S_OK);
        ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IUnknown, reinterpret_cast<void**>(&unknown)), S_OK);
        ASSERT_EQ(unknown->QueryInterface(kFactoryIid, reinterpret_cast<void**>(&factory)), S_OK);
        // The factory pointer holds its own reference from QueryInterface, so the first one is no
        // longer needed.
        unknown->Release();
    }
    void TearDown() override
    {
        // Null when an assertion ended SetUp early; TearDown still runs then.
        if (factory)
            factory->Release();
        // Unloads only libraries that report no objects in use, so a reference leaked by a test
        // shows up in the next check.
        CoFreeUnusedLibraries();
        EXPECT_FALSE(vt::com::IsServerLoaded(kLibrary)) << "the library is free to unload";
    }
    // Calls the factory's member 1 and exchanges the result for the dialog interface. The caller
    // owns the one remaining reference, which is why the tests can expect Release to answer 0.
    IDispatch* NewDialog()
    {
        IDispatch* made = nullptr;
        vt::com::DispatchCall(factory, 1, DISPATCH_METHOD, VT_DISPATCH, &made, VTS_NONE);
        IDispatch* dialog = nullptr;
        // EXPECT is used because the ASSERT macros cannot be used in a function that returns a
        // value. Callers test for null themselves.
        EXPECT_EQ(made->QueryInterface(kDialogIid, reinterpret_cast<void**>(&dialog)), S_OK);
        made->Release();
        return dialog;
    }

    IDispatch* factory = nullptr;
};

TEST_F(ClausewellServer, RegistersItsFactoryAndHandsOutANewDialogObjectForEachRequest)
{
    EXPECT_EQ(ReadText("Clausewell.ComDialogFactory\\CLSID"), kClsidText);
    EXPECT_EQ(ReadText(std::string("CLSID\\") + kClsidText + "\\ProgID"), "Clausewell.ComDialogFactory");
    EXPECT_EQ(ReadText(std::string("CLSID\\") + kClsidText + "\\InprocServer32"), kLibrary);

    IDispatch* first = NewDialog();
    IDispatch* second = NewDialog();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    short count = 0;
    vt::com::DispatchCall(first, 5, DISPATCH_METHOD, VT_I2, &count, VTS_BSTR, "a.sse");
    // Reuses the variable that the first object's add has just set, so the 0 must come from the
    // second object.
    vt::com::DispatchCall(second, 7, DISPATCH_METHOD, VT_I2, &count, VTS_NONE);
    EXPECT_EQ(count, 0) << "the second object has a list of its own";
    EXPECT_EQ(first->Release(), 0u);
    EXPECT_EQ(second->Release(), 0u);
}

TEST_F(ClausewellServer, TheDialogObjectsMembersByDispid)
{
    IDispatch* d = NewDialog();
    ASSERT_NE(d, nullptr);
    std::string text = "x";
    vt::com::DispatchCall(d, 1, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, VTS_BSTR, "anything");
    vt::com::DispatchCall(d, 1, DISPATCH_PROPERTYGET, VT_BSTR, &text, VTS_NONE);
    EXPECT_EQ(text, "") << "TestProp";
    vt::com::DispatchCall(d, 2, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, VTS_BSTR, "C:\\Specs");
    vt::com::DispatchCall(d, 2, DISPATCH_PROPERTYGET, VT_BSTR, &text, VTS_NONE);
    EXPECT_EQ(text, "C:\\Specs") << "SSELocation";
    vt::com::DispatchCall(d, 3, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, VTS_BSTR, "C:\\Docs");
    vt::com::DispatchCall(d, 3, DISPATCH_PROPERTYGET, VT_BSTR, &text, VTS_NONE);
    EXPECT_EQ(text, "C:\\Docs") << "RTFLocation";

    // Each add answers the new length of the list: 1, 2, then 3.
    for (short expected = 1; expected <= 3; ++expected) {
        short count = 0;
        std::string name = "f" + std::to_string(expected) + ".sse";
        vt::com::DispatchCall(d, 5, DISPATCH_METHOD, VT_I2, &count, VTS_BSTR, name.c_str());
        EXPECT_EQ(count, expected) << "AddSpecSSE";
    }
    short count = 0;
    vt::com::DispatchCall(d, 7, DISPATCH_METHOD, VT_I2, &count, VTS_NONE);
    EXPECT_EQ(count, 3) << "GetSSEFileCount";
    // Indexes start at 0, so three files occupy 0 to 2; -1 and 3 lie just outside either end.
    struct Case {
        int index;
        const char* file;
    } cases[] = {{-1, ""}, {0, "f1.sse"}, {2, "f3.sse"}, {3, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        vt::com::DispatchCall(d, 6, DISPATCH_METHOD, VT_BSTR, &text, VTS_I2, c.index);
        EXPECT_EQ(text, c.file) << "GetSpecSSE";
    }
    // Nothing is read back here. The check is that each call succeeds, since DispatchCall throws
    // when a member fails.
    for (DISPID setter : {8, 9, 10, 11, 12, 16})
        vt::com::DispatchCall(d, setter, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_BSTR, "value");
    vt::com::DispatchCall(d, 13, DISPATCH_METHOD, VT_BSTR, &text, VTS_NONE);
    EXPECT_EQ(text, "") << "GetSelectedFile before any run";
    // The database object: made twice (kept), deleted, deleted again (nothing there).
    vt::com::DispatchCall(d, 15, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_NONE);
    vt::com::DispatchCall(d, 15, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_NONE);
    vt::com::DispatchCall(d, 14, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_NONE);
    vt::com::DispatchCall(d, 14, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_NONE);
    // The first number past the last member. The throw also shows that a wrong number in the calls
    // above would not go unnoticed.
    EXPECT_THROW(vt::com::DispatchCall(d, 17, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_NONE), _com_error)
        << "sixteen members only";
    EXPECT_EQ(d->Release(), 0u);
}

TEST_F(ClausewellServer, ShowDialogAnswersZeroAfterOkAndAfterCancel)
{
    IDispatch* d = NewDialog();
    ASSERT_NE(d, nullptr);
    vt::testing::UiScript ui;
    // The same object is shown twice, so the second pass also proves that a dialog can run again
    // after it has closed.
    for (int button : {IDOK, IDCANCEL}) {
        SCOPED_TRACE(button);
        // No database object was made: the dialog says so and still shows.
        ui.messageBox("Unable to initialize the Spec Database", IDOK);
        ui.dialog(8000, "Spec to WorkSheet Association", [button](const vt::win32::ModalDialogRequest& r) {
            ::SendMessage(::GetDlgItem(r.window, button), BM_CLICK, 0, 0);
        });
        // Starts at -1 so that the expected 0 has to come from the call.
        short status = -1;
        vt::com::DispatchCall(d, 4, DISPATCH_METHOD, VT_I2, &status, VTS_NONE);
        EXPECT_EQ(status, 0);
    }
    EXPECT_EQ(d->Release(), 0u);
    EXPECT_EQ(vt::win32::WindowCount(), 0u);
}

} // namespace
