// AcDbDatabase_test.cpp: the open protocol, handles, dictionaries, extended data, extension
// dictionaries, reactors, the class registry, filers, deep cloning and extents.
#include "platform/arx/AcDbBlockReference.h"
#include "platform/arx/AcDbBlockTableRecord.h"
#include "platform/arx/AcDbCurve.h"
#include "platform/arx/AcDbDatabase.h"
#include "platform/arx/AcDbDictionary.h"
#include "platform/arx/AcDbFiler.h"
#include "platform/arx/AcDbTable.h"
#include "platform/arx/AcDbText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A custom object as a plug-in writes one: a text and a list of soft pointers.
class TestNoteObject : public AcDbObject {
public:
    ACRX_DECLARE_MEMBERS(TestNoteObject)
    std::string value;
    // Only value and ids go through the filers. The log pointer below is not filed, so an object
    // read from a filer records nothing until a test gives it a log.
    std::vector<AcDbObjectId> ids;
    Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* f) const override
    {
        assertReadEnabled();
        // The parent's fields go first, then text, version, count and ids. A binary filer carries
        // no field names, so dwgInFields must read the same types in this same order.
        AcDbObject::dwgOutFields(f);
        f->writeString(value.c_str());
        f->writeInt16(0);
        f->writeInt32(static_cast<int32_t>(ids.size()));
        for (const AcDbObjectId& id : ids) f->writeSoftPointerId(id);
        return f->filerStatus();
    }
    Acad::ErrorStatus dwgInFields(AcDbDwgFiler* f) override
    {
        assertWriteEnabled();
        AcDbObject::dwgInFields(f);
        CString s;
        int16_t version = 0;
        int32_t n = 0;
        f->readString(s);
        // The version number is read only to move past it; leaving this out would make the count
        // start two bytes early.
        f->readInt16(&version);
        f->readInt32(&n);
        value = s.str();
        // Emptied first so that reading into an object already in use replaces its pointers
        // instead of adding to them.
        ids.clear();
        for (int i = 0; i < n; ++i) {
            AcDbSoftPointerId id;
            f->readSoftPointerId(&id);
            ids.push_back(id);
        }
        return f->filerStatus();
    }
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* f) const override
    {
        AcDbObject::dxfOutFields(f);
        // The 100 marker opens this class's own section, and dxfInFields looks for it before
        // reading. After it come one text in group 300 and one 330 group for each pointer, with no
        // count, so the reader takes pointers until another group turns up.
        f->writeString(100, "TestNoteObject");
        f->writeString(300, value.c_str());
        for (const AcDbObjectId& id : ids) f->writeObjectId(330, id);
        return f->filerStatus();
    }
    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* f) override
    {
        // The parent reads its groups first, which leaves the filer at this class's marker.
        Acad::ErrorStatus es = AcDbObject::dxfInFields(f);
        if (es != Acad::eOk) return es;
        // Without the marker there is nothing of this class to read, so the fields stay as they
        // are and the filer's own status is returned.
        if (!f->atSubclassData("TestNoteObject")) return f->filerStatus();
        resbuf rb;
        if (f->readItem(&rb) != Acad::eOk || rb.restype != 300) {
            f->pushBackItem();
            return Acad::eInvalidDxfCode;
        }
        value = rb.resval.rstring;
        ids.clear();
        while (f->readItem(&rb) == Acad::eOk && rb.restype == 330) {
            AcDbObjectId id;
            // The item carries the pointer as an ads_name, which has to be turned back into an
            // object id.
            acdbGetObjectId(id, rb.resval.rlname);
            ids.push_back(id);
        }
        return Acad::eOk;
    }
    // As a persistent reactor it records what it is told.
    mutable std::vector<std::string>* log = nullptr;
    void copied(const AcDbObject* src, const AcDbObject* copy) override
    {
        // The log is null unless a test sets it, so notes used as plain data stay silent. Handles
        // are logged instead of addresses, which lets a test build the expected text from an
        // object id.
        if (log) log->push_back("copied " + hex(src) + "->" + hex(copy));
    }
    void modified(const AcDbObject* obj) override { if (log) log->push_back("modified " + hex(obj)); }
    void erased(const AcDbObject* obj, bool e) override { if (log) log->push_back(std::string(e ? "erased " : "unerased ") + hex(obj)); }
    void objectClosed(const AcDbObjectId id) override
    {
        char b[32];
        // This callback gets an id, not an object, so the handle is taken from the id without
        // opening anything.
        id.handle().getIntoAsciiBuffer(b, sizeof b);
        if (log) log->push_back(std::string("closed ") + b);
    }
    static std::string hex(const AcDbObject* o)
    {
        char b[32];
        AcDbHandle h;
        o->getAcDbHandle(h);
        h.getIntoAsciiBuffer(b, sizeof b);
        return b;
    }
};
// Ties the class to its parent AcDbObject, the DXF name TESTNOTEOBJECT and the application name
// TestApp, all of which the class registry test checks. The class must be registered through
// rxInit before a test files or opens such an object.
ACRX_DXF_DEFINE_MEMBERS(TestNoteObject, AcDbObject, 25, 76, 0, TESTNOTEOBJECT, TestApp)
// Registered as a plug-in registers its classes when it loads.
const bool registered = (TestNoteObject::rxInit(), true);

// Records what the database itself reports. It has no callback for closing, so "closed" lines can
// appear only in the log of a persistent reactor.
struct RecordingReactor : AcDbDatabaseReactor {
    std::vector<std::string> log;
    void objectAppended(const AcDbDatabase*, const AcDbObject* o) override { log.push_back("appended " + TestNoteObject::hex(o)); }
    void objectModified(const AcDbDatabase*, const AcDbObject* o) override { log.push_back("modified " + TestNoteObject::hex(o)); }
    void objectErased(const AcDbDatabase*, const AcDbObject* o, bool e) override
    {
        log.push_back(std::string(e ? "erased " : "unerased ") + TestNoteObject::hex(o));
    }
};

