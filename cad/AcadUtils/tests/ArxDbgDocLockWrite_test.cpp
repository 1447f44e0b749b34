// ArxDbgDocLockWrite_test.cpp: the document write lock taken once, not taken over a lock the
// caller holds, and the current document switched and restored.
#include "cad/AcadUtils/ArxDbgDocLockWrite.h"

#include "cad/tests/DrawingHost.h"
#include "platform/arx/AcDbDatabase.h"

namespace {

// Checks a scoped document lock from outside, through the host's lock count and its current
// document. The first three tests build the lock in an inner block, so that the expectations after
// the closing brace see what its destructor did. The rule under test is that the lock undoes only
// what it did itself: a lock the caller holds stays, and a switched document is switched back.
class DocLockWriteTest : public DrawingHost {};

TEST_F(DocLockWriteTest, LockingTheSameDatabaseTwiceLocksAndUnlocksOnce)
{
    {
        ArxDbgDocLockWrite lock;
        EXPECT_EQ(lock.lockDocumentOf(curDb()), Acad::eOk);
        EXPECT_EQ(lock.lockDocumentOf(curDb()), Acad::eOk);
        EXPECT_EQ(cur()->vtLocks(), 1);
    }
    EXPECT_EQ(cur()->vtLocks(), 0);
}

TEST_F(DocLockWriteTest, LockHeldByTheCallerIsNeitherTakenNorReleased)
{
    ASSERT_EQ(acDocManager->lockDocument(cur()), Acad::eOk);
    {
        ArxDbgDocLockWrite lock;
        EXPECT_EQ(lock.lockDocumentOf(curDb()), Acad::eOk);
        EXPECT_FALSE(lock.didLock());
        // This succeeds without unlocking anything, because the lock belongs to the caller; the
        // count stays at 1.
        EXPECT_EQ(lock.unlockOwnDocument(), Acad::eOk);
        EXPECT_EQ(cur()->vtLocks(), 1);
    }
    EXPECT_EQ(cur()->vtLocks(), 1);
    acDocManager->unlockDocument(cur());
}

TEST_F(DocLockWriteTest, ActivatingLockSwitchesAndRestoresTheCurrentDocument)
{
    AcApDocument* first = cur();
    // The new drawing becomes current, so activating the first one below has something to switch
    // and restore.
    run("NEW\n");
    AcApDocument* second = cur();
    {
        ArxDbgDocLockWrite lock;
        EXPECT_EQ(lock.lockDocumentOfAndActivate(first->database()), Acad::eOk);
        EXPECT_TRUE(lock.didLock());
        EXPECT_TRUE(lock.didSwitch());
        EXPECT_EQ(cur(), first);
        EXPECT_EQ(first->vtLocks(), 1);
    }
    EXPECT_EQ(cur(), second);
    EXPECT_EQ(first->vtLocks(), 0);
    {
        ArxDbgDocLockWrite lock;
        ASSERT_EQ(lock.lockDocumentOfAndActivate(first->database()), Acad::eOk);
        EXPECT_EQ(lock.unlockAndRestoreCurrent(), Acad::eOk);
        // Both flags are cleared by the explicit release, which leaves the destructor nothing to
        // undo a second time.
        EXPECT_FALSE(lock.didLock());
        EXPECT_FALSE(lock.didSwitch());
        EXPECT_EQ(cur(), second);
    }
    EXPECT_EQ(first->vtLocks(), 0);
}

TEST_F(DocLockWriteTest, DatabaseWithoutDocumentCountsAsLocked)
{
    AcDbDatabase side(true, true);
    ArxDbgDocLockWrite lock;
    EXPECT_EQ(lock.lockDocumentOf(&side), Acad::eOk);
    EXPECT_FALSE(lock.didLock());
    EXPECT_EQ(lock.lockDocumentOfAndActivate(&side), Acad::eOk);
    EXPECT_FALSE(lock.didSwitch());
}

} // namespace
