// DrawingStop_test.cpp: a read or save that its caller stops part-way (DrawingStop.h): the check
// is asked at least once a record, and while a read measures what it read (a curve of many
// points, a block a reference shows); a stopped read leaves the database empty and usable, a
// stopped save leaves the drawing's file exactly as it was and no temporary file beside it,
// wherever in the work the stop comes; and the stop reaches only the database its caller named,
// never a drawing read or saved beside it.
#include "platform/arx/AcDbBlockTableRecord.h"
#include "platform/arx/AcDbCurve.h"
#include "platform/arx/AcDbDatabase.h"
#include "platform/arx/DrawingStop.h"
#include "testing/ChildProcess.h"
#include "testing/DxfTexts.h"
#include "testing/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using vt::testing::ReadFileBytes;

// A check that answers true from its `stopAt`-th question on (never with 0), counting them.
struct CountingStop {
    static inline long asked = 0, stopAt = 0;
    static bool check() { return ++asked >= stopAt && stopAt > 0; }
    vt::arx::DrawingStopCheck former;
    explicit CountingStop(long at)
    {
        asked = 0;
        stopAt = at;
        former = vt::arx::SetDrawingStopCheck(&CountingStop::check);
    }
    ~CountingStop() { vt::arx::SetDrawingStopCheck(former); }
};

// A drawing of `lines` lines in its model space.
void fill(AcDbDatabase& db, int lines)
{
    AcDbBlockTableRecord* ms = nullptr;
    ASSERT_EQ(Acad::eOk, acdbOpenObject(ms, db.modelSpaceId(), AcDb::kForWrite));
    for (int i = 0; i < lines; ++i) {
        auto* line = new AcDbLine({0, double(i), 0}, {1, double(i), 0});
        ASSERT_EQ(Acad::eOk, ms->appendAcDbEntity(line));
        line->close();
    }
    ms->close();
}

int linesIn(AcDbDatabase& db)
{
    if (db.modelSpaceId().isNull()) return 0;
    AcDbBlockTableRecord* ms = nullptr;
    if (acdbOpenObject(ms, db.modelSpaceId(), AcDb::kForRead) != Acad::eOk) return -1;
    int n = 0;
    AcDbBlockTableRecordIterator* it = nullptr;
    ms->newIterator(it);
    for (; !it->done(); it->step()) ++n;
    delete it;
    ms->close();
    return n;
}

