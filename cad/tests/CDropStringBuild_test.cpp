// CDropStringBuild_test.cpp: the keynote-label builders run against prompts answered by the
// test: an MText label at the picked point, a leader label, a keynote given to a picked
// entity, and a cancelled prompt that makes nothing and leaves the command-events flag as it
// was.
#include "cad/CDropString.h"

#include "cad/tests/DrawingBuilder.h"
#include "cad/tests/DrawingHost.h"
#include "platform/arx/AcDbBlockTableRecord.h"
#include "testing/RecordingAppServices.h"
#include "testing/UiScript.h"

namespace {

using vt::win32::CommandPromptKind;

// The class name and the command-events flag of every entity appended to the drawing.
class AppendWatch : public AcDbDatabaseReactor {
public:
    // Runs while the append is being reported, so it captures the flag as the builder has it at
    // that moment, not as it stands once the builder has returned. The order of the vector is the
    // order of the appends.
    void objectAppended(const AcDbDatabase*, const AcDbObject* obj) override
    {
        // The cast drops database objects that are no entities, such as dictionaries, so the list
        // holds drawn things only. An entry reads like "AcDbLeader off".
        if (AcDbEntity::cast(obj))
            seen.push_back(std::string(obj->isA()->name()) + (CadAppServicesGet()->commandEventsEnabled ? " on" : " off"));
    }
    std::vector<std::string> seen;
};

// Answers are queued in the scripted UI first, then a builder runs and asks its prompts, then the
// drawing is read back through the helpers. Each helper closes what it opens, so a test can open
// the same object afterwards.
class DropNoteTest : public DrawingHost {
protected:
    // Counts by stepping the iterator without opening an entity, so it also works while entities
    // are open. The iterator belongs to the caller and is deleted here.
    int ModelSpaceCount()
    {
        AcDbBlockTableRecord* ms = nullptr;
        EXPECT_EQ(acdbOpenObject(ms, curDb()->modelSpaceId(), AcDb::kForRead), Acad::eOk);
        int n = 0;
        AcDbBlockTableRecordIterator* it = nullptr;
        ms->newIterator(it);
        for (; !it->done(); it->step())
            ++n;
        delete it;
        ms->close();
        return n;
    }
    // The tags (0 to 10 and 101) present in the entity's data of the plug-in, and their texts.
    std::map<int, std::string> Tags(AcDbObjectId id)
    {
        // A tag that holds neither a string nor a short gets no entry, so comparing the whole map
        // also proves that the other probed tags are absent. An entity without the plug-in's data
        // gives an empty map.
        std::map<int, std::string> tags;
        AcDbEntity* e = nullptr;
        EXPECT_EQ(acdbOpenAcDbEntity(e, id, AcDb::kForRead), Acad::eOk);
        std::unique_ptr<ArxDbgAppXdata> xdata = ReadAppXdata(e, curDb());
        for (int tag : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 101}) {
            CString text;
            int number = 0;
            // The string is tried first; a short is turned into text, so a stored 1 appears as
            // "1".
            if (xdata && xdata->getStringByTag(tag, text, false))
                tags[tag] = text.GetString();
            else if (xdata && xdata->getShortByTag(tag, number, false))
                tags[tag] = std::to_string(number);
        }
        e->close();
        return tags;
    }
    // The conversion goes through the current drawing, so a handle that names nothing there fails
    // the expectation.
    AcDbObjectId IdOf(const CString& handle)
    {
        AcDbObjectId id;
        EXPECT_EQ(ArxDbgUtils::handleTextToObjectId(curDb(), handle, id, false), Acad::eOk);
        return id;
    }

    vt::testing::RecordingAppServices app;
    vt::testing::UiScript ui;
};

