// CRStrmTxtIn_test.cpp: the file reader: CR LF and LF lines, literals continued over lines,
// long lines, a lone CR, error positions "Name, Line N", open and missing files.
#include "foundation/CRStrmTxtIn.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/TempDir.h"

namespace {

// Every item of the reader as "name=value" (GetString, or the Int in decimal), objects as
// "name{ ... }", joined by blanks.
std::string ReadAll(CRStrmIn& in)
{
    // Each call reads one nesting level: NextItem returns 0 at the object's closing brace as well
    // as at the end of the file, so the loop ends there and the caller goes on with the item after
    // the object.
    std::string out;
    while (in.NextItem()) {
        if (!out.empty())
            out += ' ';
        out += in.GetName().str();
        if (in.IsObject()) {
            // The recursion has to come before the next NextItem of this loop, since the same
            // reader now delivers the items inside the object.
            std::string inner = ReadAll(in);
            out += '{';
            if (!inner.empty())
                out.append(" ").append(inner);
            // The closing brace is left out when the reader gave up inside the object, so a broken
            // file shows where it stopped: "A {", "B(1)" and no brace give "A{ B=1".
            if (!in.IsAborted())
                out += " }";
            continue;
        }
        out += '=';
        if (in.GetValue().type == CRStrmValInt)
            out += std::to_string(in.GetInt());
        else
            out += in.GetString().str();
    }
    return out;
}

std::string Errors(const CRStrmIn& in)
{
    std::string out;
    for (int i = 0; i < in.GetErrorCount(); ++i) {
        if (!out.empty())
            out += "; ";
        out += std::to_string(in.GetErrorCode(i)) + " " + in.GetErrorMessage(i) + " @" + in.GetErrorContext(i);
    }
    return out;
}

TEST(CRStrmTxtIn, ReadsFilesLineByLine)
{
    const std::string longValue(100000, 'v');
    struct Case {
        const char* name;
        // A std::string with an explicit length can carry a zero byte: the case with junk passes
        // 19 so that the bytes after \0 reach the file. The 65533 blanks put "A(1" on offsets
        // 65533 to 65535 and ")" on 65536, so the item straddles the 64 KiB mark.
        std::string bytes;
        // Also lists what was delivered before an error. A refused byte outside comments and
        // strings costs its whole line, even the items in front of it: "A(1) B(2) \x7f" expects no
        // items at all.
        std::string items;
        std::string errors;
    } cases[] = {
        {"CR LF lines", "Item {\r\n Abbrv(\"A\")\r\n N(3)\r\n}\r\nW(1)\r\n", "Item{ Abbrv=A N=3 } W=1", ""},
        {"LF lines", "A(1)\nB(\"b\")\n", "A=1 B=b", ""},
        {"last line without break", "A(1)\r\nB(2)", "A=1 B=2", ""},
        {"string over lines", "S(\"abc\r\ndef\")\r\n", "S=abc\ndef", ""},
        {"value over lines", "S(\r\n12\r\n)\r\nT(1)", "S=12 T=1", ""},
        {"value ended on the next line", "S(\"abc\"\r\n)\r\nI(xyz\r\n)\r\nR(a\r\n b c)\r\n", "S=abc I=xyz R=a b c", ""},
        {"line longer than 4096 bytes", "L(\"" + longValue + "\")\r\nM(1)\r\n", "L=" + longValue + " M=1", ""},
        {"item across the read block", std::string(65533, ' ') + "A(1)\r\nB(\"xy\r\nz\")\r\nC(2)", "A=1 B=xy\nz C=2", ""},
        {"string continued across the read block", "S(\"" + std::string(65534, 's') + "\r\nt\")\r\nE(3)",
         "S=" + std::string(65534, 's') + "\nt E=3", ""},
        {"zero byte ends what is read of a line", std::string("A(1) \0 junk\r\nB(2)\r\n", 19), "A=1 B=2", ""},
        {"empty file", "", "", ""},
        {"lone CR is illegal", "A(1)\r\nWidth(1\r2)\r\n", "A=1", "9 Illegal character 0xd @, Line 2"},
        {"refused byte after a line's first item", "A(1)\r\nB(2) \x01\r\nC(3)\r\n", "A=1", "9 Illegal character 0x1 @, Line 2"},
        {"refused byte after a later item", "A(1) B(2) \x7f\r\n", "", "9 Illegal character 0x7f @, Line 1"},
        {"refused byte in a comment or a string", "A(1) // \x01\r\nS(\"\x01\") T(1)\r\n", "A=1 S=\x01 T=1", ""},
        {"syntax error on line 3", "A(1)\r\nB {\r\n Width(1 2 {)\r\n}\r\n", "A=1 B{", "3 invalid syntax @Width, Line 3"},
        {"stray brace before a name", "A(1)\r\n}\r\n", "A=1", "12 closing bracket has no opening bracket @, Line 2"},
        {"objects left open", "A {\r\n B(1)\r\n", "A{ B=1", "13 open bracket has no closing bracket @, Line 2"},
        {"item left open", "A(1)\r\nB(", "A=1", "4 last property incomplete @B, Line 2"},
        {"open string at the end", "A(\"x\r\n", "", "5 Unclosed double quote at end of file @A, Line 1"},
        {"open identifier at the end", "A(1)\r\nB(x\\\r\n", "A=1", "6 Unclosed identifier at end of file @B, Line 2"},
        {"open comment at the end", "A(1) /* x\r\n y\r\n", "A=1", "7 Unclosed C style comment at end of file @, Line 2"},
        {"open char literal at the end", "C('x\\\r\n", "", "8 Incomplete continuation of unknown type @C, Line 1"},
    };
    vt::testing::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file("in.qrvexp");
        ASSERT_TRUE(vt::testing::WriteFileBytes(path, c.bytes));
        CRStrmTxtIn in;
        ASSERT_EQ(in.Open(path.c_str()), 1);
        // Must run before Errors, because the errors are recorded while the items are being read.
        EXPECT_EQ(ReadAll(in), c.items);
        EXPECT_EQ(Errors(in), c.errors);
        in.Close();
    }
}

