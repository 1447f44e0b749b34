// CRStrmOut_test.cpp: the one-line writer's exact bytes (value texts, escaping, objects,
// labels), buffer growth, Close and EndObject checks, copying a reader, and round trips of
// random strings and numbers through the one-line reader.
#include "foundation/CRStrmOut.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "foundation/CRStrmIn.h"
#include "foundation/CRStrmTxtIn.h"
#include "foundation/CRStrmTxtOut.h"
#include "testing/TempDir.h"

namespace {

// One blank follows each item, the last one included, and another follows an object's opening
// bracket, so the expected text ends in a blank.
TEST(CRStrmStrOut, WritesTheOneLineLayout)
{
    CRStrmStrOut out;
    out.WriteString("Name", "Door 1");
    out.WriteInt("Width", 36);
    out.BeginObject("Item");
    out.WriteString("Abbrv", "A");
    out.EndObject();
    EXPECT_STREQ(out.GetText(), "Name(\"Door 1\") Width(36) Item{ Abbrv(\"A\") } ");
    EXPECT_EQ(out.Close(), 1);
    // The size counts the terminating zero, which is why a writer emptied by Reset has size 1 and
    // not 0.
    EXPECT_EQ(out.GetSize(), static_cast<int>(std::strlen(out.GetText())) + 1);
    out.Reset();
    EXPECT_STREQ(out.GetText(), "");
    EXPECT_EQ(out.GetSize(), 1);
}

TEST(CRStrmStrOut, ValueTexts)
{
    // The blank in "\x7f caf" ends the hex escape of the C++ literal; "\x7fcaf" would be one
    // escape too large for a char. A negative count of decimals acts as 0, so 2.7 is rounded to 3.
    // A lone closing parenthesis would end E(...) too early, so that raw text goes out as E=a);
    // instead, and a nameless value is closed by a semicolon too.
    struct Case {
        const char* name;
        std::function<void(CRStrmOut&)> write;
        const char* text;
    } cases[] = {
        {"string escapes", [](CRStrmOut& o) { o.WriteString("S", "a\"b\tc\\"); }, "S(\"a\\\"b\\tc\\\\\") "},
        {"every escape", [](CRStrmOut& o) { o.WriteString("S", "\b\t\n\f\r\"'\\"); }, "S(\"\\b\\t\\n\\f\\r\\\"\\'\\\\\") "},
        {"other bytes unchanged", [](CRStrmOut& o) { o.WriteString("S", "\x01\x0b\x7f caf\xE9"); }, "S(\"\x01\x0b\x7f caf\xE9\") "},
        {"empty string", [](CRStrmOut& o) { o.WriteString("Name", ""); }, "Name(\"\") "},
        {"null string", [](CRStrmOut& o) { o.WriteString("Name", nullptr); }, "Name(\"\") "},
        {"empty ident", [](CRStrmOut& o) { o.WriteIdent("Name", ""); }, "Name() "},
        {"ident", [](CRStrmOut& o) { o.WriteIdent("Kind", "Door"); }, "Kind(Door) "},
        {"raw", [](CRStrmOut& o) { o.WriteRaw("L", "a \"b\" (c)"); }, "L(a \"b\" (c)) "},
        {"double 2 decimals", [](CRStrmOut& o) { o.WriteDouble("Offset", -0.5, 2); }, "Offset(-0.50) "},
        {"double 0 decimals", [](CRStrmOut& o) { o.WriteDouble("Offset", 3.0, 0); }, "Offset(3) "},
        {"double 6 decimals", [](CRStrmOut& o) { o.WriteDouble("D", 1.23456789, 6); }, "D(1.234568) "},
        {"double wide", [](CRStrmOut& o) { o.WriteDouble("D", 12345.5, 1); }, "D(12345.5) "},
        {"double negative decimals", [](CRStrmOut& o) { o.WriteDouble("D", 2.7, -3); }, "D(3) "},
        {"bool 5", [](CRStrmOut& o) { o.WriteBool("B", 5); }, "B(1) "},
        {"bool 0", [](CRStrmOut& o) { o.WriteBool("B", 0); }, "B(0) "},
        {"int", [](CRStrmOut& o) { o.WriteInt("N", -7); }, "N(-7) "},
        {"label", [](CRStrmOut& o) { o.WriteLabel("Pos"); o.WriteInt("W", 3); }, "Pos:W(3) "},
        {"typed object", [](CRStrmOut& o) { o.BeginObject("K", "T"); o.EndObject(); }, "K.T{ } "},
        {"nameless", [](CRStrmOut& o) { o.WriteInt("", 5); o.BeginObject(""); o.EndObject(); }, "5; { } "},
        {"raw with an unpaired parenthesis", [](CRStrmOut& o) { o.WriteRaw("E", "a)"); }, "E=a); "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CRStrmStrOut out;
        c.write(out);
        EXPECT_STREQ(out.GetText(), c.text);
        // Null text, a negative count of decimals and an unpaired parenthesis are accepted input,
        // so none of them may leave an error behind.
        EXPECT_EQ(out.GetErrorCount(), 0);
    }
}

TEST(CRStrmStrOut, BufferGrowsInSteps)
{
    struct Case {
        int rawLength;
        // The capacity is the smallest multiple of 2048 that holds the text and its zero. Name,
        // parentheses and blank take 4 bytes and the zero 1, so 2044 raw bytes need 2049 and move
        // up to 4096, while 100000 need 100005, which takes 49 steps or 100352.
        int capacity;
    } cases[] = {
        {0, 2048},
        {2043, 2048}, // "K(" + 2043 + ") " and the zero fill 2048 exactly
        {2044, 4096},
        {3000, 4096},
        {5000, 6144},
        {100000, 100352},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rawLength);
        CRStrmStrOut out;
        std::string raw(static_cast<size_t>(c.rawLength), 'r');
        out.WriteRaw("K", raw.c_str());
        EXPECT_EQ(out.GetCapacity(), c.capacity);
        EXPECT_EQ(out.GetText(), "K(" + raw + ") ");
    }
    // Growth keeps what was written before.
    CRStrmStrOut out;
    std::string expected;
    // The loop writes 6890 bytes (10 items of 5, 90 of 6 and 900 of 7), so the text outgrows 2048,
    // 4096 and 6144 on the way.
    for (int i = 0; i < 1000; ++i) {
        out.WriteInt("N", i);
        expected += "N(" + std::to_string(i) + ") ";
    }
    // A length of -1 takes the whole text, while 2 takes just "xy" from "xyz". Append adds the
    // bare text, with no name, parentheses or blank around it.
    out.Append("tail", -1);
    out.Append("xyz", 2);
    EXPECT_EQ(out.GetText(), expected + "tailxy");
}

TEST(CRStrmStrOut, CloseAndEndObjectChecks)
{
    CRStrmStrOut out;
    out.BeginObject("A");
    out.BeginObject("B");
    out.EndObject();
    // The one EndObject closed B, so A is still open here.
    EXPECT_EQ(out.Close(), 0);
    ASSERT_EQ(out.GetErrorCount(), 1);
    EXPECT_EQ(out.GetErrorCode(0), 1);
    EXPECT_STREQ(out.GetErrorMessage(0), "Not all objects closed");
    EXPECT_EQ(out.GetErrors()->GetFlags(0) & CRERR_FATAL, CRERR_FATAL);
    EXPECT_EQ(out.Close(), 0); // reported once
    EXPECT_EQ(out.GetErrorCount(), 1);

    CRStrmStrOut extra;
    extra.WriteInt("A", 1);
    extra.EndObject(); // nothing open: recorded, nothing written
    EXPECT_STREQ(extra.GetText(), "A(1) ");
    ASSERT_EQ(extra.GetErrorCount(), 1);
    EXPECT_EQ(extra.GetErrorCode(0), 12);
    EXPECT_STREQ(extra.GetErrorMessage(0), "closing bracket has no opening bracket");
    extra.WriteInt("B", 2); // writing goes on after an error
    EXPECT_STREQ(extra.GetText(), "A(1) B(2) ");
    // No object is open here, yet Close fails: an error recorded earlier is enough, even though
    // the later item was written normally.
    EXPECT_EQ(extra.Close(), 0);

    CRStrmStrOut reported;
    reported.ReportError(11, "file is not opened");
    EXPECT_EQ(reported.Close(), 0);
    EXPECT_STREQ(reported.GetErrorContext(0), "");
    // Once the errors are deleted Close succeeds again, so a caller who needs the failure has to
    // look at it before this call.
    reported.DeleteErrors();
    EXPECT_EQ(reported.GetErrorCount(), 0);
    EXPECT_EQ(reported.Close(), 1);
}

TEST(CRStrmOut, CopyWritesWhatTheReaderDelivers)
{
    // Copy writes parsed values, not source text: 0x10 becomes 16, 'A' becomes 65, 1.5 gets six
    // decimals and X=1; turns into X(1), while the label Pos is dropped. When the reader stops on
    // an error, the bad item is left out and the objects already entered are closed, so the last
    // case ends in three closing brackets.
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"Name(\"Door 1\") Width(36) Item{ Abbrv(\"A\") Sub{ } } Kind(Door) L(a b) ",
         "Name(\"Door 1\") Width(36) Item{ Abbrv(\"A\") Sub{ } } Kind(Door) L(a b) "},
        {"W(1.5) N(0x10) C('A') S(\"a\\x41\\n\")", "W(1.500000) N(16) C(65) S(\"aA\\n\") "},
        {"Pos: X=1; Name=;", "X(1) Name(\"\") "},
        {"A(1) B{ x y", "A(1) B{ } "},
        {"A{ B{ C{ D(1", "A{ B{ C{ } } } "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        CRStrmStrIn in(c.in);
        CRStrmStrOut out;
        out.Copy(&in);
        EXPECT_STREQ(out.GetText(), c.out);
    }
    // Deep nesting is copied without recursion.
    std::string deep, expected;
    for (int i = 0; i < 200000; ++i)
        deep += "O{ ";
    // Taken while the string holds just the opening brackets. The input already has the writer's
    // own layout, so the copy must equal it byte for byte, all 1000000 of them.
    expected = deep;
    for (int i = 0; i < 200000; ++i) {
        deep += "} ";
        expected += "} ";
    }
    CRStrmStrIn in(deep.c_str());
    CRStrmStrOut out;
    out.Copy(&in);
    EXPECT_EQ(out.GetText(), expected);
    EXPECT_EQ(out.Close(), 1);
}

