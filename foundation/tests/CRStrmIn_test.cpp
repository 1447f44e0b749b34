// CRStrmIn_test.cpp: item values and their getters, the item grammar read through the
// one-line reader, error codes with their texts, skipping objects, and the rule that only
// fatal errors make the getters return their defaults.
#include "foundation/CRStrmIn.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

namespace {

// Every item of the reader as text: "label:" when labelled, the name, then "{...}" for an
// object or "=" and the value's type letter and value (I int, D double, Id ident, S string,
// R raw); items separated by blanks.
std::string Dump(CRStrmIn& in)
{
    std::string out;
    while (in.NextItem()) {
        if (!out.empty())
            out += ' ';
        if (!in.GetLabel().IsEmpty())
            out += in.GetLabel().str() + ":";
        out += in.GetName().str();
        if (in.IsObject()) {
            out += '{';
            out += Dump(in);
            out += '}';
            continue;
        }
        const CRStrmVal& v = in.GetValue();
        switch (v.type) {
        case CRStrmValInt: out += "=I" + std::to_string(v.intValue); break;
        case CRStrmValDouble: {
            char buf[64];
            std::snprintf(buf, sizeof buf, "=D%g", v.realValue);
            out += buf;
            break;
        }
        case CRStrmValIdent: out += "=Id" + v.text.str(); break;
        case CRStrmValString: out += "=S\"" + v.text.str() + "\""; break;
        case CRStrmValRaw: out += "=R\"" + v.text.str() + "\""; break;
        default: out += "=?"; break;
        }
    }
    return out;
}

std::string Errors(const CRStrmIn& in)
{
    std::string out;
    for (int i = 0; i < in.GetErrorCount(); ++i) {
        if (!out.empty())
            out += "; ";
        out += std::to_string(in.GetErrorCode(i)) + " " + in.GetErrorMessage(i);
    }
    return out;
}

TEST(CRStrmIn, ReadsTheItemGrammar)
{
    struct Case {
        const char* text;
        const char* items;
        const char* errors;
    } cases[] = {
        {"Width(12) Name(\"A\") Kind(Door) ", "Width=I12 Name=S\"A\" Kind=IdDoor", ""},
        {"Offset(-2.5)", "Offset=D-2.5", ""},
        {"Offset(- 3)", "Offset=I-3", ""},
        {"Offset(--3)", "", "3 invalid syntax"},
        {"Offset(-abc)", "", "3 invalid syntax"},
        {"N(0x1F) O(017) H(-0x10) C('A') E(1.5e2)", "N=I31 O=I15 H=I-16 C=I65 E=D150", ""},
        {"Min(-2147483648) Max(2147483647)", "Min=I-2147483648 Max=I2147483647", ""},
        {"S(\"a\\tb\\\"c\\\\\")", "S=S\"a\tb\"c\\\"", ""},
        {"List(a b c)", "List=R\"a b c\"", ""},
        {"Call(f(x))", "Call=R\"f(x)\"", ""},
        {"Paren((a))", "Paren=R\"(a)\"", ""},
        {"Expr=a b;", "Expr=R\"a b\"", ""},
        {"Expr=a;", "Expr=Ida", ""},
        {"Expr=(a b);", "Expr=R\"(a b)\"", ""},
        {"Inner(a;b)", "Inner=R\"a;b\"", ""},
        {"Pair(\"a b\" 1)", "Pair=R\"\"a b\" 1\"", ""},
        {"Lit('x'\"\\n\")", "Lit=R\"'x'\"\\n\"\"", ""},
        {"Neg(- 1 2)", "Neg=R\"- 1 2\"", ""},
        {"Gaps(a\tb  c /* x */ d) Glued(a/**/b+(c)) One(+) Dots(. /) X(1)", "Gaps=R\"a b c d\" Glued=R\"ab+(c)\" One=R\"+\" Dots=R\". /\" X=I1", ""},
        {"Sep(,)", "Sep=R\",\"", ""},
        {"Name() Name=;", "Name=S\"\" Name=S\"\"", ""},
        {"Name;", "", "3 invalid syntax"},
        {"Name", "", "4 last property incomplete"},
        {"Name(12", "", "4 last property incomplete"},
        {"Item{ Abbrv(\"x\") } ", "Item{Abbrv=S\"x\"}", ""},
        {"A={ B(1) } C({ D(2) }", "A{B=I1} C{D=I2}", ""},
        {"{ A(1) } 5; ;", "{A=I1} =I5 =S\"\"", ""},
        {"Outer{ Inner{ X(1) } Y(2) } Z(3)", "Outer{Inner{X=I1} Y=I2} Z=I3", ""},
        {"", "", ""},
        {"  /* only a comment */ ", "", ""},
        {"A(1)\nB(2)", "", "9 Illegal character 0xa"},
        {"}", "", "12 closing bracket has no opening bracket"},
        {"Item{ ", "Item{}", "13 open bracket has no closing bracket"},
        {"Pos: Width(3)", "Pos:Width=I3", ""},
        {"A: B: C(1)", "B:C=I1", ""},
        {"Name(\"abc)", "", "5 Unclosed double quote at end of file"},
        {"A(1) /* open", "A=I1", "7 Unclosed C style comment at end of file"},
        {"A.T{ }", "", "3 invalid syntax"},
        {"A(1 {)", "", "3 invalid syntax"},
        {"A(b c})", "", "3 invalid syntax"},
        {"x y", "", "3 invalid syntax"},
        {"A(1) x y B(2)", "A=I1", "3 invalid syntax"},
        {"Abcdefghijabcdefghijabcdefghij1234(1)", "Abcdefghijabcdefghijabcdefghij1=I1", ""},
        {"Abcdefghijabcdefghijabcdefghij1234:X(1)", "Abcdefghijabcdefghijabcdefghij1:X=I1", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CRStrmStrIn in(c.text);
        EXPECT_EQ(Dump(in), c.items);
        EXPECT_EQ(Errors(in), c.errors);
        EXPECT_EQ(in.NextItem(), 0); // stays at the end
        EXPECT_EQ(in.GetDepth(), 0);
        for (int i = 0; i < in.GetErrorCount(); ++i)
            EXPECT_STREQ(in.GetErrorContext(i), ""); // the string reader has no position
    }
}

TEST(CRStrmVal, GettersByValueType)
{
    struct Case {
        const char* name;
        CRStrmVal value;
        int asBool;
        int asInt;
        double asDouble;
        const char* asText;
        const char* asRaw;
    } cases[] = {
        {"bool", [] { CRStrmVal v; v.SetBool(5); return v; }(), 1, 5, 5.0, "", ""},
        {"int", [] { CRStrmVal v; v.SetInt(-3); return v; }(), 1, -3, -3.0, "", ""},
        {"int 0", [] { CRStrmVal v; v.SetInt(0); return v; }(), 0, 0, 0.0, "", ""},
        {"double", [] { CRStrmVal v; v.SetDouble(-2.7); return v; }(), 1, -2, -2.7, "", ""},
        {"double 0", [] { CRStrmVal v; v.SetDouble(0.0); return v; }(), 0, 0, 0.0, "", ""},
        {"huge double", [] { CRStrmVal v; v.SetDouble(1e12); return v; }(), 1, INT_MAX, 1e12, "", ""},
        {"ident", [] { CRStrmVal v; v.SetIdent("12"); return v; }(), 0, 0, 0.0, "12", ""},
        {"string", [] { CRStrmVal v; v.SetString("12.5x"); return v; }(), 0, 12, 12.5, "12.5x", ""},
        {"raw", [] { CRStrmVal v; v.SetRaw("3.5 y"); return v; }(), 0, 0, 3.5, "3.5 y", "3.5 y"},
        {"none", CRStrmVal(), 0, 0, 0.0, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.value.GetBool(), c.asBool);
        EXPECT_EQ(c.value.GetInt(), c.asInt);
        EXPECT_DOUBLE_EQ(c.value.GetDouble(), c.asDouble);
        EXPECT_EQ(c.value.GetText(), c.asText);
        EXPECT_EQ(c.value.GetRaw(), c.asRaw);
        CRStrmVal copy;
        copy.SetRaw("stale");
        copy = c.value;
        EXPECT_EQ(copy.type, c.value.type);
        EXPECT_EQ(copy.GetText(), c.asText);
        EXPECT_EQ(copy.GetInt(), c.asInt);
    }
    CRStrmVal v;
    v.SetString("x");
    v.SetType(CRStrmValRaw);
    EXPECT_EQ(v.type, CRStrmValRaw);
    EXPECT_EQ(v.GetRaw(), "");
}

TEST(CRStrmIn, ReaderGettersByItem)
{
    struct Case {
        const char* text;
        int asInt;
        const char* asString;
        const char* asIdent;
        bool identNull;
        const char* asRaw;
    } cases[] = {
        {"X(12)", 12, "", "", true, ""},
        {"X(\"12\")", 12, "12", "", true, ""},
        {"X(Door)", 0, "Door", "Door", false, ""},
        {"X(a b)", 0, "a b", "", true, "a b"},
        {"X(2.9)", 2, "", "", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CRStrmStrIn in(c.text);
        ASSERT_EQ(in.NextItem(), 1);
        EXPECT_EQ(in.GetInt(), c.asInt);
        EXPECT_EQ(in.GetString(), c.asString);
        EXPECT_EQ(in.GetIdent(), c.asIdent);
        EXPECT_EQ(in.GetIdentOrNull() == nullptr, c.identNull);
        EXPECT_EQ(in.GetRaw(), c.asRaw);
        EXPECT_EQ(in.GetErrorCount(), 0);
    }
}

const CRKeyword kKinds[] = {{1, "Door"}, {2, "Window"}, {0, nullptr}};
const CRKeyword kNames[] = {{10, "Kind"}, {11, "Width"}, {12, "Item"}, {13, "Name"}, {0, nullptr}};

TEST(CRStrmIn, MatchOperations)
{
    struct Case {
        const char* text;
        int matchString;
        int matchIdent;
        int errors; // "Keyword search failed" reported
    } cases[] = {
        {"Kind(Door)", 1, 1, 0},
        {"Kind(\"Window\")", 2, -2, 1},
        {"Kind(door)", -2, -2, 2},
        {"Kind(12)", -2, -2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CRStrmStrIn in(c.text);
        ASSERT_EQ(in.NextItem(), 1);
        int index = -1;
        EXPECT_EQ(in.MatchName(kNames, &index), 10);
        EXPECT_EQ(index, 0);
        EXPECT_EQ(in.MatchString(kKinds), c.matchString);
        EXPECT_EQ(in.MatchIdent(kKinds, &index), c.matchIdent);
        EXPECT_EQ(in.GetErrorCount(), c.errors);
        for (int i = 0; i < in.GetErrorCount(); ++i) {
            EXPECT_EQ(in.GetErrorCode(i), 1);
            EXPECT_STREQ(in.GetErrorMessage(i), "Keyword search failed");
            EXPECT_EQ(in.GetErrors()->GetFlags(i) & CRERR_FATAL, 0);
        }
    }
    CRStrmStrIn in("Height(1)");
    ASSERT_EQ(in.NextItem(), 1);
    int index = -1;
    EXPECT_EQ(in.MatchName(kNames, &index), -2);
    EXPECT_EQ(index, 4);
    EXPECT_EQ(in.GetErrorCount(), 0);
}

TEST(CRStrmIn, MatchNameAcrossTablesInTurn)
{
    // A record and its nested objects look names up in several tables by turns; each answer
    // comes from the table asked, whatever was asked before. A table on the stack may hold
    // other names at the same place on the next call.
    static const CRKeyword kOuter[] = {{1, "Page"}, {2, "Name"}, {3, "Value"}, {0, nullptr}};
    static const CRKeyword kInner[] = {{11, "Value"}, {12, "DefID"}, {13, "Name"}, {0, nullptr}};
    static const CRKeyword kThird[] = {{21, "Name"}, {22, "Page"}, {0, nullptr}};
    struct Case {
        const CRKeyword* table;
        int want; // for "Name", "Value", "Page" in turn
    };
    CRStrmStrIn in;
    for (int round = 0; round < 2; ++round) {
        for (const Case& c : {Case{kOuter, 2}, Case{kInner, 13}, Case{kThird, 21}, Case{kOuter, 2}, Case{kThird, 21}}) {
            SCOPED_TRACE(c.want);
            in.Restart("Name(1) Value(2) Page(3)");
            ASSERT_EQ(in.NextItem(), 1);
            EXPECT_EQ(in.MatchName(c.table), c.want);
            ASSERT_EQ(in.NextItem(), 1);
            EXPECT_EQ(in.MatchName(c.table), c.table == kOuter ? 3 : c.table == kInner ? 11 : -2);
            ASSERT_EQ(in.NextItem(), 1);
            EXPECT_EQ(in.MatchName(c.table), c.table == kOuter ? 1 : c.table == kInner ? -2 : 22);
            CRKeyword local[] = {{31, round ? "Page" : "Other"}, {0, nullptr}};
            EXPECT_EQ(in.MatchName(local), round ? 31 : -2);
        }
    }
}

TEST(CRStrmStrIn, NameOutlivesTheTextItWasReadFrom)
{
    // The name of the current item stays when the reader is given another text and the text
    // it came from is gone (freed, not just overwritten, so that a checker sees a stale read).
    CRStrmStrIn in;
    auto first = std::make_unique<std::string>("LongEnoughNameForTheHeap(1) Next(2)");
    in.SetText(first->c_str());
    ASSERT_EQ(in.NextItem(), 1);
    in.SetText("Other(3)");
    first.reset();
    EXPECT_EQ(in.GetName().str(), "LongEnoughNameForTheHeap");
    EXPECT_EQ(Dump(in), "Other=I3");
}

TEST(CRStrmStrIn, ItemOfManyTokensKeepsItsName)
{
    // A value of many tokens, with a ")" inside: the line is tokenized a piece at a time while
    // the item is read, the token list grows (its tokens move) and the name stays. Before and
    // after it, items read straight from the line.
    std::string dashes40, dashes80;
    for (int i = 0; i < 40; ++i)
        dashes40 += " -";
    for (int i = 0; i < 80; ++i)
        dashes80 += " -";
    const std::string text = "A(1) LongEnoughNameForTheHeap=a" + dashes40 + " (x) J" + dashes80 + "; B(\"b\")";
    CRStrmStrIn in(text.c_str());
    EXPECT_EQ(Dump(in), "A=I1 LongEnoughNameForTheHeap=R\"a" + dashes40 + " (x) J" + dashes80 + "\" B=S\"b\"");
    EXPECT_EQ(in.GetErrorCount(), 0);
}

TEST(CRStrmStrIn, NumbersReadStraightFromTheLineAsWhenTokenized)
{
    // A number value is read the same, type and exact value, whether the item is taken
    // straight from the line (N(...), N=...;) or from its tokens (after a label); the usual
    // decimal forms are converted as they are scanned, the others from their tokens.
    struct Case {
        const char* number;
        const char* item; // N(number) as Dump gives it
    } cases[] = {
        {"7", "N=I7"},
        {"30 ", "N=I30"},
        {"2147483647", "N=I2147483647"},
        {"2147483648", "N=I-2147483648"}, // wrapped to 32 bits
        {"4294967297", "N=I1"},
        {"99999999999999999999999", "N=I-159383553"},
        {"0", "N=I0"},
        {"012", "N=I10"},
        {"0x1F", "N=I31"},
        {"84.500000", "N=D84.5"},
        {"0.25", "N=D0.25"},
        {".5", "N=D0.5"},
        {"9.", "N=D9"},
        {"0.", "N=D0"},
        {"0.1", "N=D0.1"},
        {"3.000000000000001", "N=D3"},
        {"12345678901234.5", "N=D1.23457e+13"},
        {"123456789012345.6", "N=D1.23457e+14"}, // 16 digits: the C library's conversion
        {"1.5e2", "N=D150"},
        {"2E3", "N=D2000"},
        {"1.5.", "N=R\"1.5.\""},
        {"12L", "N=R\"12L\""},
        {"12 34", "N=R\"12 34\""},
    };
    auto read = [](const std::string& text, CRStrmVal& v) {
        CRStrmStrIn in(text.c_str());
        ASSERT_EQ(in.NextItem(), 1);
        v = in.GetValue();
        EXPECT_EQ(in.NextItem(), 0);
        EXPECT_EQ(Errors(in), "");
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        const std::string paren = std::string("N(") + c.number + ")";
        CRStrmStrIn dump(paren.c_str());
        EXPECT_EQ(Dump(dump), c.item);
        for (const auto& [open, close] : {std::pair{"N(", ")"}, std::pair{"N=", ";"}}) {
            const std::string text = std::string(open) + c.number + close;
            SCOPED_TRACE(text);
            CRStrmVal straight, tokens;
            read(text, straight);
            read("L: " + text, tokens);
            EXPECT_EQ(straight.type, tokens.type);
            EXPECT_EQ(straight.GetInt(), tokens.GetInt());
            const double a = straight.GetDouble(), b = tokens.GetDouble();
            EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0);
            EXPECT_EQ(straight.GetText(), tokens.GetText());
        }
    }
}

TEST(CRStrmStrIn, EscapedStringsReadStraightFromTheLineAsWhenTokenized)
{
    // A string with an escape is read in blocks of the line, which may reach past its closing
    // quote into the items after it (here holding backslashes of their own): every escape at
    // every place of strings of every length up to past two blocks, with more or less of the
    // line after it, reads as expected and as its tokens read it (after a label).
    struct Escape {
        const char* source;
        const char* value;
    } escapes[] = {{"\\t", "\t"}, {"\\\"", "\""}, {"\\\\", "\\"}, {"\\x41", "A"}, {"\\101", "A"}, {"\\q", "q"}};
    const char* after[] = {"", " B(\"\\\\\\\\\")", " B(\"\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\")"};
    for (size_t length = 0; length <= 36; ++length) {
        for (size_t at = 0; at <= length; ++at) {
            for (const Escape& e : escapes) {
                std::string plain;
                for (size_t k = 0; k < length; ++k)
                    plain += static_cast<char>('g' + k % 20); // no hex or octal digit goes on an escape
                const std::string source = plain.substr(0, at) + e.source + plain.substr(at);
                const std::string expected = plain.substr(0, at) + e.value + plain.substr(at);
                for (const char* rest : after) {
                    const std::string line = "S(\"" + source + "\")" + rest;
                    SCOPED_TRACE(line);
                    CRStrmStrIn straight(line.c_str());
                    ASSERT_EQ(straight.NextItem(), 1);
                    EXPECT_EQ(straight.GetString().str(), expected);
                    const std::string labelled = "L: " + line;
                    CRStrmStrIn tokens(labelled.c_str());
                    ASSERT_EQ(tokens.NextItem(), 1);
                    EXPECT_EQ(tokens.GetString().str(), expected);
                }
            }
        }
    }
    // An escape of value 0 ends the text, read either way.
    for (const char* line : {"S(\"abcdefghijklmnopqr\\0stu\") B(\"\\\\\")", "L: S(\"ab\\0c\")"}) {
        CRStrmStrIn in(line);
        ASSERT_EQ(in.NextItem(), 1);
        EXPECT_EQ(in.GetString().str(), std::string(line).find("ab\\0") != std::string::npos ? "ab" : "abcdefghijklmnopqr");
    }
}

TEST(CRStrmStrIn, RawValuesReadStraightFromTheLineAsWhenTokenized)
{
    // A raw value reads the same whether the item is taken straight from the line or from its
    // tokens (after a label): the usual bytes a run at a time, anything else token by token.
    struct Case {
        const char* value;
        const char* raw;
    } cases[] = {
        {"a b (c d)", "a b (c d)"},
        {"a b ", "a b"},
        {"f(x) (y)(z)", "f(x) (y)(z)"},
        {"1e+5 x;y", "1e+5 x;y"},
        {"0x1F 12L .5.", "0x1F 12L .5."},
        {"a  b", "a b"},
        {"a\tb", "a b"},
        {"a /* c */ b", "a b"},
        {"a/b", "a/b"},
        {"a 'c'", "a 'c'"},
        {"a \"s t\"", "a \"s t\""},
        {"a\\ b", "a\\ b"},
        {"+ (a)", "+ (a)"},
        {"( a ) b", "( a ) b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const std::string straight = std::string("R(") + c.value + ") N(1)";
        const std::string tokens = "L: " + straight;
        CRStrmStrIn a(straight.c_str()), b(tokens.c_str());
        EXPECT_EQ(Dump(a), std::string("R=R\"") + c.raw + "\" N=I1");
        EXPECT_EQ(Dump(b), std::string("L:R=R\"") + c.raw + "\" N=I1");
        EXPECT_EQ(Errors(a), "");
        EXPECT_EQ(Errors(b), "");
    }
}

// An unknown keyword value or a getter on an object is recorded but does not blank the
// fields read after it; a fatal error does.
TEST(CRStrmIn, OnlyFatalErrorsMakeGettersReturnDefaults)
{
    CRStrmStrIn in("Kind(Bogus) Width(12) Item{ } Name(\"x\") Kind(Window) Width(7) Name(\"y\") ");
    ASSERT_EQ(in.NextItem(), 1);
    EXPECT_EQ(in.MatchIdent(kKinds), -2);
    ASSERT_EQ(in.NextItem(), 1);
    EXPECT_EQ(in.MatchName(kNames), 11);
    EXPECT_EQ(in.GetInt(), 12);

    ASSERT_EQ(in.NextItem(), 1);
    ASSERT_TRUE(in.IsObject());
    EXPECT_EQ(in.MatchName(kNames), 12);
    struct Getter {
        const char* name;
        bool isDefault;
    } getters[] = {
        {"GetBool", in.GetBool() == 0},
        {"GetInt", in.GetInt() == 0},
        {"GetDouble", in.GetDouble() == 0.0},
        {"GetString", in.GetString().IsEmpty()},
        {"GetIdent", in.GetIdent().IsEmpty()},
        {"GetIdentOrNull", in.GetIdentOrNull() == nullptr},
        {"GetRaw", in.GetRaw().IsEmpty()},
        {"MatchString", in.MatchString(kKinds) == -1},
        {"MatchIdent", in.MatchIdent(kKinds) == -1},
    };
    for (const Getter& g : getters) {
        SCOPED_TRACE(g.name);
        EXPECT_TRUE(g.isDefault);
    }
    EXPECT_EQ(in.GetErrorCount(), 1 + 9);
    EXPECT_EQ(in.GetErrorCode(1), 2);
    EXPECT_STREQ(in.GetErrorMessage(1), "Data requested for Object");
    EXPECT_EQ(in.NextItem(), 0); // the object's "}"

    ASSERT_EQ(in.NextItem(), 1);
    EXPECT_EQ(in.GetString(), "x");
    ASSERT_EQ(in.NextItem(), 1);
    EXPECT_EQ(in.MatchIdent(kKinds), 2);
    EXPECT_FALSE(in.IsAborted());

    // A record reader's own fatal error: the parse stops and getters give defaults.
    in.ReportError(1, "LkupItem Abbrv property required", 1);
    EXPECT_TRUE(in.IsAborted());
    EXPECT_EQ(in.GetInt(), 0);
    EXPECT_EQ(in.MatchName(kNames), -1);
    EXPECT_EQ(in.NextItem(), 0);
    // A later non-fatal error does not resume it.
    in.ReportError(2, "Data requested for Object", 0);
    EXPECT_EQ(in.NextItem(), 0);
}

TEST(CRStrmIn, FatalErrorUnwindsOneObjectPerCall)
{
    CRStrmStrIn in("A{ B{ C(1 { } } } D(2)");
    ASSERT_EQ(in.NextItem(), 1);
    ASSERT_EQ(in.NextItem(), 1);
    EXPECT_EQ(in.GetDepth(), 2);
    EXPECT_EQ(in.NextItem(), 0); // invalid syntax
    EXPECT_EQ(Errors(in), "3 invalid syntax");
    EXPECT_EQ(in.GetDepth(), 2);
    EXPECT_EQ(in.NextItem(), 0);
    EXPECT_EQ(in.GetDepth(), 1);
    EXPECT_EQ(in.NextItem(), 0);
    EXPECT_EQ(in.GetDepth(), 0);
    EXPECT_EQ(in.NextItem(), 0);
    EXPECT_EQ(in.GetDepth(), 0);
    EXPECT_EQ(in.GetString(), ""); // defaults after a fatal error
}

TEST(CRStrmIn, SkipObject)
{
    struct Case {
        const char* text;
        int level;
        int calls;
        const char* rest;
        const char* errors;
    } cases[] = {
        {"A{ B(1) C{ D(2) } E(3) } F(4)", -1, 6, "F=I4", ""},
        {"A{ } F(4)", -1, 1, "F=I4", ""},
        {"A{ C{ D(2) } E(3) } F(4)", 0, 5, "F=I4", ""},
        {"A{ B(1) ", -1, 3, "", "13 open bracket has no closing bracket"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CRStrmStrIn in(c.text);
        ASSERT_EQ(in.NextItem(), 1);
        ASSERT_TRUE(in.IsObject());
        EXPECT_EQ(in.SkipObject(c.level), c.calls);
        EXPECT_EQ(in.GetDepth(), 0);
        EXPECT_EQ(Dump(in), c.rest);
        EXPECT_EQ(Errors(in), c.errors);
    }
}

TEST(CRStrmStrIn, SetTextReadsRecordsOneAfterAnother)
{
    CRStrmStrIn in;
    EXPECT_EQ(in.NextItem(), 0);
    EXPECT_EQ(Errors(in), "11 no text source");

    CRStrmStrIn reader;
    std::string first = "A(1) B(\"two\")";
    CRStrmIn* as = reader.SetText(first.c_str());
    EXPECT_EQ(as, &reader);
    EXPECT_EQ(Dump(reader), "A=I1 B=S\"two\"");
    EXPECT_EQ(Dump(*reader.SetText("C(3)")), "C=I3");
    EXPECT_EQ(reader.GetErrorCount(), 0);

    // A new text replaces what is left of the one being read.
    CRStrmStrIn part;
    part.SetText("A(1) B(2)");
    ASSERT_EQ(part.NextItem(), 1);
    EXPECT_EQ(Dump(*part.SetText("C(3)")), "C=I3");

    // Errors, depth and the abort state are kept across SetText.
    EXPECT_EQ(Dump(*reader.SetText("x y")), "");
    EXPECT_EQ(Dump(*reader.SetText("D(4)")), "");
    EXPECT_EQ(reader.GetErrorCount(), 1);
}

TEST(CRStrmStrIn, RestartReadsEachTextAsANewReaderWould)
{
    // Whatever state the last text left (an error, an abort, an open object, a long value,
    // deleted errors), the next text reads exactly as in a new reader.
    const char* before[] = {"x y", "A{B(1)", "S(\"a long string value that outgrows any small buffer\")", "}"};
    const char* texts[] = {"A(1) B(\"two\")", "O{I(-3) R(a b)} T(x)", "Bad(", ""};
    for (const char* b : before) {
        for (const char* t : texts) {
            SCOPED_TRACE(std::string(b) + " | " + t);
            CRStrmStrIn fresh(t);
            const std::string want = Dump(fresh);
            const std::string wantErrors = Errors(fresh);
            CRStrmStrIn reused(b);
            Dump(reused);
            reused.DeleteErrors();
            EXPECT_EQ(want, Dump(*reused.Restart(t)));
            EXPECT_EQ(wantErrors, Errors(reused));
            EXPECT_EQ(fresh.GetDepth(), reused.GetDepth());
            EXPECT_EQ(fresh.IsAborted(), reused.IsAborted());
        }
    }
}

TEST(CRStrmIn, DeleteErrorsStopsCounting)
{
    CRStrmStrIn in("Kind(Bogus) }");
    ASSERT_EQ(in.NextItem(), 1);
    EXPECT_EQ(in.MatchIdent(kKinds), -2);
    EXPECT_EQ(in.GetErrorCount(), 1);
    in.DeleteErrors();
    EXPECT_EQ(in.GetErrorCount(), 0);
    EXPECT_EQ(in.GetErrors(), nullptr);
    EXPECT_STREQ(in.GetErrorMessage(0), "");
    EXPECT_EQ(in.GetErrorCode(0), 0);
    EXPECT_EQ(in.NextItem(), 0); // the stray "}" is still fatal
    EXPECT_TRUE(in.IsAborted());
}

} // namespace
