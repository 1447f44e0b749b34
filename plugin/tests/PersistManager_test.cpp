// PersistManager_test.cpp: the persistent reactor that watches keynote labels and their frames:
// attaching it, what it records (closes after a write, copies; not reads; not while
// NoteModified runs), its filing in DWG and DXF, and the NoteModified loop that erases a
// label's frame and draws the frame of its shape.
#include "plugin/PersistManager.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <set>

#include "cad/CDropString.h"
#include "cad/EntityWrapperFactory.h"
#include "cad/tests/DrawingBuilder.h"
#include "cad/tests/DrawingHost.h"
#include "coordination/CCadEntity.h"
#include "platform/arx/AcDbFiler.h"
#include "platform/host/AcApDocManager.h"
#include "plugin/ArxDbgPersistentObjReactor.h"
#include "testing/RecordingAppServices.h"
#include "testing/UiScript.h"

namespace {

// The shell's services as the drawing layer reaches them: the real reactor and label list.
class ShellServices : public vt::testing::RecordingAppServices {
public:
    // The leading :: calls the plug-in's free function. Without it the name would find this
    // override and the call would recurse without end.
    void AttachPersistentReactor(AcDbObjectId id) override { ::AttachPersistentReactor(id); }
    AcDbObjectIdArray& ModifiedNoteIds() override { return ::ModifiedNoteIds; }
};

// The list of recorded ids and the InNoteModified flag are globals that outlive a test, so they
// are reset both before and after each one. A test that fails halfway then leaves nothing for the
// next.
class PersistManagerTest : public DrawingHost {
protected:
    void SetUp() override
    {
        // ObjectARX must know a custom class before its objects can be made or read back as that
        // class, so this precedes the base set-up.
        ArxDbgPersistentObjReactor::rxInit();
        ModifiedNoteIds.removeAll();
        InNoteModified = false;
        DrawingHost::SetUp();
    }
    void TearDown() override
    {
        // There is a current document to ask only while the host runs. Commands that recorded
        // closes have queued are dropped here, before the base teardown.
        if (host.running())
            cur()->vtPending().clear();
        ModifiedNoteIds.removeAll();
        InNoteModified = false;
        DrawingHost::TearDown();
    }
    // What NoteModified does with the recorded ids: newest first, then the flag cleared.
    void RunNoteModified()
    {
        // Changing a drawing from outside a command needs the document lock. It is held over the
        // whole loop, since each id may erase one entity and append another.
        DocLock lock(curDb());
        // The loop walks a copy, and the global list is emptied first. Anything recorded during
        // the loop therefore stays behind in the global list, where a test can see it, and cannot
        // shift the indexes.
        AcDbObjectIdArray ids = ModifiedNoteIds;
        ModifiedNoteIds.removeAll();
        // With ids {a, b}, b is handled before a. An empty list starts at -1 and the body does not
        // run.
        for (int i = ids.length() - 1; i >= 0; --i)
            ProcessNoteModified(ids[i]);
        InNoteModified = false;
    }
    AcDbObjectId Id(const std::string& handle) { return DrawingBuilder(curDb()).Id(handle); }
    std::string Tag(AcDbObjectId id, int tag) { return DrawingBuilder(curDb()).Tag(id, tag); }
    // A label with a circle frame drawn through the shell's services.
    AcDbObjectId FramedLabel(const char* keynote)
    {
        DrawingBuilder b(curDb());
        AcDbObjectId label = b.Label(keynote, "ABCDEFGHIJ");
        DocLock lock(curDb());
        // Drawing the circle stores its handle in the label's tag 3, which is how callers reach
        // the frame afterwards. A failed draw is reported, but the label is still returned.
        EXPECT_TRUE(DrawNoteCircle(curDb(), DrawingBuilder::Handle(label).c_str()));
        return label;
    }
    // Opens for write and closes without changing anything, because the write-open and its close
    // are what the reactor reacts to. On a failed open, the ASSERT leaves only this helper, and
    // the calling test goes on.
    void Touch(AcDbObjectId id)
    {
        DocLock lock(curDb());
        AcDbObject* o = nullptr;
        ASSERT_EQ(acdbOpenObject(o, id, AcDb::kForWrite), Acad::eOk);
        o->close();
    }
    int LiveEntities()
    {
        // Counts through the database's own table, so entities in every space and block are
        // included and nothing is opened or closed on the way. The cast leaves out objects that
        // are not entities, such as block table records.
        int n = 0;
        for (const auto& e : curDb()->vtStubs())
            n += e.second->obj && AcDbEntity::cast(e.second->obj) && !e.second->obj->isErased();
        return n;
    }
    // The handles of the drawing's objects that are not erased.
    std::set<uint64_t> LiveObjects()
    {
        // The set keeps the handles in ascending order, which std::set_difference requires of both
        // its inputs.
        std::set<uint64_t> handles;
        for (const auto& e : curDb()->vtStubs())
            if (e.second->obj && !e.second->obj->isErased())
                handles.insert(e.first);
        return handles;
    }
    std::vector<AcDbObjectId> Attached()
    {
        std::vector<AcDbObjectId> ids;
        ArxDbgPersistentObjReactor* r = nullptr;
        // Passing false looks the reactor up without making one, so a test must have attached
        // something first. If the open fails, r stays null and the result is empty.
        EXPECT_EQ(acdbOpenObject(r, GetPersistentReactor(curDb(), false), AcDb::kForRead), Acad::eOk);
        if (r) {
            for (const AcDbObjectId& id : r->AttachedIds())
                ids.push_back(id);
            r->close();
        }
        return ids;
    }
    std::vector<AcDbObjectId> Recorded() { return {ModifiedNoteIds.begin(), ModifiedNoteIds.end()}; }

