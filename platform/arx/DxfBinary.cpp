// DxfBinary.cpp: binary DXF turned into ASCII DXF groups and back (see DxfBinary.h).
#include "platform/arx/DxfBinary.h"

#include <charconv>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <algorithm>

#include "platform/arx/DxfFile.h"

namespace vt::arx::dxf {

namespace {

// Converts whole DXF texts between the binary form and ASCII lines, in memory and in both
// directions. BinaryDxfToText walks the bytes with one cursor, writing each group as a code line
// and a value line; TextToBinaryDxf reads those line pairs and appends the bytes again. Both ask
// StoredAs how a code's value is laid out, so the two directions agree only as long as they share
// that table. The small Put and Little helpers fix byte order, number text and caret escapes, and
// keep no state between calls. BinaryDxfToText skips the sentinel's length without comparing it,
// so IsBinaryDxf has to be asked first.
constexpr std::string_view kSentinel("AutoCAD Binary DXF\r\n\x1a\0", 22);

// How a group's value is stored in binary DXF, by its code.
enum class Stored { kString, kReal, kInt16, kInt32, kInt64, kFlag, kChunk };

// Sorts a group code into its storage form by disjoint ranges, so the order of the tests does not
// matter. Binary groups carry no type mark: a code put in the wrong range makes the reader take
// the wrong number of bytes and misread every group after it.
Stored StoredAs(int code)
{
    if ((code >= 310 && code <= 319) || code == 1004) return Stored::kChunk;
    if (code >= 290 && code <= 299) return Stored::kFlag;
    if ((code >= 60 && code <= 79) || (code >= 170 && code <= 179) || (code >= 270 && code <= 289) ||
        (code >= 370 && code <= 389) || (code >= 400 && code <= 409) || (code >= 1060 && code <= 1070))
        return Stored::kInt16;
    if ((code >= 90 && code <= 99) || (code >= 420 && code <= 459) || code == 1071) return Stored::kInt32;
    if (code >= 160 && code <= 169) return Stored::kInt64;
    if ((code >= 10 && code <= 59) || (code >= 110 && code <= 149) || (code >= 210 && code <= 239) ||
        (code >= 460 && code <= 469) || (code >= 1010 && code <= 1059))
        return Stored::kReal;
    // Whatever no range claims is a string, handles among them: 5, 330 and 1005 all end here.
    return Stored::kString;
}

// A value stored little-endian, whatever the order of this machine's bytes.
template <class T>
T Little(const unsigned char* p)
{
    using U = std::conditional_t<sizeof(T) == 8, uint64_t, std::conditional_t<sizeof(T) == 4, uint32_t, uint16_t>>;
    U v = 0;
    // Starts at the highest byte, so the bytes 34 12 (hexadecimal) give 0x12 and then 0x1234.
    for (size_t k = sizeof(T); k-- > 0;) v = static_cast<U>((v << 8) | p[k]);
    T out;
    // Copies the bit pattern rather than converting the value, which is what lets one template
    // serve doubles and signed integers.
    std::memcpy(&out, &v, sizeof(T));
    return out;
}

// The inverse of Little: takes the value's bits as an unsigned integer and appends them lowest
// byte first.
template <class T>
void PutLittle(std::string& out, T value)
{
    using U = std::conditional_t<sizeof(T) == 8, uint64_t, std::conditional_t<sizeof(T) == 4, uint32_t, uint16_t>>;
    U v;
    std::memcpy(&v, &value, sizeof(T));
    for (size_t k = 0; k < sizeof(T); ++k) out += static_cast<char>((v >> (8 * k)) & 0xFF);
}

void PutNumber(std::string& text, long long v)
{
    // A long long needs at most 20 characters, sign included, so to_chars cannot run out of room
    // here.
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    text.append(buf, r.ptr);
}

void PutCode(std::string& text, int code)
{
    // Pads to three places: 5 becomes two spaces and 5, 62 one space and 62, while 1071 stands as
    // it is.
    if (code < 10) text += "  ";
    else if (code < 100) text += ' ';
    PutNumber(text, code);
    text += '\n';
}

// A string's bytes on one ASCII line: control bytes in caret form, a caret that would begin one
// as "^ " (the reader's carets read both back).
void PutString(std::string& text, std::string_view s)
{
    for (size_t k = 0; k < s.size(); ++k) {
        const unsigned char c = static_cast<unsigned char>(s[k]);
        // A line feed (0x0A) becomes ^J, since 0x0A + 0x40 is J; left raw it would split the value
        // over two lines and shift every later pair. A tab is harmless in a line and stays.
        if (c < 0x20 && c != '\t') {
            text += '^';
            text += static_cast<char>(c + 0x40);
        } else if (c == '^' && k + 1 < s.size() && (s[k + 1] == ' ' || (s[k + 1] >= '@' && s[k + 1] <= '_'))) {
            text += "^ ";
        } else {
            text += static_cast<char>(c);
        }
    }
}

} // namespace

bool IsBinaryDxf(std::string_view data)
{
    // substr shortens to what there is, so data shorter than the sentinel simply compares unequal.
    return data.substr(0, kSentinel.size()) == kSentinel;
}

// On failure, text keeps the groups converted so far, so a caller must go by the result and not by
// whether text is empty.
bool BinaryDxfToText(std::string_view data, std::string& text, std::string& error)
{
    const auto* p = reinterpret_cast<const unsigned char*>(data.data());
    const size_t n = data.size();
    size_t at = kSentinel.size();
    // R12 and older write codes in one byte: the first group (0 SECTION) shows which.
    const bool twoByteCodes = n > at + 1 && p[at + 1] == 0;
    text.clear();
    text.reserve(n * 2);
    size_t group = 0;
    // Tells whether fewer than `need` bytes remain, and sets the error if so. It must be asked
    // before each fixed-size read, as Little checks no bounds itself.
    auto ends = [&](size_t need) {
        if (at + need <= n) return false;
        error = "byte " + std::to_string(at) + ": the binary file ends inside its group " + std::to_string(group + 1);
        return true;
    };
    while (at < n) {
        int code = 0;
        if (twoByteCodes) {
            if (ends(2)) return false;
            code = Little<int16_t>(p + at);
            at += 2;
        } else if (p[at] == 255) {
            if (ends(3)) return false;
            code = Little<int16_t>(p + at + 1);
            at += 3;
        } else {
            code = p[at++];
        }
        if (code < 0 || code > 1071) {
            error = "byte " + std::to_string(at) + ": group " + std::to_string(group + 1) + " has the code " +
                    std::to_string(code) + ", which no group has";
            return false;
        }
        PutCode(text, code);
        switch (StoredAs(code)) {
        case Stored::kString: {
            const void* z = std::memchr(p + at, 0, n - at);
            if (!z) {
                // Moving to the end first makes ends(1) certain to fail, and so to write the
                // error.
                at = n;
                ends(1);
                return false;
            }
            const size_t end = static_cast<size_t>(static_cast<const unsigned char*>(z) - p);
            PutString(text, data.substr(at, end - at));
            at = end + 1;
            break;
        }
        case Stored::kReal: {
            if (ends(8)) return false;
            char buf[64];
            const double v = Little<double>(p + at);
            const auto r = std::to_chars(buf, buf + sizeof buf, v);
            const std::string_view s(buf, static_cast<size_t>(r.ptr - buf));
            text += s;
            // 1 is written as 1.0; 1e+20, inf and nan hold an e or n and are left alone.
            if (s.find_first_of(".eEn") == std::string_view::npos) text += ".0"; // as a save writes it
            at += 8;
            break;
        }
        case Stored::kInt16:
            if (ends(2)) return false;
            PutNumber(text, Little<int16_t>(p + at));
            at += 2;
            break;
        case Stored::kInt32:
            if (ends(4)) return false;
            PutNumber(text, Little<int32_t>(p + at));
            at += 4;
            break;
        case Stored::kInt64:
            if (ends(8)) return false;
            PutNumber(text, Little<int64_t>(p + at));
            at += 8;
            break;
        case Stored::kFlag:
            if (ends(1)) return false;
            // The byte is unsigned, so the flag comes out as 0 to 255.
            PutNumber(text, p[at++]);
            break;
        case Stored::kChunk: {
            if (ends(1)) return false;
            const size_t len = p[at++];
            if (ends(len)) return false;
            static const char hex[] = "0123456789ABCDEF";
            for (size_t k = 0; k < len; ++k) {
                text += hex[p[at + k] >> 4];
                text += hex[p[at + k] & 15];
            }
            at += len;
            break;
        }
        }
        text += '\n';
        ++group;
    }
    return true;
}

std::string TextToBinaryDxf(std::string_view text, bool sentinel)
{
    std::string out(sentinel ? kSentinel : std::string_view());
    out.reserve(text.size());
    size_t at = 0;
    // Takes the next line and moves past its line feed, dropping one carriage return before it.
    // The last line may lack a line feed.
    auto line = [&]() {
        const size_t nl = text.find('\n', at);
        std::string_view l = text.substr(at, nl == std::string_view::npos ? std::string_view::npos : nl - at);
        at = nl == std::string_view::npos ? text.size() : nl + 1;
        if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
        return l;
    };
    while (at < text.size()) {
        long long code = 0;
        const std::string_view codeLine = line();
        if (!parseInt(codeLine, code)) break; // the end of the text
        const std::string_view v = line();
        PutLittle(out, static_cast<int16_t>(code));
        long long i = 0;
        switch (StoredAs(static_cast<int>(code))) {
        case Stored::kString:
            // Undoes PutString: "^ " gives a caret and ^J gives 0x0A, each using up two
            // characters.
            for (size_t k = 0; k < v.size(); ++k) {
                if (v[k] == '^' && k + 1 < v.size() && v[k + 1] == ' ') {
                    out += '^';
                    ++k;
                } else if (v[k] == '^' && k + 1 < v.size() && v[k + 1] >= '@' && v[k + 1] <= '_') {
                    out += static_cast<char>(v[k + 1] - 0x40);
                    ++k;
                } else {
                    out += v[k];
                }
            }
            out += '\0';
            break;
        case Stored::kReal: {
            double d = 0;
            parseReal(v, d);
            PutLittle(out, d);
            break;
        }
        case Stored::kInt16: parseInt(v, i); PutLittle(out, static_cast<int16_t>(i)); break;
        case Stored::kInt32: parseInt(v, i); PutLittle(out, static_cast<int32_t>(i)); break;
        case Stored::kInt64: parseInt(v, i); PutLittle(out, static_cast<int64_t>(i)); break;
        case Stored::kFlag: parseInt(v, i); out += static_cast<char>(i); break;
        case Stored::kChunk: {
            // Hexadecimal digits, two a byte; a chunk of more than 255 bytes takes several groups.
            const std::string_view hex = trimView(v);
            auto digit = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
            size_t k = 0;
            // Runs at least once, so an empty chunk is still written with length 0. A chunk of 300
            // bytes (600 digits) gives 255 bytes, then the code again and the other 45.
            do {
                const size_t bytes = std::min<size_t>((hex.size() - k) / 2, 255);
                if (k > 0) PutLittle(out, static_cast<int16_t>(code));
                out += static_cast<char>(bytes);
                for (size_t b = 0; b < bytes; ++b, k += 2)
                    out += static_cast<char>((digit(hex[k]) << 4) | digit(hex[k + 1]));
            } while (k + 1 < hex.size());
            break;
        }
        }
    }
    return out;
}

} // namespace vt::arx::dxf
