// CRTxtRaw.cpp: the tokenizer of the object text format (one line per Scan).
#include "foundation/CRTxtRaw.h"

#include <array>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

enum CharClass : unsigned char {
    ClsIllegal,
    ClsBlank,
    ClsDQuote,
    ClsSQuote,
    ClsDot,
    ClsSlash,
    ClsDigit,
    ClsLetter,
    ClsPunct,
    ClsEnd,
};

constexpr std::array<unsigned char, 256> MakeClassTable()
{
    std::array<unsigned char, 256> t{};
    for (int c = 0; c < 256; ++c) {
        unsigned char k = ClsIllegal;
        if (c == 0)
            k = ClsEnd;
        else if (c == 0x09 || c == 0x0B || c == 0x0C || c == 0x20)
            k = ClsBlank;
        else if (c == '"')
            k = ClsDQuote;
        else if (c == '\'')
            k = ClsSQuote;
        else if (c == '.')
            k = ClsDot;
        else if (c == '/')
            k = ClsSlash;
        else if (c >= '0' && c <= '9')
            k = ClsDigit;
        else if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_')
            k = ClsLetter;
        else if (c >= 0x21 && c <= 0x7E)
            k = ClsPunct;
        t[static_cast<size_t>(c)] = k;
    }
    return t;
}

constexpr std::array<unsigned char, 256> kClass = MakeClassTable();

// Bytes that go on an identifier (letters, digits, underscore).
constexpr std::array<bool, 256> MakeIdentTable()
{
    std::array<bool, 256> t{};
    for (int c = 0; c < 256; ++c)
        t[static_cast<size_t>(c)] = kClass[static_cast<size_t>(c)] == ClsLetter || kClass[static_cast<size_t>(c)] == ClsDigit;
    return t;
}
constexpr std::array<bool, 256> kIdent = MakeIdentTable();

// Bytes that stop the plain run of a literal: the end of the line, a backslash, the quote.
constexpr std::array<bool, 256> MakeStopTable(unsigned char quote)
{
    std::array<bool, 256> t{};
    t[0] = t['\\'] = t[quote] = true;
    return t;
}
constexpr std::array<bool, 256> kStopString = MakeStopTable('"');
constexpr std::array<bool, 256> kStopChar = MakeStopTable('\'');
constexpr char kLineBreak = '\n';

inline unsigned char Cls(unsigned char c) { return kClass[c]; }
inline bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
inline bool IsIdentChar(unsigned char c) { return kIdent[c]; }
inline bool IsHexDigit(unsigned char c)
{
    return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
inline bool IsOctDigit(unsigned char c) { return c >= '0' && c <= '7'; }

// The closing quote of the string whose opening quote is at p, when it closes on this line
// (null when it does not); plain is cleared when the string holds a backslash.
inline const unsigned char* StringEnd(const unsigned char* p, uint16_t& plain)
{
    const unsigned char* q = p + 1;
    for (;;) {
        while (!kStopString[*q])
            ++q;
        if (*q != '\\' || q[1] == 0)
            break;
        plain = 0;
        q += 2; // the backslash and the byte it escapes
    }
    return *q == '"' ? q : nullptr;
}

// StringEnd for a string on a line that ends (in a zero byte) at end: sixteen bytes at a time.
inline const unsigned char* StringEndBefore(const unsigned char* p, const unsigned char* end, uint16_t& plain)
{
#if defined(__SSE2__)
    const unsigned char* q = p + 1;
    for (;;) {
        for (;;) {
            if (end - q < 16) {
                while (!kStopString[*q])
                    ++q;
                break;
            }
            const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
            const __m128i stop = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8('"')), _mm_cmpeq_epi8(x, _mm_set1_epi8('\\'))),
                                              _mm_cmpeq_epi8(x, _mm_setzero_si128()));
            if (const int m = _mm_movemask_epi8(stop)) {
                q += __builtin_ctz(static_cast<unsigned>(m));
                break;
            }
            q += 16;
        }
        if (*q != '\\' || q[1] == 0)
            break;
        plain = 0;
        q += 2; // the backslash and the byte it escapes
    }
    return *q == '"' ? q : nullptr;
