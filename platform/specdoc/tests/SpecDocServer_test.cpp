// SpecDocServer_test.cpp: the outside viewer and editor as the system meets them: registered,
// created by class id, the viewer's plain text written as an intermediate file, documents it
// refuses, and the editor's dialog that saves on OK and only shows after a preview request.
#include "platform/com/DispatchCall.h"
#include "platform/com/DispatchTable.h"
#include "platform/win32/ctl_button.h"
#include "platform/com/ServerRegistration.h"
#include "platform/com/runtime.h"
#include "platform/win32/ctl_edit.h"
#include "platform/win32/dialog.h"
#include "platform/win32/window.h"
#include "testing/TempDir.h"
#include "testing/UiScript.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace {

// Drives the viewer and the editor only through COM: the fixture registers the module, objects are
// created by class id, and members are called by number through IDispatch. Results are read back
// from files in a temporary folder and from scripted message boxes and dialogs. The viewer test
// shows a document and then saves it, while the editor test runs twice over one file, so its
// second pass starts from what the first one saved. Both release their objects before the fixture
// frees the libraries and checks that no window is left.
const CLSID kViewer = {0x4CB3EBBD, 0xFF93, 0x4901, {0xA9, 0x2F, 0x2F, 0xED, 0x26, 0x64, 0xF9, 0x70}};
const CLSID kEditor = {0x6F2201A7, 0xFDA0, 0x4ABF, {0xBE, 0x58, 0x90, 0x84, 0xFA, 0xCE, 0x63, 0x8D}};
const IID kEditorFactoryIid = {0x3FE18CD7, 0x3C78, 0x49BB, {0x80, 0x38, 0x3B, 0x75, 0x26, 0x4E, 0x43, 0xA9}};
const IID kEditorIid = {0xE6695CF7, 0x2BFD, 0x4B81, {0x97, 0xE2, 0x7A, 0x54, 0x8F, 0x47, 0x3C, 0x6F}};

// Reads in binary so that CR LF pairs are compared as they are on disk. A file that cannot be
// opened gives an empty string too, so callers check the save result first where they expect an
// empty file.
std::string Read(const std::string& posix)
{
    std::ifstream in(posix, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A new fixture is built for each test, so the folder and the UI script start afresh. A failed
// registration in SetUp is fatal and the test body is then not run.
class SpecDocServer : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(vt::com::RunServerRegistration(VT_SPECDOC, false), S_OK); }
    void TearDown() override
    {
        // Libraries are freed before the count, so a window that outlives its server is caught
        // here.
        CoFreeUnusedLibraries();
        EXPECT_EQ(vt::win32::WindowCount(), 0u);
    }
    // The caller owns the reference it gets and must release it. On failure the result is null,
    // which is why the tests assert on it before the first call.
    IDispatch* Make(REFCLSID clsid, REFIID iid)
    {
        IDispatch* out = nullptr;
        EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, iid, reinterpret_cast<void**>(&out)), S_OK);
        return out;
    }
    vt::testing::TempDir dir;
    vt::testing::UiScript ui;
};