AcDbObjectId addLine(AcDbDatabase& db, AcGePoint3d a, AcGePoint3d b)
{
    AcDbBlockTable* bt = nullptr;
    EXPECT_EQ(Acad::eOk, db.getBlockTable(bt, AcDb::kForRead));
    AcDbBlockTableRecord* ms = nullptr;
    EXPECT_EQ(Acad::eOk, bt->getAt(ACDB_MODEL_SPACE, ms, AcDb::kForWrite));
    // The table is needed only to find model space and can be closed as soon as the record is
    // open.
    bt->close();
    AcDbLine* line = new AcDbLine(a, b);
    AcDbObjectId id;
    EXPECT_EQ(Acad::eOk, ms->appendAcDbEntity(id, line));
    // Line and model space are both closed before returning, so that the caller can open the new
    // line for writing. An object left open here would make that fail with eWasOpenForWrite.
    line->close();
    ms->close();
    return id;
}

std::string handleText(AcDbObjectId id)
{
    char b[32];
    id.handle().getIntoAsciiBuffer(b, sizeof b);
    return b;
}

} // namespace

TEST(AcDbDatabase, OpenProtocol)
{
    AcDbDatabase db;
    AcDbObjectId id = addLine(db, {0, 0, 0}, {1, 1, 0});
    // Shared by the steps below: the lambdas capture by reference, so an object opened in one step
    // is the one that a later step upgrades, erases or closes.
    AcDbObject *a = nullptr, *b = nullptr;
    // The steps form one sequence and cannot be reordered. For example, the upgrade is refused
    // while both a and b read the line, and succeeds only once b has been closed in the step
    // before it.
    struct Step {
        const char* name;
        Acad::ErrorStatus expected;
        std::function<Acad::ErrorStatus()> run;
    } steps[] = {
        {"first write-open", Acad::eOk, [&] { return acdbOpenObject(a, id, AcDb::kForWrite); }},
        {"second write-open", Acad::eWasOpenForWrite, [&] { return acdbOpenObject(b, id, AcDb::kForWrite); }},
        {"read while written", Acad::eWasOpenForWrite, [&] { return acdbOpenObject(b, id, AcDb::kForRead); }},
        {"downgrade", Acad::eOk, [&] { return a->downgradeOpen(); }},
        {"second reader", Acad::eOk, [&] { return acdbOpenObject(b, id, AcDb::kForRead); }},
        {"upgrade with two readers", Acad::eWasOpenForRead, [&] { return a->upgradeOpen(); }},
        {"write while read", Acad::eWasOpenForRead, [&] { return acdbOpenObject(b, id, AcDb::kForWrite); }},
        {"close second reader", Acad::eOk, [&] { return b->close(); }},
        {"upgrade alone", Acad::eOk, [&] { return a->upgradeOpen(); }},
        {"erase", Acad::eOk, [&] { return a->erase(); }},
        {"close", Acad::eOk, [&] { return a->close(); }},
        {"open erased", Acad::eWasErased, [&] { return acdbOpenObject(b, id, AcDb::kForRead); }},
        {"open erased when asked", Acad::eOk, [&] { return acdbOpenObject(b, id, AcDb::kForRead, true); }},
        {"setter on read-open", Acad::eNotOpenForWrite, [&] { return AcDbLine::cast(b)->setStartPoint({5, 5, 5}); }},
        {"close reader", Acad::eOk, [&] { return b->close(); }},
        {"typed open of wrong class", Acad::eNotThatKindOfClass, [&] {
             AcDbCircle* c = nullptr;
             // The line is erased by now, so erased objects are asked for; otherwise eWasErased
             // could hide the class check this step is after.
             return acdbOpenObject(c, id, AcDb::kForRead, true);
         }},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        // A failed step does not stop the loop, so one wrong status can bring on further failures
        // in the steps that depend on it.
        EXPECT_EQ(s.expected, s.run());
    }
}

TEST(AcDbDatabase, HandlesAreUpperHexAndNeverReused)
{
    AcDbDatabase db;
    AcDbObjectId first = addLine(db, {0, 0, 0}, {1, 0, 0});
    AcDbObject* o = nullptr;
    ASSERT_EQ(Acad::eOk, acdbOpenObject(o, first, AcDb::kForWrite));
    // Erasing the first line before adding the second gives the database its chance to hand the
    // same handle out again; the strict comparison below would catch that.
    o->erase();
    o->close();
    AcDbObjectId second = addLine(db, {0, 0, 0}, {2, 0, 0});
    EXPECT_LT(first.handle(), second.handle());
    std::string h = handleText(second);
    EXPECT_EQ(std::string::npos, h.find_first_not_of("0123456789ABCDEF")) << h;
    AcDbObjectId found;
    // The handle goes through its text form and back, so the lookup also shows that the printed
    // text can be parsed to the same object.
    ASSERT_EQ(Acad::eOk, db.getAcDbObjectId(found, false, AcDbHandle(h.c_str())));
    EXPECT_EQ(second, found);
    // A handle far above those given out in this small drawing, so that no object can match it.
    EXPECT_EQ(Acad::eUnknownHandle, db.getAcDbObjectId(found, false, AcDbHandle("FFFFF")));
}

TEST(AcDbDatabase, DictionaryIteratesSortedAndRemovesWithoutErasing)
{
    AcDbDatabase db;
    AcDbDictionary* nod = nullptr;
    ASSERT_EQ(Acad::eOk, db.getNamedObjectsDictionary(nod, AcDb::kForWrite));
    AcDbDictionary* sub = new AcDbDictionary();
    AcDbObjectId subId;
    ASSERT_EQ(Acad::eOk, nod->setAt("QRV_DICTIONARY", sub, subId));
    nod->close();
    // Added out of order and in mixed case to show the sort. The order is by character code: "C"
    // (67) comes before "a" (97), and "a" before the longer "aa".
    for (const char* key : {"b", "a", "C", "aa"}) {
        TestNoteObject* n = new TestNoteObject();
        n->value = key;
        AcDbObjectId id;
        ASSERT_EQ(Acad::eOk, sub->setAt(key, n, id));
        n->close();
    }
    std::vector<std::string> keys;
    AcDbDictionaryIterator* it = sub->newIterator(AcRx::kDictSorted);
    for (; !it->done(); it->next()) keys.push_back(it->name());
    // The iterator is a new object that belongs to the caller.
    delete it;
    EXPECT_EQ((std::vector<std::string>{"C", "a", "aa", "b"}), keys);
    AcDbObjectId removed;
    ASSERT_EQ(Acad::eOk, sub->remove("a", removed));
    // Removing takes away the entry alone: the key is gone from the dictionary while the object it
    // named still exists, not erased.
    EXPECT_FALSE(removed.isErased());
    EXPECT_FALSE(sub->has("a"));
    EXPECT_EQ(Acad::eKeyNotFound, sub->remove("a"));
    AcDbObject* o = nullptr;
    EXPECT_EQ(Acad::eKeyNotFound, sub->getAt("zz", o, AcDb::kForRead));
    sub->close();
}