#else
    (void)end;
    return StringEnd(p, plain);
#endif
}

// The end of the identifier that starts at p, or null when a final backslash leaves it open.
inline const unsigned char* IdentEnd(const unsigned char* p)
{
    const unsigned char* q = p + 1;
    while (IsIdentChar(*q))
        ++q;
    return q[0] == '\\' && q[1] == 0 ? nullptr : q;
}

// IdentEnd for an identifier on a line that ends (in a zero byte) at end: its first 17 bytes
// classified at once.
inline const unsigned char* IdentEndBefore(const unsigned char* p, const unsigned char* end)
{
#if defined(__SSE2__)
    if (end - p >= 17) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
        // Letters whatever their case (bytes from 0x80 up are negative, so none of these).
        const __m128i lower = _mm_or_si128(x, _mm_set1_epi8(0x20));
        const __m128i letter = _mm_and_si128(_mm_cmpgt_epi8(lower, _mm_set1_epi8('a' - 1)), _mm_cmplt_epi8(lower, _mm_set1_epi8('z' + 1)));
        const __m128i digit = _mm_and_si128(_mm_cmpgt_epi8(x, _mm_set1_epi8('0' - 1)), _mm_cmplt_epi8(x, _mm_set1_epi8('9' + 1)));
        const __m128i ident = _mm_or_si128(_mm_or_si128(letter, digit), _mm_cmpeq_epi8(x, _mm_set1_epi8('_')));
        const unsigned others = ~static_cast<unsigned>(_mm_movemask_epi8(ident)) & 0xFFFFu;
        const unsigned char* q = p + 1;
        if (others) {
            q += __builtin_ctz(others);
        } else {
            q += 16;
            while (IsIdentChar(*q))
                ++q;
        }
        return q[0] == '\\' && q[1] == 0 ? nullptr : q;
    }
#else
    (void)end;
#endif
    return IdentEnd(p);
}

inline const unsigned char* SkipBlanks(const unsigned char* p)
{
    if (*p > ' ') // no byte above the space is a blank
        return p;
    while (Cls(*p) == ClsBlank)
        ++p;
    return p;
}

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

} // namespace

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

namespace {

// The rest of a raw value in parentheses (see CRTxtItemRaw), from p, the end of its first
// token at count levels of parentheses: the closing parenthesis, or null when the tokens
// there are not all plain or their gaps are not all at most one space. last receives the end
// of the last token.
const unsigned char* RawValueEnd(const unsigned char* p, const unsigned char* end, int count, const unsigned char*& last)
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

} // namespace

namespace {

// The end of the number at p (a digit, or a point before one) when it is a decimal number as numbers are mostly
// written (see CRTxtItemInt and CRTxtItemReal), its token and value set in item and kind set
// to Int or Real; else null, nothing changed. The token ends where ScanNumber ends it.
inline const unsigned char* DecimalEnd(const unsigned char* p, CRTxtItem& item, int& kind)
{
    const unsigned char* q = p;
    uint64_t m = 0;
    if (*p != '0') {
        for (; IsDigit(*q); ++q)
            m = m * 10 + (*q - '0');
        if (*q != '.' && *q != 'e' && *q != 'E') {
            item.value.SetView(CRTxtTokNumber, 0, reinterpret_cast<const char*>(p), static_cast<size_t>(q - p));
            item.number = static_cast<int32_t>(static_cast<uint32_t>(m));
            kind = CRTxtItemInt;
            return q;
        }
        if (*q != '.')
            return nullptr;
    } else if (p[1] != '.') {
        return nullptr; // octal or hex
    } else {
        q = p + 1;
    }
    const unsigned char* const point = q++;
    for (; IsDigit(*q); ++q)
        m = m * 10 + (*q - '0');
    // A second point, an exponent or more digits than convert exactly: ScanNumber and the
    // token's own conversion take it.
    if (*q == '.' || *q == 'e' || *q == 'E' || q - p - 1 > 15)
        return nullptr;
    item.value.SetView(CRTxtTokNumber, CRTxtTokReal, reinterpret_cast<const char*>(p), static_cast<size_t>(q - p));
    item.real = CRTxtDecimalValue(m, static_cast<int>(q - point - 1));
    kind = CRTxtItemReal;
    return q;
}

} // namespace

