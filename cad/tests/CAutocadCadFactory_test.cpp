// CAutocadCadFactory_test.cpp: the host's factory of one drawing: open drawings found by path
// without case, closed drawings read and written back only when changed (through a temporary
// drawing beside them, never over a drawing changed on disk meanwhile; at once by Store, which
// says whether the file holds the changes), unreadable drawings,
// values written into entities, entity strings read, picking, showing, panes and printing, and
// the drawing registry as the maker of factories.
#include "cad/CAutocadCadFactory.h"

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "cad/CAcadDwgMgr.h"
#include "cad/NamedData.h"
#include "cad/QRVNonEntDataObject.h"
#include "cad/XdataTags.h"
#include "cad/XqrvAcDbStringObject.h"
#include "cad/tests/DrawingBuilder.h"
#include "cad/tests/DrawingHost.h"
#include "platform/arx/DrawingFile.h"
#include "platform/host/EndSignals.h"
#include "platform/win32/path_map.h"
#include "testing/RecordingAppServices.h"
#include "testing/UiScript.h"

namespace fs = std::filesystem;

namespace {

using Kind = vt::win32::CommandPromptKind;

// Binary mode keeps the line ends as they are on disk, so two texts compare byte for byte. A file
// that cannot be opened gives an empty text.
std::string FileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The drawing text without the APPID table's record of `app`.
std::string WithoutAppId(const std::string& dxf, const std::string& app)
{
    // The drawing text is DXF: pairs of lines, a group code and then its value. Splitting at the
    // line feed leaves a carriage return on the line, so untouched lines are copied back as they
    // were.
    std::vector<std::string> lines;
    std::istringstream in(dxf);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    auto value = [&](size_t i) {
        // Group codes may be padded and lines may end in a carriage return, so both are trimmed
        // for comparing only; "  0" compares as "0". A blank line becomes an empty text.
        std::string v = lines[i];
        v.erase(0, v.find_first_not_of(" \r"));
        v.erase(v.find_last_not_of(" \r") + 1);
        return v;
    };
    std::string out;
    size_t i = 0;
    // The index moves by whole pairs and so stays on a group code; a value that happens to be "0"
    // is not taken for the start of a record.
    while (i + 1 < lines.size()) {
        // Code 0 with the value APPID starts a record of the table. The table's own header carries
        // APPID under code 2, so it does not match.
        if (value(i) == "0" && value(i + 1) == "APPID") {
            // Runs over the record's pairs up to the next code 0, which starts whatever follows,
            // and looks for the application's name under code 2.
            size_t end = i + 2;
            bool named = false;
            for (; end + 1 < lines.size() && value(end) != "0"; end += 2)
                named = named || (value(end) == "2" && value(end + 1) == app);
            // The named record is left out by jumping to its end. Another application's record
            // falls through: its first pair is copied here and the rest on the next turns.
            if (named) {
                i = end;
                continue;
            }
        }
        out += lines[i] + "\n" + lines[i + 1] + "\n";
        i += 2;
    }
    // With an odd number of lines one is left without a partner; it is copied too, so that nothing
    // but the record goes missing.
    for (; i < lines.size(); ++i)
        out += lines[i] + "\n";
    return out;
}

// Reads everything the data manager reads of an entity: its names and every property's value.
void ReadEveryValue(CCadEntity* e)
{
    // The answers are dropped and the text is reused: the caller only wants the reading done, to
    // see afterwards whether it changed the drawing.
    CString text;
    e->GetMapId(text);
    e->GetInstanceId(text);
    e->GetCadInfo(text);
    std::unique_ptr<CCadIterProp> props(e->NewIterProp());
    // An entity may give no property iterator, hence the test for null before HasNext.
    while (props && props->HasNext()) {
        CString name, display;
        int type = 0;
        props->GetNext(name, &display, &type);
        e->GetPropValue(name, text);
    }
}

// Fixture for factories of open and closed drawings. WriteDrawing puts a drawing into the
// temporary folder and Leftovers looks there for drawings a write-back left behind, so a test can
// check both the file and its surroundings once a factory is gone.
class FactoryTest : public DrawingHost {
protected:
    void SetUp() override
    {
        DrawingHost::SetUp();
        // Registers the class of the named data objects, which has to be known before a drawing
        // holding them is filled or read.
        QRVNonEntDataObject::rxInit();
    }
    // A closed drawing with a label and a block with one attribute; remembers their handles.
    std::string WriteDrawing(const char* name)
    {
        std::string path = tmp.path() + "/" + name;
        // A database of its own, with the default contents and tied to no document. It is gone
        // when the function returns, so the tests meet a drawing nobody holds open.
        AcDbDatabase db(true, true);
        DrawingBuilder b(&db);
        label = DrawingBuilder::Handle(b.Label("K-1", "closed label"));
        block = DrawingBuilder::Handle(b.Insert(b.Block("DOOR"), {{"WIDTH", "900"}}));
        line = DrawingBuilder::Handle(b.Line());
        // EXPECT and not ASSERT, because a fatal assertion can only stand in a function that
        // returns void.
        EXPECT_EQ(db.saveAs(path.c_str()), Acad::eOk);
        return path;
    }
    // The names in the temporary folder beginning with "qrv".
    std::vector<std::string> Leftovers()
    {
        // Temporary drawings of a write-back are known by the beginning of their names; the rfind
        // from position 0 matches there only, so "Closed.dwg" is not listed.
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(tmp.path()))
            if (e.path().filename().string().rfind("qrv", 0) == 0) names.push_back(e.path().filename().string());
        return names;
    }
    // Handles of the drawing written last; each WriteDrawing replaces them. Handles are stored in
    // the file, so they still name the same entities after it is read again.
    std::string label, block, line;
    vt::testing::RecordingAppServices app;
};

