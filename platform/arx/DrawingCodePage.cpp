// DrawingCodePage.cpp: an older drawing's text from its code page to UTF-8 through iconv, and
// the "\U+XXXX" escapes of characters its code page lacks.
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

// The code unit of "\U+XXXX" at `at`, or -1.
long escapeAt(std::string_view s, size_t at)
{
    if (at + 7 > s.size() || s[at] != '\\' || (s[at + 1] != 'U' && s[at + 1] != 'u') || s[at + 2] != '+') return -1;
    long v = 0;
    for (size_t k = at + 3; k < at + 7; ++k) {
        int d = hexDigit(s[k]);
        if (d < 0) return -1;
        v = v * 16 + d;
    }
    return v;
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

bool KeepsStringsInCodePage(const std::string& acadver)
{
    if (acadver.size() != 6 || acadver.compare(0, 2, "AC") != 0) return false;
    return std::all_of(acadver.begin() + 2, acadver.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
           acadver < "AC1021";
}

std::string DecodeUnicodeEscapes(std::string_view s)
{
    std::string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        const size_t slash = s.find('\\', i); // text up to the next backslash is taken whole
        out.append(s.substr(i, slash == std::string_view::npos ? std::string_view::npos : slash - i));
        if (slash == std::string_view::npos) break;
        i = slash;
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
        out += s[i++];
    }
    return out;
}

namespace {

// What a byte at `at` that is no character of the code page makes of the conversion.
bool foreignByte(std::string_view text, size_t at, const std::string& dwgCodePage, std::string& error)
{
    const size_t line = static_cast<size_t>(std::count(text.begin(), text.begin() + static_cast<long>(at), '\n')) + 1;
    char byte[8];
    std::snprintf(byte, sizeof byte, "0x%02X", static_cast<unsigned char>(text[at]));
    error = "line " + std::to_string(line) + ": the byte " + byte + " is no character of the code page " + dwgCodePage;
    return false;
}

// The UTF-8 of each byte of a code page of one byte a character, asked of iconv once (a whole
// drawing through iconv takes several times as long as through this table). False for a code
// page of more than one byte a character; an empty entry is a byte that is no character.
bool singleByteTable(iconv_t cd, std::string (&table)[256])
{
    for (int b = 0; b < 256; ++b) {
        char in = static_cast<char>(b);
        char buf[8];
        char* from = &in;
        char* to = buf;
        size_t inLeft = 1, toLeft = sizeof buf;
        ::iconv(cd, nullptr, nullptr, nullptr, nullptr);
        if (::iconv(cd, &from, &inLeft, &to, &toLeft) == static_cast<size_t>(-1)) {
            if (errno == EINVAL) return false; // the first byte of a longer character
            table[b].clear();
            continue;
        }
        table[b].assign(buf, static_cast<size_t>(to - buf));
    }
    return true;
}

} // namespace

bool DrawingTextToUtf8(std::string_view text, const std::string& iconvName, const std::string& dwgCodePage,
                       std::string& out, std::string& error)
{
    std::string utf8;
    iconv_t cd = reinterpret_cast<iconv_t>(-1);
    if (iconvName != "UTF-8") {
        cd = ::iconv_open("UTF-8", iconvName.c_str());
        if (cd == reinterpret_cast<iconv_t>(-1)) {
            error = "the code page " + dwgCodePage + " of the drawing cannot be read here: " + std::strerror(errno);
            return false;
        }
    }
    std::string table[256];
    if (iconvName == "UTF-8") {
        utf8.assign(text);
    } else if (singleByteTable(cd, table)) {
        ::iconv_close(cd);
        // Runs of ASCII are taken whole where the code page keeps ASCII as it is (all but a few).
        bool keepsAscii = true;
        for (int c = 0; c < 0x80 && keepsAscii; ++c) keepsAscii = table[c].size() == 1 && table[c][0] == static_cast<char>(c);
        utf8.reserve(text.size() + text.size() / 8);
        size_t at = 0;
        while (at < text.size()) {
            size_t run = at;
            if (keepsAscii)
                while (run < text.size() && static_cast<unsigned char>(text[run]) < 0x80) ++run;
            utf8.append(text.substr(at, run - at));
            if (run == text.size()) break;
            const std::string& u = table[static_cast<unsigned char>(text[run])];
            if (u.empty()) return foreignByte(text, run, dwgCodePage, error);
            utf8 += u;
            at = run + 1;
        }
    } else {
        ::iconv(cd, nullptr, nullptr, nullptr, nullptr);
        utf8.resize(text.size() * 2 + 16);
        char* in = const_cast<char*>(text.data());
        size_t inLeft = text.size();
        size_t done = 0;
        while (inLeft > 0) {
            char* to = utf8.data() + done;
            size_t toLeft = utf8.size() - done;
            size_t rc = ::iconv(cd, &in, &inLeft, &to, &toLeft);
            done = static_cast<size_t>(to - utf8.data());
            if (rc != static_cast<size_t>(-1)) break;
            if (errno == E2BIG) {
                utf8.resize(utf8.size() * 2);
                continue;
            }
            // A byte that is no character of the code page (or a character cut at the end).
            ::iconv_close(cd);
            return foreignByte(text, text.size() - inLeft, dwgCodePage, error);
        }
        ::iconv_close(cd);
        utf8.resize(done);
    }
    out = DecodeUnicodeEscapes(utf8);
    return true;
}

} // namespace vt::arx