TEST(CRStrmTxtIn, ContextOfAnObjectItemIsTheLine)
{
    vt::testing::TempDir dir;
    const std::string path = dir.file("obj.txt");
    ASSERT_TRUE(vt::testing::WriteFileBytes(path, "A(1)\r\n\r\nItem {\r\n}\r\n"));
    CRStrmTxtIn in;
    ASSERT_EQ(in.Open(dir.windows("obj.txt").c_str()), 1); // Windows-form path
    ASSERT_EQ(in.NextItem(), 1);
    ASSERT_EQ(in.NextItem(), 1);
    ASSERT_TRUE(in.IsObject());
    // Asking an object for a value gives 0 and records error 2. The context is the line alone,
    // without the item's name.
    EXPECT_EQ(in.GetInt(), 0);
    EXPECT_EQ(Errors(in), "2 Data requested for Object @Line 3");
    EXPECT_EQ(in.GetLineNo(), 3);
}

TEST(CRStrmTxtIn, OpenFailuresAndClosedFiles)
{
    vt::testing::TempDir dir;
    CRStrmTxtIn in;
    EXPECT_EQ(in.Open(dir.file("missing.txt").c_str()), 0);
    EXPECT_EQ(in.Open(nullptr), 0);
    EXPECT_EQ(in.GetErrorCount(), 0); // a failed open records nothing
    // Reading without a file is what records error 11, and the line is 0 because none was read.
    EXPECT_EQ(in.NextItem(), 0);
    EXPECT_EQ(Errors(in), "11 file is not opened @, Line 0");

    // A reader can be opened again on another file after reaching the end of one.
    const std::string path = dir.file("a.txt");
    ASSERT_TRUE(vt::testing::WriteFileBytes(path, "A(1)\r\n"));
    CRStrmTxtIn again;
    ASSERT_EQ(again.Open(path.c_str()), 1);
    EXPECT_EQ(ReadAll(again), "A=1");
    EXPECT_EQ(again.NextItem(), 0);
    ASSERT_EQ(again.Open(path.c_str()), 1);
    EXPECT_EQ(ReadAll(again), "A=1");
    EXPECT_EQ(again.GetErrorCount(), 0);

    // Closing in the middle of a line: the rest of the line is not read.
    ASSERT_TRUE(vt::testing::WriteFileBytes(path, "A(1) B(2)\r\n"));
    CRStrmTxtIn closed;
    ASSERT_EQ(closed.Open(path.c_str()), 1);
    // Takes A(1) only, so B(2) is still waiting on the same line when the file is closed.
    ASSERT_EQ(closed.NextItem(), 1);
    closed.Close();
    EXPECT_EQ(closed.NextItem(), 0);
    EXPECT_EQ(Errors(closed), "11 file is not opened @, Line 1");
}

} // namespace
