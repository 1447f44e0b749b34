// CQrvEntMapFile_test.cpp: the entity-mapping file (opening through the preference or the
// file dialog, records, text export and import), the mapping dialogs' edit context, the CAD
// property clipboard format and the page text drag.
#include "datastore/CQrvEntMapFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "datastore/CQrvDBase.h"
#include "datastore/CQrvEntMap.h"
#include "datastore/CQrvEntMapEdit.h"
#include "datastore/RecItems.h"
#include "datastore/tests/ProjDBaseFixture.h"
#include "foundation/CRPrefs.h"
#include "platform/mfc/COleDataSource.h"
#include "platform/win32/globalmem.h"
#include "testing/CadFixtures.h"

namespace {

// Puts the mapping file, reached through EntMapFileGet, behind scripted dialogs. A test queues the
// answers in ui first and then makes the call that asks, because the questions come up inside
// EntMapFileGet. Records are written into a real file in the test's directory and read back from
// it.
class EntMapFile : public vt::testing::ProjDBaseFixture {
protected:
    // Windows form of the path, as the preference and the dialog carry it; the tests look at the
    // same file on disk through dir.file("maps.qrvmap").
    std::string mapPath = dir.windows("maps.qrvmap");
    const char* kTitle = "Open/Create an entity mapping file";

