// gdi_text.cpp: text output and measuring: TextOut, ExtTextOut, DrawText with its line
// breaking, alignment, prefix and ellipsis rules, text extents and metrics.
#include "platform/win32/gdi_impl.h"
#include "platform/win32/mnemonic.h"
#include "platform/win32/sysparams.h"

#include <algorithm>
#include <cstring>

namespace vt::win32::detail {

namespace {

// Text calls here turn the caller's bytes into UTF-8, measure them with the font selected in the
// DC, and hand finished lines to DrawTextLine in device coordinates. ExtTextOut draws one run
// placed by the DC's alignment flags, and TextOut is a thin way into it. DrawText works in two
// stages: it first builds a list of lines with their widths, then either sizes the caller's
// rectangle from them or draws them one below the other. Opaque backgrounds are filled before the
// text that lies on them. The measuring calls use the same conversion and font, so their results
// agree with what is drawn.
struct Line {
    std::string text;
    int width = 0;
};

// Steps over UTF-8 continuation bytes (10xxxxxx) to the next character's first byte, or to
// s.size(). For C3 A9 41, index 0 gives 2.
size_t NextChar(const std::string& s, size_t i)
{
    ++i;
    while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80)
        ++i;
    return i;
}

// Breaks a paragraph into lines no wider than `width` at spaces; a word wider than a line
// stays whole on a line of its own, unless `breakWords` cuts it between characters.
void Wrap(HFONT font, const std::string& para, int width, bool breakWords, std::vector<Line>& out)
{
    size_t i = 0;
    // Stays true until a line is stored. It keeps the paragraph's leading spaces, and at the end
    // it shows that an empty paragraph still needs one empty line.
    bool first = true;
    while (i < para.size()) {
        if (!first)
            while (i < para.size() && para[i] == ' ')
                ++i; // the spaces at a break are not shown
        if (i >= para.size())
            break;
        size_t end = i;
        size_t pos = i;
        // Each pass tries the spaces and the word after `pos`, measured from the start of the
        // line. With characters 1 wide and width 5, "aa bb cc" accepts "aa" and "aa bb", rejects
        // the full 8, and leaves `end` at 5; the next line starts at "cc".
        while (pos < para.size()) {
            size_t w = pos;
            while (w < para.size() && para[w] == ' ')
                ++w;
            while (w < para.size() && para[w] != ' ')
                ++w;
            if (TextWidth(font, para.substr(i, w - i)) <= width) {
                end = w;
                pos = w;
                continue;
            }
            // Not even the first word fits. Either branch moves `end` past `i`, which is what
            // makes the outer loop advance for a width of zero or less.
            if (end == i) {
                if (breakWords) {
                    size_t k = NextChar(para, i);
                    end = k; // at least one character per line
                    while (k < w) {
                        size_t next = NextChar(para, k);
                        if (TextWidth(font, para.substr(i, next - i)) > width)
                            break;
                        end = k = next;
                    }
                } else {
                    end = w;
                }
            }
            break;
        }
        std::string text = para.substr(i, end - i);
        // Trailing spaces go before measuring, so they do not shift centred or right-aligned
        // lines. `i` still moves on from the untrimmed `end`.
        while (!text.empty() && text.back() == ' ')
            text.pop_back();
        out.push_back(Line{text, TextWidth(font, text)});
        first = false;
        i = end;
    }
    if (first)
        out.push_back(Line{});
}

// Drops whole characters from the end until the rest plus "..." fits. With characters 1 wide and
// width 5, "abcdef" becomes "ab...". If nothing fits, the result is "..." alone, even when that is
// wider than `width`.
std::string Ellipsize(HFONT font, std::string s, int width)
{
    if (TextWidth(font, s) <= width)
        return s;
    while (!s.empty()) {
        size_t k = s.size() - 1;
        // Backs up to the character's lead byte, so that a multi-byte sequence is removed whole.
        while (k > 0 && (static_cast<unsigned char>(s[k]) & 0xC0) == 0x80)
            --k;
        s.erase(k);
        if (TextWidth(font, s + "...") <= width)
            break;
    }
    return s + "...";
}

// Uses a temporary solid brush in the DC's background colour; it lives on the stack and is never
// registered as a GDI object.
void FillOpaque(HDC__* dc, Target& t, const RECT& r, const RECT* clip)
{
    HBRUSH__ bk;
    bk.color = dc->st.bk;
    RECT area = clip ? RectIntersect(r, *clip) : r;
    FillDeviceRect(dc, t, area, &bk, PATCOPY);
}

} // namespace

} // namespace vt::win32::detail

using namespace vt::win32::detail;

