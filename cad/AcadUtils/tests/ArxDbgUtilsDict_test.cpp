// ArxDbgUtilsDict_test.cpp: named sub-dictionaries found, made once, and refused when the entry
// is not a dictionary.
#include "cad/AcadUtils/ArxDbgUtils.h"

#include "cad/DocLock.h"
#include "cad/tests/DrawingHost.h"
#include "platform/arx/AcDbDatabase.h"
#include "platform/arx/AcDbDictionary.h"

namespace {

// Checks lookup and creation of dictionaries under the drawing's named-objects root. Without the
// create flag a missing name gives null and changes nothing; with it the dictionary is made once
// and later calls find the same id. An entry of another kind is refused and must not stay open,
// which the last test proves by opening it for write.
class UtilsDictTest : public DrawingHost {
protected:
    uint32_t rootEntries()
    {
        AcDbDictionary* root = nullptr;
        // This is a non-fatal check because the fatal gtest macros return without a value and
        // cannot be used in a function that returns a count.
        EXPECT_EQ(curDb()->getNamedObjectsDictionary(root, AcDb::kForRead), Acad::eOk);
        uint32_t n = root->numEntries();
        // The root is closed before returning, so that the helpers under test can open it for
        // write afterwards.
        root->close();
        return n;
    }
};

TEST_F(UtilsDictTest, NamedDictionaryIsCreatedOnceAndFoundAgain)
{
    DocLock lock(curDb());
    // The root may hold entries from the start, so the test compares with this count instead of a
    // fixed number.
    const uint32_t before = rootEntries();
    AcDbObjectId none;
    std::string out = printed([&] { ArxDbgUtils::namedDictionaryId(none, "QRV_DICTIONARY", false, curDb()); });
    EXPECT_TRUE(none.isNull());
    EXPECT_EQ(out, "");
    EXPECT_EQ(ArxDbgUtils::openOrCreateNamedDictionaryEntry("QRV_DICTIONARY", false, curDb()), nullptr);
    EXPECT_EQ(ArxDbgUtils::openNamedDictionaryEntry("QRV_DICTIONARY", curDb()), nullptr);

    AcDbObjectId made, found;
    ArxDbgUtils::namedDictionaryId(made, "QRV_DICTIONARY", true, curDb());
    ASSERT_FALSE(made.isNull());
    EXPECT_EQ(ArxDbgUtils::namedDictionaryId(found, "QRV_DICTIONARY", true, curDb()), made);
    EXPECT_EQ(found, made);
    // Two calls with the create flag added one entry, and the earlier calls without it added none.
    EXPECT_EQ(rootEntries(), before + 1);

    AcDbDictionary* dict = ArxDbgUtils::openNamedDictionaryEntry("QRV_DICTIONARY", curDb());
    ASSERT_NE(dict, nullptr);
    EXPECT_EQ(dict->objectId(), made);
    dict->close();
    dict = ArxDbgUtils::openOrCreateNamedDictionaryEntry("QRV_DICTIONARY", true, curDb());
    ASSERT_NE(dict, nullptr);
    // With the create flag an existing dictionary is opened for write too, ready for new entries.
    EXPECT_TRUE(dict->isWriteEnabled());
    EXPECT_EQ(dict->objectId(), made);
    dict->close();
}

TEST_F(UtilsDictTest, EntryThatIsNotADictionaryGivesNullAndIsNotLeftOpen)
{
    DocLock lock(curDb());
    AcDbDictionary* root = nullptr;
    ASSERT_EQ(curDb()->getNamedObjectsDictionary(root, AcDb::kForWrite), Acad::eOk);
    AcDbObjectId plainId;
    // A bare object stands in the dictionary under a name, but it cannot be cast to a dictionary.
    AcDbObject* plain = new AcDbObject;
    ASSERT_EQ(root->setAt("NOT_A_DICTIONARY", plain, plainId), Acad::eOk);
    plain->close(); // a new object stays open for write until closed
    root->close();
    // This open succeeds only if the entry was stored and is no longer open for write, so a
    // failure further down comes from the helpers.
    ASSERT_EQ(acdbOpenObject(plain, plainId, AcDb::kForRead), Acad::eOk);
    plain->close();

    AcDbObjectId id;
    EXPECT_EQ(ArxDbgUtils::openNamedDictionaryEntry("NOT_A_DICTIONARY", curDb()), nullptr);
    EXPECT_EQ(ArxDbgUtils::openOrCreateNamedDictionaryEntry("NOT_A_DICTIONARY", true, curDb()), nullptr);
    EXPECT_TRUE(ArxDbgUtils::namedDictionaryId(id, "NOT_A_DICTIONARY", true, curDb()).isNull());
    // Every open was closed again: a write-open succeeds.
    ASSERT_EQ(acdbOpenObject(plain, plainId, AcDb::kForWrite), Acad::eOk);
    plain->close();
}

} // namespace