    void TearDown() override
    {
        // The mapping file outlives the fixture object, so it is dropped here. Otherwise the next
        // test would get this test's file from EntMapFileGet. It goes before the base teardown,
        // while the fixture's directory and preferences are still in place.
        EntMapFileFree();
        ProjDBaseFixture::TearDown();
    }
    CQrvEntMapFile* OpenNewFile()
    {
        // Both answers must be queued before EntMapFileGet. No path is stored yet, so the file
        // dialog comes first, and the chosen path does not exist, so the creation question
        // follows.
        ui.fileDialog(kTitle, mapPath);
        ui.messageBox("does not exist.  Do you want to create it?", IDYES);
        CQrvEntMapFile* f = EntMapFileGet();
        EXPECT_TRUE(f->IsOpen());
        // The caller borrows the pointer: EntMapFileFree ends its life, so a test must not delete
        // it or use it after that call.
        return f;
    }
    // Builds a mapping the caller owns, with one worksheet whose property Width takes its value
    // from CAD id W and translates 36 to 3'-0" and back. Tests vary wksId to tell two mappings
    // with otherwise equal content apart.
    static CQrvEntMap* Map(const char* id, const char* wksId = "SN1")
    {
        auto* map = new CQrvEntMap;
        map->MapID = id;
        map->CadInfo = "{ANNOTATION}";
        auto* wks = new CQrvEntMapWks;
        wks->WksID = wksId;
        CQrvEntMapProp p;
        p.QrvID = "Width";
        // The CAD id is set before the pair because changing the id drops the pairs already there.
        p.CadIDSet("W");
        p.ValMapSet("36", "3'-0\"");
        // PropSet stores a copy, so the local p may go out of scope, while WksAdd below takes over
        // the heap worksheet itself.
        wks->PropSet(p);
        map->WksAdd(wks);
        return map;
    }
    static std::string Read(const std::string& posix)
    {
        // Binary mode keeps the \r\n line ends, which the export test compares byte for byte.
        std::ifstream in(posix, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

TEST_F(EntMapFile, ANewFileIsCreatedAfterAskingAndRemembered)
{
    CQrvEntMapFile* f = OpenNewFile();
    // A newly created file already carries a stored version, before the first mapping is put.
    EXPECT_EQ("0001", f->DBaseGet()->VersionStoredGet().str());
    CString stored;
    ASSERT_TRUE(PrefsGet()->Read(kPrefEntMapFile, stored));
    EXPECT_EQ(mapPath, stored.str());
    EXPECT_FALSE(f->MapExists("Door"));

    // The next process opens the remembered file without asking.
    EntMapFileFree();
    // Only the preference and the file on disk survive the free above. No dialog answer is queued
    // for this call, so opening has to work from the stored path alone.
    EXPECT_TRUE(EntMapFileGet()->IsOpen());
}

TEST_F(EntMapFile, CancellingOrRefusingOpensAndCreatesNothing)
{
    // The cases share one preference store and nothing clears it between them. The case without a
    // stored path therefore has to come first.
    struct Case {
        const char* name;
        bool storedPath;
        bool cancel;
    } cases[] = {
        {"no preference, cancelled", false, true},
        {"stored path gone, cancelled", true, true},
        {"stored path gone, creation refused", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.storedPath)
            PrefsGet()->Write(kPrefEntMapFile, mapPath.c_str());
        if (c.cancel) {
            ui.cancelFileDialog(kTitle);
        } else {
            ui.fileDialog(kTitle, mapPath);
            // Here the dialog does return a path, and the open fails only because the creation
            // question is answered with No.
            ui.messageBox("does not exist.  Do you want to create it?", IDNO);
        }
        // Whichever way the opening ends, the user is told once that there is no mapping file.
        ui.messageBox("Unable to open/create entity mapping file", IDOK);
        // A failed open still returns an object. Callers must look at IsOpen, not at the pointer,
        // and the record calls below have to cope with the closed state: put reports failure, get
        // returns null, exists is false and delete does nothing.
        CQrvEntMapFile* f = EntMapFileGet();
        EXPECT_FALSE(f->IsOpen());
        EXPECT_FALSE(std::filesystem::exists(dir.file("maps.qrvmap")));
        std::unique_ptr<CQrvEntMap> map(Map("Door"));
        EXPECT_FALSE(f->MapPut(map.get()));
        EXPECT_EQ(nullptr, f->MapGet("Door"));
        EXPECT_FALSE(f->MapExists("Door"));
        f->MapDelete("Door");
        // Dropping the closed object makes the next case go through the opening again and use its
        // own queued answers.
        EntMapFileFree();
    }
}

TEST_F(EntMapFile, MappingsArePutReadBackAndDeleted)
{
    CQrvEntMapFile* f = OpenNewFile();
    std::unique_ptr<CQrvEntMap> map(Map("Door"));
    ASSERT_TRUE(f->MapPut(map.get()));
    // MapGet builds a new object for each call and the caller owns it, hence the unique_ptr and
    // the reset further down.
    std::unique_ptr<CQrvEntMap> back(f->MapGet("Door"));
    ASSERT_NE(nullptr, back);
    // Comparing the written text covers each field that is stored, including the worksheet, the
    // property and its value pair.
    EXPECT_EQ(RecWriteText(*map).str(), RecWriteText(*back).str());
    map->CadInfo = "{DESIGNOBJECT}";
    // A second put under the same id replaces the record; the id comes from the mapping itself.
    ASSERT_TRUE(f->MapPut(map.get()));
    back.reset(f->MapGet("Door"));
    EXPECT_EQ("{DESIGNOBJECT}", back->CadInfo.str());
    f->MapDelete("Door");
    EXPECT_FALSE(f->MapExists("Door"));
    EXPECT_EQ(nullptr, f->MapGet("Door"));
}

// Map ids longer than the key share their first 63 bytes: the second never replaces the first.
TEST_F(EntMapFile, ALongMapIdNeverOverwritesAnotherMapping)
{
    CQrvEntMapFile* f = OpenNewFile();
    // With 63 characters of stem, the two ids differ only from byte 64 on, so both are cut to the
    // same key. The worksheets SN1 and SN2 show which mapping is really stored.
    const std::string stem(63, 'k');
    std::unique_ptr<CQrvEntMap> first(Map((stem + "-first").c_str(), "SN1"));
    std::unique_ptr<CQrvEntMap> second(Map((stem + "-second").c_str(), "SN2"));
    ASSERT_TRUE(f->MapPut(first.get()));
    EXPECT_FALSE(f->MapPut(second.get())) << "the save reports that it could not store the mapping";
    std::unique_ptr<CQrvEntMap> back(f->MapGet((stem + "-first").c_str()));
    ASSERT_NE(nullptr, back);
    EXPECT_EQ("SN1", back->Wks[0]->WksID.str());
    // A lookup by key alone would hand back the first mapping here. The result has to be null
    // because the full id differs.
    EXPECT_EQ(nullptr, f->MapGet((stem + "-second").c_str()));
}

TEST_F(EntMapFile, ExportWritesOneObjectPerMappingInKeyOrder)
{
    CQrvEntMapFile* f = OpenNewFile();
    std::unique_ptr<CQrvEntMap> b(Map("B"));
    auto* a = new CQrvEntMap;
    a->MapID = "A";
    // MapPut writes the record and leaves ownership with the caller, so a needs an owner of its
    // own.
    std::unique_ptr<CQrvEntMap> keepA(a);
    // B is put before A, so the order in the exported text can only come from the key and not from
    // the order of storing.
    ASSERT_TRUE(f->MapPut(b.get()));
    ASSERT_TRUE(f->MapPut(a));
    ASSERT_TRUE(f->Export(dir.windows("out.txt").c_str()));
    // The text pins the whole layout: one blank of indent per level, \r\n line ends, empty texts
    // written as "", and both kinds of quote escaped, so 3'-0" appears as 3\'-0\".
    EXPECT_EQ("EntMap {\r\n"
              " MapID(\"A\")\r\n"
              " CadInfo(\"\")\r\n"
              "}\r\n"
              "EntMap {\r\n"
              " MapID(\"B\")\r\n"
              " CadInfo(\"{ANNOTATION}\")\r\n"
              " Wks {\r\n"
              "  Desc(\"\")\r\n"
              "  ProdType(\"\")\r\n"
              "  WksID(\"SN1\")\r\n"
              "  Prop {\r\n"
              "   QrvID(\"Width\")\r\n"
              "   QrvValue(\"\")\r\n"
              "   CadID(\"W\")\r\n"
              "   RdOnly(0)\r\n"
              "   ValMap {\r\n"
              "    QrvValue(\"36\")\r\n"
              "    CadValue(\"3\\'-0\\\"\")\r\n"
              "   }\r\n"
              "  }\r\n"
              "  PageAsn(\"Select\")\r\n"
              "  PropMch(0)\r\n"
              " }\r\n"
              "}\r\n",
              Read(dir.file("out.txt")));
    // Export does not create a missing folder; it returns false.
    EXPECT_FALSE(f->Export(dir.windows("no-such-folder\\out.txt").c_str()));
}

TEST_F(EntMapFile, ImportReplacesMappingsSkipsOtherObjectsAndReportsDamage)
{
    CQrvEntMapFile* f = OpenNewFile();
    std::unique_ptr<CQrvEntMap> old(Map("B", "OLD"));
    // B is stored with worksheet OLD so that the import below has something to replace.
    ASSERT_TRUE(f->MapPut(old.get()));
    {
        // The inner block closes the stream, so the text is on disk before Import opens the file.
        std::ofstream out(dir.file("in.txt"), std::ios::binary);
        out << "Other { MapID(\"X\") }\r\nNote(\"kept out\")\r\n"
               "EntMap { MapID(\"B\") Wks { WksID(\"NEW\") } }\r\nEntMap { MapID(\"C\") }\r\n";
    }
    // Objects and values other than EntMap do not count as damage, so the result is still true.
    EXPECT_TRUE(f->Import(dir.windows("in.txt").c_str()));
    std::unique_ptr<CQrvEntMap> b(f->MapGet("B"));
    ASSERT_NE(nullptr, b);
    EXPECT_EQ("NEW", b->Wks[0]->WksID.str());
    EXPECT_TRUE(f->MapExists("C"));
    // The MapID inside the skipped object must not turn into a mapping.
    EXPECT_FALSE(f->MapExists("X"));

    {
        std::ofstream out(dir.file("bad.txt"), std::ios::binary);
        // The object for E lacks the closing parenthesis after "x". Import stores each mapping as
        // it goes, so D is kept, and it stops at the damage instead of looking for the next
        // EntMap, so F is not stored.
        out << "EntMap { MapID(\"D\") }\r\nEntMap { MapID(\"E\") Wks { WksID(\"x\" }\r\nEntMap { MapID(\"F\") }\r\n";
    }
    CString error;
    EXPECT_FALSE(f->Import(dir.windows("bad.txt").c_str(), &error));
    EXPECT_FALSE(error.IsEmpty());
    EXPECT_TRUE(f->MapExists("D")) << "what came before the damage stays stored";
    EXPECT_FALSE(f->MapExists("E"));
    EXPECT_FALSE(f->MapExists("F"));
    EXPECT_FALSE(f->Import(dir.windows("missing.txt").c_str()));
}

TEST_F(EntMapFile, TheEditContextSavesOnlyWhenDirtyAndDeletesWithTheLastWorksheet)
{
    CQrvEntMapFile* f = OpenNewFile();
    CQrvEntMapEdit edit;
    // The property W occurs twice. The context keeps properties by id, so three entries load as
    // two.
    auto entity = vt::testing::MakeEntity("2F4", "Door", {{"W", "36"}, {"H", "80"}, {"W", "again"}}, "", "{ANNOTATION}");
    edit.EntitySet(entity.get());
    // EntitySet takes the kind of entity over into the mapping being edited, before an id is set.
    EXPECT_EQ("{ANNOTATION}", edit.map->CadInfo.str());
    std::unique_ptr<CCadIterProp> it(entity->NewIterProp());
    edit.CadPropsLoad(it.get());
    EXPECT_EQ(2, edit.cadProps.GetCount());
    CQrvEntCADProp* w = nullptr;
    ASSERT_TRUE(edit.cadProps.Lookup("W", w));
    EXPECT_EQ("WDescription", w->display.str());

    edit.MapIDSet("Door");
    EXPECT_FALSE(edit.MapLoad("Door")) << "nothing stored yet";
    edit.WksAdd("SN1", "Doors", "DOOR", TRUE);
    edit.WksAdd("SN2", "Frames", "FRAME", FALSE);
    // Index 0 is SN1: adding SN2 after it did not move the selection.
    EXPECT_EQ(0, edit.selected);
    CQrvEntMapProp p;
    p.QrvID = "Width";
    p.CadIDSet("W");
    edit.PropSet(p);
    EXPECT_TRUE(edit.dirty);
    edit.Save();
    EXPECT_FALSE(edit.dirty);
    ASSERT_TRUE(f->MapExists("Door"));
    // The record is deleted behind the context's back, so a needless write by the next Save would
    // show up as the mapping existing again.
    f->MapDelete("Door");
    edit.Save();
    EXPECT_FALSE(f->MapExists("Door")) << "a clean context writes nothing";

    // Setting the flag by hand makes Save write the complete mapping again, which gives the second
    // context a record to load.
    edit.dirty = TRUE;
    edit.Save();
    CQrvEntMapEdit other;
    ASSERT_TRUE(other.MapLoad("Door"));
    EXPECT_EQ(2, other.map->Wks.GetSize());
    other.WksSelect("SN2");
    EXPECT_EQ(1, other.selected);
    other.WksDelete(); // one of two: the selected one goes and the map is saved
    EXPECT_EQ(-1, other.selected);
    // Read from the file and not from the context: WksDelete has to store the change itself, as no
    // Save is called on this context.
    std::unique_ptr<CQrvEntMap> stored(f->MapGet("Door"));
    ASSERT_EQ(1, stored->Wks.GetSize());
    EXPECT_EQ("SN1", stored->Wks[0]->WksID.str());
    // Nothing is selected at this point, yet with a single worksheet left the call removes it
    // together with the stored record.
    other.WksDelete(); // the last one: the whole record goes
    EXPECT_FALSE(f->MapExists("Door"));
    EXPECT_EQ(0, other.map->Wks.GetSize());
    // An empty id matches no worksheet and leaves the selection null.
    other.WksSelect("");
    EXPECT_EQ(nullptr, other.selectedWks);
}

TEST(EntMapClipboard, TheCadPropertyFormatKeepsItsIdForTheProcess)
{
    UINT id = EntMapCadPropClipFormat();
    EXPECT_NE(0u, id);
    EXPECT_EQ(id, EntMapCadPropClipFormat());
    // Windows returns the same id for each registration of one name, so this checks that the
    // function uses exactly this name.
    EXPECT_EQ(id, RegisterClipboardFormat("QrvEntMapCadPropID"));
}

// Drop target that accepts whatever is dragged over it and keeps the dropped CF_TEXT. Enter and
// over have to answer with an effect other than none, or the drop would not be delivered.
class TextSink : public vt::win32::DropTargetSink {
public:
    DROPEFFECT OnDragEnter(HWND, const vt::win32::DragData&, DWORD, POINT) override { return DROPEFFECT_COPY; }
    DROPEFFECT OnDragOver(HWND, const vt::win32::DragData&, DWORD, POINT) override { return DROPEFFECT_COPY; }
    void OnDragLeave(HWND) override {}
    DROPEFFECT OnDrop(HWND, const vt::win32::DragData& data, DROPEFFECT, DROPEFFECT, POINT) override
    {
        HGLOBAL h = data.GetGlobalData(CF_TEXT);
        if (h) {
            // The text is copied while the block is locked, since the pointer is valid only until
            // GlobalUnlock. The sink then frees the handle it was given.
            text = static_cast<const char*>(GlobalLock(h));
            GlobalUnlock(h);
            GlobalFree(h);
        }
        return DROPEFFECT_COPY;
    }
    std::string text;
};

TEST(CQrvPageDragSource, APageTravelsAsProjectAndPageText)
{
    // An invented handle is enough: it serves as the key of the registration, and the window
    // finder returns it for each point, so no window has to exist.
    HWND target = reinterpret_cast<HWND>(0x5150);
    TextSink sink;
    ASSERT_TRUE(vt::win32::RegisterDropTarget(target, &sink));
    vt::win32::SetWindowFinder([target](POINT) { return target; });
    // Each call of path() yields a script with its own counter. The first step is a move, the
    // second the release, and the third call returns false to end the script.
    auto path = [] {
        int n = 0;
        return [n](vt::win32::DragStep& step) mutable {
            step.pt = POINT{100, 100};
            step.kind = n++ == 0 ? vt::win32::DragStep::Move : vt::win32::DragStep::Release;
            return n <= 2;
        };
    };
    // The scripted point (100, 100) lies outside this rectangle, so the pointer has left the start
    // area and the drag really begins.
    RECT start{0, 0, 10, 10};
    vt::win32::SetDragPath(path());
    EXPECT_TRUE(CQrvPageDragSource(0).DragStart("ignored", "12", "D-07", &start));
    EXPECT_EQ("Project=12, Page=D-07", sink.text);

    // Cleared so that the text of the first drag cannot be mistaken for a second drop.
    sink.text.clear();
    vt::win32::SetDragPath(path());
    EXPECT_FALSE(CQrvPageDragSource(1).DragStart("ignored", "12", "D-07", &start));
    EXPECT_EQ("", sink.text);

    // The path and the window finder are global hooks and would reach into later tests. The
    // registration holds a pointer to the local sink, so it must be revoked before sink goes out
    // of scope.
    vt::win32::SetDragPath(nullptr);
    vt::win32::SetWindowFinder(nullptr);
    vt::win32::RevokeDropTarget(target);
}

} // namespace