TEST_F(FactoryTest, ADrawingOpenInTheHostIsUsedWhateverTheLetterCase)
{
    std::string path = WriteDrawing("Plan.dwg");
    std::string t = run("OPEN\n" + path + "\n");
    std::string opened;
    // The host tells a Windows path, so it is mapped back before it is compared with the path on
    // disk.
    ASSERT_TRUE(vt::win32::MapWindowsPath(cur()->fileName(), opened)) << t;
    ASSERT_EQ(opened, path) << t;
    std::string before = FileText(path);
    CString upper(cur()->fileName());
    upper.MakeUpper();
    {
        // The factory lives in a block of its own so that its deletion, the moment a closed
        // drawing would be written back, is over before the file is compared.
        CAutocadCadFactory f(upper);
        EXPECT_EQ(f.Database(), curDb());
        EXPECT_FALSE(f.ReadByMe());
        CString name;
        EXPECT_TRUE(f.GetName(name));
        EXPECT_STREQ(name, cur()->fileName());
        // A real change, without which the unchanged file below would prove nothing.
        EXPECT_EQ(f.DataSet("key", "value"), 1);
    }
    EXPECT_EQ(FileText(path), before) << "an open drawing is saved by the user, not the factory";
    EXPECT_TRUE(Leftovers().empty());
}