std::vector<std::string> namesIn(const std::string& folder)
{
    std::vector<std::string> names;
    for (auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
    return names;
}

// The questions a read of `path` without a stop asks; its model space then holds `entities`.
long QuestionsOfARead(const std::string& path, int entities)
{
    CountingStop never(0);
    AcDbDatabase db(false, true);
    const vt::arx::StoppableWork stoppable(&db);
    EXPECT_EQ(Acad::eOk, db.readDwgFile(path.c_str())) << db.vtLastFileError();
    EXPECT_EQ(entities, linesIn(db));
    return CountingStop::asked;
}

// A read of `path` stopped at its `at`-th question answers eUserBreak and "stopped" having asked
// no more, and leaves the database empty; read again without a stop, the same database holds the
// drawing (`entities` in its model space).
void ExpectAReadStoppedAt(const std::string& path, long at, int entities)
{
    AcDbDatabase db(false, true);
    {
        CountingStop stop(at);
        const vt::arx::StoppableWork stoppable(&db);
        EXPECT_EQ(Acad::eUserBreak, db.readDwgFile(path.c_str()));
        EXPECT_EQ(at, CountingStop::asked) << "nothing read after the stop asked for it";
    }
    EXPECT_STREQ("stopped", db.vtLastFileError());
    EXPECT_TRUE(db.modelSpaceId().isNull()) << "the half-read drawing is dropped";
    EXPECT_EQ(Acad::eOk, db.readDwgFile(path.c_str()));
    EXPECT_EQ(entities, linesIn(db));
}

// 10,000 lines: more than 65,536 lines of text (the split asks the check every 65,536) and more
// than a megabyte (the file is written a megabyte at a time, each piece after the check).
constexpr int kLines = 10000;

class DrawingStop : public ::testing::Test {
protected:
    void SetUp() override
    {
        AcDbDatabase db;
        fill(db, kLines);
        ASSERT_EQ(Acad::eOk, db.saveAs(plan.c_str()));
        bytes = ReadFileBytes(plan);
        ASSERT_GT(bytes.size(), size_t(1) << 20);
    }
    vt::testing::TempDir dir;
    std::string plan = dir.file("plan.dwg");
    std::string bytes;
};

// The check is asked at least once a record while reading; stopped anywhere (during the split
// into lines, among the records, at the last record), the read answers eUserBreak, "stopped",
// and leaves the database empty; read again without a stop, the same database holds the drawing.
TEST_F(DrawingStop, AStoppedReadLeavesTheDatabaseEmptyAndUsable)
{
    const long checks = QuestionsOfARead(plan, kLines);
    EXPECT_GE(checks, kLines) << "asked once a record";
    for (long at : {1L, 2L, checks / 2, checks}) {
        SCOPED_TRACE("stopped at question " + std::to_string(at) + " of " + std::to_string(checks));
        ExpectAReadStoppedAt(plan, at, kLines);
    }
}

// The check is asked at least once an object while saving, and between the megabytes written;
// stopped anywhere (before the first object, among them, while the file is written), the save
// answers eUserBreak, "stopped", the file keeps its bytes and its inode, no temporary file is
// left, and the next save without a stop writes the drawing.
TEST_F(DrawingStop, AStoppedSaveLeavesTheFileAsItWas)
{
    AcDbDatabase db(false, true);
    ASSERT_EQ(Acad::eOk, db.readDwgFile(plan.c_str()));
    fill(db, 1); // a change the file does not hold
    long checks = 0;
    {
        CountingStop never(0);
        const vt::arx::StoppableWork stoppable(&db);
        ASSERT_EQ(Acad::eOk, db.saveAs(dir.file("counted.dwg").c_str()));
        checks = CountingStop::asked;
        EXPECT_GE(checks, kLines) << "asked once an object";
    }
    ASSERT_EQ(0, std::remove(dir.file("counted.dwg").c_str()));
    struct stat before {};
    ASSERT_EQ(0, ::stat(plan.c_str(), &before));
    // The last question is the one before the file's last megabyte.
    for (long at : {1L, checks / 2, checks}) {
        SCOPED_TRACE("stopped at question " + std::to_string(at) + " of " + std::to_string(checks));
        {
            CountingStop stop(at);
            const vt::arx::StoppableWork stoppable(&db);
            EXPECT_EQ(Acad::eUserBreak, db.saveAs(plan.c_str()));
            EXPECT_EQ(at, CountingStop::asked) << "nothing written after the stop asked for it";
        }
        EXPECT_STREQ("stopped", db.vtLastFileError());
        EXPECT_EQ(bytes, ReadFileBytes(plan));
        struct stat after {};
        ASSERT_EQ(0, ::stat(plan.c_str(), &after));
        EXPECT_EQ(before.st_ino, after.st_ino);
        EXPECT_EQ(std::vector<std::string>{"plan.dwg"}, namesIn(dir.path()));
    }
    ASSERT_EQ(Acad::eOk, db.saveAs(plan.c_str()));
    AcDbDatabase back(false, true);
    ASSERT_EQ(Acad::eOk, back.readDwgFile(plan.c_str()));
    EXPECT_EQ(kLines + 1, linesIn(back));
}

// The stop is asked only of the work of the database the innermost scope names: a drawing read
// or saved beside it (an application's own drawing, written back while the host is ending), and
// every read or save without a scope, runs to its end whatever the check says; the document's
// own read and save stop.
TEST_F(DrawingStop, ADrawingBesideTheDocumentIsNeverStopped)
{
    CountingStop always(1);
    AcDbDatabase document(false, true), side(false, true);
    const std::string written = dir.file("written-back.dwg");
    {
        SCOPED_TRACE("no scope");
        ASSERT_EQ(Acad::eOk, side.readDwgFile(plan.c_str()));
        fill(side, 1);
        ASSERT_EQ(Acad::eOk, side.saveAs(written.c_str()));
        EXPECT_EQ(0, CountingStop::asked);
    }
    const vt::arx::StoppableWork stoppable(&document);
    {
        SCOPED_TRACE("a scope naming another database");
        AcDbDatabase beside(false, true);
        ASSERT_EQ(Acad::eOk, beside.readDwgFile(written.c_str()));
        EXPECT_EQ(kLines + 1, linesIn(beside));
        fill(beside, 1);
        ASSERT_EQ(Acad::eOk, beside.saveAs(written.c_str()));
        EXPECT_EQ(0, CountingStop::asked);
        AcDbDatabase back(false, true);
        ASSERT_EQ(Acad::eOk, back.readDwgFile(written.c_str()));
        EXPECT_EQ(kLines + 2, linesIn(back)) << "the write-back is whole";
    }
    {
        SCOPED_TRACE("a nested scope of another database, then the document's again");
        {
            const vt::arx::StoppableWork inner(&side);
            ASSERT_EQ(Acad::eOk, document.readDwgFile(plan.c_str()));
        }
        EXPECT_EQ(0, CountingStop::asked);
        EXPECT_EQ(Acad::eUserBreak, document.readDwgFile(plan.c_str()));
        EXPECT_EQ(Acad::eUserBreak, document.saveAs(dir.file("other.dwg").c_str()));
        EXPECT_EQ(2, CountingStop::asked);
    }
}

// An R12 drawing of a block of `lines` lines that one reference in model space shows.
std::string BlockOfLines(int lines)
{
    std::string text = "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1009\n  0\nENDSEC\n"
                       "  0\nSECTION\n  2\nBLOCKS\n  0\nBLOCK\n  8\n0\n  2\nB\n 70\n0\n 10\n0.0\n 20\n0.0\n 30\n0.0\n";
    for (int i = 0; i < lines; ++i)
        text += "  0\nLINE\n  8\n0\n 10\n0.0\n 20\n" + std::to_string(i) + "\n 30\n0.0\n 11\n1.0\n 21\n" +
                std::to_string(i) + "\n 31\n0.0\n";
    return text + "  0\nENDBLK\n  8\n0\n  0\nENDSEC\n  0\nSECTION\n  2\nENTITIES\n"
                  "  0\nINSERT\n  8\n0\n  2\nB\n 10\n0.0\n 20\n0.0\n 30\n0.0\n  0\nENDSEC\n  0\nEOF\n";
}

// A read works out the extents of what it read, work in proportion to the drawing's contents
// that asks the stop too: a curve through 8,000 fit points is fitted and sampled, one of 8,000
// control points sampled, asking at least once every 64 points; a reference's block is measured
// asking once each of its entities (as its records were read, once each). Before, nothing was
// asked after the last record: a host asked to end waited for the whole curve. Stopped at the
// first question after those a small drawing of the same kind asks, midway through the rest or
// at the last, the read answers eUserBreak and "stopped", asks nothing more, and leaves the
// database empty; read again without a stop, it holds the drawing.
TEST(DrawingStopMeasure, AReadStopsWhileItMeasuresWhatItRead)
{
    struct Case {
        const char* what;
        std::string text, small; // the drawing, and one of the same kind of a few points
        long questions;          // at least this many more than the small one's
    } cases[] = {
        {"8,000 fit points", vt::testing::OneEntityDrawing(vt::testing::FitPointSpline(8000)),
         vt::testing::OneEntityDrawing(vt::testing::FitPointSpline(4)), 8000 / 64},
        {"8,000 control points", vt::testing::OneEntityDrawing(vt::testing::ControlPointSpline(3, 8000)),
         vt::testing::OneEntityDrawing(vt::testing::ControlPointSpline(3, 4)), 8000 / 64},
        {"a block of 8,000 lines", BlockOfLines(8000), BlockOfLines(4), 2 * (8000 - 4)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        vt::testing::TempDir dir;
        const std::string path = dir.file("in.dwg"), small = dir.file("small.dwg");
        ASSERT_TRUE(vt::testing::WriteFileBytes(path, c.text));
        ASSERT_TRUE(vt::testing::WriteFileBytes(small, c.small));
        const long base = QuestionsOfARead(small, 1), checks = QuestionsOfARead(path, 1);
        ASSERT_GE(checks - base, c.questions) << "asked " << checks << " times, the small drawing " << base;
        for (long at : {base + 1, (base + checks) / 2, checks}) {
            SCOPED_TRACE("stopped at question " + std::to_string(at) + " of " + std::to_string(checks));
            ExpectAReadStoppedAt(path, at, 1);
        }
    }
}

// A copy within the drawing asks its stop before each object it copies: stopped at the k-th
// question, k - 1 objects are copied, each whole (its geometry and its own data), the map holds
// them alone, and eUserBreak says the copy is not complete.
TEST(DrawingStopCopy, ACopyStoppedPartWayHoldsWholeCopiesOfTheObjectsBefore)
{
    AcDbDatabase db;
    fill(db, 10);
    AcDbBlockTableRecord* ms = nullptr;
    ASSERT_EQ(Acad::eOk, acdbOpenObject(ms, db.modelSpaceId(), AcDb::kForRead));
    AcDbObjectIdArray source;
    AcDbBlockTableRecordIterator* it = nullptr;
    ms->newIterator(it);
    for (; !it->done(); it->step()) {
        AcDbObjectId id;
        it->getEntityId(id);
        source.append(id);
    }
    delete it;
    ms->close();
    AcDbObjectId owner = db.modelSpaceId();
    AcDbIdMapping map;
    CountingStop stop(4);
    EXPECT_EQ(Acad::eUserBreak, db.vtDeepCloneObjects(source, owner, map, &CountingStop::check));
    EXPECT_EQ(13, linesIn(db));
    int copies = 0;
    for (const AcDbIdPair& p : map.pairs()) {
        if (!p.isCloned() || !p.isPrimary()) continue;
        ++copies;
        AcDbLine *from = nullptr, *copy = nullptr;
        ASSERT_EQ(Acad::eOk, acdbOpenObject(from, p.key(), AcDb::kForRead));
        ASSERT_EQ(Acad::eOk, acdbOpenObject(copy, p.value(), AcDb::kForRead));
        EXPECT_EQ(from->startPoint(), copy->startPoint());
        EXPECT_EQ(from->endPoint(), copy->endPoint());
        EXPECT_EQ(copy->ownerId(), owner);
        from->close();
        copy->close();
    }
    EXPECT_EQ(3, copies);
    AcDbIdMapping all;
    EXPECT_EQ(Acad::eOk, db.vtDeepCloneObjects(source, owner, all, nullptr));
    EXPECT_EQ(23, linesIn(db));
}

} // namespace
