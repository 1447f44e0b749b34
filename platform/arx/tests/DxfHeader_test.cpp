// DxfHeader_test.cpp: a drawing whose header holds very many variables (other programs' own, or
// a hostile file's) is read and saved in time and memory in proportion to its bytes, is written
// back as read, and a read of it stops as soon as its caller asks.
#include "platform/arx/AcDbDatabase.h"
#include "platform/arx/DrawingStop.h"
#include "testing/ChildProcess.h"
#include "testing/DxfTexts.h"
#include "testing/HeapInUse.h"
#include "testing/HeapPeak.h"
#include "testing/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>

namespace {

using vt::testing::ManyVariablesDrawing;

// The HEADER section of a drawing's text, from its name to its end.
std::string HeaderOf(const std::string& text)
{
    const size_t from = text.find("HEADER");
    const size_t to = text.find("ENDSEC", from);
    return from == std::string::npos || to == std::string::npos ? std::string() : text.substr(from, to - from);
}

// `header` without the variable `name` and its groups.
std::string WithoutVariable(const std::string& header, const std::string& name)
{
    const size_t at = header.find("  9\n" + name + "\n");
    if (at == std::string::npos) return header;
    const size_t next = std::min(header.find("  9\n", at + 4), header.find("  0\n", at + 4));
    return header.substr(0, at) + (next == std::string::npos ? std::string() : header.substr(next));
}

} // namespace

// 40,000 variables: the read holds no more than 16 bytes a byte of the file once it is done and
// takes no more than 48 at once while it reads (each measured in a child process of its own, so
// that nothing else of the test run counts), and a save writes the header back byte for byte.
TEST(DxfHeader, ManyVariablesAreHeldInProportionToTheFileAndWrittenBackAsRead)
{
    vt::testing::TempDir dir;
    const std::string bytes = ManyVariablesDrawing(40000);
    const std::string path = dir.file("many.dwg"), small = dir.file("small.dwg");
    ASSERT_TRUE(vt::testing::WriteFileBytes(path, bytes));
    ASSERT_TRUE(vt::testing::WriteFileBytes(small, ManyVariablesDrawing(4)));
    vt::testing::ChildProcess child([&](vt::testing::ChildProcess& self) {
        { // what the first read of a process sets up once is not the drawing's
            AcDbDatabase first(false, true);
            if (first.readDwgFile(small.c_str()) != Acad::eOk) return 1;
        }
        const size_t before = vt::testing::HeapInUse();
        vt::testing::HeapPeak peak;
        AcDbDatabase* db = new AcDbDatabase(false, true);
        if (db->readDwgFile(path.c_str()) != Acad::eOk) return 2;
        const size_t after = vt::testing::HeapInUse();
        self.Send(std::to_string(after > before ? after - before : 0) + " " + std::to_string(peak.Bytes()));
        return 0; // the database is left to the child's end: only the read is measured
    });
    ASSERT_TRUE(child.started());
    std::string line;
    ASSERT_TRUE(child.ReadLine(line)) << "the child did not read the drawing";
    EXPECT_EQ(0, child.Wait());
    const long long held = std::atoll(line.c_str()), peak = std::atoll(line.c_str() + line.find(' ') + 1);
    const double size = static_cast<double>(bytes.size());
    EXPECT_LE(static_cast<double>(held), 16 * size) << "held " << held / size << " bytes a byte of the file";
    if (peak >= 0) {
        EXPECT_LE(static_cast<double>(peak), 48 * size) << "peak " << peak / size << " bytes a byte of the file";
    }

    AcDbDatabase db(false, true);
    ASSERT_EQ(Acad::eOk, db.readDwgFile(path.c_str())) << db.vtLastFileError();
    ASSERT_EQ(Acad::eOk, db.saveAs(dir.file("saved.dwg").c_str())) << db.vtLastFileError();
    const std::string saved = vt::testing::ReadFileBytes(dir.file("saved.dwg"));
    // The seed, where written, follows the objects the read added (a drawing of the format holds
    // its tables); every other variable is the file's.
    EXPECT_EQ(HeaderOf(bytes), WithoutVariable(HeaderOf(saved), "$HANDSEED"))
        << "the header is written back as read";
}

namespace {

// A check that answers false to its first `answerFalse` questions and true after, noting when
// it answered the last false one: the state from which a stop is measured.
struct StopAfter {
    static inline std::atomic<long> asked{0};
    static inline long answerFalse = 0;
    static inline std::chrono::steady_clock::time_point lastFalse;
    static bool check()
    {
        if (++asked <= answerFalse) {
            lastFalse = std::chrono::steady_clock::now();
            return false;
        }
        return true;
    }
    vt::arx::DrawingStopCheck former;
    explicit StopAfter(long n)
    {
        asked = 0;
        answerFalse = n;
        lastFalse = std::chrono::steady_clock::now();
        former = vt::arx::SetDrawingStopCheck(&StopAfter::check);
    }
    ~StopAfter() { vt::arx::SetDrawingStopCheck(former); }
};

} // namespace

// 80,000 variables (over 320,000 lines): the stop is asked while the lines are split (every
// 65,536 lines), and from the split's last question the read asks again and ends within two
// seconds (a generous bound: it takes milliseconds) with the database empty. Before, the header
// was read in time of the square of its variables without a question, some ten seconds here.
TEST(DxfHeader, AReadOfManyVariablesStopsSoonAfterItIsAsked)
{
    vt::testing::TempDir dir;
    const std::string bytes = ManyVariablesDrawing(80000);
    const std::string path = dir.file("many.dwg");
    ASSERT_TRUE(vt::testing::WriteFileBytes(path, bytes));
    long lines = 0;
    for (char c : bytes) lines += c == '\n';
    const long splitQuestions = lines / 65536;
    ASSERT_GE(splitQuestions, 4);
    AcDbDatabase db(false, true);
    Acad::ErrorStatus es;
    std::chrono::steady_clock::time_point ended;
    {
        StopAfter stop(splitQuestions);
        const vt::arx::StoppableWork stoppable(&db); // the stop is asked of this database's read
        es = db.readDwgFile(path.c_str());
        ended = std::chrono::steady_clock::now();
        ASSERT_GT(StopAfter::asked.load(), splitQuestions) << "the read asked again after the split";
    }
    EXPECT_EQ(Acad::eUserBreak, es);
    EXPECT_STREQ("stopped", db.vtLastFileError());
    EXPECT_TRUE(db.modelSpaceId().isNull()) << "the half-read drawing is dropped";
    const double seconds = std::chrono::duration<double>(ended - StopAfter::lastFalse).count();
    EXPECT_LT(seconds, 2.0) << "the read went on " << seconds << " s after the split's last question";
}
