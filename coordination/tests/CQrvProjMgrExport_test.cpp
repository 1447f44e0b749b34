// CQrvProjMgrExport_test.cpp: the project export file (its exact text, the refusal while
// changes wait, create and write failures) and its import as a new project (ids re-homed,
// the project-number conflict, locating moved drawings, drawings left out, damaged files,
// pages made for assignments, the new drawing id written into the drawing's file, a drawing
// whose file cannot take it left out), and the round trip into an empty database.
#include "coordination/CQrvProjMgr.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

#include "coordination/CQrvTrx.h"
#include "ui/CQrvDlgImpDwg.h"
#include "coordination/tests/CoordFixture.h"
#include "coordination/tests/DwgFileStore.h"
#include "datastore/CQrvDCursor.h"
#include "datastore/CQrvPropDefn.h"
#include "datastore/QrvDBID.h"

using namespace vt::testing;

namespace {

// Fixture for the export and import tests. FixtureProject puts known records into the database,
// ExportFixture turns them into a file, and SwitchDatabase optionally moves to an empty database
// before Import reads that file back. The dialogs and message boxes are answered from a script in
// `ui`, so each answer has to be queued before the call that raises it.
class ProjExport : public CoordFixture {
protected:
    // Stands in for the contents of the drawing files, keyed by Windows path. Tests read the ids
    // written into a drawing from it, list paths in `unwritable` to make writes fail, and check
    // `opened` to prove that no drawing was touched.
    DwgFileStore store;
    // The Windows form of the path. The same file is read and rewritten on disk as
    // dir.file("tower.qrvexp"), so the two names must stay in step.
    std::string exportPath = dir.windows("tower.qrvexp");

    // A project "1" with two drawings, a menu tree of a root and one worksheet node, the
    // worksheet W1 with a definition and an attachment, a catalogue page (1) and a page made
    // for an assignment (2), and one assignment on each page, all with fixed values.
    CQrvProject* FixtureProject()
    {
        // The records go straight into the database instead of through a project object, so that
        // ids, times and GUIDs are fixed and the exported text can be compared byte for byte.
        CQrvDBaseProj* db = ProjDBaseGet();
        CQrvProjInfo info;
        // In a fresh database the number given is 1, which the expected text and most of the tests
        // spell out. The other ids here are built from it: "1-1" is the worksheet, "1-2" and "1-3"
        // are the drawings.
        EXPECT_TRUE(db->ProjDBIDAlloc(info.ProjDBID));
        id = info.ProjDBID.str();
        info.ProjName = "Tower";
        info.ProjNum = "T-1";
        info.ActvSys = "ARCH";
        info.City = "Lyon";
        // The highest sub-id used below: 1 goes to the worksheet, 2 and 3 to the drawings. Adding
        // a record with a higher one means raising this too.
        info.LastSubID = 3;
        info.ChgTime = 1700000000;
        info.CreateTime = 1600000000;
        info.CreateUser = "ann";
        auto* user = new CQrvProjUser;
        user->Name = "Ann";
        user->UserID = "ann";
        info.Users.Add(user);
        EXPECT_TRUE(db->ProjPut(&info));

        // Each drawing also gets a real file on disk, because the import looks for the drawings at
        // their stored paths. Tests that move or delete d2.dwg or d3.dwg rely on the files being
        // there first.
        for (const char* n : {"2", "3"}) {
            CQrvDwgInfo dwg;
            dwg.DwgDBID = (id + "-" + n).c_str();
            dwg.Pathname = dir.windows(std::string("d") + n + ".dwg").c_str();
            WriteFileBytes(dir.file(std::string("d") + n + ".dwg"), "drawing");
            EXPECT_TRUE(db->DwgPut(&dwg));
        }

        CQrvMemNode* tree = MemNode("SYS", "System");
        MemKid(tree, MemNode("W1", "Doors", true, "DOOR"));
        db->MenuTreeStore(id.c_str(), id.c_str(), tree, 0);
        tree->DeleteDocument();
        // The counts are passed as issues, then pages, and come out as IssueCnt(1) and PageCnt(2).
        // They are set by hand and must agree with the pages stored below: two pages, of which
        // only page 1 has an issue flag.
        db->MenuNodeCountsAdd(id.c_str(), "W1", 1, 2);

        CQrvSheet sheet;
        sheet.SheetDBID = (id + "-1").c_str();
        sheet.SheetID = "W1";
        sheet.Name = "Doors";
        // Matches the highest page number in the table below, as the worksheet's counter would
        // after two pages.
        sheet.PageLast = 2;
        auto* defn = new CQrvPropDefn;
        defn->DefID = "MARK";
        defn->Name = "Mark";
        defn->Mutability = QRV_MU_REQD;
        sheet.PropDefnAdd(defn);
        sheet.AttachAdd("Z:\\specs\\doors.pdf");
        EXPECT_TRUE(db->SheetPut(&sheet));

        // One row for each page and its assignment. The two origins differ on purpose: when a
        // drawing is left out of an import, page 2 (made for an assignment in drawing 3) has to go
        // with it, while page 1 comes from the catalogue.
        struct P {
            int n;
            int origin;
            const char* mark;
            const char* handle;
            const char* dwg;
        } pages[] = {{1, QRV_PAGE_CATALOG, "D1", "1F", "2"}, {2, QRV_PAGE_ENTASN, "D2", "2A", "3"}};
        for (const P& p : pages) {
            CQrvSheetPage page;
            // The id is project, worksheet and page, as in "1-1-2". No page number is assigned
            // separately here, yet the export shows Page(2), so the number follows from the last
            // part of the id.
            page.PageDBIDSet((id + "-1-" + std::to_string(p.n)).c_str());
            page.SheetID = "W1";
            page.Create = p.origin;
            page.PageGUID.Format("0000000%d-0000-0000-0000-000000000000", p.n);
            page.CreateTime = 1600000000;
            CQrvPropVal* v = page.PropValGetAdd("MARK", TRUE);
            v->Value = p.mark;
            v->ChgTime = 1600000000;
            // Only page 1 is flagged. The expected text therefore has an IssueFlag line for the
            // first page's value and none for the second's, which also covers the leaving out of a
            // zero flag.
            v->IssueFlag = p.n == 1;
            EXPECT_TRUE(db->PagePut(&page));
            CQrvEntityAsn asn;
            asn.PageSet(page.PageDBID);
            asn.SheetID = "W1";
            asn.DwgDBID = (id + "-" + p.dwg).c_str();
            asn.EntInstID = p.handle;
            asn.EntMapID = "DOOR";
            EXPECT_TRUE(db->EntityAsnPut(&asn));
        }
        // Fetched only after all the records are stored, so that the project is built from the
        // complete set.
        CQrvProject* project = ProjMgrGet()->GetProject(id.c_str());
        EXPECT_NE(project, nullptr);
        return project;
    }

