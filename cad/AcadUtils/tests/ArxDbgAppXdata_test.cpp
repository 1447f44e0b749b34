// ArxDbgAppXdata_test.cpp: tagged values read from, changed in and written back to an entity's
// extended data, with nested lists, malformed tags and an unregistered application.
#include "cad/AcadUtils/ArxDbgAppXdata.h"

#include <cstring>
#include <functional>

#include "cad/AcadUtils/ArxDbgUtils.h"
#include "cad/DocLock.h"
#include "cad/XdataTags.h"
#include "cad/tests/DrawingHost.h"
#include "platform/arx/AcDbCurve.h"
#include "platform/arx/AcDbDatabase.h"
#include "platform/arx/AcDbSymbolTable.h"
#include "platform/host/HostImpl.h"

namespace {

// Checks how tagged values in an entity's extended data are read, changed and written back.
// Expected and stored data are lists of Item, which Chain turns into result buffers and ItemsOf
// reads back; Show makes them text for comparison. The fixture draws one line, and the tests put
// data on it with store, change it through roundTrip and read it again with stored. Data handed to
// store and the values seen by ArxDbgAppXdata have no 1001 head, while stored returns it.
struct Item {
    short code;
    std::string text; // 1000, 1001, 1002
    short value = 0;  // 1070
};
using Items = std::vector<Item>;

// Builds the chain in order, and the caller releases it with acutRelRb. `at` points to the link to
// fill next, first the head and then each rbnext, so the first item needs no special case.
resbuf* Chain(const Items& items)
{
    resbuf* head = nullptr;
    resbuf** at = &head;
    for (const Item& i : items) {
        resbuf* rb = acutNewRb(i.code);
        if (i.code == 1070)
            rb->resval.rint = i.value;
        else
            rb->resval.rstring = acutNewString(i.text.c_str());
        *at = rb;
        at = &rb->rbnext;
    }
    return head;
}

// Reads each code but 1070 as a string, so it suits only chains of the codes named in Item. A null
// chain gives an empty list.
Items ItemsOf(const resbuf* rb)
{
    Items out;
    for (; rb; rb = rb->rbnext) {
        if (rb->restype == 1070)
            out.push_back({rb->restype, "", rb->resval.rint});
        else
            out.push_back({rb->restype, rb->resval.rstring ? rb->resval.rstring : "", 0});
    }
    return out;
}

// Tag 1 with the text K-1 becomes "1070:1 1000:K-1 ", so a failed comparison shows codes and
// values in order.
std::string Show(const Items& items)
{
    std::string s;
    for (const Item& i : items)
        s += std::to_string(i.code) + ":" + (i.code == 1070 ? std::to_string(i.value) : i.text) + " ";
    return s;
}

// A tag and a short value are both 1070 items, so T stands for either: T(101), T(1) is tag 101
// with the value 1.
Item T(short tag) { return {1070, "", tag}; }
Item S(const char* text) { return {1000, text, 0}; }
Item Open() { return {1002, "{", 0}; }
Item Close() { return {1002, "}", 0}; }

// Gives each test a fresh line entity and a lock on its document, since the tests write to the
// entity directly and not through a command.
class AppXdataTest : public DrawingHost {
protected:
    void SetUp() override
    {
        DrawingHost::SetUp();
        run("LINE 0,0 1,0 \n");
        // The line just drawn is the last entity of the current space.
        entity = vt::host::CurrentSpaceEntities(cur()).back();
        lock = std::make_unique<DocLock>(curDb());
    }
    void TearDown() override
    {
        // The lock goes while the host set up by the base class still stands.
        lock.reset();
        DrawingHost::TearDown();
    }
    // Stores the items (without the 1001 head) as the entity's "Tessaplan" data.
    void store(const Items& items)
    {
        // The name must be registered before setXData accepts data under it.
        acdbRegApp(kXdataAppName);
        AcDbObject* obj = nullptr;
        ASSERT_EQ(acdbOpenObject(obj, entity, AcDb::kForWrite), Acad::eOk);
        // With no items only the 1001 head is left, and setting that removes the application's
        // data. This is how store({}) clears the entity.
        Items all{{1001, kXdataAppName, 0}};
        all.insert(all.end(), items.begin(), items.end());
        resbuf* rb = Chain(all);
        EXPECT_EQ(obj->setXData(rb), Acad::eOk);
        // setXData copies the values, so the chain still has to be released here.
        acutRelRb(rb);
        obj->close();
    }
    // The entity's stored data of the application, 1001 item included.
    Items stored(const char* app = kXdataAppName)
    {
        AcDbObject* obj = nullptr;
        EXPECT_EQ(acdbOpenObject(obj, entity, AcDb::kForRead), Acad::eOk);
        resbuf* rb = obj->xData(app);
        // xData returns a chain of its own, which stays valid after the entity is closed.
        obj->close();
        Items out = ItemsOf(rb);
        acutRelRb(rb);
        return out;
    }
    // Reads, applies `change`, writes back; answers the write's status.
    Acad::ErrorStatus roundTrip(const std::function<void(ArxDbgAppXdata&)>& change, const char* app = kXdataAppName)
    {
        // Each call starts with a new object, so nothing carries over from an earlier round except
        // what the entity stores.
        ArxDbgAppXdata xd(app, curDb());
        AcDbObject* obj = nullptr;
        EXPECT_EQ(acdbOpenObject(obj, entity, AcDb::kForWrite), Acad::eOk);
        xd.readFromObject(obj);
        change(xd);
        Acad::ErrorStatus es = xd.writeToObject(obj);
        obj->close();
        return es;
    }

