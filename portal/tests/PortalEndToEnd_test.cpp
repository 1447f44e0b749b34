// PortalEndToEnd_test.cpp: the catalogue client against the real loopback portal from the
// first user check to a worksheet upload: discovery (user dialog scripted), the system tree,
// the template (whose first refusal brings a log-on and a retry), its worksheets, a dynamic
// list, an image and the upload of the merged pages; with gzip on and off, and once with the
// sessions ended half-way. The portal's log must show that sequence, both user agents, both
// kinds of credentials accepted, gzip only when on, and no password; the stored dataset is
// the golden text. Then a required value and a manufacturer search in the client's terms.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "datastore/CQrvDBaseProj.h"
#include "datastore/CQrvPropDefn.h"
#include "datastore/CQrvPropVal.h"
#include "datastore/CQrvSheet.h"
#include "datastore/CQrvSheetPage.h"
#include "platform/imagekit/CxImage.h"
#include "platform/win32/textmode.h"
#include "portal/CQrvMemMfg.h"
#include "portal/CQrvMemProj.h"
#include "portal/CQrvSpecData.h"
#include "portal/CQrvSpecMgr.h"
#include "portal/CQrvWebDlgTmplt.h"
#include "portal/CQrvWebItem.h"
#include "portal/CQrvWebQue.h"
#include "portal/tests/PortalDialogFixture.h"
#include "portal/tests/SpecFixture.h"
#include "testing/PortalSeams.h"

namespace {

using vt::testing::PumpUntil;
using vt::testing::RecordingListSink;
using vt::testing::ScriptedProject;
using vt::testing::ScriptedUserDialog;
using Strings = std::vector<std::string>;

// The template's two pages as the worksheets downloaded for them hold them (the template
// carries no dates: the epoch in the fixed zone); the door page is named by its required mark. Pieces with line breaks are written CR LF.
const char kDataset[] =
    "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>"
    "<aecdatamodel xsi:noNamespaceSchemaLocation=\"./AECDataModel.xsd\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" dateCreated=\"2026-01-01T01:00:00+01:00\" version=\"1.0\">"
    "<project>"
    "<proj projectNumber=\"TPL-OFFICE\" status=\"OPEN\" name=\"Office fit-out\" activeSystem=\"ARCH\" change_date=\"1970-01-01T01:00:00+01:00\" change_user=\"\" create_date=\"1970-01-01T01:00:00+01:00\" create_user=\"\">"
    "<metadata>"
    "<customer>"
    "<user name=\"ann\" />"
    "</customer>"
    "</metadata>"
    "<instance purpose=\"INCREMENTAL_DATASET\" instanceID=\"instance-ID\">"
    "<inst purpose=\"INCREMENTAL_DATASET\" extClass=\"N-DOORS\" entityID=\"D01\" instID=\"TI-1\" name=\"D01\" sequence=\"1\" deleted=\"false\" change_date=\"1970-01-01T01:00:00+01:00\" change_user=\"ann\" create_date=\"1970-01-01T01:00:00+01:00\" create_user=\"\">"
    "<!-- Mark -->"
    "\n"
    "  <pv change_date=\"1970-01-01T01:00:00+01:00\" change_user=\"ann\"    entityPropID=\"ent-0\" pvID=\"pv-0-0\" pvClass=\"P-DOOR-MARK\"\n"
    "    issue=\"false\" issue_note=\"\">D01</pv>"
    "<!-- Width -->"
    "\n"
    "  <pv change_date=\"1970-01-01T01:00:00+01:00\" change_user=\"ann\"    entityPropID=\"ent-1\" pvID=\"pv-0-1\" pvClass=\"P-DOOR-WIDTH\"\n"
    "    issue=\"false\" issue_note=\"\">900</pv>"
    "</inst>"
    "<inst purpose=\"INCREMENTAL_DATASET\" extClass=\"N-WINDOWS\" entityID=\"01\" instID=\"TI-2\" name=\"01\" sequence=\"1\" deleted=\"false\" change_date=\"1970-01-01T01:00:00+01:00\" change_user=\"ann\" create_date=\"1970-01-01T01:00:00+01:00\" create_user=\"\">"
    "<!-- Mark -->"
    "\n"
    "  <pv change_date=\"1970-01-01T01:00:00+01:00\" change_user=\"ann\"    entityPropID=\"ent-0\" pvID=\"pv-0-0\" pvClass=\"P-WIN-MARK\"\n"
    "    issue=\"false\" issue_note=\"\">W01</pv>"
    "</inst>"
    "</instance>"
    "</proj>"
    "</project>"
    "</aecdatamodel>";

class ImageSink : public CQrvImageSink {
public:
    void OnImageLoaded(CxImage* loaded) override
    {
        ++calls;
        image.reset(loaded);
    }
    int calls = 0;
    std::unique_ptr<CxImage> image;
};

class PortalEndToEnd : public vt::testing::PortalDialogFixture {
protected:
    void SetUp() override
    {
        PortalDialogFixture::SetUp();
        // A project database on a file (the menu tree and the worksheets go into it) and no
        // user yet.
        ProjDBaseFree();
        OpenNew();
        ProjDBaseGet()->UserIDSet("");
        QrvSpecClockSet(vt::testing::FixedNow);
        project.info.ProjNum = "TPL-OFFICE";
        project.info.ProjName = "Office fit-out";
        project.Allow({"GetActvSys", "GetProjDBID", "GetProjInfo", "LoadMenuTree", "GetSheet", "SheetFromNode",
                       "PageUpdate", "PageVersionAdd", "GetDirtySheets", "ClearSheetDirty", "IsProjInfoComplete"});
        // The template's pages become pages of the downloaded worksheets.
        project.onPageUpdate = [this](CQrvMemInst* inst, BOOL) {
            auto it = project.sheets.find(inst->extClass.str());
            if (it == project.sheets.end())
                return;
            CQrvSheet* sheet = it->second;
            CQrvSheetPage* page = sheet->PageFindByGUID(inst->instID);
            if (!page)
                page = sheet->PageNewFromInst(inst);
            sheet->PageInstMerge(page, inst);
            sheet->SpecDirty = TRUE;
        };
    }
    void TearDown() override
    {
        QrvSpecClockSet(nullptr);
        PortalDialogFixture::TearDown();
    }

