// RtfText.cpp: one pass over the RTF bytes with a stack of group states (skipping, fallback
// count); characters are appended as UTF-8.
#include "platform/specdoc/RtfText.h"

#include "platform/com/bstr.h"

#include <sys/stat.h>

#include <cctype>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace vt::specdoc {
namespace {

// Windows-1252 for 0x80-0x9F; the rest of the upper half is Latin-1.
const char16_t kCp1252High[32] = {0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
                                  0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

const uint32_t kReplacement = 0xFFFD;

// High halves run from 0xD800 to 0xDBFF and low halves from 0xDC00 to 0xDFFF. The ranges do not
// overlap, so one code alone tells which half it is.
bool IsHighSurrogate(uint32_t c)
{
    return c >= 0xD800 && c <= 0xDBFF;
}

bool IsLowSurrogate(uint32_t c)
{
    return c >= 0xDC00 && c <= 0xDFFF;
}

// The text being made. A \u escape is one UTF-16 code, so a character above U+FFFF comes as
// two: the high half waits here for the low half that must follow it; any other character (or
// the end) after a high half, and a low half alone, are written as the replacement character.
class Utf16Text {
public:
    // Takes one code at a time and may hold it back, so out_ can lag one character behind until
    // the next Put or Finish.
    void Put(uint32_t c)
    {
        if (high_ != 0) {
            const uint32_t high = high_;
            high_ = 0;
            if (IsLowSurrogate(c)) {
                vt::com::AppendUtf8(out_, static_cast<char32_t>(0x10000 + ((high - 0xD800) << 10) + (c - 0xDC00)));
                return;
            }
            // The waiting half is replaced, but c itself is still to be written: it goes on below,
            // and may be a high half that starts waiting in its turn.
            vt::com::AppendUtf8(out_, static_cast<char32_t>(kReplacement));
        }
        if (IsHighSurrogate(c)) {
            high_ = c;
            return;
        }
        vt::com::AppendUtf8(out_, static_cast<char32_t>(IsLowSurrogate(c) ? kReplacement : c));
    }
    // A high half still waiting here has no partner to come. The string is moved out, so this is
    // called once, after the last Put.
    std::string Finish()
    {
        if (high_ != 0)
            vt::com::AppendUtf8(out_, static_cast<char32_t>(kReplacement));
        high_ = 0;
        return std::move(out_);
    }

private:
    std::string out_;
    // Zero means that nothing waits; a real high half is at least 0xD800, so the two cannot be
    // confused.
    uint32_t high_ = 0;
};

// 0x93 takes entry 0x13 of the table, U+201C; 0xE9 lies outside the table and stays U+00E9.
uint32_t FromCp1252(unsigned char b)
{
    if (b >= 0x80 && b < 0xA0)
        return kCp1252High[b - 0x80];
    return b;
}

// Whole words are compared, with case: "header" is skipped, while "headery", a page measure, is
// not.
bool SkippedDestination(const std::string& word)
{
    static const char* const kSkipped[] = {
        "fonttbl", "colortbl", "stylesheet", "info", "pict", "object", "header", "headerl", "headerr", "headerf",
        "footer", "footerl", "footerr", "footerf", "listtable", "listoverridetable", "fldinst", "themedata",
        "colorschememapping", "datastore", "latentstyles", "xmlnstbl", "rsidtbl", "generator", "filetbl",
        "revtbl", "bkmkstart", "bkmkend", "nonshppict", "mmathPr", "footnote", "annotation", "atnid", "atnauthor"};
    for (const char* s : kSkipped)
        if (word == s)
            return true;
    return false;
}

// The state a group inherits from the one around it. RtfToText saves a copy at "{" and takes it
// back at "}", so what a group changes ends with it.
struct Group {
    bool skip = false;
    int fallback = 1; // \ucN: characters that follow \uN as its fallback
};

} // namespace

bool RtfToText(const std::string& rtf, std::string& text, std::string& error)
{
    if (rtf.size() > kMaxRtfBytes) {
        error = "The document is larger than 16 MB.";
        return false;
    }
    if (rtf.compare(0, 5, "{\\rtf") != 0) {
        error = "The document is not an RTF document.";
        return false;
    }
    Utf16Text out;
    std::vector<Group> stack;
    Group current;
    int pendingSkip = 0; // fallback characters still to drop after \uN
    const size_t n = rtf.size();
    size_t i = 0;
    auto emit = [&](uint32_t c) {
        // Tested before the fallback count, so skipped text does not use that count up.
        if (current.skip)
            return;
        if (pendingSkip > 0) {
            --pendingSkip;
            return;
        }
        out.Put(c);
    };
    while (i < n) {
        const unsigned char ch = static_cast<unsigned char>(rtf[i]);
        if (ch == '{') {
            // With 256 groups open the next "{" is refused, before the push, so the stack never
            // grows past the limit.
            if (static_cast<int>(stack.size()) >= kMaxRtfDepth) {
                error = "The document's groups are nested deeper than 256.";
                return false;
            }
            stack.push_back(current);
            // Fallback characters do not reach across a brace: a count left over would eat text of
            // the new group.
            pendingSkip = 0;
            ++i;
            continue;
        }
        if (ch == '}') {
            // A "}" with no group to close is passed over and the state stays as it is.
            if (!stack.empty()) {
                current = stack.back();
                stack.pop_back();
            }
            pendingSkip = 0;
            ++i;
            continue;
        }
        // Raw line ends only lay out the file: they give no text and do not count as fallback
        // characters.
        if (ch == '\r' || ch == '\n') {
            ++i;
            continue;
        }
        if (ch != '\\') {
            emit(ch < 0x80 ? ch : FromCp1252(ch));
            ++i;
            continue;
        }
        // A control symbol or word.
        if (i + 1 >= n)
            break; // cut short
        const char next = rtf[i + 1];
        if (!std::isalpha(static_cast<unsigned char>(next))) {
            i += 2;
            switch (next) {
            case '\\':
            case '{':
            case '}': emit(static_cast<unsigned char>(next)); break;
            case '~': emit(0x00A0); break;
            case '_': emit('-'); break;
            case '\'': {
                // i already stands after the quote, so two more characters must remain. They are
                // consumed even when they are not hex digits, and then give nothing.
                if (i + 2 > n) {
                    i = n;
                    break;
                }
                const std::string hex = rtf.substr(i, 2);
                i += 2;
                if (std::isxdigit(static_cast<unsigned char>(hex[0])) && std::isxdigit(static_cast<unsigned char>(hex[1])))
                    emit(FromCp1252(static_cast<unsigned char>(std::stoi(hex, nullptr, 16))));
                break;
            }
            // Holds to the end of this group: groups inside it copy the flag, and its closing
            // brace brings the outer state back.
            case '*': current.skip = true; break;
            // For a backslash before "\r\n" the "\r" is taken here and the "\n" by the raw line
            // end branch, so a single break comes out.
            case '\r':
            case '\n': emit('\n'); break; // "\" at a line end is a paragraph
            default: break;                 // "\-", "\|", "\:" and others: nothing to show
            }
            continue;
        }
        size_t j = i + 1;
        // j - i is one more than the letters taken so far, so a word stops at 32 letters.
        while (j < n && std::isalpha(static_cast<unsigned char>(rtf[j])) && j - i <= 32)
            ++j;
        const std::string word = rtf.substr(i + 1, j - i - 1);
        bool hasParam = false;
        long param = 0;
        bool negative = false;
        if (j < n && rtf[j] == '-') {
            negative = true;
            ++j;
        }
        size_t digits = 0;
        while (j < n && std::isdigit(static_cast<unsigned char>(rtf[j])) && digits < 10) {
            param = param * 10 + (rtf[j] - '0');
            hasParam = true;
            ++j;
            ++digits;
        }
        if (negative)
            param = -param;
        if (j < n && rtf[j] == ' ')
            ++j; // the delimiting blank belongs to the word
        i = j;
        if (word == "par" || word == "line" || word == "sect" || word == "page")
            emit('\n');
        else if (word == "tab")
            emit('\t');
        else if (word == "emdash")
            emit(0x2014);
        else if (word == "endash")
            emit(0x2013);
        else if (word == "lquote")
            emit(0x2018);
        else if (word == "rquote")
            emit(0x2019);
        else if (word == "ldblquote")
            emit(0x201C);
        else if (word == "rdblquote")
            emit(0x201D);
        else if (word == "bullet")
            emit(0x2022);
        else if (word == "uc" && hasParam)
            current.fallback = static_cast<int>(param < 0 ? 0 : param);
        else if (word == "u" && hasParam) {
            // A signed 16-bit code; anything outside that range is no character.
            const uint32_t c = param < -32768 || param > 65535 ? kReplacement
                               : param < 0                     ? static_cast<uint32_t>(param + 65536)
                                                               : static_cast<uint32_t>(param);
            if (!current.skip && pendingSkip == 0)
                out.Put(c);
            pendingSkip = current.fallback;
        } else if (SkippedDestination(word))
            current.skip = true;
    }
    // The one place where the caller's text is assigned, which is why the error returns above
    // leave it alone.
    text = out.Finish();
    return true;
}

bool RtfFileToText(const std::string& posixPath, std::string& text, std::string& error)
{
    struct stat st;
    // Only a regular file passes: a folder or a pipe is refused before anything is opened.
    if (::stat(posixPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        error = "The document cannot be read.";
        return false;
    }
    if (static_cast<unsigned long long>(st.st_size) > kMaxRtfBytes) {
        error = "The document is larger than 16 MB.";
        return false;
    }
    std::ifstream in(posixPath, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that could not be opened has its fail bit set without end of file, and is refused
    // here.
    if (!in.good() && !in.eof()) {
        error = "The document cannot be read.";
        return false;
    }
    // The size is tested again inside, on the bytes really read, since the file may have grown
    // after stat.
    return RtfToText(bytes, text, error);
}

} // namespace vt::specdoc