TEST(CRStrmOut, RandomValuesRoundTrip)
{
    // The fixed seed makes a failing round come up again on the next run with the same library.
    std::mt19937 rng(20261213);
    // Zero is left out because it would end the C string given to WriteString; every other byte
    // value has to survive the escaping.
    std::uniform_int_distribution<int> byte(1, 255);
    std::uniform_int_distribution<int> len(0, 120);
    std::uniform_int_distribution<int32_t> anyInt(INT32_MIN, INT32_MAX);
    std::uniform_int_distribution<int> milli(-100000000, 100000000);
    for (int round = 0; round < 200; ++round) {
        std::string s;
        for (int n = len(rng); n > 0; --n)
            s += static_cast<char>(byte(rng));
        const int32_t i = anyInt(rng);
        // The value is the double nearest to a number with three decimals, so writing three
        // decimals loses nothing: 12345678 gives 12345.678, is written as that and reads back as
        // the same double. This is what allows the exact comparison below.
        const double d = milli(rng) / 1000.0;

        CRStrmStrOut out;
        out.WriteString("S", s.c_str());
        out.BeginObject("O");
        out.WriteInt("I", i);
        out.WriteDouble("D", d, 3);
        out.EndObject();
        ASSERT_EQ(out.Close(), 1);

        CRStrmStrIn in(out.GetText());
        ASSERT_EQ(in.NextItem(), 1);
        EXPECT_EQ(in.GetString().str(), s) << "round " << round;
        ASSERT_EQ(in.NextItem(), 1);
        ASSERT_TRUE(in.IsObject());
        ASSERT_EQ(in.NextItem(), 1);
        EXPECT_EQ(in.GetInt(), i);
        ASSERT_EQ(in.NextItem(), 1);
        EXPECT_EQ(in.GetDouble(), d);
        // The first 0 is the end of the object O, the second the end of the text.
        EXPECT_EQ(in.NextItem(), 0);
        EXPECT_EQ(in.NextItem(), 0);
        EXPECT_EQ(in.GetErrorCount(), 0);
    }
}