    // The user check and the template download, which makes the project's worksheets from the
    // portal's nodes and their pages from the template's instances.
    void DownloadTemplate()
    {
        ScriptedUserDialog users;
        users.Answer("ann", "ann-secret");
        ui.dialog(IDD_QRV_WEBDLG, "Retrieving information from web site", [](const auto&) {});
        ASSERT_TRUE(WebQueGet()->UserDiscover());

        ui.dialog(IDD_QRV_WEBDLG, "", [](const auto&) {});
        CQrvWebDlgTmplt dlg(&project, TRUE, nullptr);
        ASSERT_EQ(dlg.DoModal(), IDOK);
    }

    // One whole run; expire ends every portal session after the first template download.
    void Run(bool gzip, bool expire)
    {
        ASSERT_TRUE(server->Control(gzip ? "/_control/gzip?on=1" : "/_control/gzip?on=0"));
        ASSERT_NO_FATAL_FAILURE(DownloadTemplate());
        if (expire) {
            ASSERT_TRUE(server->Control("/_control/expire"));
            ui.dialog(IDD_QRV_WEBDLG, "", [](const auto&) {});
            CQrvWebDlgTmplt again(&project, FALSE, nullptr);
            ASSERT_EQ(again.DoModal(), IDOK);
        }

        RecordingListSink list;
        WebQueGet()->Add(new CQrvWebItemDynList(&list, "N-DOORS", "", "ARCH"));
        ImageSink image;
        WebQueGet()->Add(new CQrvWebItemImg(&image, "door-flush.jpg", "ARCH"));
        ASSERT_TRUE(PumpUntil([&] { return list.calls > 0 && image.calls > 0; }));
        EXPECT_TRUE(list.withDocument);
        ASSERT_NE(image.image, nullptr);
        EXPECT_EQ(image.image->GetWidth(), 16u);

        CQrvSpecMgr mgr(&project);
        ASSERT_TRUE(mgr.ProjInfoCheck());
        ASSERT_TRUE(mgr.WksUpload());
        EXPECT_EQ(project.pageVersion, expire ? 4 : 3);
    }

    // The log as "METHOD path status", and its whole lines.
    Strings Sequence()
    {
        Strings out;
        Requests("lumo.do", 1); // the last line is in
        for (const std::string& line : server->Log()) {
            if (line.find(" /_control/") != std::string::npos)
                continue;
            const size_t sp = line.find(' ');
            const size_t end = line.find_first_of("? ", sp + 1);
            const size_t st = line.find("status=");
            out.push_back(line.substr(0, end) + " " + (st == std::string::npos ? "?" : line.substr(st + 7)));
        }
        return out;
    }