    ShellServices app;
    vt::testing::UiScript ui;
};

TEST_F(PersistManagerTest, SecondAttachWarnsAndKeepsOneReference)
{
    // No reactor exists until the first attach, and asking with false does not create it.
    EXPECT_TRUE(GetPersistentReactor(curDb(), false).isNull());
    DrawingBuilder b(curDb());
    AcDbObjectId label = b.Label("K-1", "text");
    AttachPersistentReactor(label);
    AcDbObjectId reactor = GetPersistentReactor(curDb(), false);
    ASSERT_FALSE(reactor.isNull());
    // The answer has to be scripted before the second attach, because the message box comes up
    // inside that call.
    ui.messageBox("That object already has the reactor attached.", IDOK);
    AttachPersistentReactor(label);
    AcDbObject* o = nullptr;
    ASSERT_EQ(acdbOpenObject(o, label, AcDb::kForRead), Acad::eOk);
    // The link is held on both sides: the label lists the reactor, and the reactor lists the
    // label. A repeated attach must add to neither, so each side is checked for exactly one entry.
    EXPECT_TRUE(HasPersistentReactor(o, reactor));
    EXPECT_EQ(o->persistentReactorIds().size(), 1u);
    o->close();
    EXPECT_EQ(Attached(), std::vector<AcDbObjectId>{label});
    EXPECT_EQ(GetPersistentReactor(curDb(), true), reactor) << "one reactor per drawing";
}

TEST_F(PersistManagerTest, WatchedLabelStillRecordsItsClosesAfterSaveAndReopenAndReadingRecordsNothing)
{
    AcDbObjectId label = FramedLabel("K-1");
    AttachPersistentReactor(label);
    // Object ids belong to the open database and do not survive the reopening, while handles are
    // filed with the drawing. Both handles are taken now and turned into new ids afterwards.
    std::string labelHandle = DrawingBuilder::Handle(label);
    std::string frameHandle = Tag(label, 3);
    SaveAndReopen(tmp.file("watched.dwg"));
    ModifiedNoteIds.removeAll();
    label = Id(labelHandle);
    // Reading a label (as the wrapper factory and the label test do) records nothing.
    EXPECT_TRUE(IsKeynoteLabel(curDb(), labelHandle.c_str()));
    // The caller owns the wrapper the factory returns, so it is deleted at once.
    delete EntityWrapperFactory(labelHandle.c_str(), curDb(), true);
    EXPECT_TRUE(Recorded().empty());
    Touch(label);
    // The test attaches only the label by name, yet a close of its frame is expected in the list
    // as well, after the label's.
    Touch(Id(frameHandle));
    EXPECT_EQ(Recorded(), (std::vector<AcDbObjectId>{label, Id(frameHandle)}));
    ASSERT_FALSE(cur()->vtPending().empty());
    // The newline at the end acts as Enter, so the queued text runs the command without further
    // input.
    EXPECT_EQ(cur()->vtPending().back().text, "_NoteModified\n");
}

TEST_F(PersistManagerTest, CopyOfAWatchedLabelIsWatchedAndRecordedAndGetsAFrameOfItsOwn)
{
    AcDbObjectId label = FramedLabel("K-1");
    AttachPersistentReactor(label);
    AcDbObjectId frame = Id(Tag(label, 3));
    // Drawing and attaching may already have recorded closes and queued commands. Both are emptied
    // so that what follows comes from COPY alone.
    ModifiedNoteIds.removeAll();
    cur()->vtPending().clear();
    // The input selects the label by its handle, ends the selection with the empty line, then
    // gives the base point 0,0 and the second point 50,0.
    run("COPY\n#" + DrawingBuilder::Handle(label) + "\n\n0,0\n50,0\n");
    std::vector<AcDbObjectId> recorded = Recorded();
    ASSERT_FALSE(recorded.empty());
    // Only the first entry is taken as the copy, since COPY may record more than one id. The
    // checks below confirm that it is a label and not the original.
    AcDbObjectId copy = recorded.front();
    EXPECT_NE(copy, label);
    EXPECT_TRUE(IsKeynoteLabelId(curDb(), copy));
    std::vector<AcDbObjectId> attached = Attached();
    EXPECT_NE(std::find(attached.begin(), attached.end(), copy), attached.end()) << "the copy is watched";
    ModifiedNoteIds.removeAll();
    // Being recorded by COPY does not prove that later changes are seen, so the copy is closed
    // once more with the list empty.
    Touch(copy);
    EXPECT_EQ(Recorded(), std::vector<AcDbObjectId>{copy});
    // The loop keeps the original's frame (it names the original) and frames the copy.
    RunNoteModified();
    EXPECT_FALSE(frame.isErased());
    // The copy's tag 3 came over from the original and named the original's frame, so a different
    // id here shows that the loop replaced it.
    AcDbObjectId copyFrame = Id(Tag(copy, 3));
    EXPECT_NE(copyFrame, frame);
    // The two sides name each other: tag 3 of a label holds its frame's handle, and tag 0 of a
    // frame holds its label's handle.
    EXPECT_EQ(Tag(copyFrame, 0), DrawingBuilder::Handle(copy));
}

TEST_F(PersistManagerTest, ErasedIdsAreDroppedWhenAnIdIsAddedAndGoneFromTheSavedFile)
{
    DrawingBuilder b(curDb());
    AcDbObjectId first = b.Line(), second = b.Line(), third = b.Line();
    std::string secondHandle = DrawingBuilder::Handle(second);
    AttachPersistentReactor(first);
    AttachPersistentReactor(second);
    {
        DocLock lock(curDb());
        AcDbObject* o = nullptr;
        ASSERT_EQ(acdbOpenObject(o, first, AcDb::kForWrite), Acad::eOk);
        o->erase();
        o->close();
    }
    // Erasing the first line does not by itself shorten the list. This attach drops it, so {first,
    // second} becomes {second, third}.
    AttachPersistentReactor(third);
    EXPECT_EQ(Attached(), (std::vector<AcDbObjectId>{second, third}));
    {
        DocLock lock(curDb());
        AcDbObject* o = nullptr;
        ASSERT_EQ(acdbOpenObject(o, third, AcDb::kForWrite), Acad::eOk);
        o->erase();
        o->close();
    }
    // The third line was erased after the last attach, so no later addition could drop it. Its
    // absence after reopening therefore comes from the filing.
    SaveAndReopen(tmp.file("erased.dwg"));
    EXPECT_EQ(Attached(), std::vector<AcDbObjectId>{Id(secondHandle)});
}

TEST_F(PersistManagerTest, DwgFilingKeepsTheListAndRefusesALaterVersion)
{
    DrawingBuilder b(curDb());
    AcDbObjectId a = b.Line(), c = b.Line();
    ArxDbgPersistentObjReactor source;
    source.AddAttachedId(a);
    source.AddAttachedId(c);
    AcDbDwgFiler filer;
    ASSERT_EQ(source.dwgOutFields(&filer), Acad::eOk);
    // Reading starts from the filer's current position, which is at the end after writing.
    filer.rewind();
    ArxDbgPersistentObjReactor copy;
    ASSERT_EQ(copy.dwgInFields(&filer), Acad::eOk);
    EXPECT_EQ(std::vector<AcDbObjectId>(copy.AttachedIds().begin(), copy.AttachedIds().end()),
              (std::vector<AcDbObjectId>{a, c}));

    // Each case writes the fields by hand in filing order: a 16-bit version, a 32-bit count, then
    // that many soft pointers. Version 0 shows that this layout is readable, so the refusals of 1
    // and 7 are due to the version alone. In ObjectARX, eMakeMeProxy has the object kept as a
    // proxy.
    struct Case {
        int16_t version;
        Acad::ErrorStatus expected;
    } cases[] = {{0, Acad::eOk}, {1, Acad::eMakeMeProxy}, {7, Acad::eMakeMeProxy}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.version);
        AcDbDwgFiler later;
        later.writeInt16(k.version);
        later.writeInt32(1);
        later.writeSoftPointerId(AcDbSoftPointerId(a));
        later.rewind();
        ArxDbgPersistentObjReactor r;
        EXPECT_EQ(r.dwgInFields(&later), k.expected);
    }
}