TEST(AcDbDatabase, ExtendedDataReplacesPerApplication)
{
    AcDbDatabase db;
    // acdbRegApp takes no database and registers the name in the working one, so db has to be made
    // current first.
    acdbHostApplicationServices()->setWorkingDatabase(&db);
    ASSERT_EQ(RTNORM, acdbRegApp("Tessaplan"));
    ASSERT_EQ(RTNORM, acdbRegApp("Other"));
    AcDbObjectId id = addLine(db, {0, 0, 0}, {1, 0, 0});
    AcDbEntity* e = nullptr;
    ASSERT_EQ(Acad::eOk, acdbOpenObject(e, id, AcDb::kForWrite));
    // Builds a chain from code and text pairs. Code 1070 is parsed into the short; the other codes
    // used here hold texts, the 1002 braces included, and get heap copies that acutRelRb can free.
    auto chain = [](std::vector<std::pair<int, std::string>> items) {
        resbuf* head = nullptr;
        resbuf** tail = &head;
        for (auto& [code, v] : items) {
            resbuf* rb = acutNewRb(code);
            if (code == 1070) rb->resval.rint = static_cast<short>(std::stoi(v));
            else rb->resval.rstring = acutNewString(v.c_str());
            *tail = rb;
            // tail points at the link to fill next, so the first item needs no special case: it
            // starts at head and then moves to each new item's rbnext.
            tail = &rb->rbnext;
        }
        return head;
    };
    // The cases act on the same line one after another, so each count includes what earlier cases
    // left. In the second, five items follow the name, and Other keeps its 1 because the chain
    // does not mention it. In the third, the unknown name refuses the whole chain, so the bare
    // "Other" at its end does not clear that data either.
    struct Case {
        const char* name;
        std::vector<std::pair<int, std::string>> set;
        Acad::ErrorStatus status;
        int tessaplanItems; // items after 1001 of Tessaplan afterwards
        int otherItems;
    } cases[] = {
        {"set both", {{1001, "Tessaplan"}, {1070, "1"}, {1000, "K1"}, {1001, "Other"}, {1000, "x"}}, Acad::eOk, 2, 1},
        {"replace one", {{1001, "TESSAPLAN"}, {1070, "3"}, {1000, "a"}, {1002, "{"}, {1070, "9"}, {1002, "}"}}, Acad::eOk, 5, 1},
        {"unregistered refused", {{1001, "Nobody"}, {1000, "z"}, {1001, "Other"}}, Acad::eRegappIdNotFound, 5, 1},
        {"empty removes", {{1001, "Other"}}, Acad::eOk, 5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resbuf* rb = chain(c.set);
        EXPECT_EQ(c.status, e->setXData(rb));
        // setXData does not take over the chain, whether it accepts or refuses it; the caller
        // frees it.
        acutRelRb(rb);
        auto count = [&](const char* app) {
            resbuf* x = e->xData(app);
            // Starting at -1 leaves out the leading 1001 item: a chain of 1001, 1070 and 1000
            // counts as 2. With no data the loop does not run, and the -1 is reported as 0.
            int n = -1;
            for (resbuf* p = x; p; p = p->rbnext) ++n;
            acutRelRb(x);
            return n < 0 ? 0 : n;
        };
        EXPECT_EQ(c.tessaplanItems, count("Tessaplan"));
        EXPECT_EQ(c.otherItems, count("Other"));
    }
    resbuf* x = e->xData("Tessaplan");
    ASSERT_NE(nullptr, x);
    EXPECT_EQ(1001, x->restype);
    EXPECT_STREQ("Tessaplan", x->resval.rstring); // the name as first set
    // The 3 was set by the second case, so the refused chain of the third has left the data alone.
    EXPECT_EQ(3, x->rbnext->resval.rint);
    acutRelRb(x);
    e->close();
    // db ends with this test, so the global pointer to it must be cleared or later code would use
    // a dead database.
    acdbHostApplicationServices()->setWorkingDatabase(nullptr);
}

TEST(AcDbDatabase, ExtensionDictionaryIsCreatedOnceAndErasedWithItsObject)
{
    AcDbDatabase db;
    AcDbObjectId id = addLine(db, {0, 0, 0}, {1, 0, 0});
    AcDbEntity* e = nullptr;
    ASSERT_EQ(Acad::eOk, acdbOpenObject(e, id, AcDb::kForRead));
    EXPECT_TRUE(e->extensionDictionary().isNull());
    // The line is open for reading here, so creation is refused; the same call succeeds after the
    // upgrade.
    EXPECT_EQ(Acad::eNotOpenForWrite, e->createExtensionDictionary());
    ASSERT_EQ(Acad::eOk, e->upgradeOpen());
    ASSERT_EQ(Acad::eOk, e->createExtensionDictionary());
    EXPECT_EQ(Acad::eAlreadyInDb, e->createExtensionDictionary());
    AcDbObjectId xd = e->extensionDictionary();
    AcDbDictionary* d = nullptr;
    ASSERT_EQ(Acad::eOk, acdbOpenObject(d, xd, AcDb::kForWrite));
    // The dictionary is owned by the line itself, and that ownership is what the erase below
    // follows.
    EXPECT_EQ(id, d->ownerId());
    TestNoteObject* s = new TestNoteObject();
    AcDbObjectId sid;
    ASSERT_EQ(Acad::eOk, d->setAt("XQRV_STRING_SERVICE", s, sid));
    s->close();
    d->close();
    ASSERT_EQ(Acad::eOk, e->erase());
    e->close();
    // Only the line was erased by hand. The erase went on to its dictionary and from there to the
    // note inside, two levels down.
    EXPECT_TRUE(xd.isErased());
    EXPECT_TRUE(sid.isErased());
}

TEST(AcDbDatabase, ReactorsFireOnAppendCloseOfChangesAndErase)
{
    AcDbDatabase db;
    RecordingReactor dbr;
    db.addReactor(&dbr);
    std::vector<std::string> plog;
    // The persistent reactor lives in the named-object dictionary.
    AcDbDictionary* nod = nullptr;
    ASSERT_EQ(Acad::eOk, db.getNamedObjectsDictionary(nod, AcDb::kForWrite));
    TestNoteObject* reactor = new TestNoteObject();
    // The log is attached to the object before it joins the dictionary, and it is the object with
    // this log that later gets the callbacks.
    reactor->log = &plog;
    AcDbObjectId rid;
    ASSERT_EQ(Acad::eOk, nod->setAt("R", reactor, rid));
    reactor->close();
    nod->close();
    // Drops what the setup caused, so that the next comparison sees only the events of adding the
    // line.
    dbr.log.clear();

    AcDbObjectId id = addLine(db, {0, 0, 0}, {1, 0, 0});
    std::string h = handleText(id);
    // The new line is appended; model space, which now lists it, is modified.
    EXPECT_EQ((std::vector<std::string>{"appended " + h, "modified " + handleText(db.modelSpaceId())}), dbr.log);
    dbr.log.clear();

    AcDbLine* l = nullptr;
    ASSERT_EQ(Acad::eOk, acdbOpenObject(l, id, AcDb::kForWrite));
    // Adding a reactor changes the line and would itself be reported, so both logs are cleared
    // once the line is closed.
    l->addPersistentReactor(rid);
    l->close();
    plog.clear();
    dbr.log.clear();

    // Each case lists what the database reactor and the persistent reactor should hear. Closing is
    // told to the persistent one even when nothing changed, while the database reactor hears only
    // of real changes. An erase or unerase takes the place of "modified" and does not come in
    // addition to it.
    struct Case {
        const char* name;
        std::function<void(AcDbLine*)> change;
        std::vector<std::string> db, persistent;
    } cases[] = {
        {"write-open without change", [](AcDbLine*) {}, {}, {"closed " + h}},
        {"changed", [](AcDbLine* x) { x->setEndPoint({2, 0, 0}); }, {"modified " + h}, {"modified " + h, "closed " + h}},
        {"erased", [](AcDbLine* x) { x->erase(); }, {"erased " + h}, {"erased " + h, "closed " + h}},
        {"unerased", [](AcDbLine* x) { x->erase(false); }, {"unerased " + h}, {"unerased " + h, "closed " + h}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dbr.log.clear();
        plog.clear();
        // Erased objects are allowed because the last case has to open the line that the case
        // before it erased.
        ASSERT_EQ(Acad::eOk, acdbOpenObject(l, id, AcDb::kForWrite, true));
        c.change(l);
        // A change is reported when the object closes, not when the setter runs, so the log must
        // still be empty here. Only erasing and unerasing are told at once.
        EXPECT_TRUE(dbr.log.empty() || std::string(c.name) == "erased" || std::string(c.name) == "unerased");
        l->close();
        EXPECT_EQ(c.db, dbr.log);
        EXPECT_EQ(c.persistent, plog);
    }
    // A read-open tells nobody.
    dbr.log.clear();
    plog.clear();
    // The last case restored the line, so it opens without asking for erased objects.
    ASSERT_EQ(Acad::eOk, acdbOpenObject(l, id, AcDb::kForRead));
    l->close();
    EXPECT_TRUE(dbr.log.empty());
    EXPECT_TRUE(plog.empty());
    // dbr is declared after db and is destroyed first, so it must be taken off before the database
    // could call it again.
    db.removeReactor(&dbr);
}

TEST(AcDbDatabase, DeepCloneCopiesDataAndTellsReactors)
{
    AcDbDatabase db;
    acdbHostApplicationServices()->setWorkingDatabase(&db);
    acdbRegApp("Tessaplan");
    std::vector<std::string> plog;
    AcDbDictionary* nod = nullptr;
    ASSERT_EQ(Acad::eOk, db.getNamedObjectsDictionary(nod, AcDb::kForWrite));
    TestNoteObject* reactor = new TestNoteObject();
    reactor->log = &plog;
    AcDbObjectId rid;
    nod->setAt("R", reactor, rid);
    reactor->close();
    nod->close();

    AcDbObjectId id = addLine(db, {0, 0, 0}, {3, 4, 0});
    AcDbLine* l = nullptr;
    ASSERT_EQ(Acad::eOk, acdbOpenObject(l, id, AcDb::kForWrite));
    resbuf* x = acutNewRb(1001);
    x->resval.rstring = acutNewString("Tessaplan");
    // The chain is linked by hand: the application name in 1001 comes first and its data follows,
    // which is the order setXData expects.
    x->rbnext = acutNewRb(1000);
    x->rbnext->resval.rstring = acutNewString("K-1");
    ASSERT_EQ(Acad::eOk, l->setXData(x));
    acutRelRb(x);
    l->createExtensionDictionary();
    AcDbDictionary* xd = nullptr;
    acdbOpenObject(xd, l->extensionDictionary(), AcDb::kForWrite);
    TestNoteObject* note = new TestNoteObject();
    note->value = "inside";
    AcDbObjectId noteId;
    xd->setAt("XQRV_STRING_SERVICE", note, noteId);
    note->close();
    xd->close();
    // The reactor is added last but before the line closes, so the clone starts from a line that
    // has extended data, an extension dictionary and a reactor together.
    l->addPersistentReactor(rid);
    l->close();
    // Removes the events of the setup, so that only those of the clone are compared below.
    plog.clear();

    AcDbIdMapping map;
    AcDbObjectIdArray ids;
    ids.append(id);
    AcDbObjectId ms = db.modelSpaceId();
    ASSERT_EQ(Acad::eOk, db.deepCloneObjects(ids, ms, map));
    // The pair is made with just its key, the source id; compute finds that key in the map and
    // fills in the id of the copy.
    AcDbIdPair pair(id, AcDbObjectId::kNull, false);
    ASSERT_TRUE(map.compute(pair));
    AcDbObjectId copyId = pair.value();
    ASSERT_NE(id, copyId);
    // The reactor is told of the copy, then of the copy's closing (it watches the copy too).
    EXPECT_EQ((std::vector<std::string>{"copied " + handleText(id) + "->" + handleText(copyId), "closed " + handleText(copyId)}), plog);

    AcDbLine* c = nullptr;
    ASSERT_EQ(Acad::eOk, acdbOpenObject(c, copyId, AcDb::kForRead));
    EXPECT_EQ(AcGePoint3d(3, 4, 0), c->endPoint());
    EXPECT_EQ(ms, c->ownerId());
    EXPECT_TRUE(c->hasPersistentReactor(rid));
    resbuf* cx = c->xData("Tessaplan");
    ASSERT_NE(nullptr, cx);
    EXPECT_STREQ("K-1", cx->rbnext->resval.rstring);
    acutRelRb(cx);
    AcDbObjectId cxd = c->extensionDictionary();
    ASSERT_FALSE(cxd.isNull());
    EXPECT_NE(cxd, AcDbObjectId());
    AcDbDictionary* d = nullptr;
    ASSERT_EQ(Acad::eOk, acdbOpenObject(d, cxd, AcDb::kForRead));
    AcDbObjectId copiedNote;
    ASSERT_EQ(Acad::eOk, d->getAt("XQRV_STRING_SERVICE", copiedNote));
    // The note was copied as well: the new dictionary lists a different object under the same key,
    // with the same text, owned by the copied dictionary. Had the copy shared the note, changing
    // one line's data would change the other's.
    EXPECT_NE(noteId, copiedNote);
    TestNoteObject* cn = nullptr;
    ASSERT_EQ(Acad::eOk, acdbOpenObject(cn, copiedNote, AcDb::kForRead));
    EXPECT_EQ("inside", cn->value);
    EXPECT_EQ(cxd, cn->ownerId());
    cn->close();
    d->close();
    c->close();
    // Cleared before db goes out of scope, since the working database is a global pointer.
    acdbHostApplicationServices()->setWorkingDatabase(nullptr);
}

namespace {

// A named block with one line in it, in `db`.
AcDbObjectId addBlock(AcDbDatabase& db, const char* name, AcGePoint3d to)
{
    AcDbBlockTable* bt = nullptr;
    EXPECT_EQ(Acad::eOk, db.getBlockTable(bt, AcDb::kForWrite));
    AcDbBlockTableRecord* rec = new AcDbBlockTableRecord();
    rec->setName(name);
    AcDbObjectId id;
    EXPECT_EQ(Acad::eOk, bt->add(id, rec));
    // The table can close here because rec stays open for writing on its own; it is closed only
    // after its line has been added.
    bt->close();
    AcDbLine* line = new AcDbLine(AcGePoint3d(0, 0, 0), to);
    EXPECT_EQ(Acad::eOk, rec->appendAcDbEntity(line));
    line->close();
    rec->close();
    return id;
}

size_t entityCount(AcDbObjectId block)
{
    AcDbBlockTableRecord* rec = nullptr;
    // A block that cannot be opened counts as 0, the same as an empty one, so a test expecting 0
    // entities cannot tell the two apart.
    if (acdbOpenObject(rec, block, AcDb::kForRead) != Acad::eOk) return 0;
    size_t n = 0;
    // The list can still hold ids of erased entities, so these are skipped.
    for (const AcDbObjectId& id : rec->vtEntities()) n += id.isErased() ? 0 : 1;
    rec->close();
    return n;
}

template <class Table> AcDbObjectId recordOf(AcDbDatabase& db, const char* name)
{
    Table* t = nullptr;
    AcDbObjectId id;
    // The type of t decides which symbol table is fetched, so the caller names the table class as
    // the template argument. If the table cannot be opened, the id stays null.
    if (db.getSymbolTable(t, AcDb::kForRead) == Acad::eOk) {
        t->getAt(name, id);
        t->close();
    }
    return id;
}

} // namespace

namespace {

// A plug-in's line with a field of its own, filed after the line's.
class TaggedLine : public AcDbLine {
public:
    ACRX_DECLARE_MEMBERS(TaggedLine)
    std::string tag;
    Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* f) const override
    {
        // The line's own fields are filed before the tag, and dwgInFields reads them in that
        // order. Leaving out this call would file a copy without its points.
        AcDbLine::dwgOutFields(f);
        f->writeString(tag.c_str());
        return f->filerStatus();
    }
    Acad::ErrorStatus dwgInFields(AcDbDwgFiler* f) override
    {
        AcDbLine::dwgInFields(f);
        CString s;
        f->readString(s);
        tag = s.str();
        return f->filerStatus();
    }
};
ACRX_DXF_DEFINE_MEMBERS(TaggedLine, AcDbLine, 25, 76, 0, TAGGEDLINE, TestApp)
// Registered while the program loads, before anything has used the line's class, as a plug-in
// registers its classes when it is loaded; the parent is looked at right away.
const bool taggedRegistered = (TaggedLine::rxInit(), true);
// Objects at namespace scope in one source file are initialised from top to bottom, so this runs
// straight after the registration above. It keeps the parent as seen at that moment, before a test
// could have registered the line's class by using it.
const AcRxClass* const taggedParentAtLoad = TaggedLine::desc()->myParent();

AcDbObjectId cloneIntoModelSpace(AcDbDatabase& db, AcDbObjectId id)
{
    AcDbIdMapping map;
    AcDbObjectIdArray ids;
    ids.append(id);
    AcDbObjectId ms = db.modelSpaceId();
    EXPECT_EQ(Acad::eOk, db.deepCloneObjects(ids, ms, map));
    AcDbIdPair pair(id, AcDbObjectId::kNull, false);
    EXPECT_TRUE(map.compute(pair));
    return pair.value();
}

} // namespace

TEST(AcDbDatabase, DeepCloneOfALineKeepsItsEntityPropertiesAndPoints)
{
    struct Case {
        const char* layer;
        uint16_t color;
        const char* linetype;
    };
    // The colours cover the special indexes 256 (by layer) and 0 (by block) as well as ordinary
    // ones. Layers and linetypes are set by name, with no records made for them first.
    const Case cases[] = {{"0", 256, "ByLayer"}, {"Walls", 3, "DASHED"}, {"Doors", 0, "ByBlock"}, {"A-Anno", 255, "ByLayer"}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.layer);
        AcDbDatabase db;
        // The coordinates run from 1e-9 to 3e12, so a loss of precision shows. Stored as a 32-bit
        // float, 3e12 would already be off by 53248.
        AcDbObjectId id = addLine(db, {1.25, -2.5, 0.1}, {1e-9, 3e12, -7});
        AcDbLine* l = nullptr;
        ASSERT_EQ(Acad::eOk, acdbOpenObject(l, id, AcDb::kForWrite));
        ASSERT_EQ(Acad::eOk, l->setLayer(k.layer));
        ASSERT_EQ(Acad::eOk, l->setColorIndex(k.color));
        ASSERT_EQ(Acad::eOk, l->setLinetype(k.linetype));
        l->close();
        AcDbObjectId copyId = cloneIntoModelSpace(db, id);
        ASSERT_NE(id, copyId);
        AcDbLine* c = nullptr;
        ASSERT_EQ(Acad::eOk, acdbOpenObject(c, copyId, AcDb::kForRead));
        EXPECT_STREQ(k.layer, c->layer());
        EXPECT_EQ(k.color, c->colorIndex());
        EXPECT_STREQ(k.linetype, c->linetype());
        EXPECT_EQ(AcGePoint3d(1.25, -2.5, 0.1), c->startPoint());
        EXPECT_EQ(AcGePoint3d(1e-9, 3e12, -7), c->endPoint());
        EXPECT_EQ(db.modelSpaceId(), c->ownerId());
        c->close();
    }
}