// The test takes no document lock of its own around this builder, unlike the leader and assignment
// tests.
TEST_F(DropNoteTest, MTextLabelIsDroppedAtThePickedPointWithoutFrame)
{
    ui.commandPrompt(CommandPromptKind::Point, "Select MTEXT location:", "3,4");
    CString handle;
    ASSERT_TRUE(DropNoteMText("08 14 16", "Flush wood door", handle));
    AcDbObjectId id = IdOf(handle);
    AcDbMText* text = nullptr;
    ASSERT_EQ(acdbOpenObject(text, id, AcDb::kForRead), Acad::eOk);
    // The prompt answer "3,4" has no third coordinate, so the label lies at z 0.
    EXPECT_EQ(text->location(), AcGePoint3d(3, 4, 0));
    EXPECT_EQ(text->attachment(), AcDbMText::kBottomLeft);
    EXPECT_STREQ(text->contentsConst(), "Flush wood door");
    text->close();
    // Tag 3 "0000" with tag 4 "none" is how a label without a frame is stored; drawing a frame
    // replaces both.
    EXPECT_EQ(Tags(id), (std::map<int, std::string>{{1, "08 14 16"}, {2, "Flush wood door"}, {3, "0000"}, {4, "none"}}));
}

TEST_F(DropNoteTest, LeaderLabelTakesItsHeightFromTheDimensionScaleAndIsTheLeadersAnnotation)
{
    {
        // The dimension settings are changed under a lock that ends with this block, before the
        // watch is added, so the watch sees only what the builder does.
        DocLock lock(curDb());
        curDb()->setDimtxt(0.25);
        curDb()->setDimscale(48);
    }
    ui.commandPrompt(CommandPromptKind::Point, "Leader Start:", "1,1");
    ui.commandPrompt(CommandPromptKind::Point, "To Point:", "10,6");
    AppendWatch watch;
    curDb()->addReactor(&watch);
    {
        DocLock lock(curDb());
        ASSERT_TRUE(DropNoteLeader("09 91 00", "Paint"));
    }
    curDb()->removeReactor(&watch);
    // The label is appended as the user's new entity, the leader with command events off.
    EXPECT_EQ(watch.seen, (std::vector<std::string>{"AcDbMText on", "AcDbLeader off"}));
    // Command events were off while the leader was appended, so this shows that the builder turned
    // them back on.
    EXPECT_TRUE(app.commandEventsEnabled);

    AcDbLeader* leader = nullptr;
    AcDbMText* text = nullptr;
    AcDbBlockTableRecord* ms = nullptr;
    ASSERT_EQ(acdbOpenObject(ms, curDb()->modelSpaceId(), AcDb::kForRead), Acad::eOk);
    AcDbBlockTableRecordIterator* it = nullptr;
    ms->newIterator(it);
    // The first leader and the first MText stay open for the checks below; every other entity is
    // closed at once. The casts return the same object under another type, so closing the leader
    // or text later closes what the iterator opened.
    for (; !it->done(); it->step()) {
        AcDbEntity* e = nullptr;
        it->getEntity(e, AcDb::kForRead);
        if (!leader && AcDbLeader::cast(e))
            leader = AcDbLeader::cast(e);
        else if (!text && AcDbMText::cast(e))
            text = AcDbMText::cast(e);
        else
            e->close();
    }
    delete it;
    ms->close();
    ASSERT_TRUE(leader && text);
    EXPECT_EQ(leader->numVertices(), 2);
    EXPECT_EQ(leader->vertexAt(0), AcGePoint3d(1, 1, 0));
    EXPECT_EQ(leader->vertexAt(1), AcGePoint3d(10, 6, 0));
    // The leader must refer to the very label made with it, not just end beside it.
    EXPECT_EQ(leader->annotationObjId(), text->objectId());
    // Text height 0.25 times scale 48 gives a label 12 units high.
    EXPECT_DOUBLE_EQ(text->textHeight(), 0.25 * 48);
    EXPECT_EQ(text->attachment(), AcDbMText::kMiddleLeft);
    // The label sits on the leader's last vertex and is attached at its middle left, so the text
    // starts where the leader ends.
    EXPECT_EQ(text->location(), AcGePoint3d(10, 6, 0));
    // The id is copied while the text is open, because Tags opens the label itself after the
    // close.
    AcDbObjectId textId = text->objectId();
    leader->close();
    text->close();
    EXPECT_EQ(Tags(textId), (std::map<int, std::string>{{1, "09 91 00"}, {2, "Paint"}, {3, "0000"}, {4, "none"}}));
}

