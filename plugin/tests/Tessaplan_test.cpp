// Tessaplan_test.cpp: the application object over the CAD host run in the test process: the
// interface of a drawing (by stored id, path or title) and what it leaves in the registry,
// data-manager commands, documents found without regard to case, and the per-document lists
// as the host opens, switches and closes documents.
#include "plugin/Tessaplan.h"

#include <gtest/gtest.h>

#include "cad/NamedData.h"
#include "coordination/CCadFactory.h"
#include "platform/win32/path_map.h"
#include "plugin/CRegVal.h"
#include "plugin/tests/ShellHost.h"
#include "foundation/CRTraceLog.h"
#include "testing/TempDir.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using Strings = std::vector<std::string>;

std::string RegistryText(const char* name)
{
    CString value;
    if (!CRegVal::ReadValue(HKEY_LOCAL_MACHINE, QRV_REGISTRY_KEY, name, &value, nullptr, TRUE))
        return "(none)";
    return value.GetString();
}

void ClearRegistry()
{
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, QRV_REGISTRY_KEY, 0, KEY_ALL_ACCESS, &key) == ERROR_SUCCESS) {
        RegDeleteValue(key, "lastproject");
        RegDeleteValue(key, "lastInterface");
        RegCloseKey(key);
    }
}

class Application : public ShellHost {};

struct LookupCase {
    const char* id;
    const char* storedId;   // the current drawing's "QrvDwgDBID", or null
    const char* path;       // getInterface's argument
    const char* expected;   // the registered name whose interface comes back, or null
    const char* lastproject;
    const char* lastInterface;
};

TEST_F(Application, TheInterfaceOfADrawingIsFoundByStoredIdPathOrTitle)
{
    RecordingInterface* other = Record("C:\\plans\\other.dwg");
    other->m_dwgDBID = "P1-7";
    Record("C:\\plans\\a.dwg");
    Record("Drawing1.dwg");
    const LookupCase cases[] = {
        {"by stored id, from another path", "P1-7", nullptr, "C:\\plans\\other.dwg", "P1-7", "(none)"},
        {"by path", nullptr, "C:\\plans\\a.dwg", "C:\\plans\\a.dwg", "(none)", "C:\\plans\\a.dwg"},
        {"unsaved, by title", nullptr, nullptr, "Drawing1.dwg", "(none)", "Drawing1.dwg"},
        {"an id no open drawing reports", "P9-9", nullptr, "Drawing1.dwg", "P9-9", "Drawing1.dwg"},
        {"automatic save", nullptr, "C:\\Vellumtide\\Autosave\\a_1.SV$", nullptr, "(none)", "(none)"},
    };
    for (const LookupCase& c : cases) {
        SCOPED_TRACE(c.id);
        ClearRegistry();
        DeleteNamedData(Db(), kQrvDwgDBIDKey);
        if (c.storedId) {
            ASSERT_EQ(WriteNamedData(Db(), kQrvDwgDBIDKey, c.storedId), 1);
        }
        const int before = static_cast<int>(app->m_drawings.drawings.GetSize());
        CQrvInterfaceX* iface = app->getInterface(c.path);
        if (!c.expected) {
            EXPECT_EQ(iface, nullptr);
        } else {
            ASSERT_NE(app->m_drawings.Find(c.expected), nullptr);
            EXPECT_EQ(iface, app->m_drawings.Find(c.expected)->qrvInterface);
            EXPECT_EQ(host.statusLine(), "QRV Project: Recorded");
        }
        EXPECT_EQ(app->m_drawings.drawings.GetSize(), before) << "no interface is made";
        EXPECT_EQ(RegistryText("lastproject"), c.lastproject);
        EXPECT_EQ(RegistryText("lastInterface"), c.lastInterface);
    }
}

TEST_F(Application, CommandZeroFollowsTheMasterPaneAndOtherCommandsSwitchOn)
{
    RecordingInterface* iface = Record();
    iface->m_on = 1;
    app->RunInterfaceCommand(0, nullptr);
    app->RunInterfaceCommand(8, nullptr);
    EXPECT_EQ(log, (Strings{"Cmd 0 on=0", "Cmd 8 on=1"}));
}