// Reading leaves a closed drawing as it was, also one whose entities carry the plug-in's
// extended data without the drawing registering its application name (a drawing from another
// tool): reading registers nothing.
TEST_F(FactoryTest, AClosedDrawingOnlyReadIsLeftUntouched)
{
    struct Case {
        const char* name;
        bool unregistered; // the application's record taken out of the file
    } cases[] = {{"the application registered", false}, {"the application not registered", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = WriteDrawing("Closed.dwg");
        if (c.unregistered) {
            std::string text = WithoutAppId(FileText(path), kXdataAppName);
            ASSERT_NE(text, FileText(path)) << "the record was found";
            std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
        }
        // Taken after the record may have been cut out, so the comparison is with the file the
        // factory actually reads.
        std::string before = FileText(path);
        // The time is kept as well as the text, since a rewrite with the same bytes would pass the
        // text comparison.
        fs::file_time_type time = fs::last_write_time(path);
        {
            CAutocadCadFactory f(path.c_str());
            ASSERT_NE(f.Database(), nullptr);
            EXPECT_TRUE(f.ReadByMe());
            // The starting text shows that a GetName answering FALSE leaves its argument alone.
            CString name("unchanged"), value;
            EXPECT_FALSE(f.GetName(name));
            EXPECT_STREQ(name, "unchanged");
            std::unique_ptr<CCadEntity> e(f.EntityFromHandle(label.c_str()));
            ASSERT_NE(e, nullptr);
            EXPECT_TRUE(e->GetPropValue("Visible Value", value));
            EXPECT_STREQ(value, "closed label");
            e.reset();
            // The drawing has no such entry, and asking for it must not create one, or the file
            // would be written at the deletion.
            EXPECT_EQ(f.DataGet(kQrvDwgDBIDKey, value), 0);
            std::unique_ptr<CCadIterEntAll> it(f.NewIterEntAll());
            std::vector<std::string> listed;
            while (it->HasNext()) {
                std::unique_ptr<CCadEntity> next(it->GetNext());
                CString h;
                next->GetHandle(h);
                listed.push_back(h.GetString());
                // Reads each listed entity in full, so that a property whose reading alters the
                // drawing shows up as a changed file.
                ReadEveryValue(next.get());
            }
            // Last made comes first. The line, made after both, is missing because no wrapper
            // accepts it.
            EXPECT_EQ(listed, (std::vector<std::string>{block, label})) << "the drawing's own entities";
        }
        EXPECT_EQ(FileText(path), before);
        EXPECT_EQ(fs::last_write_time(path), time);
        EXPECT_TRUE(Leftovers().empty());
    }
}

TEST_F(FactoryTest, AChangedClosedDrawingIsWrittenBackAndReadsBack)
{
    std::string path = WriteDrawing("Closed.dwg");
    {
        CAutocadCadFactory f(path.c_str());
        // Two kinds of change go into one write-back: a named value of the drawing here and an
        // attribute of a block below.
        EXPECT_EQ(f.DataSet(kQrvDwgDBIDKey, "P1-D3"), 1);
        CStringArray handles;
        handles.Add(block.c_str());
        CCadPropUpdArray updates;
        // The attribute's tag is WIDTH; the update finds it without regard to case.
        updates.Add(new CCadPropUpd("D1", "width", "1200", CAD_UPD_WRITE));
        // The path is the factory's own, so the values belong in the database it already holds.
        // Writing them through a second factory would change the file under this one.
        EXPECT_EQ(f.SetEntityValues(handles, updates, path.c_str()), CAD_SETVAL_WRITTEN);
        // The array holds plain pointers made with new, which the caller has to free.
        CadPropUpdArrayFree(updates);
    }
    // The factory's deletion at the end of the block has written the file; only now can a new
    // factory read the changes from disk.
    EXPECT_TRUE(Leftovers().empty());
    CAutocadCadFactory again(path.c_str());
    CString id, width;
    EXPECT_EQ(again.DataGet(kQrvDwgDBIDKey, id), 1);
    EXPECT_STREQ(id, "P1-D3");
    std::unique_ptr<CCadEntity> e(again.EntityFromHandle(block.c_str()));
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(e->GetPropValue("WIDTH", width));
    EXPECT_STREQ(width, "1200");
}

// A stop asked of the host (a signal that ends it, a Ctrl-C) is asked of its documents' reads and
// saves and its own commands, never of a drawing the data manager reads and writes back beside
// them: a closed drawing read and changed while the stop is pending is read whole and written
// back whole, the change in its file and no temporary drawing left.
TEST_F(FactoryTest, AStopAskedOfTheHostLetsASideReadAndWriteBackFinish)
{
    std::string path = WriteDrawing("Closed.dwg");
    // Must come before the raise: without a handler, SIGINT would end the test program.
    ASSERT_TRUE(vt::host::InstallEndSignals(true));
    ::raise(SIGINT); // a Ctrl-C: the host is asked to stop
    // Makes sure the stop is pending; otherwise the rest would pass without testing anything.
    ASSERT_TRUE(vt::host::StopRequested());
    std::string out = printed([&] {
        CAutocadCadFactory f(path.c_str());
        // A failed ASSERT leaves only the lambda, so the pending stop and the signal handlers are
        // still cleaned up below.
        ASSERT_NE(f.Database(), nullptr) << "the read ran whole";
        EXPECT_EQ(f.DataSet(kQrvDwgDBIDKey, "P1-D3"), 1);
        EXPECT_TRUE(f.Store()) << "the write-back ran whole";
    });
    // The stop is taken back and the handlers are restored before the file is read again, so that
    // neither reaches the checks below or later tests.
    vt::host::TakeInterrupt();
    vt::host::RestoreEndSignals();
    EXPECT_EQ(out.find("ERROR"), std::string::npos) << out;
    EXPECT_TRUE(Leftovers().empty());
    CAutocadCadFactory again(path.c_str());
    CString id;
    EXPECT_EQ(again.DataGet(kQrvDwgDBIDKey, id), 1) << "the write-back is in the file";
    EXPECT_STREQ(id, "P1-D3");
}

// Store writes a changed closed drawing back at once and says whether its file holds the
// changes: a write-back that fails (a full disk, the file changed on disk meanwhile) answers
// FALSE with the reason on the command line and the file as it was, and the factory's deletion
// does not write it again; a drawing that could not be read answers FALSE; a change made after
// a Store is written at the deletion.
TEST_F(FactoryTest, StoreSaysWhetherTheFileHoldsTheChanges)
{
    struct Case {
        const char* name;
        bool fullDisk, changedOnDisk, unreadable;
        const char* said; // on the command line by Store
    } cases[] = {
        {"written", false, false, false, ""},
        {"a full disk", true, false, false, "\nERROR: Unable to save database ["},
        {"the file changed on disk meanwhile", false, true, false, "] changed since it was read - changes kept in ["},
        {"an unreadable drawing", false, false, true, "\nERROR: could not read drawing database ["},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = WriteDrawing("Closed.dwg");
        if (c.unreadable) std::ofstream(path, std::ios::trunc) << "not a drawing\n";
        // The case of the file changed on disk leaves its kept drawing behind on purpose; clearing
        // the folder makes each case independent of the ones before it.
        for (const std::string& name : Leftovers()) fs::remove(tmp.path() + "/" + name);
        // Declared outside the lambda so that the factory outlives Store and its deletion can be
        // watched separately.
        std::unique_ptr<CAutocadCadFactory> f;
        // Starts as TRUE, so a FALSE can only have come from Store.
        BOOL stored = TRUE;
        std::string before;
        const std::string said = printed([&] {
            f = std::make_unique<CAutocadCadFactory>(path.c_str());
            // The result is not checked, because the unreadable case has no database and refuses
            // the value.
            f->DataSet(kQrvDwgDBIDKey, "P1-D3");
            // The order matters: after the factory has read the file and before Store, so that the
            // write-back meets a file other than the one it read.
            if (c.changedOnDisk) std::ofstream(path, std::ios::app) << "999\nEOF\n"; // someone else's save
            // Taken after the other save, so a refused write-back is checked against that content
            // and not against the file first written.
            before = FileText(path);
            // The table of system calls is global to the process. It is copied before a case may
            // replace its write, and put back right after Store so that later saves work again.
            const vt::arx::DrawingSaveCalls calls = vt::arx::SaveCalls();
            if (c.fullDisk)
                vt::arx::SaveCalls().write = [](int, const void*, size_t) -> ssize_t {
                    // Answers as the system's write does on a full disk: -1, with the reason in
                    // errno.
                    errno = ENOSPC;
                    return -1;
                };
            stored = f->Store();
            vt::arx::SaveCalls() = calls;
        });
        const bool written = !c.fullDisk && !c.changedOnDisk && !c.unreadable;
        EXPECT_EQ(stored, written ? TRUE : FALSE);
        if (*c.said) {
            EXPECT_NE(said.find(c.said), std::string::npos) << said;
        } else {
            // A successful Store says nothing at all.
            EXPECT_EQ(said, "");
        }
        if (!written) {
            EXPECT_EQ(FileText(path), before) << "the file is as it was";
            // Deletes the factory while the command line is captured: a second attempt would fail
            // again and print its reason again.
            EXPECT_EQ(printed([&] { f.reset(); }), "") << "the deletion does not try again";
            EXPECT_EQ(FileText(path), before);
            continue;
        }
        EXPECT_TRUE(Leftovers().empty());
        {
            // Read through a second factory while the first still lives, so the change must have
            // reached the file by Store and not by a deletion.
            CAutocadCadFactory read(path.c_str());
            CString id;
            EXPECT_EQ(read.DataGet(kQrvDwgDBIDKey, id), 1) << "the file holds the change";
            EXPECT_STREQ(id, "P1-D3");
        }
        const fs::file_time_type time = fs::last_write_time(path);
        // With nothing changed since the last Store the answer is TRUE, and the unchanged file
        // time shows that no second write took place.
        EXPECT_TRUE(f->Store()) << "nothing more to write";
        EXPECT_EQ(fs::last_write_time(path), time);
        // Marks the drawing changed again after a Store; the deletion on the next line has to
        // notice it.
        f->DataSet("later", "yes");
        f.reset();
        CAutocadCadFactory again(path.c_str());
        CString later;
        EXPECT_EQ(again.DataGet("later", later), 1) << "a change after the Store is written at the deletion";
    }
}

TEST_F(FactoryTest, ADrawingChangedOnDiskMeanwhileIsNotOverwritten)
{
    std::string path = WriteDrawing("Closed.dwg");
    // Held by pointer so that the test chooses the moment of deletion, after the other save and
    // with the output captured.
    auto f = std::make_unique<CAutocadCadFactory>(path.c_str());
    EXPECT_EQ(f->DataSet("key", "mine"), 1);
    {
        std::ofstream out(path, std::ios::app);
        out << "999\nEOF\n"; // someone else's save
    }
    // The text with the other save in it, which has to survive the deletion.
    std::string theirs = FileText(path);
    std::string out = printed([&] { f.reset(); });
    std::vector<std::string> kept = Leftovers();
    // Fatal, because the first name is used below.
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_NE(out.find("\nERROR: drawing ["), std::string::npos) << out;
    EXPECT_NE(out.find("] changed since it was read - changes kept in ["), std::string::npos) << out;
    EXPECT_NE(out.find(kept[0]), std::string::npos) << out;
    EXPECT_EQ(FileText(path), theirs);
    // The kept file is a complete drawing that a factory can open, so the user's change can be
    // recovered from it.
    CAutocadCadFactory keptDrawing((tmp.path() + "/" + kept[0]).c_str());
    CString value;
    EXPECT_EQ(keptDrawing.DataGet("key", value), 1);
    EXPECT_STREQ(value, "mine");
}

TEST_F(FactoryTest, AnUnreadableDrawingAnswersNothingAndIsNamedOnlyWhenItExists)
{
    std::string garbage = tmp.path() + "/Garbage.dwg";
    {
        std::ofstream out(garbage);
        out << "not a drawing\n";
    }
    struct Case {
        const char* name;
        std::string path;
        bool named;
    } cases[] = {{"damaged file", garbage, true}, {"missing file", tmp.path() + "/Missing.dwg", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CAutocadCadFactory> f;
        std::string out = printed([&] { f = std::make_unique<CAutocadCadFactory>(c.path.c_str()); });
        // Both sides are truth values: the message has to stand at the very start of the output
        // for the damaged file and must not stand there for the missing one.
        EXPECT_EQ(out.find("\nERROR: could not read drawing database [" + c.path + "] - ") == 0, c.named) << out;
        if (!c.named) {
            EXPECT_EQ(out, "");
        }
        EXPECT_EQ(f->Database(), nullptr);
        CString value;
        CStringArray handles;
        handles.Add(label.c_str());
        // Without a database each request answers null or 0 instead of failing, so callers can go
        // on using a factory whose drawing was not read.
        EXPECT_EQ(f->GetName(value), 0);
        EXPECT_EQ(f->EntityFromHandle(label.c_str()), nullptr);
        EXPECT_EQ(f->SelectEntity("x"), nullptr);
        EXPECT_EQ(f->NewIterData(), nullptr);
        EXPECT_EQ(f->NewIterEntAll(), nullptr);
        EXPECT_EQ(f->NewIterEntSel("x"), nullptr);
        EXPECT_EQ(f->DataGet(kQrvDwgDBIDKey, value), 0);
        EXPECT_EQ(f->DataSet("k", "v"), 0);
        EXPECT_EQ(f->DataDelete("k"), 0);
        EXPECT_EQ(f->SetEntityString(nullptr, "x"), 0);
        // There is nothing to write back, so the deletion is silent too; the damaged file is
        // compared with its old content below.
        EXPECT_EQ(printed([&] { f.reset(); }), "");
    }
    EXPECT_EQ(FileText(garbage), "not a drawing\n");
    EXPECT_TRUE(Leftovers().empty());
}

TEST_F(FactoryTest, ValuesAreWrittenOnlyIntoEntitiesThatTakeThem)
{
    DrawingBuilder b(curDb());
    std::string myLabel = DrawingBuilder::Handle(b.Label("K-1", "old"));
    std::string myLine = DrawingBuilder::Handle(b.Line());
    // No name means the drawing that is current in the host.
    CAutocadCadFactory f(nullptr);
    EXPECT_EQ(f.Database(), curDb());
    struct Case {
        const char* name;
        std::vector<std::string> handles;
        const char* property;
        int result;
        int state;
    } cases[] = {
        {"empty list", {}, "Visible Value", CAD_SETVAL_NOTHING, CAD_UPD_WRITE},
        {"entity takes no values", {myLine}, "Visible Value", CAD_SETVAL_NOTHING, CAD_UPD_WRITE},
        {"property not taken", {myLabel}, "Width", CAD_SETVAL_NOTHING, CAD_UPD_WRITE},
        {"accepted", {myLine, myLabel}, "visible value", CAD_SETVAL_WRITTEN, CAD_UPD_WRITTEN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, so the two calls expected below belong to this SetEntityValues
        // alone.
        app.calls.clear();
        CStringArray handles;
        for (const std::string& h : c.handles) handles.Add(h.c_str());
        CCadPropUpdArray updates;
        updates.Add(new CCadPropUpd("D1", c.property, "new", CAD_UPD_WRITE));
        // An update that asks for nothing rides along to show that its state is left as it is,
        // also when its neighbour is written.
        updates.Add(new CCadPropUpd("D2", CAD_UPD_NONE));
        EXPECT_EQ(f.SetEntityValues(handles, updates, nullptr), c.result);
        // The state moves from WRITE to WRITTEN only in the last case. There the line refuses the
        // value and the label takes it: one taker among the handles is enough.
        EXPECT_EQ(updates[0]->state, c.state);
        EXPECT_EQ(updates[1]->state, CAD_UPD_NONE);
        CadPropUpdArrayFree(updates);
        // Change tracking is suspended and resumed as a pair even when the list is empty or
        // nothing is taken; a missing resume would leave it off.
        EXPECT_EQ(app.calls, (std::vector<std::string>{"SuspendChangeTracking", "ResumeChangeTracking"}));
    }
    std::unique_ptr<CCadEntity> e(f.EntityFromHandle(myLabel.c_str()));
    CString value;
    EXPECT_TRUE(e->GetPropValue("Visible Value", value));
    EXPECT_STREQ(value, "new");
}

TEST_F(FactoryTest, ValuesForAnotherDrawingGoThroughAFactoryOfItsOwn)
{
    std::string path = WriteDrawing("Other.dwg");
    CAutocadCadFactory current(nullptr);
    CStringArray handles;
    handles.Add(label.c_str());
    CCadPropUpdArray updates;
    updates.Add(new CCadPropUpd("D1", "Visible Value", "pushed", CAD_UPD_WRITE));
    // The factory belongs to the current drawing, but the handle is one of Other.dwg, named here
    // by its Windows path. The call has to open that drawing, set the value and write it back
    // before it returns.
    EXPECT_EQ(current.SetEntityValues(handles, updates, vt::win32::PosixToWindowsPath(path).c_str()),
              CAD_SETVAL_WRITTEN);
    CadPropUpdArrayFree(updates);
    // Read from disk while the first factory still lives, so the value cannot have waited for that
    // one's deletion.
    CAutocadCadFactory other(path.c_str());
    std::unique_ptr<CCadEntity> e(other.EntityFromHandle(label.c_str()));
    CString value;
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(e->GetPropValue("Visible Value", value));
    EXPECT_STREQ(value, "pushed");
}

// The factory's reader and the plain reader of an entity's string object give one answer: the
// text and 1; nothing found gives 0 (an entity without the object empties the out text, a
// null text leaves it as it was).
TEST_F(FactoryTest, TheFactoryReadsAnEntityStringAsThePlainReaderDoes)
{
    XqrvAcDbStringObject::rxInit();
    struct Case {
        const char* name;
        bool write;
        const char* text; // written when `write`
        int result;
        const char* out;  // the out text after a read that began with "before"
    } cases[] = {
        {"no string object", false, nullptr, 0, ""},
        {"a text", true, "stored", 1, "stored"},
        {"an empty text", true, "", 1, ""},
        {"a null text", true, nullptr, 0, "before"},
    };
    CAutocadCadFactory f(nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new label for each case, so that no string object from an earlier case is found.
        AcDbObjectId id = DrawingBuilder(curDb()).Label("K-1", "text");
        if (c.write) {
            ASSERT_EQ(WriteEntityString(id, c.text), 1);
        }
        // Both readers start from the same text, which tells an emptied result ("") from one left
        // alone ("before").
        CString viaFactory("before"), plain("before");
        {
            std::unique_ptr<CCadEntity> e(f.EntityFromHandle(DrawingBuilder::Handle(id).c_str()));
            ASSERT_NE(e, nullptr);
            EXPECT_EQ(f.GetEntityString(e.get(), viaFactory), c.result);
        }
        EXPECT_STREQ(viaFactory, c.out);
        EXPECT_EQ(ReadEntityString(id, plain), c.result);
        EXPECT_STREQ(plain, c.out);
    }
}

TEST_F(FactoryTest, SelectEntityTakesTheContextPickOrAsksForTheEntity)
{
    DrawingBuilder b(curDb());
    AcDbObjectId labelId = b.Label("K-1", "text");
    std::string myLabel = DrawingBuilder::Handle(labelId);
    std::string myLine = DrawingBuilder::Handle(b.Line());
    CAutocadCadFactory f(nullptr);
    app.pickedIds.append(labelId);
    // An entity already picked in the context is taken without a prompt; none has been scripted at
    // this point.
    std::unique_ptr<CCadEntity> picked(f.SelectEntity("Mapping"));
    ASSERT_NE(picked, nullptr);
    // The pick is used up, so the next SelectEntity has to ask.
    EXPECT_TRUE(app.pickedIds.isEmpty());
    EXPECT_STREQ(app.selectedEntityHandle, myLabel.c_str());
    vt::testing::UiScript ui;
    // The name given by the caller becomes part of the prompt; with a null name, as in the last
    // call, the prompt is just "Select Entity".
    ui.commandPrompt(Kind::Entity, "Select Entity for Mapping", "#" + myLabel);
    std::unique_ptr<CCadEntity> asked(f.SelectEntity("Mapping"));
    EXPECT_NE(asked, nullptr);
    ui.commandPrompt(Kind::Entity, "Select Entity", "#" + myLine);
    ui.messageBox("This entity is not linked to a worksheet", IDOK);
    EXPECT_EQ(f.SelectEntity(nullptr), nullptr);
    // A refused entity also clears the handle remembered from the earlier selection, so the old
    // one does not pass for the new answer.
    EXPECT_STREQ(app.selectedEntityHandle, "");
}

TEST_F(FactoryTest, ShowEntitiesListsFoundOnesAndNamesEachMissingOne)
{
    DrawingBuilder b(curDb());
    AcDbObjectId labelId = b.Label("K-1", "text");
    CAutocadCadFactory f(nullptr);
    CStringArray handles;
    handles.Add(DrawingBuilder::Handle(labelId).c_str());
    handles.Add("FFFFF");
    handles.Add("FFFFE");
    // An old entry is planted in the list: one id at the end shows that ShowEntities replaces the
    // list and does not add to it.
    app.twinkleIds.append(AcDbObjectId());
    vt::testing::UiScript ui;
    ui.messageBox("Entity was not found: FFFFF", IDOK);
    ui.messageBox("Entity was not found: FFFFE", IDOK);
    // TRUE although two of three handles are missing: each of those gets its message, and the one
    // found is still shown.
    EXPECT_TRUE(f.ShowEntities(handles, nullptr));
    ASSERT_EQ(app.twinkleIds.length(), 1);
    EXPECT_EQ(app.twinkleIds[0], labelId);
    ASSERT_FALSE(cur()->vtPending().empty());
    // The showing itself is left to a command queued in the document, so it is still pending when
    // the call returns.
    EXPECT_EQ(cur()->vtPending().back().text, "QRVTwinkle\n");
    CStringArray none;
    EXPECT_FALSE(f.ShowEntities(none, nullptr));
    std::string missing = vt::win32::PosixToWindowsPath(tmp.path() + "/Nowhere.dwg");
    ui.messageBox("Unable to open the drawing " + missing + ", within which these entities reside", IDOK);
    // When the drawing cannot be opened there is one message for the drawing and none for the
    // single handles.
    EXPECT_FALSE(f.ShowEntities(handles, missing.c_str()));
}

TEST_F(FactoryTest, PanesAndCommandLine)
{
    CAutocadCadFactory f(nullptr);
    // Button 0 is not passed on, while 9 and 10 are. The recorded number follows the second
    // argument: TRUE gives 1 and FALSE gives 0.
    f.SetButtonState(0, TRUE, TRUE);
    f.SetButtonState(9, TRUE, FALSE);
    f.SetButtonState(10, FALSE, TRUE);
    EXPECT_EQ(app.calls, (std::vector<std::string>{"SetStatusButtonState 9 1", "SetStatusButtonState 10 0"}));
    // The percent sign comes in through an argument. Were the finished text formatted a second
    // time, "% d" in "100% done" would be read as a conversion.
    EXPECT_EQ(printed([&] { f.Printf("%s, %d entities assigned\n", "100% done", 3); }),
              "100% done, 3 entities assigned\n");
}

// Stands in as the maker before the registry exists. Its address is recognised afterwards, and a
// factory made through it would be null.
CCadFactory* NoFactory(const char*)
{
    return nullptr;
}

TEST_F(FactoryTest, TheRegistryMakesTheFactoriesOfOpenCadFactoryWhileItLives)
{
    std::string opened = WriteDrawing("Open.dwg");
    run("OPEN\n" + opened + "\n");
    std::string path = WriteDrawing("Closed.dwg");
    // Setting a maker returns the one it replaces, kept here to be put back at the end.
    CadFactoryMaker before = CadFactoryMakerSet(&NoFactory);
    {
        // The registry installs its own maker when it is made and gives back the earlier one when
        // it goes, hence the block around its life.
        CAcadDwgMgr mgr;
        std::unique_ptr<CCadFactory> f(OpenCadFactory(path.c_str()));
        // The cast tells the host's factory from any other kind; a null from NoFactory would fail
        // the check below.
        auto* host = dynamic_cast<CAutocadCadFactory*>(f.get());
        ASSERT_NE(host, nullptr);
        EXPECT_TRUE(host->ReadByMe());
        // No name: the file of the working database, here open in the host.
        std::unique_ptr<CCadFactory> current(mgr.CreateFactory(nullptr));
        EXPECT_EQ(dynamic_cast<CAutocadCadFactory*>(current.get())->Database(), curDb());
    }
    // One call does two things: it restores the maker from before the test, and its answer shows
    // that the registry had put NoFactory back.
    EXPECT_EQ(CadFactoryMakerSet(before), &NoFactory) << "the maker found is put back";
}

} // namespace
