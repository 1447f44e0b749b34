// CRTxtRaw.cpp: the tokenizer of the object text format (one line per Scan).
#include "foundation/CRTxtRaw.h"

#include <array>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "foundation/CRTxtScan.h"

namespace {

constexpr char kLineBreak = '\n';

} // namespace

using namespace crtxt;

namespace crtxt {

// Takes the number that starts at p; returns the first byte not taken and adds the number's
// flags to flags.
const unsigned char* ScanNumber(const unsigned char* p, uint16_t& flags)
{
    enum { AfterZero, Octal, Hex, IntSuffix, Decimal, ExpSign, ExpDigits, RealSuffix, End };
    bool pointSeen = false, uTaken = false, fTaken = false;
    int st;
    if (*p == '0') {
        st = AfterZero;
    } else if (*p == '.') {
        flags |= CRTxtTokReal;
        pointSeen = true;
        st = Decimal;
    } else {
        st = Decimal;
    }
    ++p;
    while (st != End) {
        const unsigned char c = *p;
        switch (st) {
        case AfterZero:
            if (c == 'x' || c == 'X') {
                ++p;
                flags |= CRTxtTokHex;
                st = Hex;
            } else if (c == '.') {
                ++p;
                flags |= CRTxtTokReal;
                pointSeen = true;
                st = Decimal;
            } else {
                flags |= CRTxtTokOctal;
                st = Octal;
            }
            break;
        case Octal:
            if (IsOctDigit(c))
                ++p;
            else
                st = IntSuffix;
            break;
        case Hex:
            if (IsHexDigit(c))
                ++p;
            else
                st = IntSuffix;
            break;
        case IntSuffix:
            if ((c == 'u' || c == 'U') && !uTaken) {
                ++p;
                uTaken = true;
            } else if ((c == 'l' || c == 'L') && !(flags & CRTxtTokLong)) {
                ++p;
                flags |= CRTxtTokLong;
            } else {
                st = End;
            }
            break;
        case Decimal:
            if (IsDigit(c)) {
                ++p;
            } else if (c == '.' && !pointSeen) {
                ++p;
                flags |= CRTxtTokReal;
                pointSeen = true;
            } else if (c == 'e' || c == 'E') {
                ++p;
                flags |= CRTxtTokReal;
                st = ExpSign;
            } else {
                st = End;
            }
            break;
        case ExpSign:
            if (c == '+' || c == '-')
                ++p;
            st = ExpDigits;
            break;
        case ExpDigits:
            if (IsDigit(c))
                ++p;
            else
                st = RealSuffix;
            break;
        case RealSuffix:
            if ((c == 'f' || c == 'F') && !fTaken) {
                ++p;
                fTaken = true;
                flags |= CRTxtTokReal;
            } else if ((c == 'l' || c == 'L') && !(flags & CRTxtTokLong)) {
                ++p;
                flags |= CRTxtTokLong;
                st = IntSuffix;
            } else {
                st = End;
            }
            break;
        }
    }
    return p;
}

} // namespace crtxt

CRTxtRaw::CRTxtRaw() = default;
CRTxtRaw::~CRTxtRaw() = default;

void CRTxtRaw::Grow(int used)
{
    count = used;
    // The tokens are copied into the larger list: each copy holds its text itself.
    tokens.resize(tokens.empty() ? 32 : tokens.size() * 2);
}

void CRTxtRaw::Reset()
{
    readPos = 0;
    count = 0;
    error = 0;
    errorText.Empty();
    pending = false;
    escapePending = false;
    state = CRTxtRawBetween;
    resumeState = CRTxtRawBetween;
}

void CRTxtRaw::SetError(int code, const char* text)
{
    if (error == 0) {
        error = code;
        errorText = text;
    }
}

int CRTxtRaw::Finish()
{
    if (error)
        return error;
    if (!pending)
        return 0;
    switch (resumeState) {
    case CRTxtRawString:
        SetError(5, "Unclosed double quote at end of file");
        break;
    case CRTxtRawIdent:
        SetError(6, "Unclosed identifier at end of file");
        break;
    case CRTxtRawBlockComment:
        SetError(7, "Unclosed C style comment at end of file");
        break;
    default:
        SetError(8, "Incomplete continuation of unknown type");
        break;
    }
    return error;
}

int CRTxtRaw::Scan(const char* line)
{
    return ScanLine<false>(line, nullptr);
}

