// AcDbBlockReference_test.cpp: extents of references to blocks that hold other references,
// also when blocks insert themselves.
#include "platform/arx/AcDbBlockReference.h"

#include "platform/arx/AcDbBlockTableRecord.h"
#include "platform/arx/AcDbCurve.h"
#include "platform/arx/AcDbDatabase.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// Blocks by name; each holds a line from (0,0) to (1,1) and references to the blocks listed
// for it, placed at (10,0).
std::map<std::string, AcDbObjectId> MakeBlocks(AcDbDatabase& db,
                                               const std::vector<std::pair<std::string, std::vector<std::string>>>& blocks)
{
    // Works in two passes: the first adds every block empty so that its id is known, the second
    // fills them. A block can therefore insert itself or one listed after it.
    std::map<std::string, AcDbObjectId> ids;
    AcDbBlockTable* bt = nullptr;
    EXPECT_EQ(Acad::eOk, db.getBlockTable(bt, AcDb::kForWrite));
    for (const auto& [name, inserts] : blocks) {
        AcDbBlockTableRecord* b = new AcDbBlockTableRecord();
        b->setName(name.c_str());
        EXPECT_EQ(Acad::eOk, bt->add(ids[name], b));
        b->close();
    }
    bt->close();
    for (const auto& [name, inserts] : blocks) {
        AcDbBlockTableRecord* b = nullptr;
        EXPECT_EQ(Acad::eOk, acdbOpenObject(b, ids[name], AcDb::kForWrite));
        AcDbLine* line = new AcDbLine({0, 0, 0}, {1, 1, 0});
        b->appendAcDbEntity(line);
        line->close();
        for (const std::string& inner : inserts) {
            // A name in the inserts that is not itself a listed block makes at() throw here.
            AcDbBlockReference* r = new AcDbBlockReference({10, 0, 0}, ids.at(inner));
            b->appendAcDbEntity(r);
            r->close();
        }
        b->close();
    }
    return ids;
}

} // namespace

TEST(AcDbBlockReference, ExtentsFollowNestedBlocksAndStopAtACycle)
{
    struct Case {
        const char* id;
        std::vector<std::pair<std::string, std::vector<std::string>>> blocks;
        double maxX; // of a reference to the first block placed at the origin
    };
    // Each level of nesting shifts the inner block by 10. For two deep, C reaches 1, B reaches 10
    // + 1 = 11 and A reaches 10 + 11 = 21. Where a cycle is cut, the repeated reference still
    // counts with its insertion point but not its content: A inside A gives 10, A-B-A gives 10 +
    // 10 = 20, and A-B-C-B gives 30.
    const Case cases[] = {
        {"plain block", {{"A", {}}}, 1},
        {"nested two deep", {{"A", {"B"}}, {"B", {"C"}}, {"C", {}}}, 21},
        {"block inserting itself", {{"A", {"A"}}}, 10},
        {"cycle through another block", {{"A", {"B"}}, {"B", {"A"}}}, 20},
        {"cycle below a plain block", {{"A", {"B"}}, {"B", {"C"}}, {"C", {"B"}}}, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // A new database for each case lets the cases reuse the names A, B and C.
        AcDbDatabase db;
        std::map<std::string, AcDbObjectId> ids = MakeBlocks(db, c.blocks);
        AcDbBlockReference ref({0, 0, 0}, ids.at(c.blocks[0].first));
        AcDbExtents e;
        ASSERT_EQ(Acad::eOk, ref.getGeomExtents(e));
        EXPECT_DOUBLE_EQ(c.maxX, e.maxPoint().x);
        EXPECT_DOUBLE_EQ(0, e.minPoint().x);
        // The drawing's extents come from the same walk.
        AcDbBlockTableRecord* ms = nullptr;
        ASSERT_EQ(Acad::eOk, acdbOpenObject(ms, db.modelSpaceId(), AcDb::kForWrite));
        AcDbBlockReference* placed = new AcDbBlockReference({0, 0, 0}, ids.at(c.blocks[0].first));
        ms->appendAcDbEntity(placed);
        placed->close();
        // Model space and the placed reference are both closed before updateExt walks the drawing.
        ms->close();
        ASSERT_EQ(Acad::eOk, db.updateExt(true));
        EXPECT_DOUBLE_EQ(c.maxX, db.extmax().x);
    }
}
