// CRTxtRaw_test.cpp: the tokenizer: token kinds and flags, numbers, literals and their
// continuation over lines, comments, illegal bytes, open tokens at the end, token reuse.
#include "foundation/CRTxtRaw.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

// One token as text: "_" when a blank came before it, a kind letter, the text in brackets,
// then the letters of its other flags (l long, r real, x hex, o octal).
std::string Show(const CRTxtTok& t)
{
    std::string s;
    if (t.flags & CRTxtTokBlank)
        s += '_';
    static const char kinds[] = "?PCSNI";
    s += kinds[t.type >= 1 && t.type <= 5 ? t.type : 0];
    s += '[';
    if (t.type == CRTxtTokPunct)
        s += t.punct;
    else
        s.append(t.text);
    s += ']';
    if (t.flags & CRTxtTokLong)
        s += 'l';
    if (t.flags & CRTxtTokReal)
        s += 'r';
    if (t.flags & CRTxtTokHex)
        s += 'x';
    if (t.flags & CRTxtTokOctal)
        s += 'o';
    return s;
}

std::string Drain(CRTxtRaw& raw)
{
    std::string out;
    while (CRTxtTok* t = raw.NextToken()) {
        if (!out.empty())
            out += ' ';
        out += Show(*t);
    }
    return out;
}

TEST(CRTxtRaw, ScansOneLineIntoTokens)
{
    struct Case {
        const char* line;
        const char* tokens;
    } cases[] = {
        {"Name(12)", "I[Name] P[(] N[12] P[)]"},
        {" -3.5", "_P[-] N[3.5]r"},
        {".5", "N[.5]r"},
        {"1.2.3", "N[1.2]r N[.3]r"},
        {"0x1F", "N[0x1F]x"},
        {"017", "N[017]o"},
        {"0", "N[0]o"},
        {"08", "N[0]o N[8]"},
        {"0.25", "N[0.25]r"},
        {"0x10Lu", "N[0x10Lu]lx"},
        {"017UL", "N[017UL]lo"},
        {"1e5f", "N[1e5f]r"},
        {"2.5E+3", "N[2.5E+3]r"},
        {"1e-2L", "N[1e-2L]lr"},
        {"10L", "N[10] I[L]"},
        {"12abc", "N[12] I[abc]"},
        {"a/*x*/b", "I[a] I[b]"},
        {"a /*x*/b", "I[a] I[b]"},
        {"a/*x*/ b", "I[a] _I[b]"},
        {"a // rest", "I[a]"},
        {"a/b", "I[a] P[/] I[b]"},
        {"x. y", "I[x] P[.] _I[y]"},
        {"\t\v\fk", "_I[k]"},
        {"\"a\\\"b\"", "S[a\\\"b]"},
        {"'A'", "C[A]"},
        {"'abc", "C[abc]"},
        {"\"caf\xE9\" 'x'", "S[caf\xE9] _C[x]"},
        {"P: Q={ } ;", "I[P] P[:] _I[Q] P[=] P[{] _P[}] _P[;]"},
        {"a \\ |b", "I[a] _P[\\] _P[|] I[b]"},
        {"Name", "I[Name]"},
        {"_x1_", "I[_x1_]"},
        {"", ""},
    };
    CRTxtRaw raw;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        raw.Reset();
        EXPECT_EQ(raw.Scan(c.line), 0);
        EXPECT_EQ(Drain(raw), c.tokens);
        EXPECT_EQ(raw.Finish(), 0);
    }
}

TEST(CRTxtRaw, IllegalBytesStopTheLineWithError9)
{
    struct Case {
        const char* line;
        const char* tokens; // found before the illegal byte
        const char* message;
    } cases[] = {
        {"a \r b", "I[a]", "Illegal character 0xd"},
        {"x(1)\n", "I[x] P[(] N[1] P[)]", "Illegal character 0xa"},
        {"\xE9", "", "Illegal character 0xe9"},
        {"k\x7f", "I[k]", "Illegal character 0x7f"},
        {"\x01", "", "Illegal character 0x1"},
    };
    CRTxtRaw raw;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        raw.Reset();
        EXPECT_EQ(raw.Scan(c.line), 2);
        EXPECT_EQ(raw.GetError(), 9);
        EXPECT_EQ(raw.GetErrorText(), c.message);
        EXPECT_EQ(Drain(raw), c.tokens);
        EXPECT_EQ(raw.Finish(), 9);
    }
}