const char* CRTxtRaw::ScanSome(const char* line)
{
    const char* rest = nullptr;
    ScanLine<true>(line, &rest);
    return rest;
}

template <bool Some>
int CRTxtRaw::ScanLine(const char* line, const char** rest)
{
    if (readPos >= count) {
        readPos = 0;
        count = 0;
    } else {
        // Tokens not yet handed out stay before this line's; their text goes to their own
        // storage, as the line they view may be gone once this one is read.
        for (int i = readPos; i < count; ++i)
            tokens[static_cast<size_t>(i)].Keep();
    }
    const unsigned char* p = reinterpret_cast<const unsigned char*>(line ? line : "");

    // The token that continues from the previous line collects its text in partial; only the
    // first token of this line does so.
    bool resumed = pending;
    bool carryEscape = false;
    uint16_t fl = 0;      // flags collected for the coming token
    uint16_t tokFl = 0;   // flags of the token being scanned
    const unsigned char* start = p;
    int st = CRTxtRawBetween;
    if (pending) {
        st = resumeState;
        tokFl = partial.flags;
        carryEscape = escapePending;
        if (st == CRTxtRawIdent) {
            // An identifier left open by a final backslash goes on with this line: the
            // backslash joined the two parts and is not part of the name.
            if (!partial.text.empty() && partial.text.back() == '\\')
                partial.DropLast();
        }
    }
    pending = false;
    escapePending = false;

    // New tokens go to out, kept in a local while the line is scanned (the list's count is set
    // on return), so that storing a token's bytes does not make the compiler reload it.
    CRTxtTok* out = tokens.data() + count;
    CRTxtTok* outEnd = tokens.data() + tokens.size();
    auto newToken = [&]() -> CRTxtTok* {
        if (out == outEnd) {
            const int used = static_cast<int>(out - tokens.data());
            Grow(used);
            out = tokens.data() + used;
            outEnd = tokens.data() + tokens.size();
        }
        return out++;
    };
    auto done = [&](int result) {
        count = static_cast<int>(out - tokens.data());
        return result;
    };

    auto closeToken = [&](int type, const unsigned char* first, const unsigned char* end) {
        CRTxtTok* t = newToken();
        const char* f = reinterpret_cast<const char*>(first);
        const char* l = reinterpret_cast<const char*>(end) - 1;
        if (resumed) {
            partial.SetText(type, tokFl, f, l, true);
            *t = partial;
            resumed = false;
        } else {
            t->SetText(type, tokFl, f, l, false);
        }
    };
    auto leaveOpen = [&](int type, const unsigned char* first, const unsigned char* end) {
        const char* f = reinterpret_cast<const char*>(first);
        const char* l = reinterpret_cast<const char*>(end) - 1;
        partial.SetText(type, tokFl, f, l, resumed);
        partial.Keep(); // the next line replaces this one
        resumeState = st;
        pending = true;
        state = st;
    };

    for (;;) {
        switch (st) {
        case CRTxtRawBetween: {
            // Punctuation, identifiers and blanks, the bulk of a line, are taken here without
            // going round the state switch; everything else below.
            unsigned char c;
            for (;;) {
                c = *p;
                const unsigned char k = Cls(c);
                if (k == ClsPunct) {
                    newToken()->SetPunct(static_cast<char>(c), fl);
                    fl = 0;
                    ++p;
                    if (Some && (c == ')' || c == ';' || c == '{' || c == '}')) {
                        *rest = reinterpret_cast<const char*>(p);
                        return done(0);
                    }
                } else if (k == ClsLetter) {
                    const unsigned char* q = IdentEnd(p);
                    if (!q)
                        break; // left open: the identifier state below keeps it
                    newToken()->SetView(CRTxtTokIdent, fl, reinterpret_cast<const char*>(p),
                                        static_cast<size_t>(q - p));
                    fl = 0;
                    p = q;
                } else if (k == ClsDQuote) {
                    // A string closed on this line; one left open is left to the string state
                    // below.
                    uint16_t plain = CRTxtTokPlain;
                    const unsigned char* q = StringEnd(p, plain);
                    if (!q)
                        break;
                    newToken()->SetView(CRTxtTokString, static_cast<uint16_t>(fl | plain),
                                        reinterpret_cast<const char*>(p + 1), static_cast<size_t>(q - p - 1));
                    fl = 0;
                    p = q + 1;
                } else if (k == ClsDigit) {
                    uint16_t numFl = static_cast<uint16_t>(fl & CRTxtTokBlank);
                    const unsigned char* q = ScanNumber(p, numFl);
                    newToken()->SetView(CRTxtTokNumber, numFl, reinterpret_cast<const char*>(p),
                                        static_cast<size_t>(q - p));
                    fl = 0;
                    p = q;
                } else if (k == ClsBlank) {
                    fl |= CRTxtTokBlank;
                    ++p;
                } else {
                    break;
                }
            }
            switch (Cls(c)) {
            case ClsEnd:
                state = CRTxtRawDone;
                return done(0);
            case ClsBlank:
                fl |= CRTxtTokBlank;
                ++p;
                break;
            case ClsDQuote:
            case ClsSQuote:
                tokFl = fl;
                fl = 0;
                start = ++p;
                st = Cls(c) == ClsDQuote ? CRTxtRawString : CRTxtRawChar;
                break;
            case ClsDigit:
                tokFl = fl;
                fl = 0;
                start = p;
                st = CRTxtRawNumber;
                break;
            case ClsDot:
                if (IsDigit(p[1])) {
                    tokFl = fl;
                    fl = 0;
                    start = p;
                    st = CRTxtRawNumber;
                } else {
                    newToken()->SetPunct('.', fl);
                    fl = 0;
                    ++p;
                }
                break;
            case ClsSlash:
                if (p[1] == '*') {
                    fl = 0;
                    p += 2;
                    st = CRTxtRawBlockComment;
                } else if (p[1] == '/') {
                    state = CRTxtRawDone; // a line comment takes the rest of the line
                    return done(0);
                } else {
                    newToken()->SetPunct('/', fl);
                    fl = 0;
                    ++p;
                }
                break;
            case ClsLetter:
                tokFl = fl;
                fl = 0;
                start = p;
                st = CRTxtRawIdent;
                break;
            case ClsPunct:
                newToken()->SetPunct(static_cast<char>(c), fl);
                fl = 0;
                ++p;
                break;
            default: {
                CString msg;
                msg.Format("Illegal character 0x%x", static_cast<unsigned>(c));
                SetError(9, msg);
                state = CRTxtRawDone;
                return done(2);
            }
            }
            break;
        }
        case CRTxtRawString:
        case CRTxtRawChar: {
            const unsigned char quote = st == CRTxtRawString ? '"' : '\'';
            const std::array<bool, 256>& stop = st == CRTxtRawString ? kStopString : kStopChar;
            const unsigned char* q = start;
            bool esc = carryEscape; // the first byte of this line pairs with a final backslash
            bool plain = !esc && !resumed; // no backslash in the literal
            carryEscape = false;
            if (esc && *q != 0) {
                esc = false;
                ++q;
            }
            unsigned char c = 0;
            if (!esc) {
                for (;;) {
                    while (!stop[*q])
                        ++q;
                    c = *q;
                    if (c != '\\')
                        break; // the quote or the end of the line
                    plain = false;
                    if (q[1] == 0) {
                        esc = true; // a final backslash
                        ++q;
                        c = 0;
                        break;
                    }
                    q += 2; // the backslash and the byte it escapes
                }
            }
            if (c == quote) {
                if (plain)
                    tokFl |= CRTxtTokPlain;
                closeToken(st == CRTxtRawString ? CRTxtTokString : CRTxtTokChar, start, q);
                p = q + 1;
                st = CRTxtRawBetween;
                break;
            }
            const bool finalBackslash = esc && q > start;
            if (st == CRTxtRawChar && !finalBackslash) {
                // The end of the line closes a character literal.
                closeToken(CRTxtTokChar, start, q);
                state = CRTxtRawDone;
                return done(0);
            }
            leaveOpen(st == CRTxtRawString ? CRTxtTokString : CRTxtTokChar, start, q);
            if (finalBackslash)
                escapePending = true; // it pairs with the first byte of the next line
            else
                partial.SetText(partial.type, partial.flags, &kLineBreak, &kLineBreak, true);
            return done(1);
        }
        case CRTxtRawNumber: {
            tokFl = static_cast<uint16_t>(tokFl & CRTxtTokBlank);
            const unsigned char* q = ScanNumber(start, tokFl);
            closeToken(CRTxtTokNumber, start, q);
            p = q;
            st = CRTxtRawBetween;
            break;
        }
        case CRTxtRawIdent: {
            const unsigned char* q = start;
            while (IsIdentChar(*q))
                ++q;
            if (q[0] == '\\' && q[1] == 0) {
                // An identifier followed by a final backslash stays open.
                leaveOpen(CRTxtTokIdent, start, q + 1);
                return done(1);
            }
            closeToken(CRTxtTokIdent, start, q);
            p = q;
            st = CRTxtRawBetween;
            break;
        }
        case CRTxtRawBlockComment: {
            const unsigned char* q = start;
            while (*q && !(q[0] == '*' && q[1] == '/'))
                ++q;
            if (*q == 0) {
                tokFl = 0;
                leaveOpen(0, q, q);
                return done(1);
            }
            // A comment makes no token and is not a blank for the token after it.
            resumed = false;
            fl = 0;
            p = q + 2;
            st = CRTxtRawBetween;
            break;
        }
        }
        if (st == CRTxtRawBlockComment)
            start = p;
    }
}

