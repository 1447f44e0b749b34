// DocumentState_test.cpp: the change queue filled by the database reactor and handed to the
// drawing's interface, the keynote drop, and the per-document lists following the host's
// documents; over the CAD host run in the test process.
#include "plugin/DocumentState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>

#include "cad/AcadUtils/ArxDbgUtils.h"
#include "cad/CadAppServices.h"
#include "cad/NamedData.h"
#include "coordination/CCadFactory.h"
#include "cad/tests/DrawingBuilder.h"
#include "platform/host/EndSignals.h"
#include "plugin/AsdkDbReactor.h"
#include "plugin/tests/ShellHost.h"
#include "testing/TempDir.h"

namespace {

using Strings = std::vector<std::string>;

class ChangeQueue : public ShellHost {
protected:
    std::string H(AcDbObjectId id) { return DrawingBuilder::Handle(id); }
    // Processes the queue; the text printed meanwhile.
    std::string Process(int* left = nullptr)
    {
        vt::host::CurrentImpl()->print("|");
        host.takeTranscript();
        int n = app->ProcessChangeQueue();
        if (left)
            *left = n;
        return host.takeTranscript();
    }
    // The lines printed, without the blank line of the command prompt posted again.
    static std::string Messages(const std::string& said)
    {
        std::string out, line;
        for (char ch : said + "\n") {
            if (ch != '\n') {
                line += ch;
                continue;
            }
            if (!line.empty() && line != "|")
                out += (out.empty() ? "" : "\n") + line;
            line.clear();
        }
        return out;
    }
    // The entity's posted mark, -1 without one.
    int Posted(AcDbObjectId id)
    {
        AcDbEntity* e = nullptr;
        EXPECT_EQ(acdbOpenAcDbEntity(e, id, AcDb::kForRead), Acad::eOk);
        ArxDbgAppXdata xdata(kXdataAppName, Db());
        xdata.readFromObject(e);
        e->close();
        int value = 0;
        return xdata.getShortByTag(XdataTag::kPosted, value, false) ? value : -1;
    }
    void Modify(AcDbObjectId id)
    {
        DocLock lock(Db());
        AcDbEntity* e = nullptr;
        ASSERT_EQ(acdbOpenAcDbEntity(e, id, AcDb::kForWrite), Acad::eOk);
        e->setColorIndex(3);
        e->close();
    }
    void Erase(AcDbObjectId id, bool erasing)
    {
        DocLock lock(Db());
        AcDbEntity* e = nullptr;
        ASSERT_EQ(acdbOpenAcDbEntity(e, id, AcDb::kForWrite, true), Acad::eOk);
        e->erase(erasing);
        e->close();
    }
};

TEST_F(ChangeQueue, EachNotificationIsQueuedWithItsAction)
{
    DrawingBuilder b(Db());
    AcDbObjectId line = b.Line();
    Modify(line);
    Erase(line, true);
    Erase(line, false);
    const std::string h = H(line);
    EXPECT_EQ(Queue(), (Strings{h + ":0", h + ":1", h + ":2", h + ":3"}));
}

// The plug-in's own writes are not the user's: nothing is queued while tracking is
// suspended, and an inner resume does not end an outer suspension.
TEST_F(ChangeQueue, NothingIsQueuedWhileSuspendedAlsoWhenNested)
{
    DrawingBuilder b(Db());
    app->SuspendChangeTracking();
    {
        ChangeTrackingPause inner;
    }
    b.Line();
    EXPECT_TRUE(Queue().empty());
    app->ResumeChangeTracking();
    AcDbObjectId line = b.Line();
    EXPECT_EQ(Queue(), (Strings{H(line) + ":0"}));
}

TEST_F(ChangeQueue, ProcessingWithTheInterfaceOffDropsTheQueue)
{
    Record()->m_on = 0;
    DrawingBuilder(Db()).Line();
    int left = -1;
    Process(&left);
    EXPECT_EQ(left, 0);
    EXPECT_TRUE(Queue().empty());
    EXPECT_TRUE(log.empty());
}

TEST_F(ChangeQueue, AppendedEntitiesOfOneMapShareANewPage)
{
    RecordingInterface* iface = Record();
    iface->m_on = 1;
    DrawingBuilder b(Db());
    AcDbObjectId door = b.Block("DOOR"), window = b.Block("WINDOW");
    AcDbObjectId d1 = b.Insert(door), d2 = b.Insert(door), w1 = b.Insert(window);
    Modify(d1);
    int left = -1;
    std::string said = Process(&left);
    EXPECT_EQ(left, 3) << "the modification of an appended door is dropped";
    EXPECT_EQ(log, (Strings{"Add " + H(d1) + " 1", "Add " + H(d2) + " 0", "Add " + H(w1) + " 1"}));
    EXPECT_EQ(Messages(said), "") << "nothing was assigned";
    EXPECT_TRUE(Queue().empty());
    EXPECT_EQ(app->m_lastMapId, "");
    EXPECT_TRUE(app->commandEventsEnabled);
}

struct ProcessCase {
    const char* id;
    int action;          // what happens to the door
    int addResult;
    bool assigned;
    Strings calls;       // with %s for the door's handle
    std::string printed; // with %s for the door's handle
    int posted;          // the door's posted mark afterwards (-1: none)
};

TEST_F(ChangeQueue, EachEntryReachesTheInterfaceAndIsReported)
{
    const ProcessCase cases[] = {
        {"added and assigned", 0, 1, true, {"Add %s 1"}, "QRV Worksheet item Added for DOOR/%s", 1},
        {"added, not assigned", 0, 1, false, {"Add %s 1"}, "", -1},
        {"not taken", 0, 0, false, {"Add %s 1"}, "No map found for DOOR/%s", -1},
        {"changed", 1, 1, false, {"Chg %s"}, "QRV Worksheet item modified for DOOR/%s", -1},
        {"change not taken", 1, 0, false, {"Chg %s"}, "", -1},
        {"erased", 2, 1, false, {"Dlt %s"}, "", -1},
        {"unerased", 3, 1, false, {"UnDlt %s"}, "", -1},
    };
    AcDbObjectId door = DrawingBuilder(Db()).Block("DOOR");
    for (const ProcessCase& c : cases) {
        SCOPED_TRACE(c.id);
        log.clear();
        app->m_drawings.Remove("Drawing1.dwg");
        RecordingInterface* iface = Record();
        iface->m_on = 1;
        iface->addResult = iface->chgResult = c.addResult;
        DrawingBuilder b(Db());
        AcDbObjectId d = b.Insert(door);
        const std::string h = H(d);
        if (c.assigned)
            iface->assigned.insert(h);
        if (c.action != 0)
            app->ClearChangeQueue();
        if (c.action == 1)
            Modify(d);
        if (c.action >= 2)
            Erase(d, true);
        if (c.action == 3) {
            app->ClearChangeQueue();
            Erase(d, false);
        }
        std::string said = Process();
        Strings expected;
        for (std::string call : c.calls)
            expected.push_back(call.replace(call.find("%s"), 2, h));
        EXPECT_EQ(log, expected);
        std::string printed = c.printed;
        if (printed.find("%s") != std::string::npos)
            printed.replace(printed.find("%s"), 2, h);
        EXPECT_EQ(Messages(said), printed);
        if (c.action < 2) {
            EXPECT_EQ(Posted(d), c.posted);
        }
        EXPECT_TRUE(Queue().empty()) << "what the shell writes back is not queued";
    }
}

// A stop asked during a post (Ctrl-C at the program's terminal here; a shut-down is taken the
// same way) is taken before the next door: the doors posted so far are whole (handed over and
// marked posted), the others stay queued, and the next post takes them.
TEST_F(ChangeQueue, AStopDuringAPostLeavesTheRestQueuedForTheNextPost)
{
    RecordingInterface* iface = Record();
    iface->m_on = 1;
    DrawingBuilder b(Db());
    AcDbObjectId door = b.Block("DOOR");
    std::vector<AcDbObjectId> doors;
    for (int i = 0; i < 5; ++i) {
        doors.push_back(b.Insert(door));
        iface->assigned.insert(H(doors.back()));
    }
    ASSERT_TRUE(vt::host::InstallEndSignals(true));
    int adds = 0;
    iface->whileAdding = [&] {
        if (++adds == 2)
            ::raise(SIGINT); // while the second door is handed over
    };
    int left = -1;
    const std::string said = Process(&left);
    const bool interrupted = vt::host::TakeInterrupt();
    vt::host::RestoreEndSignals();
    EXPECT_TRUE(interrupted);
    EXPECT_EQ(log, (Strings{"Add " + H(doors[0]) + " 1", "Add " + H(doors[1]) + " 0"}));
    EXPECT_NE(said.find("*Cancel* 2 of 5 changes posted"), std::string::npos) << said;
    for (size_t i = 0; i < doors.size(); ++i)
        EXPECT_EQ(Posted(doors[i]), i < 2 ? 1 : -1) << i;
    EXPECT_EQ(Queue().size(), 3u);

    iface->whileAdding = nullptr;
    log.clear();
    Process();
    EXPECT_EQ(log, (Strings{"Add " + H(doors[2]) + " 1", "Add " + H(doors[3]) + " 0", "Add " + H(doors[4]) + " 0"}));
    for (AcDbObjectId d : doors)
        EXPECT_EQ(Posted(d), 1);
    EXPECT_TRUE(Queue().empty());
}

TEST_F(ChangeQueue, AKeynoteLabelGetsANewPageOfItsOwn)
{
    RecordingInterface* iface = Record();
    iface->m_on = 1;
    DrawingBuilder b(Db());
    AcDbObjectId taken = b.Label("K1", "Door");
    std::string said = Process();
    EXPECT_EQ(log, (Strings{"AddNewPage " + H(taken)}));
    EXPECT_NE(said.find("\nQRV KeyNote added for Worksheet - "), std::string::npos) << said;
    EXPECT_EQ(Posted(taken), 1);
    log.clear();
    iface->newPageResult = 0;
    AcDbObjectId refused = b.Label("K2", "Window");
    said = Process();
    EXPECT_EQ(log, (Strings{"AddNewPage " + H(refused)}));
    EXPECT_NE(said.find("\nNo map found for "), std::string::npos) << said;
    EXPECT_EQ(Posted(refused), -1);
    EXPECT_TRUE(Queue().empty());
}

// The interface writes values back while it takes an entity (the factory suspends tracking for
// that itself); marking the entity posted afterwards is still the plug-in's own write.
TEST_F(ChangeQueue, AnInnerSuspensionDuringProcessingDoesNotLetThePostedMarkBeQueued)
{
    RecordingInterface* iface = Record();
    iface->m_on = 1;
    iface->whileAdding = [] { ChangeTrackingPause writingValues; };
    DrawingBuilder b(Db());
    AcDbObjectId d = b.Insert(b.Block("DOOR"));
    iface->assigned.insert(H(d));
    Process();
    EXPECT_EQ(Posted(d), 1);
    EXPECT_TRUE(Queue().empty());
}

// An attached external reference that the interface does not take is reported to it with its
// drawing's id after the whole batch, once, and only when that drawing holds keynote labels.
TEST_F(ChangeQueue, AnAttachedReferenceWithLabelsIsReportedOnceAfterTheBatch)
{
    vt::testing::TempDir dir;
    auto write = [&](const char* name, int labels) {
        const std::string file = dir.path() + "/" + name + ".dwg";
        AcDbDatabase other(true, true);
        DrawingBuilder b(&other);
        for (int i = 0; i < labels; ++i)
            b.Label(("K-" + std::to_string(i)).c_str(), "note");
        EXPECT_EQ(WriteNamedData(&other, kQrvDwgDBIDKey, (std::string("ID-") + name).c_str()), 1);
        EXPECT_EQ(other.saveAs(file.c_str()), Acad::eOk);
        return file;
    };
    const std::string labelled = write("labelled", 2), bare = write("bare", 0);
    RecordingInterface* iface = Record();
    iface->m_on = 1;
    iface->addResult = 0;
    DrawingBuilder b(Db());
    app->ClearChangeQueue();
    Run("XATTACH " + labelled + "\n0,0\n");
    const std::string ref = H(vt::host::CurrentSpaceEntities(acDocManager->curDocument()).back());
    Modify(vt::host::CurrentSpaceEntities(acDocManager->curDocument()).back());
    Run("XATTACH " + bare + "\n5,5\n");
    const std::string bareRef = H(vt::host::CurrentSpaceEntities(acDocManager->curDocument()).back());
    AcDbObjectId door = b.Insert(b.Block("DOOR"));
    log.clear();
    std::string said = Process();
    // The drawing's own entries (the referenced labels brought in with the reference are taken
    // as they come), then the one report.
    std::vector<std::string> adds;
    for (const std::string& call : log)
        if (call.rfind("Add ", 0) == 0)
            adds.push_back(call.substr(4, call.find(' ', 4) - 4));
    EXPECT_EQ(adds, (Strings{ref, bareRef, H(door)}));
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), "XRef " + ref + " ID-labelled") << "after the batch";
    EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const std::string& c) { return c.rfind("XRef ", 0) == 0; }), 1)
        << "once, and not for the drawing without labels";
    EXPECT_NE(said.find("No map found for "), std::string::npos) << said;
    EXPECT_TRUE(Queue().empty());
}

