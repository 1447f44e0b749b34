// DocLock_test.cpp: the scoped document lock: documents switched and restored, locks nested,
// and databases without a document left alone.
#include "cad/DocLock.h"

#include "cad/tests/DrawingHost.h"
#include "platform/arx/AcDbDatabase.h"

namespace {

// Each test opens a DocLock in an inner block and checks the current document and its lock count
// both inside the block and after the destructor has run. The fixture adds nothing to DrawingHost,
// which starts a host for each test.
class DocLockTest : public DrawingHost {};

TEST_F(DocLockTest, DatabaseWithoutDocumentIsNeitherSwitchedNorLocked)
{
    std::string path = tmp.file("side.dwg");
    ASSERT_EQ(curDb()->saveAs(path.c_str()), Acad::eOk);
    AcDbDatabase side(false, true);
    ASSERT_EQ(side.readDwgFile(path.c_str()), Acad::eOk);
    AcApDocument* before = cur();
    {
        DocLock lock(&side);
        EXPECT_FALSE(lock.locked());
        EXPECT_EQ(cur(), before);
        EXPECT_EQ(before->vtLocks(), 0);
    }
    EXPECT_EQ(cur(), before);
    EXPECT_EQ(before->vtLocks(), 0);
}

TEST_F(DocLockTest, OtherDocumentIsMadeCurrentAndLockedThenThePreviousOneComesBack)
{
    AcApDocument* first = cur();
    run("NEW\n");
    AcApDocument* second = cur();
    ASSERT_NE(first, second);
    {
        DocLock lock(first->database());
        EXPECT_TRUE(lock.locked());
        EXPECT_EQ(cur(), first);
        // The lock mode is a set of bits, so only the write bit is compared.
        EXPECT_EQ(first->myLockMode() & AcAp::kWrite, AcAp::kWrite);
        EXPECT_EQ(second->vtLocks(), 0);
    }
    EXPECT_EQ(cur(), second);
    EXPECT_EQ(first->vtLocks(), 0);
}

TEST_F(DocLockTest, NestedLockOnTheSameDrawingLocksOnce)
{
    {
        DocLock outer(nullptr); // the working database: the current drawing's
        EXPECT_TRUE(outer.locked());
        {
            DocLock inner(curDb());
            // The outer lock already covers this document, so the inner one takes none and reports
            // false. Its end must leave the count at 1, or the rest of the outer block would run
            // unlocked.
            EXPECT_FALSE(inner.locked());
            EXPECT_EQ(cur()->vtLocks(), 1);
        }
        EXPECT_EQ(cur()->vtLocks(), 1);
    }
    EXPECT_EQ(cur()->vtLocks(), 0);
}

} // namespace
