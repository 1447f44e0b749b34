// XRefHandler_test.cpp: resolving an external reference's block reference: the referenced
// drawing's id, its keynote labels in the active space, the statuses, and a referenced file
// that is never written.
#include "cad/XRefHandler.h"

#include <fstream>
#include <sstream>

#include "cad/NamedData.h"
#include "cad/QRVNonEntDataObject.h"
#include "coordination/CCadFactory.h"
#include "platform/arx/AcDbDictionary.h"
#include "cad/tests/DrawingBuilder.h"
#include "cad/tests/DrawingHost.h"
#include "platform/host/HostImpl.h"
#include "testing/RecordingAppServices.h"
#include "testing/UiScript.h"

namespace {

// The fixture builds a second drawing on disk, attaches it to the current one, and gives
// XRefHandler the handle of the resulting block reference. The handler resolves the referenced
// database and its drawing id on construction; CollectNoteHandles then fills noteHandles with the
// labels of the space that was active when the file was saved. Attach keeps the expected handles
// and the file's bytes, so the tests can compare the lists and prove the file unchanged. FileText
// reads in binary mode so that the comparison is byte for byte.
std::string FileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class XRefHandlerTest : public DrawingHost {
protected:
    void SetUp() override
    {
        DrawingHost::SetUp();
        QRVNonEntDataObject::rxInit();
    }
    // Writes a drawing with two labels and a plain text in model space and one label in paper
    // space, and the drawing id when given; attaches it; answers the reference's handle.
    std::string Attach(const char* name, const char* dwgDBID, bool paperSpaceActive)
    {
        file = tmp.path() + "/" + name + ".dwg";
        {
            // The block ends the side database's life before the file is read and attached.
            AcDbDatabase other(true, true);
            DrawingBuilder b(&other);
            // Handles are kept as text because an object id belongs to the open database, while
            // the handle is saved with the drawing and is the same when it is loaded as a
            // reference.
            modelLabels = {DrawingBuilder::Handle(b.Label("K-1", "one")), DrawingBuilder::Handle(b.Label("K-2", "two"))};
            b.MText("not a label");
            if (dwgDBID) {
                EXPECT_EQ(WriteNamedData(&other, kQrvDwgDBIDKey, dwgDBID), 1);
            }
            // Tilemode off makes paper space current, so the next label lands there. The branch
            // below then decides which space is active in the saved file.
            EXPECT_EQ(other.setTilemode(false), Acad::eOk);
            paperLabel = DrawingBuilder::Handle(b.Label("K-3", "paper"));
            if (paperSpaceActive) {
                EXPECT_EQ(other.setTilemode(false), Acad::eOk);
            } else {
                EXPECT_EQ(other.setTilemode(true), Acad::eOk);
            }
            EXPECT_EQ(other.saveAs(file.c_str()), Acad::eOk);
        }
        // Taken before the attach, so any later write to the file would show as a difference.
        before = FileText(file);
        std::string t = run(std::string("XATTACH ") + file + "\n0,0\n");
        EXPECT_NE(t.find("Attached"), std::string::npos) << t;
        // A new entity goes to the end of the current space, so the last one is the reference just
        // attached.
        return DrawingBuilder::Handle(vt::host::CurrentSpaceEntities(cur()).back());
    }
    // Each Attach call sets these again; they describe the drawing attached last.
    std::string file, before, paperLabel;
    std::vector<std::string> modelLabels;
    vt::testing::RecordingAppServices app;
};

// Copies the handles into standard strings so that one comparison checks count, order and content.
std::vector<std::string> Listed(const XRefHandler& x)
{
    std::vector<std::string> out;
    for (INT_PTR i = 0; i < x.noteHandles.GetSize(); ++i) out.push_back(x.noteHandles[i].GetString());
    return out;
}

TEST_F(XRefHandlerTest, FindsTheDrawingIdAndTheLabelsOfTheActiveSpace)
{
    struct Case {
        const char* name;
        // A null id means no named data is written, and the handler must then report an empty id
        // with status eOk.
        const char* dwgDBID;
        bool paper;
    } cases[] = {{"Model", "P1-D7", false}, {"Paper", "P1-D8", true}, {"NoId", nullptr, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string ref = Attach(c.name, c.dwgDBID, c.paper);
        XRefHandler x(curDb(), ref.c_str());
        EXPECT_EQ(x.status, Acad::eOk);
        ASSERT_NE(x.xrefDatabase, nullptr);
        EXPECT_STREQ(x.xrefDwgDBID, c.dwgDBID ? c.dwgDBID : "");
        // The plain text in model space is in neither list, so Model and NoId expect two handles
        // and Paper expects one.
        std::vector<std::string> want = c.paper ? std::vector<std::string>{paperLabel} : modelLabels;
        EXPECT_EQ(x.CollectNoteHandles(), static_cast<int>(want.size()));
        EXPECT_EQ(Listed(x), want);
        // The referenced drawing's named data was only looked up.
        AcDbDictionary* dict = ArxDbgUtils::openNamedDictionaryEntry(kNamedDataDictionary, x.xrefDatabase);
        // The dictionary exists only where Attach wrote an id. For NoId its absence proves that
        // looking the id up did not create it.
        EXPECT_EQ(dict != nullptr, c.dwgDBID != nullptr);
        if (dict) {
            dict->close();
        }
    }
    EXPECT_EQ(FileText(file), before) << "the referenced drawing is never written";
}

TEST_F(XRefHandlerTest, OrdinaryBlocksAndOtherEntitiesHaveNoReference)
{
    DrawingBuilder b(curDb());
    std::string block = DrawingBuilder::Handle(b.Insert(b.Block("PLAIN")));
    std::string line = DrawingBuilder::Handle(b.Line());
    XRefHandler ordinary(curDb(), block.c_str());
    // A block that is no external reference is not an error: the status is eOk, the database stays
    // null and collecting gives 0.
    EXPECT_EQ(ordinary.status, Acad::eOk);
    EXPECT_EQ(ordinary.xrefDatabase, nullptr);
    EXPECT_EQ(ordinary.CollectNoteHandles(), 0);
    XRefHandler notBlock(curDb(), line.c_str());
    EXPECT_EQ(static_cast<int>(notBlock.status), 2);
    vt::testing::UiScript ui;
    // The expected message box is scripted first, because the constructor itself shows it for a
    // handle that is not in the drawing.
    ui.messageBox("XRefHandler : Line #131", IDOK);
    XRefHandler unknown(curDb(), "FFFFF");
    EXPECT_EQ(unknown.status, Acad::eInvalidInput);
}

} // namespace
