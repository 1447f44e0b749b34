// TessaplanModule_test.cpp: the plug-in module loaded into the CAD host run in the test process,
// in both editions: start-up, the language module, the keynotes application, the exports the
// keynotes application binds, the trace switch, and unload leaving nothing registered.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/arx/AcDbSymbolTable.h"
#include "platform/arx/AcRxObject.h"
#include "platform/host/AcApDocManager.h"
#include "platform/host/AcApStatusBar.h"
#include "platform/host/AcEditor.h"
#include "platform/host/Host.h"
#include "platform/host/HostImpl.h"
#include "platform/host/aced.h"
#include "platform/mfc/CControlBar.h"
#include "platform/mfc/AfxExtensionModule.h"
#include "platform/win32/modules.h"
#include "platform/win32/registry.h"
#include "plugin/CRegVal.h"
#include "plugin/CSelectDB.h"
#include "plugin/module/tests/ModuleHost.h"
#include "testing/TempDir.h"
#include "testing/UiScript.h"

namespace {

namespace fs = std::filesystem;
using vt::testing::Edition;
using vt::testing::kEditions;
using vt::testing::SetArxPath;

std::string RegistryText(const char* name)
{
    CString value;
    if (!CRegVal::ReadValue(HKEY_LOCAL_MACHINE, QRV_REGISTRY_KEY, name, &value, nullptr, TRUE))
        return "(none)";
    return value.GetString();
}

// The extension libraries listed for that module.
int ExtensionLibrariesOf(HMODULE module)
{
    int n = 0;
    for (CDynLinkLibrary* d : vt::mfc::ExtensionLibraries())
        n += d->m_hModule == module;
    return n;
}

bool ClassRegistered(const char* name)
{
    return acrxClassDictionary->at(name) != nullptr;
}

class TessaplanModule : public vt::testing::ModuleHost {
protected:
    std::string Version() const
    {
        return GetParam().aec ? "Tessaplan Version 1.56.19 - Initializing" : "Vellumtide Version 1.56.19 for AutoCad - Initializing";
    }
};

TEST_P(TessaplanModule, StartsRegistersAndLeavesNothingBehindAtUnload)
{
    std::string said = Load(GetParam().module);
    EXPECT_NE(said.find(Version()), std::string::npos) << said;
    EXPECT_NE(said.find("tessaplan loaded"), std::string::npos) << said;
    for (const char* cls : {"Tessaplan", "QRVNonEntDataObject", "ArxDbgPersistentObjReactor", "XqrvAcDbStringObject"})
        EXPECT_TRUE(ClassRegistered(cls)) << cls;
    EXPECT_TRUE(acrxServiceIsRegistered("XQRV_STRING_SERVICE"));
    EXPECT_EQ(RegistryText("version"), "1.56.19");
    EXPECT_EQ(vt::host::CurrentImpl()->contextMenus.size(), 1u);
    AcApDocument* doc = acDocManager->curDocument();
    EXPECT_EQ(doc->database()->vtReactors().size(), 2u) << "the host's own and the plug-in's";
    HMODULE module = GetModuleHandle("TESSAPLAN.arx");
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(ExtensionLibrariesOf(module), 1) << "the module is listed as an extension library once";

    said = Run("ARX U TESSAPLAN\n");
    EXPECT_EQ(said.find("left registrations"), std::string::npos) << said;
    EXPECT_NE(said.find("tessaplan unloaded"), std::string::npos) << said;
    for (const char* cls : {"Tessaplan", "QRVNonEntDataObject", "ArxDbgPersistentObjReactor", "XqrvAcDbStringObject"})
        EXPECT_FALSE(ClassRegistered(cls)) << cls;
    EXPECT_FALSE(acrxServiceIsRegistered("XQRV_STRING_SERVICE"));
    EXPECT_TRUE(vt::host::CurrentImpl()->contextMenus.empty());
    EXPECT_EQ(doc->database()->vtReactors().size(), 1u);
    EXPECT_EQ(GetModuleHandle("TESSAPLAN.arx"), nullptr) << "the library is closed";
    EXPECT_EQ(ExtensionLibrariesOf(module), 0) << "its extension library ended with it";
}

// Loaded outside a command (as --load and the host's own load do) no document is locked by the
// host: the start-up takes the lock itself, registers the application name of its extended
// data in the current drawing, and leaves the document unlocked and, untouched before, unchanged.
TEST_P(TessaplanModule, TheApplicationNameIsRegisteredWhenLoadedOutsideACommand)
{
    AcApDocument* doc = acDocManager->curDocument();
    ASSERT_EQ(doc->vtLocks(), 0);
    std::string said = Load(GetParam().module);
    EXPECT_EQ(said.find("Failed to register"), std::string::npos) << said;
    AcDbRegAppTable* table = nullptr;
    ASSERT_EQ(doc->database()->getRegAppTable(table, AcDb::kForRead), Acad::eOk);
    EXPECT_TRUE(table->has("Tessaplan"));
    table->close();
    EXPECT_EQ(doc->vtLocks(), 0);
    EXPECT_FALSE(doc->vtModified()) << "a drawing nobody touched does not ask to be saved";
}

TEST_P(TessaplanModule, EveryOpenDocumentGetsOneDatabaseReactor)
{
    Run("NEW\n\nNEW\n\n");
    ASSERT_EQ(acDocManager->documentCount(), 3);
    Load(GetParam().module);
    Run("NEW\n\n");
    for (const auto& d : acDocManager->vtDocuments())
        EXPECT_EQ(d->database()->vtReactors().size(), 2u) << d->docTitle();
}

// Without the language module the start-up stops after its message: nothing later is done.
TEST_P(TessaplanModule, WithoutTheLanguageModuleStartUpStopsAtItsMessage)
{
    vt::testing::TempDir alone;
    std::string copy = alone.path() + "/libtessaplan.so";
    fs::copy_file(GetParam().module, copy);
    ui.messageBox("Unable to locate or load TessaplanEnu.dll", IDOK);
    host.takeTranscript();
    bool loaded = host.load(copy);
    std::string said = host.takeTranscript();
    EXPECT_EQ(loaded, !GetParam().aec) << "the add-on's framework refuses on the error result" << said;
    EXPECT_EQ(RegistryText("version"), "(none)");
    EXPECT_TRUE(vt::host::CurrentImpl()->contextMenus.empty());
    EXPECT_EQ(said.find("left registrations"), std::string::npos) << said;
    if (GetParam().aec) {
        EXPECT_FALSE(ClassRegistered("QRVNonEntDataObject"));
    }
}

TEST_P(TessaplanModule, LoadsTheKeynotesApplicationAndBindsItsTreeFunctions)
{
    SetArxPath(VT_NOTARBOR_DIR);
    // No keynote database yet: the keynotes application says so at its start and queues the
    // plug-in's database command, whose dialog is cancelled here.
    ui.messageBoxMatching("NOTARBOR is unable to locate the file: '.*NOTARBOR2004\\.MDB'", IDOK);
    ui.dialog(IDD_SELECTDB, "Keynote Database",
              [](const vt::win32::ModalDialogRequest& r) { ::EndDialog(r.window, IDCANCEL); });
    std::string said = Load(GetParam().module);
    EXPECT_NE(said.find("notarbor loaded"), std::string::npos) << said;
    CFrameWnd* frame = acedGetAcadFrame();
    ASSERT_NE(frame, nullptr);
    CControlBar* tree = frame->GetControlBar(59425);
    ASSERT_NE(tree, nullptr) << "the keynote window";
    EXPECT_FALSE(tree->IsVisible());
    // "_qrvtreeon " waits in the document's queue for the load to end, after the database
    // command the keynotes application queued.
    said = Run("");
    EXPECT_NE(said.find("_QRVDB"), std::string::npos) << said;
    EXPECT_TRUE(tree->IsVisible()) << "shown by \"_qrvtreeon\"";
    Run("NEW\n\n");
    EXPECT_FALSE(tree->IsVisible()) << "a new document hides the tree";
}

TEST_P(TessaplanModule, WithoutTheKeynotesApplicationTheTreeFunctionsStayUnbound)
{
    std::string said = Load(GetParam().module);
    said += Run("NEW\n\n");
    // The host says it found no NOTARBOR; the plug-in adds nothing and calls nothing.
    EXPECT_EQ(said.find("qrvtreeon"), std::string::npos) << said;
    EXPECT_EQ(acedGetAcadFrame()->GetControlBar(59425), nullptr);
}

TEST_P(TessaplanModule, ExportsForTheKeynotesApplication)
{
    Load(GetParam().module);
    HMODULE m = GetModuleHandle("TESSAPLAN.arx");
    ASSERT_NE(m, nullptr);
    auto fill = reinterpret_cast<int (*)(const char*, const char*, int)>(GetProcAddress(m, "fillDragData"));
    auto mapped = reinterpret_cast<short (*)(const char*)>(GetProcAddress(m, "IsMappedItem"));
    ASSERT_NE(fill, nullptr);
    ASSERT_NE(mapped, nullptr);
    for (const char* name : {"doesMapExist", "setTreeButtonOn", "setTreeButtonOff", "acrxGetApiVersion"})
        EXPECT_NE(GetProcAddress(m, name), nullptr) << name;
    EXPECT_EQ(GetProcAddress(m, "TessaplanGet"), nullptr) << "nothing but the entry points is exported";
    EXPECT_EQ(fill(nullptr, "K", 8), 8);
    // Without a mapping file the data manager asks for one; refused, no key is mapped.
    ui.cancelFileDialog("Open/Create an entity mapping file");
    ui.messageBox("Unable to open/create entity mapping file", IDOK);
    EXPECT_EQ(mapped("NO SUCH KEY"), 0);
}

struct PaneRow {
    const char* text;
    const char* tooltip;
    bool visible;
};

// Start-up sets up the current document's six panes, only the master pane shown, and attaches
// the editor reactor; the keynotes application's calls switch the keynote-tree pane.
TEST_P(TessaplanModule, SixPanesOnlyTheMasterShownAndTheEditorReactorAttached)
{
    const size_t reactors = vt::host::CurrentImpl()->editor->vtReactors().size();
    Load(GetParam().module);
    EXPECT_EQ(vt::host::CurrentImpl()->editor->vtReactors().size(), reactors + 1);
    AcApStatusBar* bar = acDocManager->curDocument()->drawingStatusBar();
    const PaneRow rows[] = {{"QRV off", "Toggle QRV", true},          {"Catalogue", "Catalogue", false},
                            {"WorkSheet", "WorkSheet", false},        {"Schedule", "Schedule", false},
                            {"Specifications", "Specifications", false}, {"QRVNotes", "Toggle QRV Keynotes", false}};
    ASSERT_EQ(bar->GetPaneCount(), 6);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(rows[i].text);
        EXPECT_EQ(bar->GetPane(i)->GetText(), rows[i].text);
        EXPECT_EQ(bar->GetPane(i)->GetToolTipText(), rows[i].tooltip);
        EXPECT_EQ(bar->GetPane(i)->IsVisible() != FALSE, rows[i].visible);
        EXPECT_EQ(bar->GetPane(i)->GetStyle(), 2);
    }
    HMODULE m = GetModuleHandle("TESSAPLAN.arx");
    auto on = reinterpret_cast<int (*)()>(GetProcAddress(m, "setTreeButtonOn"));
    auto off = reinterpret_cast<int (*)()>(GetProcAddress(m, "setTreeButtonOff"));
    ASSERT_TRUE(on && off);
    on();
    EXPECT_EQ(bar->GetPane(5)->GetStyle(), 8);
    off();
    EXPECT_EQ(bar->GetPane(5)->GetStyle(), 2);

    Run("NEW\n\n");
    EXPECT_EQ(acDocManager->curDocument()->drawingStatusBar()->GetPaneCount(), 6) << "the new document's own panes";
    Run("ARX U TESSAPLAN\n");
    EXPECT_EQ(vt::host::CurrentImpl()->editor->vtReactors().size(), reactors);
    for (const auto& d : acDocManager->vtDocuments())
        EXPECT_EQ(d->drawingStatusBar()->GetPaneCount(), 0) << d->docTitle();
}

INSTANTIATE_TEST_SUITE_P(Editions, TessaplanModule, ::testing::ValuesIn(kEditions),
                         [](const ::testing::TestParamInfo<Edition>& i) { return std::string(i.param.name); });

} // namespace
