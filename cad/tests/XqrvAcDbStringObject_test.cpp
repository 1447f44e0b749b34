// XqrvAcDbStringObject_test.cpp: an entity's string object made, read, replaced and copied with
// the entity.
#include "cad/XqrvAcDbStringObject.h"

#include <cstdlib>

#include "cad/AcadUtils/ArxDbgUtils.h"
#include "cad/DocLock.h"
#include "cad/tests/DrawingHost.h"
#include "platform/arx/AcDbDictionary.h"
#include "platform/arx/AcDbEntity.h"
#include "platform/host/HostImpl.h"

namespace {

// SetUp draws one line and the tests attach a text to it through WriteEntityString,
// ReadEntityString and OpenEntityStringObject. The text lives in a string object under the key
// XQRV_STRING_SERVICE in the entity's extension dictionary, which the two helper methods look up
// independently of the functions under test. A write creates dictionary and object when needed,
// whereas a read must create nothing.
class StringObjectTest : public DrawingHost {
protected:
    void SetUp() override
    {
        DrawingHost::SetUp();
        XqrvAcDbStringObject::rxInit();
        run("LINE 0,0 1,0 \n");
        line = vt::host::CurrentSpaceEntities(cur()).back();
    }
    AcDbObjectId xdictOf(AcDbObjectId id)
    {
        AcDbEntity* e = nullptr;
        EXPECT_EQ(acdbOpenAcDbEntity(e, id, AcDb::kForRead), Acad::eOk);
        AcDbObjectId x = e->extensionDictionary();
        e->close();
        return x;
    }
    AcDbObjectId stringObjectOf(AcDbObjectId id)
    {
        AcDbDictionary* d = nullptr;
        AcDbObjectId s;
        // Without an extension dictionary the id is null and the open fails, so the caller gets a
        // null id back.
        if (acdbOpenObject(d, xdictOf(id), AcDb::kForRead) != Acad::eOk) return s;
        d->getAt("XQRV_STRING_SERVICE", s);
        d->close();
        return s;
    }
    AcDbObjectId line;
};

TEST_F(StringObjectTest, ReadingAnEntityWithoutOneGivesEmptyTextAndMakesNothing)
{
    // Filled beforehand so the test can tell an emptied result from an untouched one.
    CString out("before");
    EXPECT_EQ(ReadEntityString(line, out), 0);
    EXPECT_STREQ(out, "");
    EXPECT_TRUE(xdictOf(line).isNull());
}

TEST_F(StringObjectTest, FirstWriteMakesTheDictionaryAndTheObjectLaterWritesReplaceTheText)
{
    ASSERT_EQ(WriteEntityString(line, "first"), 1);
    AcDbObjectId made = stringObjectOf(line);
    ASSERT_FALSE(made.isNull());
    ASSERT_EQ(WriteEntityString(line, "Größe 寸法"), 1);
    // The same id means the second write changed the existing object and did not put a new one in
    // its place.
    EXPECT_EQ(stringObjectOf(line), made);
    CString out;
    EXPECT_EQ(ReadEntityString(line, out), 1);
    EXPECT_STREQ(out, "Größe 寸法"); // copied whole: the copy is sized in bytes
}

TEST_F(StringObjectTest, ObjectMadeByAWriteOpenReadsPlacerAndANullTextReadsAsNothing)
{
    {
        // The lock and the opened objects live only in this block, so everything is closed before
        // the entity is read again.
        DocLock lock(curDb());
        AcDbEntity* e = nullptr;
        ASSERT_EQ(acdbOpenAcDbEntity(e, line, AcDb::kForRead), Acad::eOk);
        XqrvAcDbStringObject* s = OpenEntityStringObject(e, AcDb::kForWrite);
        // The entity was opened for read and creating the dictionary needs write access, so the
        // call must return it to read state.
        EXPECT_TRUE(e->isReadEnabled() && !e->isWriteEnabled()); // downgraded again
        e->close();
        ASSERT_NE(s, nullptr);
        s->close();
    }
    CString out;
    EXPECT_EQ(ReadEntityString(line, out), 1);
    EXPECT_STREQ(out, "PLACER");
    ASSERT_EQ(WriteEntityString(line, nullptr), 1);
    out = "kept";
    EXPECT_EQ(ReadEntityString(line, out), 0);
    // A null text reports 0 and leaves the output alone, unlike an entity without a string object,
    // whose read empties it.
    EXPECT_STREQ(out, "kept");
}

TEST_F(StringObjectTest, CopyOfTheEntityCarriesItsOwnStringObject)
{
    ASSERT_EQ(WriteEntityString(line, "copied text"), 1);
    CString handle;
    ArxDbgUtils::objectIdToHandleText(line, handle);
    // The entity is picked by its handle; the extra blank ends the selection before the two points
    // are given.
    run(std::string("COPY #") + handle.GetString() + "  0,0 5,0\n");
    std::vector<AcDbObjectId> ids = vt::host::CurrentSpaceEntities(cur());
    ASSERT_EQ(ids.size(), 2u);
    AcDbObjectId copy = ids.back();
    ASSERT_NE(copy, line);
    // The copy must own a separate object; with a shared one, the write to the copy below would
    // also change the line's text.
    EXPECT_NE(stringObjectOf(copy), stringObjectOf(line));
    CString out;
    EXPECT_EQ(ReadEntityString(copy, out), 1);
    EXPECT_STREQ(out, "copied text");
    ASSERT_EQ(WriteEntityString(copy, "changed"), 1);
    EXPECT_EQ(ReadEntityString(line, out), 1);
    EXPECT_STREQ(out, "copied text");
}

} // namespace