    // Builds the fixture project, exports it and gives back the exact bytes of the file. It leaves
    // the current database open with the project still in it, so a test that wants an import
    // without a number conflict must switch databases or change the stored number.
    std::string ExportFixture()
    {
        CQrvProject* p = FixtureProject();
        ui.fileDialog("Export Project to File", exportPath);
        ui.messageBox("Export complete", IDOK);
        p->Export();
        return ReadFileBytes(dir.file("tower.qrvexp"));
    }

    // Starts over on an empty database file (the open projects go).
    void SwitchDatabase(const std::string& name)
    {
        // The open projects go before the database they were read from. The stored preference is
        // then cleared so that the next ProjDBaseGet asks for a file, which the queued dialog
        // answers with the new name, instead of opening the earlier database again.
        ProjMgrFree();
        ProjDBaseFree();
        PrefsGet()->Write(kPrefDBaseProject, "");
        ui.fileDialog("Open/Create a project information file", dir.windows(name));
        ASSERT_TRUE(ProjDBaseGet()->IsOpen());
    }

    // The file dialog of the import, answered with the export file (expected first).
    BOOL Import() { return ProjMgrGet()->ImportProject(); }
    // Takes exportPath as it is at the time of the call, so a test that changes the path must do
    // so first.
    void ExpectImportFile() { ui.fileDialog("Import a Project File", exportPath); }

    // Every key of a table, for a project's records.
    std::vector<std::string> TableKeys(int table) { return Keys(ProjDBaseGet()->TblGet(table)); }

    // The shared body of the two tests that lose d3.dwg. It is a member because it uses the
    // fixture's protected helpers, and it is defined further down beside those tests.
    void ImportWithoutD3(bool dismiss);