    void CheckLog(bool gzip, bool expire)
    {
        Strings expected = {
            "GET /qrvonline/userDiscovery.do 200",
            "GET /portal/ARCH/logon.do 200",
            "GET /portal/ARCH/fetch.do 200",
            "GET /portal/ARCH/fetch.do 200",
            "GET /qrvonline/fetchProjects.do 401",
            "GET /qrvonline/logon.do 200",
            "GET /qrvonline/fetchProjects.do 200",
            "GET /portal/ARCH/fetch.do 200",
            "GET /portal/ARCH/fetch.do 200",
        };
        if (expire) {
            for (const char* l : {"GET /qrvonline/fetchProjects.do 401", "GET /qrvonline/logon.do 200",
                                  "GET /qrvonline/fetchProjects.do 200"})
                expected.push_back(l);
        }
        for (const char* l : {"GET /portal/ARCH/fetch.do 200", "GET /portal/ARCH/catalog_images/door-flush.jpg 200",
                              "POST /app/ARCH/lumo.do 200"})
            expected.push_back(l);
        const Strings seen = Sequence();
        // The dynamic list and the image may pass each other on the way; the rest is in order.
        Strings sorted = seen, want = expected;
        if (sorted.size() == want.size()) {
            std::sort(sorted.end() - 3, sorted.end() - 1);
            std::sort(want.end() - 3, want.end() - 1);
        }
        EXPECT_EQ(sorted, want);

        bool agentQueue = false, agentUpload = false, userForm = false, portalForm = false, gzipped = false;
        for (const std::string& line : server->Log()) {
            SCOPED_TRACE(line);
            agentQueue |= line.find("agent=\"QrvLumo/1.0\"") != std::string::npos;
            agentUpload |= line.find("agent=\"QrvLumoOnline/1.0\"") != std::string::npos;
            const bool ok = line.find("credentials=ok") != std::string::npos;
            userForm |= ok && line.find("/qrvonline/logon.do?value(username)=ann&value(password)=***") != std::string::npos;
            portalForm |= ok && line.find("/portal/ARCH/logon.do?username=qrv%2Dportal&password=***") != std::string::npos;
            gzipped |= line.find("gzip=yes") != std::string::npos;
            EXPECT_EQ(line.find("secret"), std::string::npos);
        }
        EXPECT_TRUE(agentQueue);
        EXPECT_TRUE(agentUpload);
        EXPECT_TRUE(userForm);
        EXPECT_TRUE(portalForm);
        EXPECT_EQ(gzipped, gzip);

        const Strings uploads = server->Uploads();
        ASSERT_EQ(uploads.size(), 1u);
        const std::string stored = server->Upload(uploads[0]);
        EXPECT_EQ(stored, vt::win32::ToCrLf(kDataset)) << stored;
    }

    vt::testing::ScopedEnv tz{"TZ", "CET-1"};
    ScriptedProject project;
};

TEST_F(PortalEndToEnd, WithGzip)
{
    Run(true, false);
    CheckLog(true, false);
}

TEST_F(PortalEndToEnd, WithoutGzip)
{
    Run(false, false);
    CheckLog(false, false);
}

TEST_F(PortalEndToEnd, SessionsEndedHalfWay)
{
    Run(true, true);
    CheckLog(true, true);
}

// The shipped catalogue and the portal in the terms the client reads and sends: the door's
// mark is a required value of the downloaded worksheet (so it names the page), and the
// worksheet's own catalogue filter (its material, sent by product description) narrows a
// manufacturer's products and the finishes of the dynamic list.
TEST_F(PortalEndToEnd, ARequiredValueAndAManufacturerSearchInTheClientsTerms)
{
    ASSERT_NO_FATAL_FAILURE(DownloadTemplate());
    ASSERT_EQ(project.sheets.count("N-DOORS"), 1u);
    CQrvSheet* doors = project.sheets["N-DOORS"];
    CQrvPropDefn* mark = doors->PropDefnGet("P-DOOR-MARK");
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(mark->Mutability, QRV_MU_REQD);
    CQrvSheetPage* page = doors->PageFindByGUID("TI-1");
    ASSERT_NE(page, nullptr);
    CString name;
    page->PageNameGet(doors, name);
    EXPECT_STREQ(name, "D01") << "named by its required mark";

    struct Case {
        const char* material;
        const char* filter;
        Strings products;
        int finishes;
    } cases[] = {
        {"Steel", "&p[0]=Material&v[0]=Steel", {"PM-F200"}, 2},
        {"Wood", "&p[0]=Material&v[0]=Wood", {"PM-F100", "PM-P10"}, 3},
        {"", "", {"PM-F100", "PM-F200", "PM-P10"}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.material);
        page->PropValGetAdd("P-DOOR-MAT", TRUE)->Value = c.material;
        CString filter;
        doors->CatalogFilterGet(page, filter);
        EXPECT_STREQ(filter, c.filter);

        vt::testing::RecordingWebDlg dlg;
        auto* search = new CQrvWebItemMfgPmGrp("N-DOORS", "Doorworks", filter, "ARCH");
        search->m_dlg = &dlg;
        dlg.SetRequest(WebQueGet()->Add(search));
        ASSERT_TRUE(dlg.WaitEnd());
        auto* mfg = dynamic_cast<CQrvMemMfg*>(dlg.TakeResultNode());
        ASSERT_NE(mfg, nullptr) << dlg.GetStatusText().GetString();
        Strings found;
        for (const char* id : {"PM-F100", "PM-F200", "PM-P10"})
            if (mfg->GetRoot()->IndexGet(id))
                found.push_back(id);
        mfg->DeleteDocument();
        EXPECT_EQ(found, c.products);

        RecordingListSink list;
        int finishes = -1;
        list.onLoaded = [&](CQrvMemRoot* doc) {
            CQrvMemList* items = doc ? doc->GetPropDefnList("P-DOOR-FINISH") : nullptr;
            finishes = items ? items->GetChildCount() : -1;
        };
        WebQueGet()->Add(new CQrvWebItemDynList(&list, "N-DOORS", filter, "ARCH"));
        ASSERT_TRUE(PumpUntil([&] { return list.calls > 0; }));
        EXPECT_EQ(finishes, c.finishes);
    }
}

} // namespace