TEST(CRTxtRaw, TokensLeftOpenContinueOnTheNextLine)
{
    struct Case {
        const char* name;
        std::vector<const char*> lines;
        std::vector<int> results;
        const char* tokens;
        int finish;
        const char* finishText;
    } cases[] = {
        {"string gets a line feed", {"\"abc", "def\""}, {1, 0}, "S[abc\ndef]", 0, ""},
        {"final backslash pairs with next line", {"\"abc\\", "nope\""}, {1, 0}, "S[abc\\nope]", 0, ""},
        {"the paired byte does not close", {"\"a\\", "\"b\""}, {1, 0}, "S[a\\\"b]", 0, ""},
        {"second literal on the continued line", {"\"abc", "def\" \"xyz\""}, {1, 0}, "S[abc\ndef] _S[xyz]", 0, ""},
        {"over three lines", {"x(\"a", "", "b\")"}, {1, 1, 0}, "I[x] P[(] S[a\n\nb] P[)]", 0, ""},
        {"flags of the opening line stay", {" \"a", "b\""}, {1, 0}, "_S[a\nb]", 0, ""},
        {"block comment over lines", {"a /* x", "y */ b"}, {1, 0}, "I[a] _I[b]", 0, ""},
        {"char literal with final backslash", {"'a\\", "b'"}, {1, 0}, "C[a\\b]", 0, ""},
        {"identifier joined by final backslash", {"Na\\", "me x"}, {1, 0}, "I[Name] _I[x]", 0, ""},
        {"open string at the end", {"\"abc"}, {1}, "", 5, "Unclosed double quote at end of file"},
        {"open identifier at the end", {"Name\\"}, {1}, "", 6, "Unclosed identifier at end of file"},
        {"open comment at the end", {"/* abc"}, {1}, "", 7, "Unclosed C style comment at end of file"},
        {"open char literal at the end", {"'ab\\"}, {1}, "", 8, "Incomplete continuation of unknown type"},
    };
    CRTxtRaw raw;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        raw.Reset();
        std::string all;
        for (size_t i = 0; i < c.lines.size(); ++i) {
            EXPECT_EQ(raw.Scan(c.lines[i]), c.results[i]) << "line " << i;
            std::string part = Drain(raw);
            if (!part.empty())
                all += (all.empty() ? "" : " ") + part;
        }
        EXPECT_EQ(all, c.tokens);
        EXPECT_EQ(raw.Finish(), c.finish);
        EXPECT_EQ(raw.GetErrorText(), c.finishText);
    }
}

TEST(CRTxtRaw, ReusesTokenObjectsAcrossLines)
{
    CRTxtRaw raw;
    raw.Reset();
    ASSERT_EQ(raw.Scan("a b c d e f"), 0);
    std::set<CRTxtTok*> seen;
    while (CRTxtTok* t = raw.NextToken())
        seen.insert(t);
    ASSERT_EQ(seen.size(), 6u);
    for (int line = 0; line < 100; ++line) {
        ASSERT_EQ(raw.Scan("Width(12) \"s\""), 0);
        while (CRTxtTok* t = raw.NextToken())
            EXPECT_TRUE(seen.count(t)) << "a new token object was made on line " << line;
    }
}

TEST(CRTxtRaw, UnreadTokensAreKeptBeforeTheNextLine)
{
    CRTxtRaw raw;
    raw.Reset();
    ASSERT_EQ(raw.Scan("a b"), 0);
    CRTxtTok* a = raw.NextToken();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->text, "a");
    ASSERT_EQ(raw.Scan("c"), 0);
    EXPECT_EQ(Drain(raw), "_I[b] I[c]");

    // Tokens view their line; one still unread when the next line is scanned holds its own
    // text, so the earlier line may then go.
    std::string first = "x \"yz\" 12", second = "w";
    raw.Reset();
    ASSERT_EQ(raw.Scan(first.c_str()), 0);
    ASSERT_NE(raw.NextToken(), nullptr);
    ASSERT_EQ(raw.Scan(second.c_str()), 0);
    first.assign(first.size(), '#');
    EXPECT_EQ(Drain(raw), "_S[yz] _N[12] I[w]");
}

