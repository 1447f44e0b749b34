// ArxDbgUtilsSymTbl_test.cpp: appending new entities to the current space, and what happens
// when the space cannot be opened.
#include "cad/AcadUtils/ArxDbgUtils.h"

#include "cad/DocLock.h"
#include "cad/tests/DrawingHost.h"
#include "platform/arx/AcDbBlockTableRecord.h"
#include "platform/arx/AcDbCurve.h"
#include "platform/arx/AcDbDatabase.h"
#include "platform/host/HostImpl.h"
#include "testing/UiScript.h"

namespace {

class UtilsSymTblTest : public DrawingHost {};

TEST_F(UtilsSymTblTest, AppendedEntitiesLandInTheCurrentSpace)
{
    DocLock lock(curDb());
    AcDbLine* line = new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(2, 0, 0));
    AcDbObjectId id;
    ASSERT_EQ(ArxDbgUtils::appendToCurrentSpaceWithId(line, id, curDb()), Acad::eOk);
    EXPECT_TRUE(line->isWriteEnabled());
    EXPECT_EQ(line->objectId(), id);
    line->close();
    EXPECT_EQ(ArxDbgUtils::appendAndClose(new AcDbLine(AcGePoint3d(0, 1, 0), AcGePoint3d(2, 1, 0))), Acad::eOk);
    std::vector<AcDbObjectId> ids = vt::host::CurrentSpaceEntities(cur());
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_EQ(ids[0], id);
    AcDbObject* obj = nullptr;
    ASSERT_EQ(acdbOpenObject(obj, ids[1], AcDb::kForWrite), Acad::eOk); // closed by appendAndClose
    obj->close();
}

TEST_F(UtilsSymTblTest, SpaceOpenForWriteElsewhereIsReportedAndTheEntityDeleted)
{
    DocLock lock(curDb());
    AcDbBlockTableRecord* space = ArxDbgUtils::openCurrentSpace(AcDb::kForWrite, curDb());
    ASSERT_NE(space, nullptr);
    {
        vt::testing::UiScript ui;
        ui.messageBox("AcadUtils\\ArxDbgUtilsSymTbl : Line #596 - eWasOpenForWrite", IDOK);
        // The leak check of the sanitizer build fails the test when the entity is not deleted.
        EXPECT_EQ(ArxDbgUtils::appendAndClose(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 1, 0)), curDb()),
                  Acad::eInvalidInput);
    }
    space->close();
    EXPECT_TRUE(vt::host::CurrentSpaceEntities(cur()).empty());
    EXPECT_EQ(ArxDbgUtils::appendAndClose(nullptr, curDb()), Acad::eInvalidInput);
}

} // namespace