TEST_F(PersistManagerTest, DxfListIsEndedByAnotherGroupAndSkipsNullIds)
{
    DrawingBuilder b(curDb());
    AcDbObjectId a = b.Line(), c = b.Line(), later = b.Line();
    AcDbDxfFiler filer(curDb());
    auto group = [&](int code, const std::string& text) {
        vt::arx::DxfGroup g;
        g.code = code;
        g.text = text;
        filer.vtAppend(g);
    };
    // The owner uses the same group code as the list entries. Only its place before the class
    // marker tells them apart, so it must not show up among the attached ids.
    group(330, "C"); // the owner
    group(100, "ArxDbgPersistentObjReactor");
    group(330, DrawingBuilder::Handle(a));
    // A zero handle is skipped but does not end the list: the entry after it is still expected.
    group(330, "0");
    group(330, DrawingBuilder::Handle(c));
    // The first group with another code ends the list, so the 330 after it is not taken, although
    // it names a real line.
    group(70, "5");
    group(330, DrawingBuilder::Handle(later));
    ArxDbgPersistentObjReactor r;
    EXPECT_EQ(r.dxfInFields(&filer), Acad::eOk);
    EXPECT_EQ(std::vector<AcDbObjectId>(r.AttachedIds().begin(), r.AttachedIds().end()),
              (std::vector<AcDbObjectId>{a, c}));
    // The reader has to fetch group 70 to see that the list is over, so it must put it back.
    // Reading once more shows that it did.
    resbuf next;
    ASSERT_EQ(filer.readItem(&next), Acad::eOk);
    EXPECT_EQ(next.restype, 70) << "the other group is left for the next reader";

    AcDbDxfFiler out(curDb());
    ASSERT_EQ(r.dxfOutFields(&out), Acad::eOk);
    std::vector<std::string> written;
    bool inClass = false;
    for (const vt::arx::DxfGroup& g : out.groups()) {
        // Groups written before the class marker are not this class's own. Once the marker is
        // seen, inClass stays true, so everything after it is compared, including anything
        // unexpected at the end.
        inClass = inClass || (g.code == 100 && g.text == "ArxDbgPersistentObjReactor");
        if (inClass)
            written.push_back(std::to_string(g.code) + " " + g.text);
    }
    EXPECT_EQ(written, (std::vector<std::string>{"100 ArxDbgPersistentObjReactor", "330 " + DrawingBuilder::Handle(a),
                                                 "330 " + DrawingBuilder::Handle(c)}));
}