TEST(CRTxtRaw, LongLinesGrowTheTokenListKeepingUnreadTokens)
{
    // A line with more tokens than the list holds, while tokens of the line before are still
    // unread and a string is open from it: all come out in order with their texts.
    CRTxtRaw raw;
    raw.Reset();
    std::string first = "u1 u2 u3 \"open";
    ASSERT_EQ(raw.Scan(first.c_str()), 1);
    ASSERT_NE(raw.NextToken(), nullptr);
    std::string second = "end\"";
    std::string want = "_I[u2] _I[u3] _S[open\nend]";
    for (int i = 0; i < 300; ++i) {
        second += " w" + std::to_string(i);
        want += " _I[w" + std::to_string(i) + "]";
    }
    ASSERT_EQ(raw.Scan(second.c_str()), 0);
    first.assign(first.size(), '#');
    EXPECT_EQ(Drain(raw), want);
}

TEST(CRTxtTok, ScannedLiteralsUnescapeAlike)
{
    // A literal without a backslash is taken as it stands; one with a backslash, or continued
    // from another line (where the backslash may be), is unescaped.
    struct Case {
        const char* name;
        std::vector<const char*> lines;
        std::string value; // of the first string or character token
        int32_t integer;   // GetInt of a character token
    } cases[] = {
        {"plain", {"\"abc\""}, "abc", 0},
        {"escape", {"\"a\\tb\""}, "a\tb", 0},
        {"continued, escape on the second line", {"\"a", "b\\tc\""}, "a\nb\tc", 0},
        {"continued after a final backslash", {"\"a\\", "tb\""}, "a\tb", 0},
        {"continued, no escape", {"\"a", "b\""}, "a\nb", 0},
        {"continued, escape on the first line", {"\"a\\tb", "c\""}, "a\tb\nc", 0},
        {"plain char", {"'x'"}, "x", 'x'},
        {"escaped char", {"'\\n'"}, "\n", '\n'},
        {"char after a final backslash", {"'\\", "t'"}, "\t", '\t'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CRTxtRaw raw;
        raw.Reset();
        for (const char* line : c.lines)
            raw.Scan(line);
        CRTxtTok* t = raw.NextToken();
        ASSERT_NE(t, nullptr);
        CString out("stale");
        t->Unescape(out);
        EXPECT_EQ(out.str(), c.value);
        if (t->type == CRTxtTokChar) {
            EXPECT_EQ(t->GetInt(), c.integer);
        }
    }
}

TEST(CRTxtTok, GetDoubleGivesTheCLibraryValue)
{
    // Decimal numbers as files hold them, and forms that are left to the C library; the
    // result must be the same double, bit for bit.
    std::vector<std::string> texts = {
        "84.500000", "0.1", "0.3", "5.", ".5", "123456789012345", "123456789012345.",
        "1234567890123456", "0.000000000000001", "99999999999999.9", "1.5f", "2.5L", "1.5F",
        "1e3", "2.5e-3", "0x1F", "000000000000000000.25", "0.1234567890123456789",
        "1.7976931348623157", "4.9406564584124654", "9007199254740993.0", "3.14159265358979",
        "0.0", "0", ".0000000000000000000001", "12345.6789e2",
    };
    uint64_t seed = 12345;
    for (int i = 0; i < 20000; ++i) {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        const int digits = 1 + static_cast<int>((seed >> 33) % 17);
        const int point = static_cast<int>((seed >> 40) % (digits + 1));
        std::string t;
        uint64_t r = seed;
        for (int d = 0; d < digits; ++d) {
            if (d == point)
                t += '.';
            t += static_cast<char>('0' + (r % 10));
            r = r / 10 ? r / 10 : seed >> 7;
        }
        texts.push_back(t);
    }
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        CRTxtTok t;
        t.SetText(CRTxtTokNumber, CRTxtTokReal, text.data(), text.data() + text.size() - 1, false);
        const double want = std::strtod(text.c_str(), nullptr);
        const double got = t.GetDouble();
        EXPECT_EQ(0, std::memcmp(&want, &got, sizeof want)) << got << " != " << want;
    }
}