TEST_F(DropNoteTest, CancelledPromptMakesNothingAndLeavesTheFlagAsItWas)
{
    DrawingBuilder b(curDb());
    b.Line();
    struct Case {
        const char* name;
        // A row that starts with the flag off tells restoring the old value apart from simply
        // switching it on.
        bool flagBefore;
        // The two "leader end" rows answer the first point and cancel the second, so the builder
        // is left halfway, with one point already picked.
        std::function<void(vt::testing::UiScript&)> script;
        std::function<bool()> build;
    } cases[] = {
        {"mtext", true,
         [](vt::testing::UiScript& s) { s.cancelCommandPrompt(CommandPromptKind::Point, "Select MTEXT location:"); },
         [] {
             CString h;
             return DropNoteMText("K", "T", h);
         }},
        {"leader start", true,
         [](vt::testing::UiScript& s) { s.cancelCommandPrompt(CommandPromptKind::Point, "Leader Start:"); },
         [] { return DropNoteLeader("K", "T"); }},
        {"leader end, flag off before", false,
         [](vt::testing::UiScript& s) {
             s.commandPrompt(CommandPromptKind::Point, "Leader Start:", "0,0");
             s.cancelCommandPrompt(CommandPromptKind::Point, "To Point:");
         },
         [] { return DropNoteLeader("K", "T"); }},
        {"leader end", true,
         [](vt::testing::UiScript& s) {
             s.commandPrompt(CommandPromptKind::Point, "Leader Start:", "0,0");
             s.cancelCommandPrompt(CommandPromptKind::Point, "To Point:");
         },
         [] { return DropNoteLeader("K", "T"); }},
        {"assign", true,
         [](vt::testing::UiScript& s) { s.cancelCommandPrompt(CommandPromptKind::Entity, "Select entity to assign"); },
         [] {
             CString h;
             return AssignNoteToEntity("K", "T", h);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The answers have to be queued before build runs, since the prompts are asked inside it.
        c.script(ui);
        app.commandEventsEnabled = c.flagBefore;
        // Counted afresh for each row, so a stray entity is blamed on the row that made it.
        int before = ModelSpaceCount();
        DocLock lock(curDb());
        EXPECT_FALSE(c.build());
        EXPECT_EQ(ModelSpaceCount(), before);
        EXPECT_EQ(app.commandEventsEnabled, c.flagBefore);
    }
}

TEST_F(DropNoteTest, AssigningAKeynoteReplacesTheEntitysOtherDataWithTagsOneToFour)
{
    DrawingBuilder b(curDb());
    AcDbObjectId line = b.Line();
    // Tags 7 and 9 are not among the four written by the assignment, so their absence afterwards
    // shows that the old data is replaced, not merged.
    b.SetTags(line, {{1, "OLD"}, {2, "old"}, {7, "Yes"}, {9, "kept?"}});
    // The scripted pick names the entity by its handle behind a "#".
    ui.commandPrompt(CommandPromptKind::Entity, "Select entity to assign", "#" + DrawingBuilder::Handle(line));
    CString handle;
    {
        DocLock lock(curDb());
        ASSERT_TRUE(AssignNoteToEntity("06 10 00", "Rough carpentry", handle));
    }
    // The handle returned is that of the picked line: the assignment marks an existing entity and
    // makes no label text.
    EXPECT_STREQ(handle, DrawingBuilder::Handle(line).c_str());
    EXPECT_EQ(Tags(line), (std::map<int, std::string>{{1, "06 10 00"}, {2, "Rough carpentry"}, {3, "0000"}, {4, "none"}}));
    // Carrying a keynote is enough to count as a label; the entity need not be an MText.
    EXPECT_TRUE(IsKeynoteLabelId(curDb(), line));
}

} // namespace
