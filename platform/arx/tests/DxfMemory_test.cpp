// DxfMemory_test.cpp: reading and saving an ordinary drawing (lines and texts) takes memory in
// proportion to its file's bytes: the most it holds at once while it opens and saves it, and what
// it holds once open. Each is measured in a child process of its own (HeapPeak.h), so that what
// the rest of the test run holds does not count.
#include "platform/arx/AcDbBlockTableRecord.h"
#include "platform/arx/AcDbCurve.h"
#include "platform/arx/AcDbDatabase.h"
#include "platform/arx/AcDbText.h"
#include "testing/ChildProcess.h"
#include "testing/HeapInUse.h"
#include "testing/HeapPeak.h"
#include "testing/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// A drawing of `entities` entities in model space, lines and texts in turn.
bool WriteLinesAndTexts(const std::string& path, int entities)
{
    AcDbDatabase db;
    AcDbBlockTableRecord* ms = nullptr;
    if (acdbOpenObject(ms, db.modelSpaceId(), AcDb::kForWrite) != Acad::eOk) return false;
    for (int i = 0; i < entities; ++i) {
        AcDbEntity* e = nullptr;
        if (i % 2 == 0) {
            e = new AcDbLine(AcGePoint3d(i, 0, 0), AcGePoint3d(i + 1.5, 2.25, 0));
        } else {
            AcDbText* t = new AcDbText();
            t->setPosition(AcGePoint3d(i, 5, 0));
            t->setHeight(2.5);
            t->setTextString(("Door " + std::to_string(i)).c_str());
            e = t;
        }
        ms->appendAcDbEntity(e);
        e->close();
    }
    ms->close();
    return db.saveAs(path.c_str()) == Acad::eOk;
}

} // namespace

// 20,000 lines and texts: opening and saving the drawing holds at most 6 bytes a byte of its file
// at once, and the drawing open holds at most 4.
TEST(DxfMemory, OpeningAndSavingAnOrdinaryDrawingTakesMemoryInProportionToItsFile)
{
    vt::testing::TempDir dir;
    const std::string path = dir.file("plan.dwg"), small = dir.file("small.dwg");
    ASSERT_TRUE(WriteLinesAndTexts(path, 20000));
    ASSERT_TRUE(WriteLinesAndTexts(small, 2));
    const double size = static_cast<double>(vt::testing::ReadFileBytes(path).size());
    vt::testing::ChildProcess child([&](vt::testing::ChildProcess& self) {
        { // what the first read and save of a process set up once are not the drawing's
            AcDbDatabase first(false, true);
            if (first.readDwgFile(small.c_str()) != Acad::eOk || first.saveAs(dir.file("small2.dwg").c_str()) != Acad::eOk) return 1;
        }
        const size_t before = vt::testing::HeapInUse();
        vt::testing::HeapPeak peak;
        AcDbDatabase* db = new AcDbDatabase(false, true);
        if (db->readDwgFile(path.c_str()) != Acad::eOk) return 2;
        const size_t open = vt::testing::HeapInUse();
        if (db->saveAs(dir.file("saved.dwg").c_str()) != Acad::eOk) return 3;
        self.Send(std::to_string(open > before ? open - before : 0) + " " + std::to_string(peak.Bytes()));
        return 0; // the database is left to the child's end: only the read and save are measured
    });
    ASSERT_TRUE(child.started());
    std::string line;
    ASSERT_TRUE(child.ReadLine(line)) << "the child did not read and save the drawing";
    EXPECT_EQ(0, child.Wait());
    const long long held = std::atoll(line.c_str()), most = std::atoll(line.c_str() + line.find(' ') + 1);
    EXPECT_LE(static_cast<double>(held), 4 * size) << "open, it holds " << held / size << " bytes a byte of its file";
    ASSERT_GE(most, 0) << "the peak cannot be measured here";
    EXPECT_LE(static_cast<double>(most), 6 * size) << "opening and saving it took " << most / size << " bytes a byte of its file";
}