namespace {

enum BytesVerdict { BytesRefused, BytesEnded, BytesClean };

// Looks at the bytes p..end-1 in turn: BytesRefused at a byte the tokenizer refuses,
// BytesEnded at the zero byte (the line ends there), BytesClean when neither comes.
int CheckBytes(const unsigned char* p, const unsigned char* end)
{
    for (; p < end; ++p) {
        const unsigned char k = Cls(*p);
        if (k == ClsEnd)
            return BytesEnded;
        if (k == ClsIllegal)
            return BytesRefused;
    }
    return BytesClean;
}

#if defined(__SSE2__)
// The bytes of the 16 at p below 0x20 (as signed bytes, 0x80 and up are too) or 0x7F: the
// refused ones, tab, vertical tab, form feed and the zero byte.
inline int Suspects(const unsigned char* p)
{
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    return _mm_movemask_epi8(_mm_or_si128(_mm_cmplt_epi8(x, _mm_set1_epi8(0x20)), _mm_cmpeq_epi8(x, _mm_set1_epi8(0x7F))));
}
#endif

} // namespace

bool CRTxtRaw::IsClean(const char* line, size_t n)
{
    const auto* p = reinterpret_cast<const unsigned char*>(line);
    const unsigned char* const end = p + n;
#if defined(__SSE2__)
    // A block at a time; only a block holding a suspect byte is looked at byte by byte.
    if (n >= 16) {
        for (; end - p >= 32; p += 32) {
            if (Suspects(p) | Suspects(p + 16)) {
                const int verdict = CheckBytes(p, p + 32);
                if (verdict != BytesClean)
                    return verdict == BytesEnded;
            }
        }
        if (end - p >= 16) {
            if (Suspects(p)) {
                const int verdict = CheckBytes(p, p + 16);
                if (verdict != BytesClean)
                    return verdict == BytesEnded;
            }
            p += 16;
        }
        // The last bytes, looked at in the block that ends with them.
        if (p == end || !Suspects(end - 16))
            return true;
    } else if (n >= 8) {
        // A short line: its first and last 8 bytes in one block.
        uint64_t first, last;
        std::memcpy(&first, p, 8);
        std::memcpy(&last, end - 8, 8);
        const __m128i x = _mm_set_epi64x(static_cast<long long>(last), static_cast<long long>(first));
        if (!_mm_movemask_epi8(_mm_or_si128(_mm_cmplt_epi8(x, _mm_set1_epi8(0x20)), _mm_cmpeq_epi8(x, _mm_set1_epi8(0x7F)))))
            return true;
    }
#endif
    return CheckBytes(p, end) != BytesRefused;
}

