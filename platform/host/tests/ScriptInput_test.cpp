// ScriptInput_test.cpp: a script's lines as the program reads them (run as a real process): every
// kind of line end ends a line, control bytes are echoed as \xNN, and the reason a drawing is
// refused is given whole, bytes of the file it quotes included.
#include "platform/host/tests/HostProgram.h"

#include "platform/arx/AcDbBlockTableRecord.h"
#include "platform/arx/AcDbCurve.h"

#include <fstream>

namespace {

using namespace host_program;

class ScriptInput : public ::testing::Test {
protected:
    vt::testing::TempDir tmp;
    // Runs the program on the drawing with a script of those bytes: its exit status, transcript
    // and standard error.
    int runScript(const std::string& drawing, const std::string& bytes, std::string& out, std::string& err)
    {
        const std::string script = tmp.file("run.scr");
        EXPECT_TRUE(vt::testing::WriteFileBytes(script, bytes));
        Program p(drawing, Program::Options{{}, {"--script", script}, false});
        out = p.waitFor("Command: QUIT");
        const int status = p.wait();
        err = p.errors();
        return status;
    }
};

// A script's lines end in LF, CR LF or a CR alone (an old editor's): each is a line, and the
// script runs as written.
TEST_F(ScriptInput, EveryKindOfLineEndEndsALine)
{
    const struct {
        const char* id;
        const char* bytes;
    } cases[] = {
        {"CR", "LINE 0,0 5,0 \r\rLINE 0,0 6,0 \r\rQSAVE\r"},
        {"CR LF", "LINE 0,0 5,0 \r\n\r\nLINE 0,0 6,0 \r\n\r\nQSAVE\r\n"},
        {"mixed", "LINE 0,0 5,0 \r\n\rLINE 0,0 6,0 \n\nQSAVE"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        const std::string drawing = tmp.file("ends.dwg");
        WriteDrawing(drawing, 1);
        std::string out, err;
        EXPECT_EQ(runScript(drawing, c.bytes, out, err), 0) << out << err;
        EXPECT_EQ(out.find("Unknown command"), std::string::npos) << out;
        EXPECT_EQ(LineEnds(drawing), (std::vector<double>{1, 5, 6})) << out;
    }
}

// Control bytes of a script's line (an escape sequence, a bell) are echoed as \xNN, never sent
// to the terminal as they are.
TEST_F(ScriptInput, ControlBytesOfALineAreEchoedAsEscapes)
{
    const std::string drawing = tmp.file("echo.dwg");
    WriteDrawing(drawing, 1);
    std::string out, err;
    runScript(drawing, "LINE 0,0\x1b[31m 1,0 \n\n\x07" "BELL\n", out, err);
    EXPECT_NE(out.find("Specify first point: 0,0\\x1b[31m\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Command: \\x07BELL\nUnknown command \"\\x07BELL\"."), std::string::npos) << out;
    EXPECT_EQ(out.find('\x1b'), std::string::npos);
    EXPECT_EQ(out.find('\x07'), std::string::npos);
}

// A file of NUL bytes is refused with the reader's whole reason, the bytes it quotes escaped:
// the message is not cut at the first NUL.
TEST_F(ScriptInput, AFileOfNulBytesIsRefusedWithTheWholeReason)
{
    const std::string drawing = tmp.file("nul.dwg");
    ASSERT_TRUE(vt::testing::WriteFileBytes(drawing, std::string(100, '\0')));
    Program p(drawing);
    EXPECT_EQ(p.end(), 1);
    const std::string err = p.errors();
    EXPECT_NE(err.find("vellumtide-cad: Cannot open " + drawing + ": line 1: a group code is expected, found \"\\x00\\x00"),
              std::string::npos)
        << err;
    EXPECT_NE(err.find("\\x00\"\n"), std::string::npos) << "the message ends as written: " << err;
    EXPECT_EQ(err.find('\0'), std::string::npos);
}

} // namespace