TEST(CRTxtTok, GetIntAndGetDouble)
{
    struct Case {
        const char* line;
        bool integer;
        int value;
        double real;
    } cases[] = {
        {"0x1F", true, 31, 31.0},
        {"017", true, 15, 17.0},
        {"0", true, 0, 0.0},
        {"123L", true, 123, 123.0},
        {"4294967295", true, -1, 4294967295.0}, // wraps in 32 bits
        {"'A'", true, 65, 0.0},
        {"'\\xE9'", true, 0x69, 0.0},
        {"'\xE9'", true, -23, 0.0}, // signed 8-bit
        {"''", true, 0, 0.0},
        {"'\\n'", true, 10, 0.0},
        {"2.5", false, 25, 2.5},
        {"1e3", false, 1 * 10 * 10 + 14 * 10 + 3, 1000.0}, // digits only, e counts 14
        {".5", false, 5, 0.5},
    };
    CRTxtRaw raw;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        raw.Reset();
        ASSERT_EQ(raw.Scan(c.line), 0);
        CRTxtTok* t = raw.NextToken();
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->IsInteger(), c.integer);
        EXPECT_EQ(t->GetInt(), c.value);
        if (t->type == CRTxtTokNumber) {
            EXPECT_DOUBLE_EQ(t->GetDouble(), c.real);
        }
    }
}