TEST_F(SpecDocServer, TheViewerWritesTheShownDocumentsTextAsAnIntermediateFile)
{
    vt::testing::WriteFileBytes(dir.file("Doors.rtf"), "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}Doors\\par Caf\\'e9}");
    IDispatch* viewer = Make(kViewer, IID_IDispatch);
    ASSERT_NE(viewer, nullptr);
    // The test writes through dir.file and hands the server the same file's Windows path from
    // dir.windows.
    vt::com::DispatchCall(viewer, 23, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, VTS_BSTR, dir.windows("Doors.rtf").c_str());
    BOOL saved = FALSE;
    vt::com::DispatchCall(viewer, 82, DISPATCH_METHOD, VT_BOOL, &saved, VTS_BSTR, dir.windows("Doors.sse").c_str());
    EXPECT_TRUE(saved);
    EXPECT_EQ(Read(dir.file("Doors.sse")), "Doors\r\nCaf\xC3\xA9");
    // The folder "gone" is never created. The flag still holds TRUE from the save before, so the
    // FALSE has to come from this call.
    vt::com::DispatchCall(viewer, 82, DISPATCH_METHOD, VT_BOOL, &saved, VTS_BSTR, dir.windows("gone\\Doors.sse").c_str());
    EXPECT_FALSE(saved) << "a missing folder";

    // A document the reader refuses: said in a message box, and nothing is shown.
    vt::testing::WriteFileBytes(dir.file("deep.rtf"), "{\\rtf1 " + std::string(300, '{') + "x" + std::string(300, '}') + "}");
    // The answer is queued before the property is set, because the message box opens inside that
    // call.
    ui.messageBox("The document's groups are nested deeper than 256.", IDOK);
    vt::com::DispatchCall(viewer, 23, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, VTS_BSTR, dir.windows("deep.rtf").c_str());
    // The save still succeeds with nothing shown, and it replaces the earlier text with an empty
    // file.
    vt::com::DispatchCall(viewer, 82, DISPATCH_METHOD, VT_BOOL, &saved, VTS_BSTR, dir.windows("Doors.sse").c_str());
    EXPECT_TRUE(saved);
    EXPECT_EQ(Read(dir.file("Doors.sse")), "");
    viewer->Release();
}

TEST_F(SpecDocServer, TheEditorSavesOnOkAndOnlyShowsAfterAPreviewRequest)
{
    vt::testing::WriteFileBytes(dir.file("Doors.sse"), "Doors\r\nwood");
    IDispatch* factory = Make(kEditor, kEditorFactoryIid);
    ASSERT_NE(factory, nullptr);
    // The order of the rows matters: the preview row expects to be shown "steel", which the edit
    // row saved.
    struct Case {
        const char* id;
        bool preview;
        std::string after;
    } cases[] = {{"edit", false, "Doors\r\nsteel"}, {"preview", true, "Doors\r\nsteel"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        IDispatch* made = nullptr;
        vt::com::DispatchCall(factory, 1, DISPATCH_METHOD, VT_DISPATCH, &made, VTS_NONE);
        ASSERT_NE(made, nullptr);
        IDispatch* editor = nullptr;
        // The editor interface holds its own reference, so the object lives on after the first
        // pointer is released.
        ASSERT_EQ(made->QueryInterface(kEditorIid, reinterpret_cast<void**>(&editor)), S_OK);
        made->Release();
        short opened = 0;
        vt::com::DispatchCall(editor, 2, DISPATCH_METHOD, VT_I2, &opened, VTS_BSTR, dir.windows("Doors.sse").c_str());
        EXPECT_EQ(opened, 1);
        vt::com::DispatchCall(editor, 3, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_BSTR, "Doors");
        if (c.preview)
            vt::com::DispatchCall(editor, 8, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_NONE);
        std::string shown;
        bool readOnly = false;
        // This runs while RunEditor is still inside its modal dialog, so the captured locals are
        // alive. It notes what the dialog shows, replaces the text and clicks OK, which lets the
        // call return.
        ui.dialog(9100, "Specification Document - Doors", [&](const vt::win32::ModalDialogRequest& r) {
            HWND text = ::GetDlgItem(r.window, 9101);
            char buffer[256] = {};
            ::GetWindowText(text, buffer, sizeof buffer);
            shown = buffer;
            readOnly = (::GetWindowLongPtr(text, GWL_STYLE) & ES_READONLY) != 0;
            ::SetWindowText(text, "Doors\r\nsteel");
            ::SendMessage(::GetDlgItem(r.window, IDOK), BM_CLICK, 0, 0);
        });
        short ran = -1;
        vt::com::DispatchCall(editor, 1, DISPATCH_METHOD, VT_I2, &ran, VTS_NONE);
        EXPECT_EQ(shown, c.preview ? "Doors\r\nsteel" : "Doors\r\nwood");
        EXPECT_EQ(readOnly, c.preview);
        EXPECT_EQ(Read(dir.file("Doors.sse")), c.after);
        editor->Release();
    }
    factory->Release();
}

} // namespace