BOOL ExtTextOut(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT length, const INT*)
{
    HDC__* dc = AsDc(hdc);
    Target t;
    if (!dc || !GetTarget(dc, t))
        return FALSE;
    t.surface->flush();
    if (!text || length == 0) {
        // Nothing to write: only the opaque rectangle, without measuring the font.
        if (rect && (options & ETO_OPAQUE)) {
            RECT dr = ToDevice(dc, *rect);
            // A rectangle given with swapped corners is put in order before it is filled.
            if (dr.left > dr.right)
                std::swap(dr.left, dr.right);
            if (dr.top > dr.bottom)
                std::swap(dr.top, dr.bottom);
            FillOpaque(dc, t, dr, nullptr);
        }
        TargetDone(dc, t);
        return TRUE;
    }
    std::string s = ToUtf8(text, length);
    TextMetrics tm = FontMetrics(dc->st.font);
    int w = TextWidth(dc->st.font, s);
    POINT p = ToDevice(dc, x, y);
    UINT align = dc->st.align;
    // TA_CENTER (6) contains the TA_RIGHT bit (2), so the full mask is compared first; otherwise
    // centred text would also pass as right-aligned. TA_BASELINE (24) and TA_BOTTOM (8) overlap in
    // the same way below. Afterwards `p` is the top-left corner of the text.
    if ((align & TA_CENTER) == TA_CENTER)
        p.x -= w / 2;
    else if (align & TA_RIGHT)
        p.x -= w;
    if ((align & TA_BASELINE) == TA_BASELINE)
        p.y -= tm.ascent;
    else if (align & TA_BOTTOM)
        p.y -= tm.height;
    RECT dr{};
    if (rect) {
        dr = ToDevice(dc, *rect);
        if (dr.left > dr.right)
            std::swap(dr.left, dr.right);
        if (dr.top > dr.bottom)
            std::swap(dr.top, dr.bottom);
    }
    // Points at `dr`, which therefore has to outlive the DrawTextLine call.
    const RECT* clip = (rect && (options & ETO_CLIPPED)) ? &dr : nullptr;
    if (rect && (options & ETO_OPAQUE))
        FillOpaque(dc, t, dr, nullptr);
    if (dc->st.bkMode == OPAQUE && !s.empty())
        FillOpaque(dc, t, RECT{p.x, p.y, p.x + w, p.y + tm.height}, clip);
    TargetDone(dc, t);
    DrawTextLine(t, dc->st.font, p.x, p.y, s, dc->st.text, clip);
    TargetDone(dc, t);
    return TRUE;
}

BOOL TextOut(HDC hdc, int x, int y, LPCSTR text, int length)
{
    // Rejected before the cast, which would turn -1 into a huge length. Unlike in DrawText, a
    // negative length does not mean NUL-terminated here.
    if (length < 0)
        return FALSE;
    return ExtTextOut(hdc, x, y, 0, nullptr, text, static_cast<UINT>(length), nullptr);
}