#if defined(__SSE2__)
// Reads the line in aligned blocks of 16 bytes, as the C library's strlen does: the first and
// the last block may hold bytes before and after the line (never on another page, so they can
// always be read; those before it are left out of the verdict, and the bytes after its zero byte
// are never looked at). The address checker is told not to count those reads.
__attribute__((no_sanitize_address)) bool CRTxtRaw::IsCleanLine(const char* line, size_t& length)
{
    // The suspects of Suspects, read here (a call would be checked).
    auto suspects = [](const unsigned char* p) __attribute__((always_inline)) {
        const __m128i x = _mm_load_si128(reinterpret_cast<const __m128i*>(p));
        return static_cast<unsigned>(
            _mm_movemask_epi8(_mm_or_si128(_mm_cmplt_epi8(x, _mm_set1_epi8(0x20)), _mm_cmpeq_epi8(x, _mm_set1_epi8(0x7F)))));
    };
    const auto start = reinterpret_cast<uintptr_t>(line);
    const auto* block = reinterpret_cast<const unsigned char*>(start & ~uintptr_t{15});
    unsigned m = suspects(block) & (0xFFFFu << (start & 15));
    for (;;) {
        // Each suspect byte in turn: the zero byte ends the line, a blank is let through.
        for (; m; m &= m - 1) {
            const unsigned char* p = block + __builtin_ctz(m);
            if (*p == 0) {
                length = static_cast<size_t>(reinterpret_cast<const char*>(p) - line);
                return true;
            }
            if (Cls(*p) != ClsBlank)
                return false;
        }
        block += 16;
        m = suspects(block);
    }
}
#else
bool CRTxtRaw::IsCleanLine(const char* line, size_t& length)
{
    const size_t n = std::strlen(line);
    if (!IsClean(line, n))
        return false;
    length = n;
    return true;
}
#endif