    // The project's id as text, set by FixtureProject and empty until then.
    std::string id;
};

// The fixture's file; @D2@ and @D3@ stand for the drawing paths as quoted texts.
const char kExpected[] =
    "Project {\r\n"
    " ActvSys(\"ARCH\")\r\n"
    " Addr(\"\")\r\n"
    " Addr2(\"\")\r\n"
    " Budget(\"\")\r\n"
    " City(\"Lyon\")\r\n"
    " Client(\"\")\r\n"
    " Contact(\"\")\r\n"
    " ChgTime(1700000000)\r\n"
    " ChgUser(\"\")\r\n"
    " CreateTime(1600000000)\r\n"
    " CreateUser(\"ann\")\r\n"
    " Inactive(0)\r\n"
    " LastSubID(3)\r\n"
    " ProjDBID(\"1\")\r\n"
    " ProjName(\"Tower\")\r\n"
    " ProjNum(\"T-1\")\r\n"
    " ProjType(\"\")\r\n"
    " Size(\"\")\r\n"
    " State(\"\")\r\n"
    " User {\r\n"
    "  Name(\"Ann\")\r\n"
    "  Priv(\"\")\r\n"
    "  UserID(\"ann\")\r\n"
    " }\r\n"
    " Zip(\"\")\r\n"
    "}\r\n"
    "Drawing {\r\n"
    " DwgDBID(\"1-2\")\r\n"
    " Pathname(@D2@)\r\n"
    "}\r\n"
    "Drawing {\r\n"
    " DwgDBID(\"1-3\")\r\n"
    " Pathname(@D3@)\r\n"
    "}\r\n"
    "MenuRoot {\r\n"
    " EndNode(0)\r\n"
    " MenuDBID(\"1\")\r\n"
    " MenuText(\"System\")\r\n"
    " ProdType(\"\")\r\n"
    " SheetID(\"SYS\")\r\n"
    "}\r\n"
    "MenuTree {\r\n"
    " EndNode(1)\r\n"
    " IssueCnt(1)\r\n"
    " MenuDBID(\"1-0\")\r\n"
    " MenuText(\"Doors\")\r\n"
    " PageCnt(2)\r\n"
    " ProdType(\"DOOR\")\r\n"
    " SheetID(\"W1\")\r\n"
    "}\r\n"
    "Sheet {\r\n"
    " PageLast(2)\r\n"
    " Name(\"Doors\")\r\n"
    " SheetDBID(\"1-1\")\r\n"
    " SheetID(\"W1\")\r\n"
    " PropDefn {\r\n"
    "  Mutability(3)\r\n"
    "  DefID(\"MARK\")\r\n"
    "  Name(\"Mark\")\r\n"
    " }\r\n"
    " Attach(\"Z:\\\\specs\\\\doors.pdf\")\r\n"
    "}\r\n"
    "Page {\r\n"
    " ChgTime(0)\r\n"
    " ChgUser(\"\")\r\n"
    " Create(\"Catalog\")\r\n"
    " CreateTime(1600000000)\r\n"
    " CreateUser(\"\")\r\n"
    " DltedX(\"N\")\r\n"
    " Page(1)\r\n"
    " PageDBID(\"1-1-1\")\r\n"
    " PageGUID(\"00000001-0000-0000-0000-000000000000\")\r\n"
    " SheetID(\"W1\")\r\n"
    " PropVal {\r\n"
    "  ChgTime(1600000000)\r\n"
    "  IssueFlag(1)\r\n"
    "  DefID(\"MARK\")\r\n"
    "  Value(\"D1\")\r\n"
    " }\r\n"
    "}\r\n"
    "Page {\r\n"
    " ChgTime(0)\r\n"
    " ChgUser(\"\")\r\n"
    " Create(\"EntAsn\")\r\n"
    " CreateTime(1600000000)\r\n"
    " CreateUser(\"\")\r\n"
    " DltedX(\"N\")\r\n"
    " Page(2)\r\n"
    " PageDBID(\"1-1-2\")\r\n"
    " PageGUID(\"00000002-0000-0000-0000-000000000000\")\r\n"
    " SheetID(\"W1\")\r\n"
    " PropVal {\r\n"
    "  ChgTime(1600000000)\r\n"
    "  DefID(\"MARK\")\r\n"
    "  Value(\"D2\")\r\n"
    " }\r\n"
    "}\r\n"
    "EntAsn {\r\n"
    " Page(1)\r\n"
    " DwgDBID(\"1-2\")\r\n"
    " EntInstID(\"1F\")\r\n"
    " EntMapID(\"DOOR\")\r\n"
    " PageDBID(\"1-1-1\")\r\n"
    " SheetID(\"W1\")\r\n"
    "}\r\n"
    "EntAsn {\r\n"
    " Page(2)\r\n"
    " DwgDBID(\"1-3\")\r\n"
    " EntInstID(\"2A\")\r\n"
    " EntMapID(\"DOOR\")\r\n"
    " PageDBID(\"1-1-2\")\r\n"
    " SheetID(\"W1\")\r\n"
    "}\r\n";

// A text as the writer quotes it: in double quotes, with "\" and "\"" escaped.
std::string Quoted(const std::string& text)
{
    // For example, the path Z:\a.dwg becomes "Z:\\a.dwg": the backslash is doubled and the quotes
    // are added around the whole.
    std::string out = "\"";
    for (char c : text) {
        if (c == '\\' || c == '"')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

// Replaces every occurrence in place. `from` must not be empty, since an empty text is found at
// every position and the loop would not end.
void ReplaceAll(std::string& text, const std::string& from, const std::string& to)
{
    // The search resumes behind the inserted text, so a replacement that itself contains `from` is
    // not replaced again.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

} // namespace

TEST_F(ProjExport, FileText)
{
    // The whole file is compared, so the order of objects and fields, the indentation and the CRLF
    // line ends are all part of what this test fixes. Only the drawing paths are filled in at run
    // time, because they depend on the test's directory.
    const std::string text = ExportFixture();
    std::string expected = kExpected;
    ReplaceAll(expected, "@D2@", Quoted(dir.windows("d2.dwg")));
    ReplaceAll(expected, "@D3@", Quoted(dir.windows("d3.dwg")));
    EXPECT_EQ(expected, text);
}

TEST_F(ProjExport, RefusedWhileChangesWait)
{
    CQrvProject* p = MakeProject();
    // A single waiting transaction is enough to make the project refuse. Neither the drawing nor
    // its path has to exist, since the export stops before it looks at any record.
    p->AddTrx(new CQrvTrxDwgNew(p, (p->GetProjDBID() + "-9").GetString(), "Z:\\new.dwg"));
    ui.messageBox("You must save changes for all drawings before exporting", IDOK);
    p->Export(); // no file dialog
}

TEST_F(ProjExport, FileThatCannotBeCreated)
{
    CQrvProject* p = MakeProject();
    // The folder "missing" is never made, so creating the file fails whatever rights the test runs
    // with.
    const std::string path = dir.windows("missing\\tower.qrvexp");
    ui.fileDialog("Export Project to File", path);
    ui.messageBox("Unable to create export file \"" + path + "\"", IDOK);
    p->Export();
}

TEST_F(ProjExport, WriteFailureIsNotReportedComplete)
{
    CQrvProject* p = FixtureProject();
    // The export file is a link to a device that is always full: every write fails.
    std::filesystem::create_symlink("/dev/full", dir.file("full.qrvexp"));
    const std::string path = dir.windows("full.qrvexp");
    ui.fileDialog("Export Project to File", path);
    // The link leads to a device that exists, so the file dialog takes the name for an existing
    // file and asks first. The answer is needed to get as far as the failing write.
    ui.messageBox("full.qrvexp already exists", IDYES);
    ui.messageBox("Unable to write export file \"" + path + "\"", IDOK);
    p->Export();
    // is_symlink looks at the link itself and does not follow it, so this proves that the name was
    // removed from the directory. The next check proves that the device behind the link was left
    // alone.
    EXPECT_FALSE(std::filesystem::is_symlink(dir.file("full.qrvexp"))) << "the partial file is removed";
    EXPECT_TRUE(std::filesystem::exists("/dev/full"));
}

TEST_F(ProjExport, ImportRehomesEveryId)
{
    ExportFixture();
    SwitchDatabase("other.qrvprj");
    // A project already there takes id 1, so the import's is 2.
    CQrvProjInfo first;
    // Without this project the import would get id 1 again, and ids that were never rewritten
    // would look the same as correctly rewritten ones.
    ASSERT_TRUE(ProjDBaseGet()->ProjDBIDAlloc(first.ProjDBID));
    first.ProjNum = "OTHER";
    ProjDBaseGet()->ProjPut(&first);

    ExpectImportFile();
    ui.messageBox("Import Complete", IDOK);
    EXPECT_TRUE(Import());

    CQrvDBaseProj* db = ProjDBaseGet();
    CQrvProjInfo info;
    ASSERT_TRUE(db->ProjGet("2", &info));
    EXPECT_EQ("Tower", info.ProjName.str());
    // The counter is carried over unchanged because only the first part of each id is replaced:
    // "1-3" becomes "2-3", so sub-ids up to 3 are still taken in the new project.
    EXPECT_EQ(3, info.LastSubID);
    CQrvDwgInfoArray dwgs;
    db->DwgListGet("2", dwgs);
    ASSERT_EQ(2, dwgs.GetSize());
    EXPECT_EQ("2-2", dwgs[0]->DwgDBID.str());
    EXPECT_EQ("2-3", dwgs[1]->DwgDBID.str());
    for (INT_PTR i = 0; i < dwgs.GetSize(); ++i) {
        SCOPED_TRACE(dwgs[i]->Pathname.str());
        EXPECT_EQ(dwgs[i]->DwgDBID.str(), store.Get(dwgs[i]->Pathname.str(), "QrvDwgDBID"))
            << "the drawing's file carries its new id";
    }
    DwgInfoArrayFree(dwgs);

    // From here on the records are read through a project object, which shows that the links
    // between them hold as well: menu node to worksheet, worksheet to page, page to assignment and
    // assignment to drawing.
    CQrvProject* p = ProjMgrGet()->GetProject("2");
    ASSERT_NE(nullptr, p);
    CQrvMenuNode* root = p->LoadMenuTree();
    ASSERT_NE(nullptr, root);
    EXPECT_EQ("2", root->MenuDBID.str());
    ASSERT_EQ(1, root->Children.GetSize());
    EXPECT_EQ("2-0", root->Children[0]->MenuDBID.str());
    EXPECT_EQ(2, root->Children[0]->PageTotal);

    CQrvSheet* sheet = p->GetSheet("W1");
    ASSERT_NE(nullptr, sheet);
    EXPECT_EQ("2-1", sheet->SheetDBID.str());
    ASSERT_EQ(2, sheet->PageCount());
    for (int n = 1; n <= 2; ++n) {
        SCOPED_TRACE(n);
        CQrvSheetPage* page = sheet->PageGet(n);
        ASSERT_NE(nullptr, page);
        EXPECT_EQ("2-1-" + std::to_string(n), page->PageDBID.str());
        ASSERT_EQ(1, page->EntityAsns.GetSize());
        const CQrvEntityAsn* asn = page->EntityAsns[0];
        EXPECT_EQ(page->PageDBID.str(), asn->PageDBID.str());
        EXPECT_EQ(n, asn->Page);
        // Page 1 belongs to drawing 2 and page 2 to drawing 3, as in the fixture. Each reference
        // must change to the new project without being swapped or merged.
        EXPECT_EQ(n == 1 ? "2-2" : "2-3", asn->DwgDBID.str());
        ASSERT_EQ(1, page->Drawings.GetSize()) << "the drawing list comes from the assignments";
        EXPECT_EQ(asn->DwgDBID.str(), page->Drawings[0].str());
    }
    EXPECT_EQ(QRV_PAGE_ENTASN, sheet->PageGet(2)->Create) << "a page made for an assignment is imported";
}

TEST_F(ProjExport, ImportOfAProjectNumberAlreadyThere)
{
    ExportFixture();
    std::vector<std::vector<std::string>> before;
    // Takes the keys of each table from TBL_PROJECT to TBL_ENTITYASN, in order, so that the entry
    // for table t is at t - TBL_PROJECT. The database is not switched in this test, so number
    // "T-1" is still there to conflict with the import.
    for (int t = CQrvDBaseProj::TBL_PROJECT; t <= CQrvDBaseProj::TBL_ENTITYASN; ++t)
        before.push_back(TableKeys(t));
    ExpectImportFile();
    ui.messageBox("Project number \"T-1\" in already in the database with name \"Tower\"", IDOK);
    EXPECT_FALSE(Import());
    for (int t = CQrvDBaseProj::TBL_PROJECT; t <= CQrvDBaseProj::TBL_ENTITYASN; ++t)
        EXPECT_EQ(before[t - CQrvDBaseProj::TBL_PROJECT], TableKeys(t)) << "table " << t;
    EXPECT_TRUE(store.opened.empty()) << "no drawing file touched";
}

// A project exported and taken in again by the same database (under another number) is a
// copy: its pages get GUIDs of their own and the original's keep theirs.
TEST_F(ProjExport, ImportIntoTheSameDatabaseGivesTheCopiesGuidsOfTheirOwn)
{
    ExportFixture();
    CQrvDBaseProj* db = ProjDBaseGet();
    CQrvProjInfo info;
    ASSERT_TRUE(db->ProjGet(id.c_str(), &info));
    // Renumbering the stored project frees "T-1", which the export file still carries. Otherwise
    // the import would be refused for the number before reaching any page.
    info.ProjNum = "T-1-OLD";
    ASSERT_TRUE(db->ProjPut(&info));
    std::set<std::string> original;
    ASSERT_TRUE(db->PageGUIDsGet(original));
    ASSERT_EQ(2u, original.size());

    ExpectImportFile();
    ui.messageBox("Import Complete", IDOK);
    ASSERT_TRUE(Import());
    std::map<std::string, std::string> guids; // by page id
    CQrvProjInfoArray projects;
    db->ProjListGet(TRUE, projects);
    ASSERT_EQ(2, projects.GetSize());
    for (INT_PTR i = 0; i < projects.GetSize(); ++i) {
        // The cursor starts as null for each project, and SheetPageNext moves it on until it
        // returns null. Each page returned belongs to the caller and is deleted here.
        CQrvDCursor* cursor = nullptr;
        while (CQrvSheetPage* page = db->SheetPageNext(projects[i]->ProjDBID, cursor)) {
            guids[page->PageDBID.str()] = page->PageGUID.str();
            delete page;
        }
    }
    ProjInfoArrayFree(projects);
    std::set<std::string> distinct;
    for (const auto& [page, guid] : guids)
        distinct.insert(guid);
    // Two projects of two pages each. Counting the page ids first makes sure that four pages were
    // really read, so that the count of distinct GUIDs means something.
    EXPECT_EQ(4u, guids.size());
    EXPECT_EQ(4u, distinct.size()) << "no two pages share a GUID";
    // Four distinct GUIDs would also result if the originals had been given new ones and the
    // copies had kept theirs. This check rules that out.
    for (const std::string& guid : original)
        EXPECT_EQ(1u, distinct.count(guid)) << "the original's page keeps " << guid;
}

// Both files move to the same folder, but only one import dialog and one browse are queued. The
// second drawing must then be found without asking, by looking in the folder chosen for the first.
TEST_F(ProjExport, MovedDrawingsAreBrowsedForOnce)
{
    ExportFixture();
    std::filesystem::create_directory(dir.file("moved"));
    for (const char* n : {"d2.dwg", "d3.dwg"})
        std::filesystem::rename(dir.file(n), dir.file(std::string("moved/") + n));
    SwitchDatabase("other.qrvprj");

    ExpectImportFile();
    // The function runs while the import has the dialog open, so it can check the state the user
    // first sees. Sending IDOK without touching the controls accepts the preselected browse, which
    // leads to the file dialog queued next.
    ui.dialogAs<CQrvDlgImpDwg>(535, "Importing Project Drawing", [&](CQrvDlgImpDwg& d) {
        EXPECT_EQ(0, d.m_choice);
        EXPECT_EQ(dir.windows("d2.dwg"), d.m_file.str());
        EXPECT_EQ(BST_CHECKED, d.IsDlgButtonChecked(5105)) << "browse is preselected";
        d.SendMessage(WM_COMMAND, IDOK, 0);
    });
    ui.fileDialog("Browse for file \"d2.dwg\"", dir.windows("moved\\d2.dwg"));
    ui.messageBox("Import Complete", IDOK);
    EXPECT_TRUE(Import());

    // Starts as false, so the test also fails if no browse dialog was shown at all, and not only
    // if its filter text is wrong.
    bool sawFilter = false;
    for (const UiCall& call : ui.calls()) {
        if (call.kind == "file dialog" && call.text.find("Browse") != std::string::npos)
            sawFilter = call.detail.find("Import Drawing File (*.dwg)|*.dwg||") != std::string::npos;
    }
    EXPECT_TRUE(sawFilter);
    CQrvDwgInfo dwg;
    // The new database was empty, so the project gets id 1 again and the second drawing is still
    // "1-3".
    ASSERT_TRUE(ProjDBaseGet()->DwgGet("1-3", &dwg));
    EXPECT_EQ(dir.windows("moved\\d3.dwg"), dwg.Pathname.str()) << "found in the folder of the first";
    EXPECT_EQ("1-3", store.Get(dwg.Pathname.str(), "QrvDwgDBID"));
}

// Imports the fixture with d3.dwg missing, the user removing it (or dismissing the dialog).
void ProjExport::ImportWithoutD3(bool dismiss)
{
    ExportFixture();
    std::filesystem::remove(dir.file("d3.dwg"));
    SwitchDatabase("other.qrvprj");
    ExpectImportFile();
    ui.dialogAs<CQrvDlgImpDwg>(535, "", [&](CQrvDlgImpDwg& d) {
        // Cancelling the dialog must end the same way as choosing removal: the drawing is left out
        // and the import goes on to completion. The checks below are therefore shared by both
        // cases.
        if (dismiss) {
            d.SendMessage(WM_COMMAND, IDCANCEL, 0);
            return;
        }
        // Selects the choice to remove the drawing in place of the preselected browse, then
        // confirms it. Without the click, OK would open a file dialog that has no answer queued.
        d.SendDlgItemMessage(5106, BM_CLICK);
        d.SendMessage(WM_COMMAND, IDOK, 0);
    });
    ui.messageBox("Import Complete", IDOK);
    EXPECT_TRUE(Import());

    CQrvDBaseProj* db = ProjDBaseGet();
    CQrvDwgInfo dwg;
    EXPECT_TRUE(db->DwgGet("1-2", &dwg));
    EXPECT_FALSE(db->DwgGet("1-3", &dwg));
    CQrvEntityAsnArray asns;
    db->EntityAsnListGet("1-3", asns);
    EXPECT_EQ(0, asns.GetSize()) << "its assignments are dropped";
    EntityAsnArrayFree(asns);
    db->EntityAsnListGet("1-2", asns);
    EXPECT_EQ(1, asns.GetSize()) << "the other drawing's stay";
    EntityAsnArrayFree(asns);
    CQrvSheetPage page;
    // Page 1 comes from the catalogue and is assigned in drawing 2, which was found, so it stays.
    // Page 2 was made for an assignment in the missing drawing.
    EXPECT_TRUE(db->PageGet("1-1-1", &page));
    CQrvSheetPage gone;
    EXPECT_FALSE(db->PageGet("1-1-2", &gone)) << "the page made for its entity goes with it";
    CQrvProject* p = ProjMgrGet()->GetProject("1");
    ASSERT_NE(nullptr, p);
    ASSERT_NE(nullptr, p->LoadMenuTree());
    ASSERT_EQ(1, p->MenuRoot()->Children.GetSize());
    // The file says PageCnt(2). With page 2 left out the stored count has to drop to 1, or the
    // menu would show a page that does not exist.
    EXPECT_EQ(1, p->MenuRoot()->Children[0]->PageTotal) << "and leaves the stored counts";
}

TEST_F(ProjExport, DrawingRemovedByTheUser)
{
    ImportWithoutD3(false);
}

TEST_F(ProjExport, MissingDrawingDialogDismissed)
{
    ImportWithoutD3(true); // left out, not asked again
}

// A drawing whose file cannot take its new id (a full disk, an error) is left out of the
// project as one the user leaves out: the project never names an id its drawing does not hold,
// the file keeps the id it had, its assignments and the page made for its entity go, the user is
// told which drawings, and the other drawing is imported.
TEST_F(ProjExport, ADrawingWhoseFileCannotBeWrittenIsLeftOut)
{
    ExportFixture();
    const std::string d2 = dir.windows("d2.dwg"), d3 = dir.windows("d3.dwg");
    // Gives the file an id to begin with. The check at the end can then tell a file that kept its
    // old id from one that never had any.
    store.files[d3]["QrvDwgDBID"] = "1-3"; // as the exporting database wrote it
    store.unwritable.insert(d3);
    SwitchDatabase("other.qrvprj");
    CQrvDBaseProj* db = ProjDBaseGet();
    // With id 2 for the import, the new drawing id would be "2-3", which differs from the "1-3"
    // already in the file. In an empty database both would be "1-3" and a wrongly written id would
    // go unnoticed.
    CQrvProjInfo first; // a project already there: the import's is 2
    ASSERT_TRUE(db->ProjDBIDAlloc(first.ProjDBID));
    first.ProjNum = "OTHER";
    ASSERT_TRUE(db->ProjPut(&first));

    ExpectImportFile();
    // This message comes before the one reporting completion, and it names only d3, the one
    // drawing that failed.
    ui.messageBox("Unable to write the new drawing id into these drawings; they are left out of the project:\n" + d3,
                  IDOK);
    ui.messageBox("Import Complete", IDOK);
    EXPECT_TRUE(Import());

    CQrvDwgInfoArray dwgs;
    db->DwgListGet("2", dwgs);
    ASSERT_EQ(1, dwgs.GetSize());
    EXPECT_EQ("2-2", dwgs[0]->DwgDBID.str());
    DwgInfoArrayFree(dwgs);
    CQrvDwgInfo gone;
    EXPECT_FALSE(db->DwgGet("2-3", &gone)) << "the project does not name the drawing";
    EXPECT_EQ("2-2", store.Get(d2, "QrvDwgDBID"));
    EXPECT_EQ("1-3", store.Get(d3, "QrvDwgDBID")) << "the file keeps the id it held";
    CQrvEntityAsnArray asns;
    db->EntityAsnListGet("2-3", asns);
    EXPECT_EQ(0, asns.GetSize()) << "its assignments are dropped";
    EntityAsnArrayFree(asns);
    db->EntityAsnListGet("2-2", asns);
    EXPECT_EQ(1, asns.GetSize()) << "the other drawing's stay";
    EntityAsnArrayFree(asns);
    CQrvSheetPage page, made;
    // The catalogue page stays and the page made for the lost assignment goes, just as when the
    // user removes a drawing. Here the ids carry the new project's number.
    EXPECT_TRUE(db->PageGet("2-1-1", &page));
    EXPECT_FALSE(db->PageGet("2-1-2", &made)) << "the page made for its entity goes with it";
}

TEST_F(ProjExport, FileWithoutMenuRoot)
{
    std::string text = ExportFixture();
    const size_t from = text.find("MenuRoot {");
    // The menu root holds no nested object, so the first closing brace after its start is its own.
    // The 3 added below covers the brace and its line end, which removes the object without
    // leaving a blank line.
    const size_t to = text.find("}\r\n", from);
    ASSERT_NE(std::string::npos, from);
    text.erase(from, to + 3 - from);
    ASSERT_EQ(std::string::npos, text.find("MenuRoot"));
    WriteFileBytes(dir.file("tower.qrvexp"), text);
    SwitchDatabase("other.qrvprj");
    ExpectImportFile();
    ui.messageBox("Import Complete", IDOK);
    EXPECT_TRUE(Import());
    // The root would have had the key "1". Only the worksheet node "1-0" is stored: the import
    // neither fails nor invents a root.
    const std::vector<std::string> menu = TableKeys(CQrvDBaseProj::TBL_MENUTREE);
    EXPECT_EQ(std::vector<std::string>{"1-0"}, menu) << "the other node only";
}

TEST_F(ProjExport, DamagedFileWritesNothing)
{
    std::string text = ExportFixture();
    // An object left open in the middle of the file.
    const size_t at = text.find("Page {");
    ASSERT_NE(std::string::npos, at);
    // The damage comes after the project, drawings, menu and worksheet, which are all well formed.
    // The test thus shows that nothing is stored until the whole file has been read, even though
    // the first part could have been.
    text.insert(at, "Page {\r\n Page(3)\r\n Value(\"unterminated\r\n");
    WriteFileBytes(dir.file("tower.qrvexp"), text);
    SwitchDatabase("other.qrvprj");
    ExpectImportFile();
    // The wording of the reason is left open, but the message must name the file and give a line
    // number so that the user can find the damage.
    ui.messageBoxMatching("^Unable to import the project file \".*tower\\.qrvexp\":\n.+ \\(.*Line [0-9]+.*\\)$", IDOK);
    EXPECT_FALSE(Import());
    for (int t = CQrvDBaseProj::TBL_PROJECT; t <= CQrvDBaseProj::TBL_ENTITYASN; ++t)
        EXPECT_TRUE(TableKeys(t).empty()) << "table " << t;
    EXPECT_TRUE(store.opened.empty());
}

TEST_F(ProjExport, FileWithoutProject)
{
    // Well-formed text whose only object is a drawing, so the refusal comes from the missing
    // project and not from a reading error. In the file itself the path has two backslashes, the
    // quoted form of Z:\a.dwg.
    WriteFileBytes(dir.file("tower.qrvexp"), "Drawing {\r\n DwgDBID(\"1-2\")\r\n Pathname(\"Z:\\\\a.dwg\")\r\n}\r\n");
    ExpectImportFile();
    ui.messageBox("Unable to import the project file \"" + exportPath + "\":\nthe file holds no project", IDOK);
    EXPECT_FALSE(Import());
    EXPECT_TRUE(TableKeys(CQrvDBaseProj::TBL_DRAWING).empty());
}

TEST_F(ProjExport, FileThatCannotBeOpened)
{
    // A name the dialog accepts but that cannot be read as a file.
    std::filesystem::create_directory(dir.file("gone.qrvexp"));
    ui.fileDialog("Import a Project File", dir.windows("gone.qrvexp"));
    ui.messageBox("Unable to open file \"" + dir.windows("gone.qrvexp") + "\"", IDOK);
    EXPECT_FALSE(ProjMgrGet()->ImportProject());
}

TEST_F(ProjExport, RoundTripIntoAnEmptyDatabase)
{
    const std::string exported = ExportFixture();
    SwitchDatabase("other.qrvprj");
    ExpectImportFile();
    ui.messageBox("Import Complete", IDOK);
    ASSERT_TRUE(Import());
    // The empty database gives the same project id, so the project's export is the same file.
    CQrvProject* p = ProjMgrGet()->GetProject("1");
    ASSERT_NE(nullptr, p);
    // A new name avoids the question about overwriting and keeps the second export apart from the
    // first.
    exportPath = dir.windows("again.qrvexp");
    ui.fileDialog("Export Project to File", exportPath);
    ui.messageBox("Export complete", IDOK);
    p->Export();
    // Equality here covers more than the ids: the page GUIDs, times, counts and drawing paths must
    // also come through the import unchanged when nothing in the target database conflicts with
    // them.
    EXPECT_EQ(exported, ReadFileBytes(dir.file("again.qrvexp")));
}