    std::unique_ptr<DocLock> lock;
    AcDbObjectId entity;
};

TEST_F(AppXdataTest, TaggedValues)
{
    const std::string malformed1 = "\nERROR: malfomed Xdata tag: 1";
    struct Case {
        const char* id;
        Items before;
        std::function<void(ArxDbgAppXdata&, std::string& result)> act;
        std::string result;
        std::string printed;
        Items after; // stored after writing back, 1001 item included
    } cases[] = {
        {"no data: every get is false and silent", {},
         [](ArxDbgAppXdata& x, std::string& r) {
             // Seven tags are asked for, each as a string and then as a short, and each adds one
             // "f". The empty printed text shows that a missing tag is no error, even when
             // messages are asked for.
             CString s;
             int v = 0;
             for (int tag : {0, 1, 2, 3, 4, 7, 101})
                 r += (x.getStringByTag(tag, s, true) || x.getShortByTag(tag, v, true)) ? "T" : "f";
         },
         "fffffff", "", {}},
        {"tag 3 set twice keeps one tag 3", {T(1), S("K-1")},
         [](ArxDbgAppXdata& x, std::string&) {
             x.setStringByTag(3, "first");
             // The second value must replace the first one in place and not add another pair.
             x.setStringByTag(3, "second");
         },
         "", "", {{1001, "Tessaplan"}, T(1), S("K-1"), T(3), S("second")}},
        {"a nested value is passed over and removed whole", {T(5), Open(), T(3), S("inner"), Close(), T(3), S("outer")},
         [](ArxDbgAppXdata& x, std::string& r) {
             CString s;
             // The first 3 stands inside the list of tag 5, so the search has to pass over it and
             // find "outer".
             x.getStringByTag(3, s);
             r = s.GetString();
             // Removing tag 5 takes five of the seven items: the tag, both braces and the two
             // items between them. Only the pair of tag 3 is left.
             r += x.removeTag(5) ? " removed" : " kept";
         },
         "outer removed", "", {{1001, "Tessaplan"}, T(3), S("outer")}},
        {"a 1070 of 3 inside a list is no tag 3", {T(5), Open(), T(3), S("inner"), Close()},
         [](ArxDbgAppXdata& x, std::string& r) {
             CString s;
             r = x.getStringByTag(3, s) ? "found" : "none";
             r += x.findTag(3) ? " tag" : " no tag";
         },
         "none no tag", "", {{1001, "Tessaplan"}, T(5), Open(), T(3), S("inner"), Close()}},
        {"tag 1 followed by a number", {T(1), T(9)},
         [](ArxDbgAppXdata& x, std::string& r) {
             // Tag 1 is followed by a 1070 where a string belongs. The text set beforehand shows
             // that the failed get leaves its output alone, and the set must not change the data;
             // two messages are expected in all.
             CString s("kept");
             r = x.getStringByTag(1, s, false) ? "true" : "false";
             r += " ";
             r += s.GetString();
             x.setStringByTag(1, "not stored");
         },
         "false kept", malformed1 + malformed1, {{1001, "Tessaplan"}, T(1), T(9)}},
        {"a short value", {T(101), T(1)},
         [](ArxDbgAppXdata& x, std::string& r) {
             int v = 0;
             x.getShortByTag(101, v);
             r = std::to_string(v);
             // A negative number checks that the sign survives the change and the write.
             x.setShortByTag(101, -2);
             x.getShortByTag(101, v);
             r += " " + std::to_string(v);
         },
         "1 -2", "", {{1001, "Tessaplan"}, T(101), T(-2)}},
        {"removing the last tag leaves no data", {T(4), S("circle")},
         [](ArxDbgAppXdata& x, std::string& r) { r = x.removeTag(4) && !x.removeTag(4) ? "once" : "?"; }, "once", "",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        store(c.before);
        std::string result;
        // The capture covers reading, changing and writing back, so a message from any of these
        // steps would fail the case.
        std::string out = printed([&] { roundTrip([&](ArxDbgAppXdata& x) { c.act(x, result); }); });
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(out, c.printed);
        EXPECT_EQ(Show(stored()), Show(c.after));
        // The cases share one entity, so its data is cleared for the next one.
        store({});
    }
}

TEST_F(AppXdataTest, ReadModifyWriteRoundsKeepOneHeadItem)
{
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        roundTrip([&](ArxDbgAppXdata& x) {
            // In the first round there are no values; later the chain must start with a tag,
            // because the 1001 head is not part of it.
            EXPECT_EQ(x.values() == nullptr || x.values()->restype != 1001, true);
            x.setStringByTag(XdataTag::kKeynoteId, ("K-" + std::to_string(round)).c_str());
            x.setShortByTag(XdataTag::kPosted, round);
        });
        Items now = stored();
        int heads = 0;
        // Each comparison adds 0 or 1, so the sum is the number of heads.
        for (const Item& i : now) heads += i.code == 1001;
        EXPECT_EQ(heads, 1) << Show(now);
        // After the last round the data is tag 1 with "K-2" and tag 101 with 2, with nothing left
        // of the earlier rounds.
        EXPECT_EQ(Show(now), Show({{1001, "Tessaplan"}, T(1), S(("K-" + std::to_string(round)).c_str()), T(101),
                                   T(static_cast<short>(round))}));
    }
}

TEST_F(AppXdataTest, ApplicationIsRegisteredOnceByTheFirstWriteAndNotByReading)
{
    // Counts the records named VtOnce by walking the whole table, so a second registration would
    // show as 2.
    auto records = [&] {
        AcDbRegAppTable* table = nullptr;
        EXPECT_EQ(curDb()->getRegAppTable(table, AcDb::kForRead), Acad::eOk);
        int n = 0;
        AcDbSymbolTableIterator* it = nullptr;
        table->newIterator(it);
        for (; !it->done(); it->step()) {
            AcDbSymbolTableRecord* rec = nullptr;
            if (it->getRecord(rec, AcDb::kForRead) != Acad::eOk) continue;
            const char* name = nullptr;
            rec->getName(name);
            n += std::strcmp(name, "VtOnce") == 0;
            rec->close();
        }
        delete it;
        // The table must not stay open, or the writes that follow could not register the name; the
        // next test relies on just that effect.
        table->close();
        return n;
    };
    EXPECT_EQ(records(), 0);
    {
        ArxDbgAppXdata a("VtOnce", curDb());
        AcDbObject* obj = nullptr;
        ASSERT_EQ(acdbOpenObject(obj, entity, AcDb::kForRead), Acad::eOk);
        a.readFromObject(obj);
        obj->close();
        EXPECT_EQ(a.values(), nullptr);
    }
    EXPECT_EQ(records(), 0) << "reading registers nothing";
    for (const char* text : {"first", "second"})
        EXPECT_EQ(roundTrip([&](ArxDbgAppXdata& x) { x.setStringByTag(1, text); }, "VtOnce"), Acad::eOk);
    // The first write registers the name and the second has to find it there.
    EXPECT_EQ(records(), 1);
    EXPECT_EQ(Show(stored("VtOnce")), Show({{1001, "VtOnce"}, T(1), S("second")}));
}

TEST_F(AppXdataTest, UnregisteredApplicationIsRefusedAndTheOldDataKept)
{
    store({T(1), S("old")});
    ArxDbgAppXdata xd("VtNeverRegistered", curDb());
    AcDbObject* obj = nullptr;
    ASSERT_EQ(acdbOpenObject(obj, entity, AcDb::kForWrite), Acad::eOk);
    xd.setStringByTag(1, "new");
    AcDbRegAppTable* table = nullptr;
    // Held open for write on purpose until the attempt below is over.
    ASSERT_EQ(curDb()->getRegAppTable(table, AcDb::kForWrite), Acad::eOk);
    // While the table is open elsewhere the write cannot register the name.
    Acad::ErrorStatus es = Acad::eOk;
    std::string out = printed([&] { es = xd.writeToObject(obj); });
    table->close();
    obj->close();
    EXPECT_EQ(es, Acad::eRegappIdNotFound);
    EXPECT_EQ(out, "\nERROR: could not set Xdata (eRegappIdNotFound)");
    // The refused write was for another application, so the Tessaplan data must be just as it was
    // stored.
    EXPECT_EQ(Show(stored()), Show({{1001, "Tessaplan"}, T(1), S("old")}));
    EXPECT_TRUE(stored("VtNeverRegistered").empty());
}

} // namespace