namespace crtxt {

namespace {

// RawValueEnd token by token.
const unsigned char* RawValueEndByTokens(const unsigned char* p, const unsigned char* end, int count, const unsigned char*& last)
{
    last = p;
    for (;;) {
        const unsigned char* gap = p;
        p = SkipBlanks(p);
        if (p - gap > 1 || (p != gap && *gap != ' '))
            return nullptr;
        const unsigned char c = *p;
        const unsigned char k = Cls(c);
        const unsigned char* q;
        if (c == ')') {
            if (count == 1)
                return p;
            --count;
            q = p + 1;
        } else if (c == '(') {
            ++count;
            q = p + 1;
        } else if (k == ClsLetter) {
            q = IdentEndBefore(p, end);
            if (!q)
                return nullptr;
        } else if (k == ClsDigit || (k == ClsDot && IsDigit(p[1]))) {
            uint16_t fl = 0;
            q = ScanNumber(p, fl);
        } else if (k == ClsDQuote) {
            uint16_t plain = 0;
            q = StringEndBefore(p, end, plain);
            if (!q)
                return nullptr;
            ++q;
        } else if ((k == ClsPunct && c != '{' && c != '}') || k == ClsDot || (k == ClsSlash && p[1] != '*' && p[1] != '/')) {
            q = p + 1;
        } else {
            return nullptr; // the end of the line, a character literal, a comment, a brace
        }
        last = q;
        p = q;
    }
}

// Bytes that only ever make tokens of one piece with their neighbours in a raw value: letters,
// digits, the point and punctuation other than parentheses and braces (no quote, slash or
// blank): a run of them is the same text however it is cut into tokens.
constexpr std::array<bool, 256> MakeRawPlainTable()
{
    std::array<bool, 256> t{};
    for (int c = 0; c < 256; ++c) {
        const unsigned char k = kClass[static_cast<size_t>(c)];
        t[static_cast<size_t>(c)] = k == ClsLetter || k == ClsDigit || k == ClsDot ||
                                    (k == ClsPunct && c != '(' && c != ')' && c != '{' && c != '}');
    }
    return t;
}
constexpr std::array<bool, 256> kRawPlain = MakeRawPlainTable();

} // namespace

// The rest of a raw value in parentheses (see CRTxtItemRaw), from p, the end of its first
// token at count levels of parentheses: the closing parenthesis, or null when the tokens
// there are not all plain or their gaps are not all at most one space. last receives the end
// of the last token. The usual value, plain bytes, parentheses and single spaces, is taken a
// byte at a time; anything else token by token.
const unsigned char* RawValueEnd(const unsigned char* p, const unsigned char* end, int count, const unsigned char*& last)
{
    const unsigned char* lastEnd = p;
    int level = count;
    for (const unsigned char* q = p;; ++q) {
        const unsigned char c = *q;
        if (kRawPlain[c] || c == '(') {
            level += c == '(';
            lastEnd = q + 1;
        } else if (c == ')') {
            if (level == 1) {
                last = lastEnd;
                return q;
            }
            --level;
            lastEnd = q + 1;
        } else if (c != ' ' || Cls(q[1]) == ClsBlank) {
            return RawValueEndByTokens(p, end, count, last);
        }
    }
}

} // namespace crtxt

bool CRTxtRaw::IsLineEnd(const char* at)
{
    const unsigned char* p = SkipBlanks(reinterpret_cast<const unsigned char*>(at));
    return *p == 0 || (p[0] == '/' && p[1] == '/');
}