TEST(AcDbDatabase, AClassRegisteredBeforeItsParentIsUsedDerivesFromIt)
{
    // Without its parent the class is no entity: a block would not take it and a clone would
    // not be made.
    EXPECT_EQ(AcDbLine::desc(), taggedParentAtLoad);
    // This looks further up than the direct parent: the chain from TaggedLine through the line's
    // class has to reach the entity class.
    EXPECT_TRUE(TaggedLine::desc()->isDerivedFrom(AcDbEntity::desc()));
}

TEST(AcDbDatabase, DeepCloneOfADerivedLineFilesItsOwnFields)
{
    AcDbDatabase db;
    AcDbBlockTableRecord* ms = nullptr;
    ASSERT_EQ(Acad::eOk, acdbOpenObject(ms, db.modelSpaceId(), AcDb::kForWrite));
    TaggedLine* t = new TaggedLine();
    t->setStartPoint({0, 0, 0});
    t->setEndPoint({2, 0, 0});
    t->setLayer("Walls");
    // The tag is known only to TaggedLine, so it reaches the copy only if the clone calls the
    // overridden filer methods and not just those of the line.
    t->tag = "W-12";
    AcDbObjectId id;
    ASSERT_EQ(Acad::eOk, ms->appendAcDbEntity(id, t));
    t->close();
    ms->close();
    AcDbObjectId copyId = cloneIntoModelSpace(db, id);
    TaggedLine* c = nullptr;
    // Opening through a TaggedLine pointer also checks the class: a copy made as a plain line
    // would be refused with eNotThatKindOfClass.
    ASSERT_EQ(Acad::eOk, acdbOpenObject(c, copyId, AcDb::kForRead));
    EXPECT_EQ("W-12", c->tag);
    EXPECT_STREQ("Walls", c->layer());
    EXPECT_EQ(AcGePoint3d(2, 0, 0), c->endPoint());
    c->close();
}