struct DropCase {
    const char* id;
    const char* input;    // run in the host
    bool dropped;         // erased and handed to the tree-drop command
    const char* key;      // the drag key and description afterwards
    const char* description;
};

TEST_F(ChangeQueue, OnlyATextDroppedOnTheViewIsAKeynoteDrop)
{
    const DropCase cases[] = {
        {"dropped", "VTDROP 1,1 QRVCLIPTEXT|K7|Door|Frame\n", true, "K7", "Door|Frame"},
        {"no title", "VTDROP 1,1 QRVCLIPTEXT|K8\n", true, "K8", ""},
        {"no key: the last values stay", "VTDROP 1,1 QRVCLIPTEXT||Other\n", true, "LAST", "Last one"},
        {"typed", "MTEXT 0,0 QRVCLIPTEXT|K9|Typed\n", false, "LAST", "Last one"},
        {"prefix not at the start", "VTDROP 1,1 xQRVCLIPTEXT|K9|Door\n", false, "LAST", "Last one"},
    };
    struct LastText : AcDbDatabaseReactor {
        void objectAppended(const AcDbDatabase*, const AcDbObject* obj) override
        {
            if (AcDbMText::cast(obj))
                id = obj->objectId();
        }
        AcDbObjectId id;
    } last;
    Db()->addReactor(&last);
    for (const DropCase& c : cases) {
        SCOPED_TRACE(c.id);
        app->FillDragData("Last one", "LAST", 8);
        app->ClearChangeQueue();
        last.id = AcDbObjectId();
        std::string said = Run(c.input);
        AcDbObject* obj = nullptr;
        ASSERT_EQ(acdbOpenObject(obj, last.id, AcDb::kForRead, true), Acad::eOk);
        const bool erased = obj->isErased();
        obj->close();
        EXPECT_EQ(erased, c.dropped);
        EXPECT_EQ(Queue().empty(), c.dropped) << "a drop is not queued; anything else is";
        EXPECT_EQ(said.find("qrvTreeDrop") != std::string::npos, c.dropped) << said;
        EXPECT_EQ(app->m_dragKey, c.key);
        EXPECT_EQ(app->m_dragDescription, c.description);
    }
    Db()->removeReactor(&last);
}