// Returns the height from rect->top to the bottom of the last line, or 0 on failure.
int DrawText(HDC hdc, LPCSTR text, int length, RECT* rect, UINT format)
{
    HDC__* dc = AsDc(hdc);
    if (!dc || !rect)
        return 0;
    size_t n = text ? (length < 0 ? std::strlen(text) : static_cast<size_t>(length)) : 0;
    std::string s = ToUtf8(text ? text : "", n);
    // Prefixes are stripped before any measuring, so the widths belong to the text that is drawn.
    if (!(format & DT_NOPREFIX))
        s = vt::win32::StripMnemonics(s);
    HFONT font = dc->st.font;
    TextMetrics tm = FontMetrics(font);
    int lineHeight = tm.height;
    int width = rect->right - rect->left;
    // A line is measured only when its width is used: to centre or right-align it, to fill
    // an opaque background behind it, to shorten it with an ellipsis or to size the rectangle.
    // Left-aligned text on a transparent background is drawn without measuring it.
    const bool measure = (format & (DT_CENTER | DT_RIGHT | DT_CALCRECT | DT_END_ELLIPSIS | DT_WORD_ELLIPSIS |
                                    DT_PATH_ELLIPSIS)) != 0 ||
                         dc->st.bkMode == OPAQUE;
    // Gives 0 when `measure` is false, so any new use of Line::width needs its condition added to
    // `measure`.
    auto widthOf = [&](const std::string& line) { return measure ? TextWidth(font, line) : 0; };
    std::vector<Line> lines;
    // Line breaks are dropped, not replaced: "a\r\nb" becomes "ab".
    if (format & DT_SINGLELINE) {
        std::string one;
        for (char c : s)
            if (c != '\r' && c != '\n')
                one += c;
        lines.push_back(Line{one, widthOf(one)});
    } else {
        size_t start = 0;
        for (;;) {
            size_t nl = s.find_first_of("\r\n", start);
            std::string para = s.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
            if (format & DT_WORDBREAK)
                Wrap(font, para, width, (format & DT_EDITCONTROL) != 0, lines);
            else
                lines.push_back(Line{para, widthOf(para)});
            if (nl == std::string::npos)
                break;
            // CR LF counts as one break, a lone CR or LF as one each. "a\r\n\r\nb" gives "a", ""
            // and "b"; "a\n" gives only "a", because the loop ends when nothing follows the break.
            start = nl + ((s[nl] == '\r' && nl + 1 < s.size() && s[nl + 1] == '\n') ? 2 : 1);
            if (start >= s.size())
                break;
        }
    }
    // All three flags shorten the line at its end, and each line is treated separately.
    if (format & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS | DT_PATH_ELLIPSIS))
        for (Line& l : lines)
            if (l.width > width) {
                l.text = Ellipsize(font, l.text, width);
                l.width = TextWidth(font, l.text);
            }
    int total = lineHeight * static_cast<int>(lines.size());
    // Only right and bottom change, and nothing is drawn. Returning before GetTarget means that
    // sizing needs no drawable surface.
    if (format & DT_CALCRECT) {
        int widest = 0;
        for (const Line& l : lines)
            widest = std::max(widest, l.width);
        rect->right = rect->left + widest;
        rect->bottom = rect->top + total;
        return total;
    }
    Target t;
    if (!GetTarget(dc, t))
        return 0;
    t.surface->flush();
    int y = rect->top;
    bool single = (format & DT_SINGLELINE) != 0;
    if (single && (format & DT_VCENTER))
        y = rect->top + (rect->bottom - rect->top - lineHeight) / 2;
    else if (single && (format & DT_BOTTOM))
        y = rect->bottom - lineHeight;
    RECT clipLogical = *rect;
    RECT clip = ToDevice(dc, clipLogical);
    const RECT* clipPtr = (format & DT_NOCLIP) ? nullptr : &clip;
    int firstY = y;
    for (const Line& l : lines) {
        int x = rect->left;
        // A line wider than the rectangle gives a negative half-difference and sticks out equally
        // on both sides, where the clip cuts it unless DT_NOCLIP is set.
        if (format & DT_CENTER)
            x = rect->left + (width - l.width) / 2;
        else if (format & DT_RIGHT)
            x = rect->right - l.width;
        POINT p = ToDevice(dc, x, y);
        if (dc->st.bkMode == OPAQUE && l.width > 0)
            FillOpaque(dc, t, RECT{p.x, p.y, p.x + l.width, p.y + lineHeight}, clipPtr);
        TargetDone(dc, t);
        DrawTextLine(t, font, p.x, p.y, l.text, dc->st.text, clipPtr);
        y += lineHeight;
    }
    TargetDone(dc, t);
    // The result includes the gap above the line: offset 12 plus height 16 returns 28.
    if (single && (format & (DT_VCENTER | DT_BOTTOM)))
        return firstY - rect->top + lineHeight;
    return total;
}

BOOL GetTextExtentPoint32(HDC hdc, LPCSTR text, int length, SIZE* size)
{
    HDC__* dc = AsDc(hdc);
    if (!dc || length < 0 || !size)
        return FALSE;
    // Null text is measured as an empty string; the height still comes from the font.
    std::string s = ToUtf8(text ? text : "", text ? static_cast<size_t>(length) : 0);
    size->cx = TextWidth(dc->st.font, s);
    size->cy = FontMetrics(dc->st.font).height;
    return TRUE;
}

BOOL GetTextMetrics(HDC hdc, TEXTMETRIC* metrics)
{
    HDC__* dc = AsDc(hdc);
    if (!dc || !metrics)
        return FALSE;
    TextMetrics tm = FontMetrics(dc->st.font);
    HFONT__* f = AsFont(dc->st.font);
    TEXTMETRIC out;
    out.tmHeight = tm.height;
    out.tmAscent = tm.ascent;
    out.tmDescent = tm.descent;
    out.tmInternalLeading = tm.internalLeading;
    out.tmExternalLeading = 0;
    out.tmAveCharWidth = tm.aveCharWidth;
    out.tmMaxCharWidth = tm.maxCharWidth;
    // A weight of zero or less names no real weight and is reported as FW_NORMAL, as is a missing
    // font.
    out.tmWeight = f && f->lf.lfWeight > 0 ? f->lf.lfWeight : FW_NORMAL;
    out.tmItalic = f ? f->lf.lfItalic : 0;
    out.tmUnderlined = f ? f->lf.lfUnderline : 0;
    out.tmStruckOut = f ? f->lf.lfStrikeOut : 0;
    out.tmPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
    out.tmDigitizedAspectX = out.tmDigitizedAspectY = vt::win32::ScreenDpi();
    *metrics = out;
    return TRUE;
}

// With a null buffer the result counts the terminating NUL; with a buffer it does not. For
// "Arial", null gives 6, and a size of 4 stores "Ari" and returns 3.
int GetTextFace(HDC hdc, int size, LPSTR face)
{
    HDC__* dc = AsDc(hdc);
    HFONT__* f = dc ? AsFont(dc->st.font) : nullptr;
    if (!f)
        return 0;
    int len = static_cast<int>(std::strlen(f->lf.lfFaceName));
    if (!face)
        return len + 1;
    if (size <= 0)
        return 0;
    int n = std::min(len, size - 1);
    std::memcpy(face, f->lf.lfFaceName, static_cast<size_t>(n));
    face[n] = 0;
    return n;
}