// Every item a reader delivers, one line each: its name, then "{" for an object, "}" for
// its end, or the value's type and text (doubles as written with six decimals).
std::vector<std::string> Items(CRStrmIn& in)
{
    std::vector<std::string> items;
    // NextItem returns 0 both at the end of an object and at the end of the text, and this count
    // tells them apart: a 0 at level 0 ends the loop, a 0 deeper down closes one object.
    int level = 0;
    for (;;) {
        if (!in.NextItem()) {
            if (level == 0)
                break;
            --level;
            items.push_back("}");
            continue;
        }
        // The label is not listed, because Copy drops it; with it the "Pos: X=1;" case could not
        // compare equal.
        std::string item = std::string(in.GetName()) + " ";
        if (in.IsObject()) {
            ++level;
            items.push_back(item + "{");
            continue;
        }
        char number[64];
        // The type word keeps values with the same text apart, so an identifier that came back as
        // a string would show up as a difference.
        switch (in.GetValue().type) {
        case CRStrmValInt: item += "int " + std::to_string(in.GetInt()); break;
        case CRStrmValDouble:
            std::snprintf(number, sizeof number, "%.6f", in.GetDouble());
            item += std::string("double ") + number;
            break;
        case CRStrmValIdent: item += "ident " + in.GetIdent().str(); break;
        case CRStrmValString: item += "string " + in.GetString().str(); break;
        case CRStrmValRaw: item += "raw " + in.GetRaw().str(); break;
        default: item += "other"; break;
        }
        items.push_back(item);
    }
    return items;
}

