// DataManagerInHost_test.cpp: the data manager's own code driving drawings of the CAD host
// through this layer: a block reference given a new page and a page value written back into
// its attribute; values pushed into a closed drawing through a factory of its own and stored
// in its file; a closed drawing removed from its project losing its drawing id in its file;
// and the check of an unreadable drawing, which deletes nothing.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include "cad/CAcadDwgMgr.h"
#include "cad/CAutocadCadFactory.h"
#include "cad/NamedData.h"
#include "cad/QRVNonEntDataObject.h"
#include "cad/tests/DrawingBuilder.h"
#include "coordination/CQrvEntPgSel.h"
#include "coordination/tests/CoordFixture.h"
#include "coordination/tests/CheckRowClicks.h"
#include "datastore/CQrvDwgInfo.h"
#include "datastore/CQrvEntMap.h"
#include "datastore/CQrvEntityAsn.h"
#include "datastore/CQrvPropDefn.h"
#include "foundation/CRLogSet.h"
#include "platform/host/AcApDocManager.h"
#include "platform/host/Host.h"
#include "platform/win32/path_map.h"
#include "testing/RecordingAppServices.h"

namespace {


// The fixture joins a running CAD host to a project with an entity map, a sheet "Doors" and
// drawings written to a temporary folder. Values travel between a page and the block attribute W
// through the map: the page value "w" has the name "Width", the map ties "Width" to "W". One test
// works on the drawing open in the host through an interface; the others give the project closed
// drawings, known by id and path, and then look at the file or the project database. The entity's
// handle, kept in door, links the file with the assignment.
class DataManagerInHost : public vt::testing::CoordFixture {
protected:
    void SetUp() override
    {
        CoordFixture::SetUp();
        ASSERT_TRUE(host.start(vt::host::HostOptions()));
        QRVNonEntDataObject::rxInit();
        // Both answers are queued before the mapping file is first asked for: it does not exist
        // yet, so the choice of file is followed by the question whether to create it.
        ui.fileDialog("Open/Create an entity mapping file", dir.windows("maps.qrvmap"));
        ui.messageBox("does not exist.  Do you want to create it?", IDYES);
        CQrvEntMap map;
        map.MapID = "DOOR";
        auto* wks = new CQrvEntMapWks;
        wks->WksID = "W1";
        wks->ProdType = "DOOR";
        wks->PageAsn = QRV_PAGEASN_SELECT;
        CQrvEntMapProp width;
        width.QrvID = "Width";
        width.CadIDSet("W");
        wks->PropSet(width);
        map.WksAdd(wks);
        ASSERT_TRUE(EntMapFileGet()->MapPut(&map));
        p = MakeProject();
        MakeTree(p);
        doors = MakeSheet(p, "W1", "Doors");
        auto* w = new CQrvPropDefn;
        w->DefID = "w";
        w->Name = "Width";
        // Pages that take the defaults start with 30, a value no test writes, so 36, 44 or 48
        // cannot come from here.
        w->DefValue = "30";
        doors->PropDefnAdd(w);
        ProjDBaseGet()->SheetPut(doors);
    }
    void TearDown() override
    {
        // The interface was built on a plain pointer to the factory, so it goes first. The host
        // stops last, after the project side has been taken down.
        iface.reset();
        factory.reset();
        CoordFixture::TearDown();
        host.stop();
    }
    // A drawing file holding a reference of the block DOOR with the attribute W; its POSIX path.
    std::string WriteDoorDrawing(const char* name, const char* width, const char* dwgDBID = nullptr)
    {
        std::string path = dir.path() + "/" + name;
        // A database apart from the host's documents, built with the default tables and saved as a
        // file; the drawing is not opened in the host.
        AcDbDatabase db(true, true);
        DrawingBuilder b(&db);
        // A handle is stored with the drawing, so the same text finds the reference after the file
        // is read again.
        door = DrawingBuilder::Handle(b.Insert(b.Block("DOOR"), {{"W", width}}));
        if (dwgDBID) {
            EXPECT_EQ(WriteNamedData(&db, kQrvDwgDBIDKey, dwgDBID), 1);
        }
        EXPECT_EQ(db.saveAs(path.c_str()), Acad::eOk);
        return path;
    }
    // The door's width read from the drawing file.
    std::string WidthInFile(const std::string& path)
    {
        CAutocadCadFactory f(path.c_str());
        std::unique_ptr<CCadEntity> e(f.EntityFromHandle(door.c_str()));
        CString width;
        // A missing entity and a missing attribute both give this text, so a comparison fails with
        // something readable.
        if (!e || !e->GetPropValue("W", width))
            return "(none)";
        return width.GetString();
    }
    // A closed drawing of the project at the path.
    CString Closed(const std::string& posixPath)
    {
        CString id;
        p->NewSheetDBID(id);
        CQrvDwgInfo dwg;
        dwg.DwgDBID = id;
        // The project keeps Windows paths, while the helpers work with POSIX ones.
        dwg.Pathname = vt::win32::PosixToWindowsPath(posixPath).c_str();
        EXPECT_TRUE(ProjDBaseGet()->DwgPut(&dwg));
        return id;
    }
    CQrvSheetPage* StoredPage(const char* width)
    {
        CQrvSheetPage* page = doors->PageNew(QRV_PAGE_ENTASN);
        doors->PageDefaultsSet(page);
        doors->PageNameInit(page);
        // Set after the defaults, which would otherwise leave 30 in the page.
        page->PropValGetAdd("w", TRUE)->Value = width;
        EXPECT_TRUE(ProjDBaseGet()->PagePut(page));
        return page;
    }
    void Assign(CQrvSheetPage* page, const char* dwg, const char* handle)
    {
        CQrvEntityAsn asn;
        asn.DwgDBID = dwg;
        asn.EntInstID = handle;
        asn.EntMapID = "DOOR";
        asn.SheetID = page->SheetID;
        asn.PageSet(page->PageDBID);
        page->EntityAsnAdd(&asn);
        // The link is kept in more than one place: the page holds the assignment and the drawing's
        // id, and the next step stores the assignment in the database.
        page->DwgAdd(dwg);
        ASSERT_TRUE(ProjDBaseGet()->EntityAsnPut(&asn));
    }