TEST_F(PersistManagerTest, FrameNamingAnotherLabelStaysAndTheLabelGetsANewOne)
{
    AcDbObjectId owner = FramedLabel("K-1");
    AcDbObjectId frame = Id(Tag(owner, 3));
    DrawingBuilder b(curDb());
    // This is the state a copied label is in: its tag 3 names a frame whose tag 0 names a
    // different label. It is built by hand so that no reactor or COPY is involved.
    AcDbObjectId other = b.MText("ABCDEFGHIJ", {{1, "K-2"}, {3, Tag(owner, 3).c_str()}, {4, "circle"}});
    ModifiedNoteIds.removeAll();
    ModifiedNoteIds.append(other);
    RunNoteModified();
    EXPECT_FALSE(frame.isErased());
    AcDbObjectId fresh = Id(Tag(other, 3));
    EXPECT_NE(fresh, frame);
    EXPECT_EQ(Tag(fresh, 0), DrawingBuilder::Handle(other));
    EXPECT_TRUE(ModifiedNoteIds.isEmpty()) << "redrawing records nothing";
}

// A label whose tag 3 names something other than its own frame: NoteModified leaves that object
// alone and draws the label a new frame; nothing else in the drawing is erased or added.
TEST_F(PersistManagerTest, AFrameHandleNamingAnythingButTheLabelsFrameErasesNothing)
{
    auto circle = [](AcDbDatabase* db) {
        AcDbCircle* c = new AcDbCircle(AcGePoint3d(0, 0, 0), AcGeVector3d(0, 0, 1), 1.0);
        c->setDatabaseDefaults(db);
        return c;
    };
    // An entity appended to the named block record instead of the current space.
    auto inBlock = [&](AcDbObjectId block, AcDbEntity* e) {
        DocLock lock(curDb());
        AcDbBlockTableRecord* rec = nullptr;
        EXPECT_EQ(acdbOpenObject(rec, block, AcDb::kForWrite), Acad::eOk);
        AcDbObjectId id;
        EXPECT_EQ(rec->appendAcDbEntity(id, e), Acad::eOk);
        // Once appended, the entity belongs to the database and must be closed, not deleted. The
        // entity and the record are both closed before the caller opens the entity again to set
        // its tags.
        e->close();
        rec->close();
        return id;
    };
    // The targets are functions because several need the label's handle, which exists only once
    // the loop has made that case's label.
    struct Case {
        const char* name;
        // Makes the object the label's tag 3 will name; `label` is the label's handle.
        std::function<AcDbObjectId(DrawingBuilder&, const std::string& label)> target;
    } cases[] = {
        {"the label itself", [](DrawingBuilder& b, const std::string& label) { return b.Id(label); }},
        {"another label", [](DrawingBuilder& b, const std::string&) { return b.Label("K-2", "OTHER"); }},
        {"an unrelated circle", [&](DrawingBuilder& b, const std::string&) { return b.Append(circle(b.db)); }},
        {"the frame of another label",
         [&](DrawingBuilder&, const std::string&) { return Id(Tag(FramedLabel("K-2"), XdataTag::kFrameHandle)); }},
        {"a line naming the label",
         [](DrawingBuilder& b, const std::string& label) {
             AcDbObjectId id = b.Line();
             // The owner tag is right here but the type is not, so a matching tag alone must not
             // be enough to have an object erased.
             b.SetTags(id, {{XdataTag::kFrameOwner, label.c_str()}});
             return id;
         }},
        {"a circle naming the label in another block",
         [&](DrawingBuilder& b, const std::string& label) {
             // Type and owner tag both match here, and only the containing block differs. A frame
             // counts as the label's own only in the label's own space.
             AcDbObjectId id = inBlock(b.Block("ELSEWHERE"), circle(b.db));
             b.SetTags(id, {{XdataTag::kFrameOwner, label.c_str()}});
             return id;
         }},
        // Last: before this was mended it erased the whole space, the later cases' entities too.
        {"the model-space record",
         [](DrawingBuilder& b, const std::string&) { return b.db->currentSpaceId(); }},
    };
    {
        DocLock lock(curDb());
        // Made now: the new frame is then the one object a case adds.
        ASSERT_FALSE(GetPersistentReactor(curDb(), true).isNull());
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DrawingBuilder b(curDb());
        AcDbObjectId label = b.MText("ABCDEFGHIJ");
        AcDbObjectId target = c.target(b, DrawingBuilder::Handle(label));
        ASSERT_FALSE(target.isNull());
        // The tags are set after the target is made, because tag 3 has to carry the target's
        // handle.
        b.SetTags(label, {{XdataTag::kKeynoteId, "K-1"},
                          {XdataTag::kFrameHandle, DrawingBuilder::Handle(target).c_str()},
                          {XdataTag::kFrameShape, "circle"}});
        // Taken after the label, its target and the tags are in place, so the difference shows
        // only what the loop did.
        std::set<uint64_t> before = LiveObjects();
        // Building the case may have recorded ids too. Only the label is left in the list, so that
        // no other object is processed.
        ModifiedNoteIds.removeAll();
        ModifiedNoteIds.append(label);
        RunNoteModified();
        EXPECT_FALSE(target.isErased());
        std::set<uint64_t> after = LiveObjects();
        std::vector<uint64_t> gone, added;
        // What was there before and is missing after has been erased, and the reverse has been
        // added. With {10, 11} before and {10, 11, 12} after, gone is empty and added is {12}.
        std::set_difference(before.begin(), before.end(), after.begin(), after.end(), std::back_inserter(gone));
        std::set_difference(after.begin(), after.end(), before.begin(), before.end(), std::back_inserter(added));
        EXPECT_TRUE(gone.empty()) << gone.size() << " objects erased";
        AcDbObjectId fresh = Id(Tag(label, XdataTag::kFrameHandle));
        EXPECT_NE(fresh, target) << "the label gets a frame of its own";
        EXPECT_EQ(added, std::vector<uint64_t>{fresh.handle().value()});
        EXPECT_EQ(Tag(fresh, XdataTag::kFrameOwner), DrawingBuilder::Handle(label));
    }
}

