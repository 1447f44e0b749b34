// DrawingCodePage.cpp: the string values of a drawing as UTF-8: an older drawing's code page
// through iconv, the "\U+XXXX" and "\M+NXXXX" escapes, and carets.
#include "platform/arx/DrawingCodePage.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iconv.h>
#include <strings.h>

#include "platform/com/bstr.h"

namespace vt::arx {

namespace {
struct CodePage {
    const char* dwg;
    const char* iconv;
};

// Every code page name a drawing gives, and the iconv name of its characters.
const CodePage kCodePages[] = {
    {"ANSI_874", "CP874"},   {"ANSI_932", "CP932"},   {"ANSI_936", "CP936"},   {"ANSI_949", "CP949"},
    {"ANSI_950", "CP950"},   {"ANSI_1250", "CP1250"}, {"ANSI_1251", "CP1251"}, {"ANSI_1252", "CP1252"},
    {"ANSI_1253", "CP1253"}, {"ANSI_1254", "CP1254"}, {"ANSI_1255", "CP1255"}, {"ANSI_1256", "CP1256"},
    {"ANSI_1257", "CP1257"}, {"ANSI_1258", "CP1258"}, {"ANSI_1361", "JOHAB"},  {"DOS437", "CP437"},
    {"DOS850", "CP850"},     {"DOS852", "CP852"},     {"DOS855", "CP855"},     {"DOS857", "CP857"},
    {"DOS860", "CP860"},     {"DOS861", "CP861"},     {"DOS863", "CP863"},     {"DOS864", "CP864"},
    {"DOS865", "CP865"},     {"DOS866", "CP866"},     {"DOS869", "CP869"},     {"DOS932", "CP932"},
    {"MACINTOSH", "MACINTOSH"}, {"BIG5", "BIG5"},     {"KSC5601", "CP949"},    {"JOHAB", "JOHAB"},
    {"GB2312", "GB2312"},    {"ISO8859-1", "ISO-8859-1"}, {"ISO8859-2", "ISO-8859-2"},
    {"ISO8859-3", "ISO-8859-3"}, {"ISO8859-4", "ISO-8859-4"}, {"ISO8859-5", "ISO-8859-5"},
    {"ISO8859-6", "ISO-8859-6"}, {"ISO8859-7", "ISO-8859-7"}, {"ISO8859-8", "ISO-8859-8"},
    {"ISO8859-9", "ISO-8859-9"},
    // "ASCII" drawings were written by programs in their system's code page: the Western one
    // holds ASCII and reads the bytes above it that such files hold.
    {"ASCII", "CP1252"},
    {"UTF-8", "UTF-8"},      {"UTF8", "UTF-8"},       {"ANSI_65001", "UTF-8"},
};

int hexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The value of the `n` hexadecimal digits at `at`, or -1.
long hexAt(std::string_view s, size_t at, size_t n)
{
    if (at + n > s.size()) return -1;
    long v = 0;
    for (size_t k = at; k < at + n; ++k) {
        int d = hexDigit(s[k]);
        if (d < 0) return -1;
        v = v * 16 + d;
    }
    return v;
}

// The code unit of "\U+XXXX" at `at`, or -1.
long escapeAt(std::string_view s, size_t at)
{
    if (at + 7 > s.size() || s[at] != '\\' || (s[at + 1] != 'U' && s[at + 1] != 'u') || s[at + 2] != '+') return -1;
    return hexAt(s, at + 3, 4);
}

const iconv_t kNoIconv = reinterpret_cast<iconv_t>(-1);

// The character Windows reads for a byte that a code page of glibc lacks: the one of the same
// number, but for the bytes of the Japanese code page that Windows gives characters of private
// use.
char32_t lackingByte(const std::string& iconvName, unsigned char b)
{
    if (iconvName == "CP932" && b == 0xA0) return 0xF8F0;
    if (iconvName == "CP932" && b >= 0xFD) return 0xF8F1 + (b - 0xFD);
    return b;
}

// glibc's Johab reads the byte 0x5C (a backslash in every other code page a drawing names,
// and in Johab as Windows reads it) as the won sign U+20A9, which no character of two bytes
// gives: the won signs of a conversion from Johab are made backslashes again.
const char kWonSign[] = "\xE2\x82\xA9";

void johabBackslashes(std::string& out, size_t from)
{
    for (size_t at = from; (at = out.find(kWonSign, at)) != std::string::npos; ++at) out.replace(at, 3, 1, '\\');
}

// Appends the UTF-8 of `raw` in the code page `iconvName` of `cd` to `out`. A byte that is no
// character (or begins one cut off at the end) is read as lackingByte gives it; the code
// page's held-back characters (CP1255 and CP1258 keep a base letter for a following mark) are
// given by the flush at the end.
void iconvAppend(iconv_t cd, const std::string& iconvName, std::string_view raw, std::string& out)
{
    ::iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char* in = const_cast<char*>(raw.data());
    size_t inLeft = raw.size();
    char buf[256];
    auto flush = [&] {
        char* to = buf;
        size_t toLeft = sizeof buf;
        ::iconv(cd, nullptr, nullptr, &to, &toLeft);
        out.append(buf, static_cast<size_t>(to - buf));
    };
    const size_t start = out.size();
    while (inLeft > 0) {
        char* to = buf;
        size_t toLeft = sizeof buf;
        const size_t rc = ::iconv(cd, &in, &inLeft, &to, &toLeft);
        const int e = errno;
        out.append(buf, static_cast<size_t>(to - buf));
        if (rc != static_cast<size_t>(-1) || e == E2BIG) continue;
        // EILSEQ or EINVAL: the byte at `in` is no character here.
        flush(); // what was held back before it
        vt::com::AppendUtf8(out, lackingByte(iconvName, static_cast<unsigned char>(*in)));
        ++in;
        --inLeft;
    }
    flush();
    if (iconvName == "JOHAB") johabBackslashes(out, start);
}

// Whether `bytes` hold a control byte: a line feed (or a carriage return before it) would end
// the value's line and begin a group of its own, so a character whose bytes hold one (a code
// page that gives a control byte a character of its own) is written as an escape.
bool hasControlByte(std::string_view bytes)
{
    return std::any_of(bytes.begin(), bytes.end(), [](char b) { return static_cast<unsigned char>(b) < 0x20; });
}

// The number of characters of the UTF-8 `s` (its bytes that begin one).
size_t characters(std::string_view s)
{
    return static_cast<size_t>(std::count_if(s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// The character of double-byte code page `n` ("\M+N") whose bytes are `lead` and `trail` (the
// trail alone when the lead is zero): false unless those bytes are exactly one character of
// that code page, and not a zero.
bool doubleByteChar(int n, unsigned lead, unsigned trail, std::string& out)
{
    static const char* const kNames[] = {nullptr, "CP932", "CP950", "CP949", "JOHAB", "CP936"};
    if (n < 1 || n > 5) return false;
    iconv_t cd = ::iconv_open("UTF-8", kNames[n]);
    if (cd == kNoIconv) return false;
    char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
    char buf[16];
    char* from = in;
    char* to = buf;
    size_t inLeft = lead ? 2 : 1, toLeft = sizeof buf;
    if (!lead) from = in + 1;
    bool ok = ::iconv(cd, &from, &inLeft, &to, &toLeft) != static_cast<size_t>(-1) && inLeft == 0 &&
              ::iconv(cd, nullptr, nullptr, &to, &toLeft) != static_cast<size_t>(-1);
    ::iconv_close(cd);
    std::string c(buf, static_cast<size_t>(to - buf));
    if (n == 4) johabBackslashes(c, 0);
    ok = ok && characters(c) == 1 && c[0] != '\0';
    if (ok) out += c;
    return ok;
}

// `s` with its escapes decoded in one pass from the left (see DrawingCodePage.h): carets where
// `carets`, "\U+XXXX" and "\M+NXXXX" where `unicodeEscapes`.
std::string decode(std::string_view s, bool unicodeEscapes, bool carets)
{
    std::string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        size_t next = i;
        while (next < s.size() && !(carets && s[next] == '^') && !(unicodeEscapes && s[next] == '\\')) ++next;
        out.append(s.substr(i, next - i)); // text up to the next escape is taken whole
        if (next == s.size()) break;
        i = next;
        if (s[i] == '^') {
            const char n = i + 1 < s.size() ? s[i + 1] : '\0';
            if (i + 1 < s.size() && n >= '@' && n <= '_') {
                out += static_cast<char>(n - '@');
                i += 2;
            } else if (i + 1 < s.size() && n == ' ') {
                out += '^';
                i += 2;
            } else {
                out += s[i++];
            }
            continue;
        }
        long c = escapeAt(s, i);
        if (c >= 0xD800 && c <= 0xDBFF) { // a high surrogate: one character with the low one after it
            long low = escapeAt(s, i + 7);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                vt::com::AppendUtf8(out, 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) +
                                             (static_cast<char32_t>(low) - 0xDC00));
                i += 14;
                continue;
            }
            c = -1;
        }
        if (c > 0 && !(c >= 0xDC00 && c <= 0xDFFF)) { // never a zero byte, never half a pair
            vt::com::AppendUtf8(out, static_cast<char32_t>(c));
            i += 7;
            continue;
        }
        if (i + 8 <= s.size() && (s[i + 1] == 'M' || s[i + 1] == 'm') && s[i + 2] == '+' && s[i + 3] >= '1' &&
            s[i + 3] <= '5') {
            const long bytes = hexAt(s, i + 4, 4);
            if (bytes > 0 && doubleByteChar(s[i + 3] - '0', static_cast<unsigned>(bytes >> 8),
                                            static_cast<unsigned>(bytes & 0xFF), out)) {
                i += 8;
                continue;
            }
        }
        out += s[i++];
    }
    return out;
}

} // namespace

bool IconvNameOfCodePage(const std::string& dwgCodePage, std::string& iconvName)
{
    for (const CodePage& c : kCodePages)
        if (::strcasecmp(c.dwg, dwgCodePage.c_str()) == 0) {
            iconvName = c.iconv;
            return true;
        }
    return false;
}

std::vector<std::string> CodePageNames()
{
    std::vector<std::string> names;
    for (const CodePage& c : kCodePages) names.emplace_back(c.dwg);
    return names;
}

bool KeepsStringsInCodePage(const std::string& acadver)
{
    if (acadver.size() != 6 || acadver.compare(0, 2, "AC") != 0) return false;
    return std::all_of(acadver.begin() + 2, acadver.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
           acadver < "AC1021";
}

bool IsUtf8BeyondAscii(std::string_view s)
{
    bool beyond = false;
    size_t i = 0;
    const size_t n = s.size();
    while (i < n) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t len;
        char32_t cp, min;
        if (c >= 0xC2 && c <= 0xDF) len = 2, cp = c & 0x1F, min = 0x80;
        else if (c >= 0xE0 && c <= 0xEF) len = 3, cp = c & 0x0F, min = 0x800;
        else if (c >= 0xF0 && c <= 0xF4) len = 4, cp = c & 0x07, min = 0x10000;
        else return false;
        if (i + len > n) return false;
        for (size_t k = 1; k < len; ++k) {
            const unsigned char t = static_cast<unsigned char>(s[i + k]);
            if ((t & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (t & 0x3F);
        }
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        // Characters no drawing's text holds but pairs of code-page bytes make (an accented
        // capital or a sharp s before a symbol: "ß±" is U+07F1, of NKo): the C1 controls, and
        // the scripts of U+0700 to U+08FF (Syriac, Thaana, NKo, Samaritan, Mandaic, Arabic
        // supplements). Such a text is in its code page, not UTF-8.
        if ((cp >= 0x80 && cp <= 0x9F) || (cp >= 0x700 && cp <= 0x8FF)) return false;
        beyond = true;
        i += len;
    }
    return beyond;
}

DrawingText::~DrawingText()
{
    if (m_cd) ::iconv_close(static_cast<iconv_t>(m_cd));
    if (m_toCodePage) ::iconv_close(static_cast<iconv_t>(m_toCodePage));
}

bool DrawingText::open(std::string_view text, const std::string& version, const std::string& dwgCodePage,
                       std::string& error)
{
    return openAs(version, dwgCodePage, text, -1, error);
}

bool DrawingText::open(const std::string& version, const std::string& dwgCodePage, bool utf8, std::string& error)
{
    if (!openAs(version, dwgCodePage, {}, utf8 ? 1 : 0, error)) return false;
    // Carets and escapes are what keeps a line feed or a character the code page lacks inside
    // its value: a code page that cannot write them cannot write every text.
    for (unsigned char c : std::string_view(" +0123456789@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_"))
        if (m_escapes && !pageReadsAsItself(c)) {
            error = "the code page " + dwgCodePage + " of the drawing cannot write the character \"" +
                    std::string(1, static_cast<char>(c)) + "\" that its texts' escapes need";
            return false;
        }
    return true;
}

// `utf8`: 1 read as UTF-8, 0 not, -1 as `text` is.
bool DrawingText::openAs(const std::string& version, const std::string& dwgCodePage, std::string_view text, int utf8,
                         std::string& error)
{
    m_escapes = KeepsStringsInCodePage(version);
    if (!m_escapes) return true; // UTF-8 by the format
    const std::string name = dwgCodePage.empty() ? "ANSI_1252" : dwgCodePage; // what writers of such drawings left out
    std::string iconvName;
    if (!IconvNameOfCodePage(name, iconvName)) {
        // Older programs wrote names of their own ("mac-roman", "undefined" ...): the texts are
        // read in the Western code page, which holds ASCII and reads every other byte.
        m_note = "The code page \"" + name + "\" that the drawing names is not known here: its texts are read as ANSI_1252.";
        IconvNameOfCodePage("ANSI_1252", iconvName);
    }
    m_pageIsUtf8 = iconvName == "UTF-8";
    if (m_pageIsUtf8) return true;
    // The code page is asked of iconv also for a drawing read as UTF-8: a save may need to know
    // which of its bytes it reads as themselves (see encodeAscii).
    const bool utf8Text = utf8 == 1 || (utf8 < 0 && IsUtf8BeyondAscii(text));
    iconv_t cd = ::iconv_open("UTF-8", iconvName.c_str());
    if (cd == kNoIconv) {
        error = "the code page " + name + " of the drawing cannot be read here: " + std::strerror(errno);
        return false;
    }
    m_utf8 = utf8Text;
    m_readAs = iconvName;
    // The UTF-8 of each byte, asked of iconv once with a flush after it (a value through iconv
    // takes several times as long as through this table). A code page of more than one byte a
    // character is read through iconv value by value.
    m_table = true;
    for (int b = 0; b < 256 && m_table; ++b) {
        char in = static_cast<char>(b);
        char buf[16];
        char* from = &in;
        char* to = buf;
        size_t inLeft = 1, toLeft = sizeof buf;
        ::iconv(cd, nullptr, nullptr, nullptr, nullptr);
        if (::iconv(cd, &from, &inLeft, &to, &toLeft) == static_cast<size_t>(-1)) {
            if (errno == EINVAL) m_table = false; // the first byte of a longer character
            m_bytes[b].clear();
            vt::com::AppendUtf8(m_bytes[b], lackingByte(iconvName, static_cast<unsigned char>(b)));
            continue;
        }
        ::iconv(cd, nullptr, nullptr, &to, &toLeft);
        if (to == buf) vt::com::AppendUtf8(m_bytes[b], lackingByte(iconvName, static_cast<unsigned char>(b)));
        else m_bytes[b].assign(buf, static_cast<size_t>(to - buf));
    }
    if (iconvName == "JOHAB") m_bytes[0x5C].assign(1, '\\'); // see johabBackslashes
    // Values all of ASCII are taken whole where the code page keeps ASCII as it is (all but a few).
    for (int c = 0; c < 0x80 && m_keepsAscii; ++c) m_keepsAscii = m_bytes[c].size() == 1 && m_bytes[c][0] == static_cast<char>(c);
    if (m_table) ::iconv_close(cd);
    else m_cd = cd;
    return true;
}

std::string DrawingText::fromUtf8(std::string_view character) const
{
    std::string bytes;
    if (m_table) {
        if (m_byteOf.empty())
            for (int b = 255; b >= 0; --b) m_byteOf[m_bytes[b]] = static_cast<char>(b); // the lowest byte of a character
        auto it = m_byteOf.find(std::string(character));
        if (it != m_byteOf.end()) bytes.assign(1, it->second);
        return hasControlByte(bytes) ? std::string() : bytes;
    }
    if (!m_toCodePage) {
        iconv_t cd = ::iconv_open(m_readAs.c_str(), "UTF-8");
        if (cd == kNoIconv) return bytes;
        m_toCodePage = cd;
    }
    iconv_t cd = static_cast<iconv_t>(m_toCodePage);
    ::iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char* in = const_cast<char*>(character.data());
    size_t inLeft = character.size();
    char buf[16];
    char* to = buf;
    size_t toLeft = sizeof buf;
    if (::iconv(cd, &in, &inLeft, &to, &toLeft) != static_cast<size_t>(-1) && inLeft == 0 &&
        ::iconv(cd, nullptr, nullptr, &to, &toLeft) != static_cast<size_t>(-1))
        bytes.assign(buf, static_cast<size_t>(to - buf));
    // Only what reads back as the character is its bytes (iconv's choices may not be Windows'
    // ones). A lone byte the code page lacks is not written for the character of its number,
    // which it reads as alone: before another byte it may begin a character of two.
    if (!bytes.empty() && toUtf8(bytes) == character && !hasControlByte(bytes)) return bytes;
    return {};
}

std::string DrawingText::encode(std::string_view s) const
{
    return encodeAs(s, false);
}

std::string DrawingText::encodeAscii(std::string_view s) const
{
    return encodeAs(s, true);
}

bool DrawingText::takenAsWritten(std::string_view file) const
{
    return takenAsWritten(IsUtf8BeyondAscii(file));
}

// `ascii`: every character beyond ASCII, and every one the code page reads as another, as an
// escape (see encodeAscii).
std::string DrawingText::encodeAs(std::string_view s, bool ascii) const
{
    std::string out;
    out.reserve(s.size() + s.size() / 8);
    auto escape = [&](char32_t c) {
        char b[16];
        std::snprintf(b, sizeof b, "\\U+%04X", static_cast<unsigned>(c));
        out += b;
    };
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            if (c < 0x20) {
                out += '^';
                out += static_cast<char>(c + '@');
            } else if (c == '^') {
                out += "^ ";
            } else if (c == '\\' && m_escapes && (escapeAt(s, i) >= 0 ||
                                                  (i + 8 <= s.size() && (s[i + 1] == 'M' || s[i + 1] == 'm') &&
                                                   s[i + 2] == '+' && s[i + 3] >= '1' && s[i + 3] <= '5' && hexAt(s, i + 4, 4) >= 0))) {
                escape(c); // read back, it would begin an escape
            } else if ((ascii ? pageReadsAsItself(c) : readsAsItself(c)) || !m_escapes) {
                out += static_cast<char>(c);
            } else {
                escape(c); // a code page that reads this byte as another character (DOS864's 0x25)
            }
            ++i;
            continue;
        }
        // One character, of as many bytes as UTF-8 gives it (a byte that begins none is one).
        size_t len = 1;
        char32_t cp = c;
        if (c >= 0xC2 && c <= 0xDF) len = 2, cp = c & 0x1F;
        else if (c >= 0xE0 && c <= 0xEF) len = 3, cp = c & 0x0F;
        else if (c >= 0xF0 && c <= 0xF4) len = 4, cp = c & 0x07;
        if (i + len > s.size()) len = 1, cp = c;
        for (size_t k = 1; k < len; ++k) {
            const unsigned char t = static_cast<unsigned char>(s[i + k]);
            if ((t & 0xC0) != 0x80) {
                len = 1, cp = c;
                break;
            }
            cp = (cp << 6) | (t & 0x3F);
        }
        const std::string_view character = s.substr(i, len);
        i += len;
        if (m_utf8 && !ascii && len == 1) {
            out += character; // a byte of no character, as it was
            continue;
        }
        // A drawing read as UTF-8 under a header that names a code page: a text written anew is
        // written as escapes, which read the same whether a reader follows the header or the
        // text (its own texts keep their bytes, DxfGroup::raw).
        std::string bytes = ascii || m_utf8 ? std::string() : fromUtf8(character);
        if (!bytes.empty()) {
            out += bytes;
        } else if (!m_escapes) {
            out += character;
        } else if (cp > 0xFFFF) {
            escape(0xD800 + ((cp - 0x10000) >> 10));
            escape(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            escape(cp);
        }
    }
    return out;
}

std::string DrawingText::toUtf8(std::string_view raw) const
{
    std::string out;
    out.reserve(raw.size() + raw.size() / 4);
    if (m_table) {
        for (char c : raw) out += m_bytes[static_cast<unsigned char>(c)];
        return out;
    }
    iconvAppend(static_cast<iconv_t>(m_cd), m_readAs, raw, out);
    return out;
}

std::string DrawingText::value(std::string_view raw) const
{
    const bool plain = m_utf8 || (m_keepsAscii && std::none_of(raw.begin(), raw.end(), [](char c) { return c & 0x80; }));
    if (plain) {
        if (raw.find('^') == std::string_view::npos && (!m_escapes || raw.find('\\') == std::string_view::npos))
            return std::string(raw);
        return decode(raw, m_escapes, true);
    }
    return decode(toUtf8(raw), m_escapes, true);
}

std::string DecodeUnicodeEscapes(std::string_view text)
{
    return decode(text, true, false);
}

std::string EncodeCarets(std::string_view s)
{
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x20) {
            out += '^';
            out += static_cast<char>(c + '@');
        } else if (c == '^') {
            out += "^ ";
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

} // namespace vt::arx