TEST_F(Application, DocumentsAreFoundAndActivatedWithoutRegardToCase)
{
    vt::testing::TempDir dir;
    const std::string plan = dir.path() + "/Plan.dwg";
    Run("SAVEAS " + plan + "\nNEW\n\n");
    AcApDocument* second = acDocManager->curDocument();
    const std::string upper = vt::win32::PosixToWindowsPath(dir.path() + "/PLAN.DWG");
    AcApDocument* found = app->ActivateDocument(upper.c_str());
    ASSERT_NE(found, nullptr);
    EXPECT_NE(found, second);
    EXPECT_EQ(acDocManager->curDocument(), found);
    EXPECT_EQ(app->GetOpenDatabase(upper.c_str()), found->database());
    EXPECT_EQ(app->GetOpenDatabase("drawing2.DWG"), second->database());
    EXPECT_EQ(app->ActivateDocument("C:\\nowhere.dwg"), nullptr);
}

TEST_F(Application, ShowingTheTreeWithoutTheKeynotesApplicationOnlyRecordsTheFlag)
{
    app->ShowKeynoteTree(TRUE);
    EXPECT_EQ(app->m_docState->CurrentList()->treeShown, 1);
    app->ShowKeynoteTree(FALSE);
    EXPECT_EQ(app->m_docState->CurrentList()->treeShown, 0);
}

Strings g_tree;
void TreeOn() { g_tree.push_back("on"); }
void TreeOff() { g_tree.push_back("off"); }

// Each document keeps its own list: its tree flag comes back when it is activated again, and
// closing it takes its list and its drawing's interface away.
TEST_F(Application, EachDocumentKeepsItsListAndClosingRemovesIt)
{
    app->m_treeOn = &TreeOn;
    app->m_treeOff = &TreeOff;
    AcApDocument* first = acDocManager->curDocument();
    app->ShowKeynoteTree(TRUE);
    Run("NEW\n\n");
    AcApDocument* second = acDocManager->curDocument();
    ASSERT_NE(second, first);
    EXPECT_EQ(app->m_docState->CurrentList()->document, second);
    EXPECT_EQ(app->m_docState->CurrentList()->treeShown, 0);
    g_tree.clear();
    acDocManager->activateDocument(first);
    EXPECT_EQ(g_tree, (Strings{"on"})) << "the first document's tree shows again";
    EXPECT_EQ(app->m_docState->CurrentList()->document, first);
    g_tree.clear();
    acDocManager->activateDocument(second);
    EXPECT_EQ(g_tree, (Strings{"off"}));

    bool deleted = false;
    app->m_drawings.Remove("Drawing2.dwg");
    Record("Drawing2.dwg", &deleted);
    // The new drawing was only looked at: it closes without a save question.
    Run("CLOSE\n");
    EXPECT_EQ(app->m_docState->ListOf(second), nullptr);
    EXPECT_TRUE(deleted) << "the closed drawing's interface is gone";
    EXPECT_EQ(app->m_drawings.Find("Drawing2.dwg"), nullptr);
    EXPECT_EQ(app->m_docState->CurrentList()->document, first);
}

// The host tells a new document "became current" before "created": its interface hears of
// the opening once.
TEST_F(Application, ANewDocumentIsOpenedOnceAndAReopenedDrawingGetsAFreshInterface)
{
    Record("Drawing2.dwg");
    Run("NEW\n\n");
    EXPECT_EQ(log, (Strings{"Open"}));

    vt::testing::TempDir dir;
    const std::string path = dir.path() + "/Plan.dwg";
    Run("SAVEAS " + path + "\nCLOSE\n");
    const std::string windows = vt::win32::PosixToWindowsPath(path);
    bool deleted = false;
    Record(windows.c_str(), &deleted);
    log.clear();
    Run("OPEN " + path + "\n");
    EXPECT_TRUE(deleted) << "the interface registered before is replaced";
    ASSERT_NE(app->m_drawings.Find(windows.c_str()), nullptr);
    EXPECT_TRUE(log.empty()) << "the fresh interface is the data manager's own";
    log.clear();
    Run("NEW\n\n");
    acDocManager->activateDocument(acDocManager->vtDocuments().front().get());
    EXPECT_EQ(log, (Strings{})) << "switching reaches only the drawing's own interface";
}

