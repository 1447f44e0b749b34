// AcDbBlockTableRecord_test.cpp: external references: their drawing read from the path, their
// entities resolved in memory and left out of the host's file, their drawing never written back.
#include "platform/arx/AcDbBlockTableRecord.h"

#include "platform/arx/AcDbCurve.h"
#include "platform/arx/AcDbDatabase.h"
#include "testing/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

void AddLine(AcDbDatabase& db, AcGePoint3d a, AcGePoint3d b)
{
    AcDbBlockTableRecord* ms = nullptr;
    ASSERT_EQ(Acad::eOk, acdbOpenObject(ms, db.modelSpaceId(), AcDb::kForWrite));
    AcDbLine* line = new AcDbLine(a, b);
    ASSERT_EQ(Acad::eOk, ms->appendAcDbEntity(line));
    line->close();
    ms->close();
}

// The xref block "plan" of `db`, made when `path` is given.
AcDbObjectId XrefBlock(AcDbDatabase& db, const std::string& path = "")
{
    AcDbBlockTable* bt = nullptr;
    EXPECT_EQ(Acad::eOk, db.getBlockTable(bt, AcDb::kForWrite));
    AcDbObjectId id;
    if (path.empty()) {
        bt->getAt("plan", id);
    } else {
        AcDbBlockTableRecord* rec = new AcDbBlockTableRecord();
        rec->setName("plan");
        rec->setPathName(path.c_str());
        EXPECT_EQ(Acad::eOk, bt->add(id, rec));
        rec->close();
    }
    bt->close();
    return id;
}

size_t EntityCount(AcDbObjectId block)
{
    AcDbBlockTableRecord* rec = AcDbBlockTableRecord::cast(block.stub()->obj);
    return rec ? rec->vtEntities().size() : 0;
}

TEST(ExternalReference, DrawingIsResolvedInMemoryAndNeverWrittenBack)
{
    vt::testing::TempDir dir;
    const std::string planFile = dir.file("plan.dwg");
    {
        AcDbDatabase plan;
        AddLine(plan, {0, 0, 0}, {4, 0, 0});
        AddLine(plan, {0, 0, 0}, {0, 3, 0});
        ASSERT_EQ(Acad::eOk, plan.saveAs(planFile.c_str()));
    }
    const std::string planBytes = ReadAll(planFile);

    AcDbDatabase host;
    AcDbObjectId block = XrefBlock(host, dir.windows("plan.dwg"));
    AcDbBlockTableRecord* rec = AcDbBlockTableRecord::cast(block.stub()->obj);
    ASSERT_TRUE(rec->isFromExternalReference());
    AcDbDatabase* xref = rec->xrefDatabase();
    ASSERT_NE(xref, nullptr);
    EXPECT_EQ(EntityCount(block), 0u) << "nothing is copied before the reference is resolved";
    ASSERT_EQ(Acad::eOk, acdbResolveCurrentXRefs(&host));
    EXPECT_EQ(EntityCount(block), 2u);
    ASSERT_EQ(Acad::eOk, acdbResolveCurrentXRefs(&host));
    EXPECT_EQ(EntityCount(block), 2u) << "resolved once";

    // The referenced drawing refuses its own file, under either name, and nothing changes there.
    EXPECT_EQ(xref->saveAs(planFile.c_str()), Acad::eNotApplicable);
    EXPECT_EQ(xref->saveAs(dir.windows("plan.dwg").c_str()), Acad::eNotApplicable);
    EXPECT_NE(std::string(xref->vtLastFileError()).find("never saved into its own file"), std::string::npos);
    EXPECT_EQ(xref->saveAs(dir.file("copy.dwg").c_str()), Acad::eOk) << "another file is fine";
    EXPECT_EQ(ReadAll(planFile), planBytes);

    // The host's file keeps the block and its path, not the copies; reading it back and
    // resolving brings them again.
    const std::string hostFile = dir.file("host.dwg");
    ASSERT_EQ(Acad::eOk, host.saveAs(hostFile.c_str()));
    EXPECT_EQ(ReadAll(planFile), planBytes);
    AcDbDatabase back(false, true);
    ASSERT_EQ(Acad::eOk, back.readDwgFile(hostFile.c_str()));
    AcDbObjectId again = XrefBlock(back);
    ASSERT_FALSE(again.isNull());
    EXPECT_TRUE(AcDbBlockTableRecord::cast(again.stub()->obj)->isFromExternalReference());
    EXPECT_EQ(EntityCount(again), 0u);
    ASSERT_EQ(Acad::eOk, acdbResolveCurrentXRefs(&back));
    EXPECT_EQ(EntityCount(again), 2u);

    AcDbDatabase missing;
    XrefBlock(missing, dir.windows("nowhere.dwg"));
    EXPECT_EQ(acdbResolveCurrentXRefs(&missing), Acad::eFileNotFound);
}

} // namespace