TEST(CRStrmOut, CopiesReadBackAsTheSameItems)
{
    // These inputs force a choice between the two written forms. N(...) fails on an unpaired
    // parenthesis and N=...; on a semicolon, so E=a); has to keep the second form and E(a;b) the
    // first. A parenthesis inside a string does not count towards the pairing.
    const char* const cases[] = {
        ";",                        // a nameless item (an empty string)
        "\"text\"; 5; -2.5; 'A';",  // nameless values of each kind
        "(a b); 1 2; -(x);",        // nameless values of several tokens
        "E=a);",                    // a closing parenthesis without its opening one
        "E=) (; F=(; G=a (b;",      // parentheses out of order or left open
        "E(a;b) F(\"(\" x) G((a) b)", // balanced, a ';' inside, a parenthesis inside a string
        "O{ ; E=a); I{ X=1 ); } } T(1)",
        "Pos: X=1; Name=; L(a b) K(Door)",
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        CRStrmStrIn original(text);
        const std::vector<std::string> want = Items(original);
        // Without this check a text the reader gives up on could pass by comparing two lists cut
        // short at the same place.
        ASSERT_EQ(original.GetErrorCount(), 0);

        // The first reader has been read to its end by Items, so each copy starts from a reader of
        // its own.
        CRStrmStrIn source(text);
        CRStrmStrOut copy;
        copy.Copy(&source);
        EXPECT_EQ(copy.Close(), 1);
        CRStrmStrIn back(copy.GetText());
        EXPECT_EQ(Items(back), want) << copy.GetText();
        EXPECT_EQ(back.GetErrorCount(), 0) << copy.GetText();

        // The file layout reads back the same way.
        vt::testing::TempDir dir;
        CRStrmStrIn again(text);
        CRStrmTxtOut file;
        ASSERT_EQ(file.Open(dir.file("copy.txt").c_str()), 1);
        file.Copy(&again);
        // The file is closed before it is opened for reading, so that the text is complete, and
        // the result also shows that no error was recorded while copying.
        EXPECT_EQ(file.Close(), 1);
        CRStrmTxtIn fileBack;
        ASSERT_EQ(fileBack.Open(dir.file("copy.txt").c_str()), 1);
        EXPECT_EQ(Items(fileBack), want);
        EXPECT_EQ(fileBack.GetErrorCount(), 0);
    }
}

TEST(CRStrmOut, ValuesNoReaderCouldReadBackAreRefused)
{
    // Infinity and NaN have no number form in the item grammar; printed as words they would come
    // back as identifiers. A nameless identifier would be written as Door; which the reader
    // rejects as invalid syntax.
    struct Case {
        const char* id;
        // The text "a ; )" fits neither form, since its parenthesis would end R(...) and its
        // semicolon would end R=...; early. An open string would swallow whatever closes the item.
        std::function<void(CRStrmOut&)> write;
    } cases[] = {
        {"infinity", [](CRStrmOut& o) { o.WriteDouble("D", INFINITY, 2); }},
        {"minus infinity", [](CRStrmOut& o) { o.WriteDouble("D", -INFINITY, 0); }},
        {"not a number", [](CRStrmOut& o) { o.WriteDouble("D", NAN, 6); }},
        {"nameless identifier", [](CRStrmOut& o) { o.WriteIdent("", "Door"); }},
        {"raw with ';' and a lone parenthesis", [](CRStrmOut& o) { o.WriteRaw("R", "a ; )"); }},
        {"raw with an open string", [](CRStrmOut& o) { o.WriteRaw("R", "\"open"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        CRStrmStrOut out;
        // The items before and after show that a refused value leaves no partial text and does not
        // stop later writing; the failure is seen only through the recorded error, which makes
        // Close return 0.
        out.WriteInt("Before", 1);
        c.write(out);
        out.WriteInt("After", 2);
        EXPECT_EQ(out.Close(), 0);
        EXPECT_STREQ(out.GetText(), "Before(1) After(2) ");
    }
}

} // namespace