// The application object of the test listed among the host's applications, so that the host's
// messages reach it as they reach a loaded module; taken off the list again at the end.
AcRx::AppRetCode ForwardToApplication(AcRx::AppMsgCode msg, void* pkt)
{
    Tessaplan* app = TessaplanGet();
    return app ? app->OnEntryMessage(msg, pkt) : AcRx::kRetOK;
}
struct ListedAsLoaded {
    ListedAsLoaded()
    {
        auto a = std::make_unique<vt::host::LoadedApp>();
        a->name = "testtessaplan";
        a->entry = &ForwardToApplication;
        entry = a.get();
        vt::host::CurrentImpl()->apps.push_back(std::move(a));
    }
    ~ListedAsLoaded()
    {
        auto& apps = vt::host::CurrentImpl()->apps;
        for (auto it = apps.begin(); it != apps.end(); ++it) {
            if (it->get() == entry) {
                apps.erase(it);
                break;
            }
        }
    }
    vt::host::LoadedApp* entry = nullptr;
};

// The drawing-load message the host gives at a load hands a drawing already open to its
// interface; the one it gives while it creates a document does not, since that document is
// handed over once it is created: each drawing hears of its opening once.
TEST_F(Application, ADrawingOpenAtTheLoadAndOneOpenedLaterEachHearOfTheirOpeningOnce)
{
    Record();
    app->OnEntryMessage(AcRx::kLoadDwgMsg, acDocManager->curDocument());
    EXPECT_EQ(log, (Strings{"Open"})) << "open before the load";

    ListedAsLoaded listed;
    Record("Drawing2.dwg");
    log.clear();
    Run("NEW\n\n");
    EXPECT_EQ(log, (Strings{"Open"})) << "opened after the load";
}

// "brixtrace" = "yes" in any case sends the trace log to "c:\Debug.txt", which is the user's
// C: folder and readable by its owner only; any other value, or none, leaves the log off.
TEST(TraceSwitch, YesInAnyCaseSendsTheTraceLogToTheUsersCFolder)
{
    namespace fs = std::filesystem;
    struct Case {
        const char* value; // null: no value
        bool on;
    };
    const Case cases[] = {{"YES", true}, {"yes", true}, {"Yes", true}, {"no", false}, {"", false}, {"yes ", false},
                          {nullptr, false}};
    const fs::path file = fs::path(vt::win32::DriveFolder('C')) / "Debug.txt";
    fs::create_directories(file.parent_path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value ? std::string("\"") + c.value + "\"" : std::string("absent"));
        CRTraceLog::Release();
        fs::remove(file);
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, QRV_REGISTRY_KEY, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                                 nullptr),
                  ERROR_SUCCESS);
        if (c.value)
            ASSERT_TRUE(CRegVal::WriteValue(HKEY_LOCAL_MACHINE, QRV_REGISTRY_KEY, "brixtrace", c.value, 0, TRUE));
        else
            RegDeleteValue(key, "brixtrace");
        RegCloseKey(key);

        SwitchTraceLogFromRegistry();
        EXPECT_EQ(std::string(CRTraceLog::Get()->GetPath().GetString()), c.on ? "c:\\Debug.txt" : "");
        CRTraceLog::Get()->Printf("traced line\n");
        EXPECT_EQ(fs::exists(file), c.on);
        if (c.on) {
            std::ifstream in(file, std::ios::binary);
            std::ostringstream text;
            text << in.rdbuf();
            EXPECT_NE(text.str().find("traced line\r\n"), std::string::npos) << text.str();
            const fs::perms p = fs::status(file).permissions();
            EXPECT_EQ(p & (fs::perms::group_all | fs::perms::others_all), fs::perms::none) << "owner only";
        }
    }
    CRTraceLog::Release();
    fs::remove(file);
}

} // namespace
