// CString_test.cpp: the string semantics the system relies on.
#include "platform/mfc/CString.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

// Checks the formatting, extraction, searching, editing, tokenizing and buffer access of CString
// against fixed texts. The table-driven tests compute their results while the table is initialised
// and then compare them in a loop, with the case id in the trace. The tests share no state and may
// run in any order.
TEST(CString, FormatUsesTheSystemsFormatsExactly)
{
    struct Case {
        const char* id;
        CString got;
        const char* want;
    };
    auto fmt = [](const char* f, auto... a) {
        CString s;
        s.Format(f, a...);
        return s;
    };
    // A width is a minimum: 3.25 with six decimals takes eight characters, so 7 adds no padding.
    // In %-40.40s the precision is also a maximum, so "abc" gains 37 spaces and fifty x's lose
    // ten.
    const Case cases[] = {
        {"7.6lf", fmt("%7.6lf", 3.25), "3.250000"},
        {"8.6lf", fmt("%8.6lf", -1.5), "-1.500000"},
        {"-40.40s pads", fmt("[%-40.40s]", "abc"), "[abc                                     ]"},
        {"-40.40s cuts", fmt("%-40.40s", std::string(50, 'x').c_str()), "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"},
        {"lx", fmt("%lx", 0xBEEFUL), "beef"},
        {"02d", fmt("%02d:%02d", 7, 45), "07:45"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_STREQ(c.got, c.want);
    }
}

TEST(CString, FormatTakesAnArgumentLongerThanAnyFixedBuffer)
{
    std::string big(100000, 'q');
    CString s;
    s.Format("<%s>", big.c_str());
    ASSERT_EQ(s.GetLength(), 100002);
    EXPECT_EQ(s.Left(2), "<q");
    EXPECT_EQ(s.Right(2), "q>");
    s.AppendFormat("%d", 42);
    EXPECT_EQ(s.Right(3), ">42");
}

TEST(CString, ExtractionClampsOutOfRangeArguments)
{
    const CString s("abcdef");
    struct Case {
        const char* id;
        CString got;
        const char* want;
    };
    // A negative start moves to 0 while the count stays whole, so Mid(-3,2) is "ab". A count past
    // the end stops there, and a negative count gives an empty string.
    const Case cases[] = {
        {"Mid(2)", s.Mid(2), "cdef"},
        {"Mid(2,2)", s.Mid(2, 2), "cd"},
        {"Mid(-3,2)", s.Mid(-3, 2), "ab"},
        {"Mid(4,99)", s.Mid(4, 99), "ef"},
        {"Mid(9)", s.Mid(9), ""},
        {"Mid(1,-1)", s.Mid(1, -1), ""},
        {"Left(3)", s.Left(3), "abc"},
        {"Left(-1)", s.Left(-1), ""},
        {"Left(99)", s.Left(99), "abcdef"},
        {"Right(2)", s.Right(2), "ef"},
        {"Right(99)", s.Right(99), "abcdef"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_STREQ(c.got, c.want);
    }
}

TEST(CString, FindAndCompare)
{
    const CString s("a-b-c");
    EXPECT_EQ(s.Find('-'), 1);
    // The search begins at index 2 and passes over the hyphen at 1, but the answer still counts
    // from the start of the string.
    EXPECT_EQ(s.Find('-', 2), 3);
    EXPECT_EQ(s.Find('-', 9), -1);
    EXPECT_EQ(s.Find("b-c"), 2);
    EXPECT_EQ(s.Find("x"), -1);
    EXPECT_EQ(s.ReverseFind('-'), 3);
    // The argument is a set of characters: 'b' at 2 comes before 'c' at 4.
    EXPECT_EQ(s.FindOneOf("cb"), 2);
    EXPECT_EQ(CString("abc").Compare("abc"), 0);
    EXPECT_LT(CString("ABC").Compare("abc"), 0);
    EXPECT_EQ(CString("ABC").CompareNoCase("abc"), 0);
    EXPECT_LT(CString("abc").CompareNoCase("ABD"), 0);
    // As a signed char 0xE9 would be -23 and sort below 'z', which is 122.
    EXPECT_GT(CString("\xE9").Compare("z"), 0) << "bytes compare unsigned";
}

TEST(CString, ModifiersAndTokenize)
{
    CString s("  Hello World \t");
    s.Trim();
    EXPECT_EQ(s, "Hello World");
    // MakeUpper changes its object in place, so a copy is used and s keeps its text for the next
    // line.
    EXPECT_EQ(CString(s).MakeUpper(), "HELLO WORLD");
    EXPECT_EQ(CString(s).MakeLower(), "hello world");
    CString r("a.b.c");
    EXPECT_EQ(r.Replace(".", "::"), 2);
    EXPECT_EQ(r, "a::b::c");
    EXPECT_EQ(CString("xxaxx").TrimLeft('x'), "axx");
    // Trimming takes characters of the set from the right until one is not in it, here 'a', so the
    // leading "xy" stays.
    EXPECT_EQ(CString("xyaxy").TrimRight("xy"), "xya");

    const CString list(",a,,b c,");
    std::vector<std::string> tokens;
    int pos = 0;
    // The end is told by pos becoming -1, not by an empty token. Runs of delimiters count as one,
    // so ",a,,b c," gives three tokens and no empty ones.
    for (CString t = list.Tokenize(", ", pos); pos != -1; t = list.Tokenize(", ", pos))
        tokens.push_back(t.GetString());
    EXPECT_EQ(tokens, (std::vector<std::string>{"a", "b", "c"}));
}

TEST(CString, BufferAccess)
{
    CString s;
    char* p = s.GetBuffer(10);
    std::strcpy(p, "abc");
    // The text was written straight into the buffer, so ReleaseBuffer has to find the new length
    // from the terminating null.
    s.ReleaseBuffer();
    EXPECT_EQ(s.GetLength(), 3);
    EXPECT_EQ(s, "abc");
}