TEST_F(PersistManagerTest, RecordedFrameHasNoEffect)
{
    AcDbObjectId label = FramedLabel("K-1");
    AcDbObjectId frame = Id(Tag(label, 3));
    int before = LiveEntities();
    ModifiedNoteIds.removeAll();
    // A watched frame's closes are recorded like a label's, so a frame's id can reach the loop. It
    // must be passed over there, neither erased nor given a frame.
    ModifiedNoteIds.append(frame);
    RunNoteModified();
    EXPECT_EQ(LiveEntities(), before);
    EXPECT_FALSE(frame.isErased());
    EXPECT_EQ(Id(Tag(label, 3)), frame);
}

TEST_F(PersistManagerTest, ChangingACircleToNoneErasesItAndDrawsNothingWhileTheLabelStillNamesIt)
{
    AcDbObjectId label = FramedLabel("K-1");
    std::string circle = Tag(label, 3);
    int before = LiveEntities();
    ModifiedNoteIds.removeAll();
    // ChangeNoteFrame takes the labels to change from the services' selection, so the label is put
    // there first.
    app.selection.append(label);
    EXPECT_TRUE(ChangeNoteFrame("none"));
    RunNoteModified();
    EXPECT_TRUE(Id(circle).isErased());
    EXPECT_EQ(LiveEntities(), before - 1);
    // Tag 3 still holds the erased circle's handle. A handle there does not prove a live frame, so
    // tag 4 or the object's erased state has to be consulted as well.
    EXPECT_EQ(Tag(label, 3), circle);
    EXPECT_EQ(Tag(label, 4), "none");
}