TEST(AcDbDatabase, DeepCloneFromAnotherDrawingBringsWhatTheCopiesNameAndDropsOtherPointers)
{
    AcDbDatabase src;
    acdbHostApplicationServices()->setWorkingDatabase(&src);
    acdbRegApp("Tessaplan");
    {
        AcDbLayerTable* lt = nullptr;
        ASSERT_EQ(Acad::eOk, src.getLayerTable(lt, AcDb::kForWrite));
        // The layer gets a real record in the source drawing, so the destination can be checked
        // for a record of the same name.
        AcDbLayerTableRecord* walls = new AcDbLayerTableRecord();
        walls->setName("Walls");
        ASSERT_EQ(Acad::eOk, lt->add(walls));
        walls->close();
        lt->close();
    }
    AcDbObjectId srcBlock = addBlock(src, "B", AcGePoint3d(1, 1, 0));
    AcDbObjectId left = addLine(src, {9, 9, 0}, {9, 10, 0}); // not copied
    // A persistent reactor in the source drawing (not copied).
    AcDbDictionary* nod = nullptr;
    ASSERT_EQ(Acad::eOk, src.getNamedObjectsDictionary(nod, AcDb::kForWrite));
    TestNoteObject* reactor = new TestNoteObject();
    AcDbObjectId rid;
    nod->setAt("R", reactor, rid);
    reactor->close();
    nod->close();
    // A line on its layer with extended data, a reactor and a note pointing at itself and at
    // the line left behind.
    AcDbObjectId line = addLine(src, {0, 0, 0}, {3, 4, 0});
    AcDbLine* l = nullptr;
    ASSERT_EQ(Acad::eOk, acdbOpenObject(l, line, AcDb::kForWrite));
    l->setLayer("Walls");
    resbuf* x = acutNewRb(1001);
    x->resval.rstring = acutNewString("Tessaplan");
    x->rbnext = acutNewRb(1000);
    x->rbnext->resval.rstring = acutNewString("K-1");
    ASSERT_EQ(Acad::eOk, l->setXData(x));
    acutRelRb(x);
    l->addPersistentReactor(rid);
    l->createExtensionDictionary();
    AcDbDictionary* xd = nullptr;
    ASSERT_EQ(Acad::eOk, acdbOpenObject(xd, l->extensionDictionary(), AcDb::kForWrite));
    TestNoteObject* note = new TestNoteObject();
    note->value = "inside";
    // One pointer leads to an object that is copied and one to an object that is not, so both
    // outcomes can be seen in a single list.
    note->ids = {line, left};
    AcDbObjectId noteId;
    xd->setAt("NOTE", note, noteId);
    note->close();
    xd->close();
    l->close();
    AcDbObjectId ref;
    {
        AcDbBlockTableRecord* ms = nullptr;
        ASSERT_EQ(Acad::eOk, acdbOpenObject(ms, src.modelSpaceId(), AcDb::kForWrite));
        AcDbBlockReference* br = new AcDbBlockReference(AcGePoint3d(5, 5, 0), srcBlock);
        ASSERT_EQ(Acad::eOk, ms->appendAcDbEntity(ref, br));
        br->close();
        ms->close();
    }
    // The clones below run with no working database set, so they depend only on the databases
    // passed to them.
    acdbHostApplicationServices()->setWorkingDatabase(nullptr);

    struct Case {
        const char* id;
        bool destHasBlock; // the destination has a block "B" of its own, which is kept
    } cases[] = {{"block brought along", false}, {"destination's block kept", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // Each case starts with an empty destination; the source drawing is shared and must come
        // through unchanged.
        AcDbDatabase dest;
        AcDbObjectId ownBlock = c.destHasBlock ? addBlock(dest, "B", AcGePoint3d(7, 7, 0)) : AcDbObjectId::kNull;
        AcDbIdMapping map;
        AcDbObjectIdArray ids;
        ids.append(line);
        ids.append(ref);
        AcDbObjectId ms = dest.modelSpaceId();
        ASSERT_EQ(Acad::eOk, dest.deepCloneObjects(ids, ms, map));
        EXPECT_EQ(entityCount(ms), 2u);
        // The three are the line left behind, the line that was copied and the block reference.
        // The line inside block B belongs to that block and is not counted.
        EXPECT_EQ(entityCount(src.modelSpaceId()), 3u) << "the source drawing is unchanged";

        AcDbIdPair linePair(line, AcDbObjectId::kNull, false), refPair(ref, AcDbObjectId::kNull, false);
        ASSERT_TRUE(map.compute(linePair));
        ASSERT_TRUE(map.compute(refPair));
        EXPECT_EQ(linePair.value().database(), &dest);
        // Neither the layer nor the application name was in the list of objects to clone. They
        // arrive because the copied line names them, one as its layer and the other in its
        // extended data.
        EXPECT_FALSE(recordOf<AcDbLayerTable>(dest, "Walls").isNull());
        EXPECT_FALSE(recordOf<AcDbRegAppTable>(dest, "Tessaplan").isNull());
        AcDbObjectId destBlock = recordOf<AcDbBlockTable>(dest, "B");
        ASSERT_FALSE(destBlock.isNull());
        // One in both cases: the brought block has its single line, and a destination block of the
        // same name is not merged with the source's, which would give 2.
        EXPECT_EQ(entityCount(destBlock), 1u);
        if (c.destHasBlock) {
            EXPECT_EQ(destBlock, ownBlock);
        }

        AcDbBlockReference* br = nullptr;
        ASSERT_EQ(Acad::eOk, acdbOpenObject(br, refPair.value(), AcDb::kForRead));
        // The copied reference is matched to the block by name. Where the destination has its own
        // B, the reference now shows that block's line to (7,7) instead of the source's line to
        // (1,1).
        EXPECT_EQ(br->blockTableRecord(), destBlock);
        br->close();

        AcDbLine* cl = nullptr;
        ASSERT_EQ(Acad::eOk, acdbOpenObject(cl, linePair.value(), AcDb::kForRead));
        EXPECT_STREQ(cl->layer(), "Walls");
        resbuf* cx = cl->xData("Tessaplan");
        ASSERT_NE(cx, nullptr);
        EXPECT_STREQ(cx->rbnext->resval.rstring, "K-1");
        acutRelRb(cx);
        EXPECT_TRUE(cl->persistentReactorIds().empty()) << "the source drawing's reactor stays behind";
        AcDbDictionary* d = nullptr;
        ASSERT_EQ(Acad::eOk, acdbOpenObject(d, cl->extensionDictionary(), AcDb::kForRead));
        EXPECT_EQ(cl->extensionDictionary().database(), &dest);
        AcDbObjectId copiedNote;
        ASSERT_EQ(Acad::eOk, d->getAt("NOTE", copiedNote));
        TestNoteObject* cn = nullptr;
        ASSERT_EQ(Acad::eOk, acdbOpenObject(cn, copiedNote, AcDb::kForRead));
        EXPECT_EQ(cn->value, "inside");
        // The list keeps its length and order: the first pointer becomes the id of the copied
        // line, and the second becomes null in its place.
        EXPECT_EQ(cn->ids, (std::vector<AcDbObjectId>{linePair.value(), AcDbObjectId::kNull}))
            << "a pointer to a copy follows it; one into the other drawing is dropped";
        cn->close();
        d->close();
        cl->close();
    }

    AcDbDatabase other, dest;
    AcDbObjectIdArray mixed;
    mixed.append(line);
    // The second line comes from a different drawing than the first, so the list has no single
    // source database.
    mixed.append(addLine(other, {0, 0, 0}, {1, 0, 0}));
    AcDbIdMapping map;
    AcDbObjectId ms = dest.modelSpaceId();
    EXPECT_EQ(dest.deepCloneObjects(mixed, ms, map), Acad::eWrongDatabase);
    // The whole call is refused before anything is added; the first line is not copied either,
    // though it would be fine alone.
    EXPECT_EQ(entityCount(ms), 0u);
}

TEST(AcDbDatabase, CustomClassFilesThroughBothFilers)
{
    AcDbDatabase db;
    AcDbObjectId a = addLine(db, {0, 0, 0}, {1, 0, 0});
    AcDbObjectId b = addLine(db, {0, 0, 0}, {2, 0, 0});
    // These objects live on the stack and belong to no database, since the field methods need only
    // a filer.
    TestNoteObject src;
    // A line break cannot stand as it is in a DXF text line, and the caret is the character DXF
    // uses to write control characters, so both have to survive the trip.
    src.value = "line one\nline two ^ caret";
    src.ids = {a, b};
    AcDbDwgFiler bin;
    ASSERT_EQ(Acad::eOk, src.dwgOutFields(&bin));
    // Writing leaves the filer at its end, so it must go back to the start before the same data
    // can be read.
    bin.rewind();
    TestNoteObject back;
    ASSERT_EQ(Acad::eOk, back.dwgInFields(&bin));
    EXPECT_EQ(src.value, back.value);
    EXPECT_EQ(src.ids, back.ids);
    int32_t past = 7;
    // Reading past the end must report it and leave the variable alone, which the preset 7 shows.
    EXPECT_EQ(Acad::eEndOfFile, bin.readInt32(&past));
    EXPECT_EQ(7, past);

    AcDbDxfFiler dxf(&db);
    ASSERT_EQ(Acad::eOk, src.dxfOutFields(&dxf));
    TestNoteObject fromDxf;
    ASSERT_EQ(Acad::eOk, fromDxf.dxfInFields(&dxf));
    EXPECT_EQ(src.value, fromDxf.value);
    EXPECT_EQ(src.ids, fromDxf.ids);

    // A value in the wrong group is pushed back and refused.
    AcDbDxfFiler bad(&db);
    bad.writeString(100, "TestNoteObject");
    // The marker is right but the text stands in group 1 instead of 300, so dxfInFields passes the
    // marker check and fails on the first value.
    bad.writeString(1, "wrong group");
    TestNoteObject refused;
    EXPECT_EQ(Acad::eInvalidDxfCode, refused.dxfInFields(&bad));
    resbuf rb;
    // The refused item can be read again, which shows that it was pushed back and is still there
    // for another reader.
    ASSERT_EQ(Acad::eOk, bad.readItem(&rb));
    EXPECT_EQ(1, rb.restype);
}

TEST(AcRxClassDeathTest, ClashWithAnotherClassIsFatal)
{
    TestNoteObject::rxInit();
    TestNoteObject::rxInit(); // the same class again: kept
    EXPECT_EQ(TestNoteObject::desc(), vtAcrxClassByDxfName("TESTNOTEOBJECT"));
    EXPECT_STREQ("TestApp", TestNoteObject::desc()->appName());
    EXPECT_TRUE(TestNoteObject::desc()->isDerivedFrom(AcDbObject::desc()));
    // EXPECT_DEATH runs the call in a child process, so the fatal end does not stop the tests. The
    // class name is the same as before, but the DXF name and the application differ, and that is
    // the clash.
    EXPECT_DEATH(newAcRxClass("TestNoteObject", "AcDbObject", 25, 76, 0, nullptr, "OTHER", "OtherApp"),
                 "Class mismatch: TestNoteObject");
    AcRxObject* s1 = acrxRegisterService("XQRV_STRING_SERVICE");
    // Registering the same name again returns the object already there instead of a second one.
    EXPECT_EQ(s1, acrxRegisterService("XQRV_STRING_SERVICE"));
    EXPECT_TRUE(acrxServiceIsRegistered("XQRV_STRING_SERVICE"));
    // Taking the service off again leaves the registry, which is shared by the whole process, as
    // other tests expect it.
    EXPECT_TRUE(vtAcrxUnregisterService("XQRV_STRING_SERVICE"));
    EXPECT_FALSE(acrxServiceIsRegistered("XQRV_STRING_SERVICE"));
}

TEST(AcDbDatabase, ExtentsFollowTheTextModel)
{
    AcDbDatabase db;
    AcDbMText mt;
    mt.setLocation({10, 20, 0});
    mt.setTextHeight(2);
    mt.setContents("0123456789");
    struct Case {
        AcDbMText::AttachmentPoint a;
        double minx, miny, maxx, maxy;
    } cases[] = {
        {AcDbMText::kTopLeft, 10, 18, 22, 20},
        {AcDbMText::kBottomLeft, 10, 20, 22, 22},
        {AcDbMText::kMiddleCenter, 4, 19, 16, 21},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a);
        mt.setAttachment(c.a);
        AcDbExtents e;
        ASSERT_EQ(Acad::eOk, mt.getGeomExtents(e));
        EXPECT_NEAR(c.minx, e.minPoint().x, 1e-9);
        EXPECT_NEAR(c.miny, e.minPoint().y, 1e-9);
        EXPECT_NEAR(c.maxx, e.maxPoint().x, 1e-9);
        EXPECT_NEAR(c.maxy, e.maxPoint().y, 1e-9);
    }
    AcGePoint3dArray pts;
    mt.setAttachment(AcDbMText::kBottomLeft);
    mt.getBoundingPoints(pts);
    ASSERT_EQ(4, pts.length());
    EXPECT_NEAR(12, std::fabs(pts[1].x - pts[0].x), 1e-9); // width from first and second
    EXPECT_NEAR(2, std::fabs(pts[0].y - pts[2].y), 1e-9);  // height from first and third
    // Single-line text measured as a schedule measures a cell: three characters at height 11.
    AcDbText text({100, 100, 0}, "ABC", AcDbObjectId::kNull, 11.0, 0.0);
    AcDbExtents te;
    ASSERT_EQ(Acad::eOk, text.getGeomExtents(te));
    // Three characters give 3 * 0.6 * 11 = 19.8.
    EXPECT_NEAR(3 * 0.6 * 11, te.maxPoint().x - te.minPoint().x, 1e-9);
    EXPECT_NEAR(11, te.maxPoint().y - te.minPoint().y, 1e-9);
    AcGiTextStyle gi;
    ASSERT_EQ(Acad::eOk, fromAcDbTextStyle(gi, db.textstyle()));
    gi.setTextSize(2);
    // The first letter takes two bytes in UTF-8. Counting characters gives 5 * 0.6 * 2 = 6, while
    // counting bytes would give 7.2.
    EXPECT_NEAR(5 * 0.6 * 2, gi.extents("\xC3\xA9tage").x, 1e-9); // five characters, six bytes
    EXPECT_EQ(Acad::eKeyNotFound, fromAcDbTextStyle(gi, AcDbObjectId::kNull));
    // The \P code breaks the text into "ab" and "cdefx"; the braces and the height code around the
    // x take no room, so the second line is five characters and 6 wide.
    mt.setContents("ab\\Pcdef{\\H2;x}");
    EXPECT_NEAR(5 * 0.6 * 2, mt.actualWidth(), 1e-9); // longest line "cdefx", codes removed
}