TEST(CRTxtTok, UnescapeResolvesEscapes)
{
    struct Case {
        const char* text;
        std::string expected;
    } cases[] = {
        {"a\\\"b", "a\"b"},
        {"\\a\\b\\f\\n\\r\\t\\v", "\a\b\f\n\r\t\v"},
        {"\\\\ \\' \\q", "\\ ' q"},
        {"\\x41\\X42", "AB"},
        {"\\xE9", "\x69"},
        {"\\xe9z", "\x69z"}, // z is not a hex digit
        {"\\101\\1011", std::string("A\x09")}, // all octal digits, 8 bits, then 7
        {"\\x", ""},
        {"a\\0b", "a"},
        {"a\\x80z", "a"},
        {"a\\x80b", "a\x0b"}, // b is a hex digit
        {"abc\\", "abc"},
        {"caf\xE9", "caf\xE9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CRTxtTok t;
        const char* s = c.text;
        t.SetText(CRTxtTokString, 0, s, s + std::char_traits<char>::length(s) - 1, false);
        CString out("stale");
        t.Unescape(out);
        EXPECT_EQ(out.str(), c.expected);
    }
}

TEST(CRTxtTok, UnescapeAtEveryPlaceOfShortAndLongTexts)
{
    // An escape at each place of texts around the lengths where unescaping changes its way
    // (blocks of 16 bytes, texts over 256 bytes), and texts ending in a lone backslash.
    for (size_t length : {1, 15, 16, 17, 31, 32, 33, 255, 256, 257, 300}) {
        for (size_t at = 0; at < length; ++at) {
            SCOPED_TRACE(testing::Message() << "length " << length << ", escape at " << at);
            std::string plain(length, 'a');
            for (size_t i = 0; i < length; ++i)
                plain[i] = static_cast<char>('a' + i % 26);
            std::string text = plain, expected = plain;
            text.replace(at, 1, "\\t");
            expected[at] = '\t';
            CRTxtTok t;
            t.SetView(CRTxtTokString, 0, text.data(), text.size());
            CString out("stale");
            t.Unescape(out);
            ASSERT_EQ(out.str(), expected);
            text = plain.substr(0, at) + "\\";
            t.SetView(CRTxtTokString, 0, text.data(), text.size());
            t.Unescape(out);
            ASSERT_EQ(out.str(), plain.substr(0, at));
        }
    }
}

TEST(CRTxtRaw, IsCleanFindsEveryRefusedByteBeforeTheEnd)
{
    // Each refused byte at each place of lines around the block sizes is found; blanks are
    // not refused, and a zero byte ends the line (a refused byte after it does not count).
    const unsigned char refused[] = {0x01, 0x08, 0x0A, 0x0D, 0x1F, 0x7F, 0x80, 0xE9, 0xFF};
    const unsigned char allowed[] = {0x09, 0x0B, 0x0C, ' ', '~', '"', '\\'};
    for (size_t length = 0; length <= 70; ++length) {
        std::string line(length, 'x');
        ASSERT_TRUE(CRTxtRaw::IsClean(line.c_str(), length)) << length;
        for (size_t at = 0; at < length; ++at) {
            SCOPED_TRACE(testing::Message() << "length " << length << ", at " << at);
            for (unsigned char b : refused) {
                std::string bad = line;
                bad[at] = static_cast<char>(b);
                EXPECT_FALSE(CRTxtRaw::IsClean(bad.c_str(), length)) << int(b);
                if (at > 0) {
                    bad[at - 1] = '\0';
                    EXPECT_TRUE(CRTxtRaw::IsClean(bad.c_str(), length)) << int(b);
                }
            }
            for (unsigned char b : allowed) {
                std::string good = line;
                good[at] = static_cast<char>(b);
                EXPECT_TRUE(CRTxtRaw::IsClean(good.c_str(), length)) << int(b);
            }
        }
    }
}

TEST(CRTxtRaw, IsCleanLineFindsTheLengthAndEveryRefusedByte)
{
    // Lines starting at each place of a 16-byte block, with refused bytes just before them and
    // after their zero byte (neither counts): the length is found, and so is each refused byte
    // at each place; blanks are not refused.
    const unsigned char refused[] = {0x01, 0x0A, 0x1F, 0x7F, 0x80, 0xFF};
    const unsigned char allowed[] = {0x09, 0x0B, 0x0C, ' ', '~'};
    alignas(16) char buffer[96];
    for (size_t start = 0; start < 16; ++start) {
        for (size_t length = 0; length <= 40; ++length) {
            SCOPED_TRACE(testing::Message() << "start " << start << ", length " << length);
            auto place = [&](size_t at, unsigned char b) {
                std::memset(buffer, 0x01, sizeof buffer);
                std::memset(buffer + start, 'x', length);
                buffer[start + length] = '\0';
                if (at < length)
                    buffer[start + at] = static_cast<char>(b);
                return buffer + start;
            };
            size_t n = 999;
            ASSERT_TRUE(CRTxtRaw::IsCleanLine(place(length, 0), n));
            EXPECT_EQ(n, length);
            for (size_t at = 0; at < length; ++at) {
                for (unsigned char b : refused)
                    ASSERT_FALSE(CRTxtRaw::IsCleanLine(place(at, b), n)) << "at " << at << ", byte " << int(b);
                for (unsigned char b : allowed) {
                    n = 999;
                    ASSERT_TRUE(CRTxtRaw::IsCleanLine(place(at, b), n)) << "at " << at << ", byte " << int(b);
                    ASSERT_EQ(n, length);
                }
            }
        }
    }
}

TEST(CRTxtTok, AppendToRebuildsTheSourceForm)
{
    CRTxtRaw raw;
    raw.Reset();
    ASSERT_EQ(raw.Scan("f( \"a\\\"b\" 'c'  -2.5e3 ,x)"), 0);
    CString out;
    while (CRTxtTok* t = raw.NextToken())
        t->AppendTo(out);
    EXPECT_EQ(out, "f( \"a\\\"b\" 'c' -2.5e3 ,x)");

    CRTxtTok blankFirst;
    const char* s = "v";
    blankFirst.SetText(CRTxtTokIdent, CRTxtTokBlank, s, s, false);
    CString empty;
    blankFirst.AppendTo(empty);
    EXPECT_EQ(empty, "v"); // no blank at the start of the text
}

TEST(CRTxtTok, CopyTakesTextOrPunctByKind)
{
    CRTxtTok punct;
    punct.SetPunct('(', CRTxtTokBlank);
    CRTxtTok ident;
    const char* s = "Name";
    ident.SetText(CRTxtTokIdent, 0, s, s + 3, false);

    CRTxtTok copy(ident);
    EXPECT_EQ(copy.type, CRTxtTokIdent);
    EXPECT_EQ(copy.text, "Name");
    copy = punct;
    EXPECT_EQ(copy.type, CRTxtTokPunct);
    EXPECT_EQ(copy.punct, '(');
    EXPECT_EQ(copy.flags, CRTxtTokBlank);

    ident.SetText(CRTxtTokIdent, 0, s, s + 1, true);
    EXPECT_EQ(ident.text, "NameNa");
}

} // namespace