// Any key and title come back from their drop text; a key and title without "|" or a backslash
// are written as earlier versions wrote them, and what earlier versions wrote (nothing escaped,
// the title running to the end) still reads as it did.
TEST(DropText, AnyKeyAndTitleComeBackAndEarlierTextsStillRead)
{
    struct RoundTrip {
        const char* key;
        const char* title;
        const char* text; // as written
    } trips[] = {
        {"08 71 00 - C1", "Hardware", "QRVCLIPTEXT|08 71 00 - C1|Hardware"},
        {"14|x", "Conveying", "QRVCLIPTEXT|14\\|x|Conveying"},
        {"14", "x|Conveying", "QRVCLIPTEXT|14|x\\|Conveying"},
        {"C:\\notes\\", "\\|", "QRVCLIPTEXT|C:\\\\notes\\\\|\\\\\\|"},
        {"", "", "QRVCLIPTEXT||"},
        {"|", "|", "QRVCLIPTEXT|\\||\\|"},
    };
    for (const RoundTrip& c : trips) {
        SCOPED_TRACE(std::string(c.key) + " / " + c.title);
        const CString text = FormatDropText(c.key, c.title);
        EXPECT_EQ(text.str(), c.text);
        CString key, title;
        ASSERT_TRUE(SplitDropText(text, key, title));
        EXPECT_EQ(key.str(), c.key);
        EXPECT_EQ(title.str(), c.title);
    }
    struct Earlier {
        const char* text;
        const char* key;
        const char* title;
    } earlier[] = {
        {"QRVCLIPTEXT|08 71 00.B2|Hinge set", "08 71 00.B2", "Hinge set"},
        {"QRVCLIPTEXT|14|x|Conveying", "14", "x|Conveying"},
        {"QRVCLIPTEXT|C:\\notes|see C:\\dir\\file", "C:\\notes", "see C:\\dir\\file"},
    };
    for (const Earlier& c : earlier) {
        SCOPED_TRACE(c.text);
        CString key, title;
        ASSERT_TRUE(SplitDropText(c.text, key, title));
        EXPECT_EQ(key.str(), c.key);
        EXPECT_EQ(title.str(), c.title);
    }
}

TEST(DropText, SplitsKeyAndTitle)
{
    struct Case {
        const char* text;
        bool ok;
        const char* key;
        const char* title;
    } cases[] = {{"QRVCLIPTEXT|K|T", true, "K", "T"},      {"QRVCLIPTEXT|K|T|U", true, "K", "T|U"},
                 {"QRVCLIPTEXT|K", true, "K", ""},         {"QRVCLIPTEXT|", true, "", ""},
                 {"QRVCLIPTEXT", false, "", ""},           {" QRVCLIPTEXT|K|T", false, "", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CString key, title;
        EXPECT_EQ(SplitDropText(c.text, key, title), c.ok);
        EXPECT_EQ(key, c.key);
        EXPECT_EQ(title, c.title);
    }
}

} // namespace
