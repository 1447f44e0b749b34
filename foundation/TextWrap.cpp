// TextWrap.cpp: word wrapping and multi-line extents (see TextWrap.h). Text is UTF-8: a line
// is never cut inside a character.
#include "foundation/TextWrap.h"

#include <cstring>

namespace {

// Measures growing prefixes of the text with the DC and cuts at the last white space that fits, so
// the drawing font must already be selected. NextWrappedLine yields one line and moves the cursor;
// CountWrappedLines repeats that until the cursor is null. MultiLineTextExtent does no wrapping
// and measures the lines as they stand.
bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// The length of the character that starts at s (a byte that does not start one counts alone).
int CharLength(const char* s)
{
    unsigned char c = static_cast<unsigned char>(*s);
    int n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    // A character cut short counts only the bytes present: 0xE2 0x82 before the terminating zero
    // gives 2, so the scan cannot step over the end of the text.
    for (int i = 1; i < n; ++i)
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80)
            return i;
    return n;
}

// The start of the character before position p.
int PreviousChar(const char* s, int p)
{
    int q = p - 1;
    while (q > 0 && (static_cast<unsigned char>(s[q]) & 0xC0) == 0x80)
        --q;
    return q;
}

} // namespace

// A result of 0 can be just an empty line, so callers must loop on the cursor, not on the length.
int NextWrappedLine(CDC* dc, const char*& cursor, int width)
{
    const char* s = cursor;
    if (!s)
        return 0;
    int p = 0;
    int lastBreak = -1;
    for (;;) {
        char c = s[p];
        bool end = c == 0;
        if (end || IsSpace(c)) {
            if (p > 0 && width != 0 && dc->GetTextExtent(s, p).cx > width) {
                if (lastBreak >= 0) {
                    p = lastBreak;
                } else {
                    // No earlier break exists: whole characters drop off the end until the rest
                    // fits or only the first is left.
                    int first = CharLength(s);
                    while (p > first && dc->GetTextExtent(s, p).cx > width)
                        p = PreviousChar(s, p);
                }
                break;
            }
            if (end) {
                cursor = nullptr;
                return p;
            }
            if (c == '\r' || c == '\n')
                break;
            lastBreak = p;
            ++p;
        } else {
            p += CharLength(s + p);
        }
    }
    const char* next = s + p;
    while (*next == ' ' || *next == '\t')
        ++next;
    if (next[0] == '\r' && next[1] == '\n')
        next += 2;
    else if (*next == '\r' || *next == '\n')
        ++next;
    cursor = *next ? next : nullptr;
    return p;
}

int CountWrappedLines(CDC* dc, const char* text, int width)
{
    if (!text || !*text)
        return 0;
    int lines = 0;
    for (const char* cursor = text; cursor;) {
        NextWrappedLine(dc, cursor, width);
        ++lines;
    }
    return lines;
}

SIZE MultiLineTextExtent(CDC* dc, const char* text)
{
    SIZE total{0, 0};
    if (!text)
        return total;
    for (const char* line = text;;) {
        // A "\r\n" at the end starts one more, empty line: "a\r\n" is measured as two lines here,
        // while CountWrappedLines gives 1.
        const char* brk = std::strstr(line, "\r\n");
        int length = brk ? static_cast<int>(brk - line) : static_cast<int>(std::strlen(line));
        CSize ext = dc->GetTextExtent(line, length);
        if (ext.cx > total.cx)
            total.cx = ext.cx;
        total.cy += ext.cy;
        if (!brk)
            break;
        line = brk + 2;
    }
    return total;
}