TEST_F(PersistManagerTest, ChangingTheShapeOfAWatchedLabelLeavesItOneFrameOfTheNewShape)
{
    AcDbObjectId label = FramedLabel("K-1");
    AttachPersistentReactor(label); // watched too: its own close is recorded beside the queued id
    std::string circle = Tag(label, 3);
    int before = LiveEntities();
    ModifiedNoteIds.removeAll();
    app.selection.append(label);
    EXPECT_TRUE(ChangeNoteFrame("rectangle"));
    // The label may be in the list twice, once queued by the change and once recorded at its own
    // close. Handling it again must still leave a single frame.
    RunNoteModified();
    EXPECT_TRUE(Id(circle).isErased());
    EXPECT_EQ(LiveEntities(), before) << "one frame replaces the other";
    AcDbEntity* e = nullptr;
    ASSERT_EQ(acdbOpenAcDbEntity(e, Id(Tag(label, 3)), AcDb::kForRead), Acad::eOk);
    // The type tells the shapes apart: a rectangle is drawn as a polyline, while the frame it
    // replaces was a circle.
    EXPECT_TRUE(AcDbPolyline::cast(e));
    e->close();
}

// A label outside the current space (in paper space while model space is current, or in a
// block) has its frame drawn where it is: changed again and again it keeps exactly one frame,
// beside it in its own space.
TEST_F(PersistManagerTest, ALabelOutsideTheCurrentSpaceKeepsOneFrameInItsOwnSpace)
{
    // The live frames that name the label as theirs.
    auto framesOf = [&](AcDbObjectId label) {
        // The search covers the whole database and not just the label's space, so a frame left
        // behind or drawn in the wrong space is found too.
        std::vector<AcDbObjectId> frames;
        const std::string handle = DrawingBuilder::Handle(label);
        for (const auto& e : curDb()->vtStubs()) {
            AcDbObject* o = e.second->obj;
            if (!o || o->isErased() || !AcDbEntity::cast(o) || o->objectId() == label)
                continue;
            if (Tag(o->objectId(), XdataTag::kFrameOwner) == handle)
                frames.push_back(o->objectId());
        }
        return frames;
    };
    auto ownerOf = [](AcDbObjectId id) {
        AcDbObject* o = nullptr;
        EXPECT_EQ(acdbOpenObject(o, id, AcDb::kForRead), Acad::eOk);
        // The owner is read while the object is open. If the open failed, the null id is returned.
        AcDbObjectId owner = o ? o->ownerId() : AcDbObjectId::kNull;
        if (o)
            o->close();
        return owner;
    };
    struct Case {
        const char* name;
        std::function<AcDbObjectId()> label; // a label with its frame, model space current after
    } cases[] = {
        {"paper space",
         [&] {
             {
                 // With tile mode off, viewport 1 is paper space itself and not model space seen
                 // through a viewport. The lock's scope ends before FramedLabel takes its own.
                 DocLock lock(curDb());
                 EXPECT_EQ(curDb()->setTilemode(false), Acad::eOk);
                 EXPECT_EQ(curDb()->setCvport(1), Acad::eOk);
             }
             EXPECT_EQ(curDb()->currentSpaceId(), curDb()->paperSpaceId());
             AcDbObjectId label = FramedLabel("K-1");
             DocLock lock(curDb());
             // The label was made while paper space was current. Switching back to model space is
             // what puts it outside the current space.
             EXPECT_EQ(curDb()->setTilemode(true), Acad::eOk);
             return label;
         }},
        {"a block",
         [&] {
             DrawingBuilder b(curDb());
             AcDbObjectId block = b.Block("LABELS");
             AcDbObjectId label;
             {
                 DocLock lock(curDb());
                 AcDbBlockTableRecord* rec = nullptr;
                 EXPECT_EQ(acdbOpenObject(rec, block, AcDb::kForWrite), Acad::eOk);
                 AcDbMText* text = new AcDbMText();
                 text->setContents("ABCDEFGHIJ");
                 EXPECT_EQ(rec->appendAcDbEntity(label, text), Acad::eOk);
                 text->close();
                 rec->close();
             }
             // A zero handle and the shape "none" describe a label without a frame, so the circle
             // drawn next is its first.
             b.SetTags(label, {{XdataTag::kKeynoteId, "K-2"}, {XdataTag::kKeynoteText, "ABCDEFGHIJ"},
                               {XdataTag::kFrameHandle, "0000"}, {XdataTag::kFrameShape, "none"}});
             DocLock lock(curDb());
             EXPECT_TRUE(DrawNoteCircle(curDb(), DrawingBuilder::Handle(label).c_str()));
             return label;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AcDbObjectId label = c.label();
        ASSERT_FALSE(label.isNull());
        const AcDbObjectId space = ownerOf(label);
        ASSERT_NE(space, curDb()->currentSpaceId());
        ASSERT_EQ(framesOf(label).size(), 1u);
        EXPECT_EQ(ownerOf(framesOf(label)[0]), space) << "drawn in the label's space";
        // The label starts with a circle, so each of the three steps changes the shape and the
        // last returns to a circle. If a step missed the old frame because it lies outside the
        // current space, two frames would be counted.
        for (const char* shape : {"rectangle", "hexagon", "circle"}) {
            SCOPED_TRACE(shape);
            ModifiedNoteIds.removeAll();
            // The services object lasts for the whole test, so labels selected in earlier rounds
            // would otherwise be changed again.
            app.selection.removeAll();
            app.selection.append(label);
            EXPECT_TRUE(ChangeNoteFrame(shape));
            RunNoteModified();
            const std::vector<AcDbObjectId> frames = framesOf(label);
            ASSERT_EQ(frames.size(), 1u);
            EXPECT_EQ(ownerOf(frames[0]), space);
            // The one live frame must also be the one the label names, since tag 3 could still
            // hold the handle of an erased frame.
            EXPECT_EQ(frames[0], Id(Tag(label, XdataTag::kFrameHandle)));
            EXPECT_EQ(Tag(label, XdataTag::kFrameShape), shape);
        }
    }
}

} // namespace