    vt::host::Host host;
    vt::testing::RecordingAppServices app;
    CAcadDwgMgr registry; // the maker of the factories of closed drawings
    CQrvProject* p = nullptr;
    CQrvSheet* doors = nullptr;
    std::string door;
    std::unique_ptr<CAutocadCadFactory> factory;
    std::unique_ptr<CQrvInterfaceX> iface;
};

TEST_F(DataManagerInHost, ABlockGivenANewPageTakesTheEditedPageValue)
{
    std::string path = WriteDoorDrawing("Plan.dwg", "36");
    host.feed("OPEN\n" + path + "\n");
    // Without a path the factory serves the drawing open in the host; the check that follows makes
    // sure it does not read a file of its own.
    factory = std::make_unique<CAutocadCadFactory>(nullptr);
    ASSERT_FALSE(factory->ReadByMe());
    iface = std::make_unique<CQrvInterfaceX>(factory.get());
    iface->m_project = p;
    // The project and the project manager both have to know the interface before it is switched on
    // and given an entity.
    p->AddInterface(iface.get());
    ProjMgrGet()->DwgInit(iface.get());
    iface->m_on = 1;
    std::unique_ptr<CCadEntity> entity(factory->EntityFromHandle(door.c_str()));
    ASSERT_NE(entity, nullptr);
    // The answer is queued before OnEntityAdd, which opens the dialog. The sheet has no pages yet,
    // so the one made by submitting -1 is found as number 1.
    ui.dialogAs<CQrvDlgEntPgSel>(539, "Select Entity Assignment Pages",
                                [](CQrvDlgEntPgSel& d) { vt::testing::SubmitPages(d, -1); });
    ASSERT_EQ(1, iface->OnEntityAdd(entity.get(), TRUE));
    entity.reset();
    CQrvSheetPage* page = doors->PageGet(1);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ("36", page->ValueGet("w").str()) << "the page took the attribute's value";

    // The edit is made on a copy. The call returns the project's own page, not the copy, which is
    // why the pointers are compared.
    CQrvSheetPage copy(*page);
    copy.PropValGetAdd("w", TRUE)->Value = "44";
    EXPECT_EQ(page, p->UpdateCadFromPage(&copy));
    // A new wrapper is asked for, so the value is not one remembered by the first.
    std::unique_ptr<CCadEntity> again(factory->EntityFromHandle(door.c_str()));
    CString width;
    ASSERT_TRUE(again->GetPropValue("W", width));
    EXPECT_STREQ(width, "44") << "the attribute took the page's value";
}

TEST_F(DataManagerInHost, ValuesPushedIntoAClosedDrawingAreStoredInItsFile)
{
    std::string path = WriteDoorDrawing("Closed.dwg", "36");
    const CString closed = Closed(path);
    // The page starts with the width already in the file, so 48 can get there only by the push.
    CQrvSheetPage* page = StoredPage("36");
    Assign(page, closed, door.c_str());
    CQrvSheetPage copy(*page);
    copy.PropValGetAdd("w", TRUE)->Value = "48";
    // No interface is added in this test, so the drawing has to be reached by the path stored in
    // the project.
    EXPECT_EQ(page, p->UpdateCadFromPage(&copy));
    EXPECT_EQ(WidthInFile(path), "48");
}

TEST_F(DataManagerInHost, AClosedDrawingRemovedFromItsProjectLosesItsIdInItsFile)
{
    std::string path = WriteDoorDrawing("Closed.dwg", "36", "P-placeholder");
    const CString closed = Closed(path);
    {
        // Built without default contents, as a database has to be empty before a drawing is read
        // into it.
        AcDbDatabase db(false, true);
        ASSERT_EQ(db.readDwgFile(path.c_str()), Acad::eOk);
        // The id is made by Closed, after the file was written, so the placeholder is now replaced
        // with the real one.
        ASSERT_EQ(WriteNamedData(&db, kQrvDwgDBIDKey, closed), 1);
        ASSERT_EQ(db.saveAs(path.c_str()), Acad::eOk);
    }
    CQrvDwgInfo dwg;
    ASSERT_TRUE(ProjDBaseGet()->DwgGet(closed, &dwg));
    EXPECT_TRUE(ProjMgrGet()->DwgRemove(&dwg));
    // A new factory opens the file again, to see what was saved.
    CAutocadCadFactory after(path.c_str());
    CString id;
    EXPECT_EQ(after.DataGet(kQrvDwgDBIDKey, id), 0) << id.GetString();
}

TEST_F(DataManagerInHost, CheckingAnUnreadableDrawingDeletesNothing)
{
    std::string path = dir.path() + "/Damaged.dwg";
    {
        std::ofstream out(path);
        out << "not a drawing\n";
    }
    const CString closed = Closed(path);
    CQrvSheetPage* page = StoredPage("36");
    // The file cannot be read, so the handle need not belong to a real entity.
    Assign(page, closed, "2A");
    CQrvDwgInfo dwg;
    ASSERT_TRUE(ProjDBaseGet()->DwgGet(closed, &dwg));
    CRLogSet log;
    p->SyncDwg(&dwg, &log);
    // Two lines in all: the message checked next is the last, and no deletion is reported after
    // it.
    ASSERT_EQ(2, log.GetCount());
    EXPECT_STREQ("    Unable to access drawing file", log.GetAt(1));
    // A file that cannot be opened does not prove that its entities are gone, so the assignment
    // has to survive the check.
    EXPECT_TRUE(ProjDBaseGet()->EntityAsnExists(closed, "2A"));
}

} // namespace