int CRTxtRaw::ScanItem(const char* at, const char* lineEnd, CRTxtItem& item)
{
    const unsigned char* const end = reinterpret_cast<const unsigned char*>(lineEnd);
    const unsigned char* p = SkipBlanks(reinterpret_cast<const unsigned char*>(at));
    unsigned char c = *p;
    if (Cls(c) != ClsLetter) {
        if (c == '}') {
            item.next = reinterpret_cast<const char*>(p + 1);
            return CRTxtItemClose;
        }
        if (c == 0 || (c == '/' && p[1] == '/'))
            return CRTxtItemLineEnd;
        return CRTxtItemFallback;
    }
    const unsigned char* q = IdentEndBefore(p, end);
    if (!q)
        return CRTxtItemFallback;
    item.name = std::string_view(reinterpret_cast<const char*>(p), static_cast<size_t>(q - p));
    p = SkipBlanks(q);
    c = *p;
    if (c == '{') {
        item.next = reinterpret_cast<const char*>(p + 1);
        return CRTxtItemObject;
    }
    unsigned char close;
    if (c == '(')
        close = ')';
    else if (c == '=')
        close = ';';
    else
        return CRTxtItemFallback;
    p = SkipBlanks(p + 1);
    c = *p;
    const unsigned char k = Cls(c);
    const unsigned char* const first = p;
    int kind = CRTxtItemProperty;
    if (close == ')' && ((k == ClsPunct && c != '{' && c != '}' && c != ')' && c != '-') || (k == ClsDot && !IsDigit(p[1])) ||
                         (k == ClsSlash && p[1] != '*' && p[1] != '/'))) {
        // A raw value that starts with a punctuation character.
        const unsigned char* last;
        p = RawValueEnd(p + 1, end, c == '(' ? 2 : 1, last);
        if (!p)
            return CRTxtItemFallback;
        item.raw = std::string_view(reinterpret_cast<const char*>(first), static_cast<size_t>(last - first));
        item.next = reinterpret_cast<const char*>(p + 1);
        return CRTxtItemRaw;
    }
    if (k == ClsDQuote) {
        uint16_t plain = CRTxtTokPlain;
        q = StringEndBefore(p, end, plain);
        if (!q)
            return CRTxtItemFallback;
        item.value.SetView(CRTxtTokString, plain, reinterpret_cast<const char*>(p + 1), static_cast<size_t>(q - p - 1));
        ++q;
    } else if (k == ClsLetter) {
        q = IdentEndBefore(p, end);
        if (!q)
            return CRTxtItemFallback;
        item.value.SetView(CRTxtTokIdent, 0, reinterpret_cast<const char*>(p), static_cast<size_t>(q - p));
    } else if (k == ClsDigit || (k == ClsDot && IsDigit(p[1]))) {
        q = DecimalEnd(p, item, kind);
        if (!q) {
            uint16_t fl = 0;
            q = ScanNumber(p, fl);
            item.value.SetView(CRTxtTokNumber, fl, reinterpret_cast<const char*>(p), static_cast<size_t>(q - p));
        }
    } else {
        return CRTxtItemFallback;
    }
    p = SkipBlanks(q);
    if (*p == close) {
        item.next = reinterpret_cast<const char*>(p + 1);
        return kind;
    }
    if (close != ')')
        return CRTxtItemFallback;
    // A raw value of several tokens.
    const unsigned char* last;
    p = RawValueEnd(q, end, 1, last);
    if (!p)
        return CRTxtItemFallback;
    item.raw = std::string_view(reinterpret_cast<const char*>(first), static_cast<size_t>(last - first));
    item.next = reinterpret_cast<const char*>(p + 1);
    return CRTxtItemRaw;
}

bool CRTxtRaw::IsLineEnd(const char* at)
{
    const unsigned char* p = SkipBlanks(reinterpret_cast<const unsigned char*>(at));
    return *p == 0 || (p[0] == '/' && p[1] == '/');
}
