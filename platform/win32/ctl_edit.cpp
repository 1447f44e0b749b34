// ctl_edit.cpp: the EDIT: single and multi-line edit controls window class.
//
// The window keeps an EditModel for the text, selection, limit and modify flag, lays the text
// out in rows (wrapped or not), scrolls so that the caret stays in view and draws the rows
// with the selection highlighted. Every change runs through Apply, which takes an undo
// snapshot, refuses what does not fit, and sends EN_UPDATE, the redraw and EN_CHANGE once.
#include "platform/win32/ctl_edit.h"

#include "platform/win32/clipboard.h"
#include "platform/win32/ctl_static.h"
#include "platform/win32/edit_model.h"
#include "platform/win32/gdi.h"
#include "platform/win32/sysparams.h"
#include "platform/win32/window.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace vt::win32 {

namespace {

// Implements an edit control whose positions are byte offsets into UTF-8 text. EditProc owns one
// Edit per window, brings the model's options up to date before it handles a message, and hands
// keys, mouse and EM_ messages to the helpers. Text changes end in Layout, because painting, hit
// testing and caret moves index the row list it builds. Notices to the parent run foreign code
// that may destroy the window and free the Edit, so helpers returning bool answer false in that
// case and the caller must not touch the Edit again.
constexpr int kDefaultMargin = 2;
// WM_CHAR delivers Ctrl with a letter as the letter's code less 0x40: 'C' is 0x43 and arrives as
// 0x03.
constexpr WPARAM kCtrlA = 0x01, kCtrlC = 0x03, kCtrlV = 0x16, kCtrlX = 0x18, kCtrlZ = 0x1A;

// UTF-8 continuation bytes have the top bits 10: 0xA9 & 0xC0 is 0x80, while the lead byte 0xC3
// gives 0xC0. Stepping over them keeps positions on whole characters.
bool IsCont(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// One row shown: the bytes [start, end) of the text, without a line break.
struct Row {
    size_t start = 0, end = 0;
};

// What an undo puts back, and what a refused change is rolled back to.
struct Snapshot {
    std::string text;
    // Byte offsets into the text above, so they mean something only after that text is back in the
    // model.
    int anchor = 0, caret = 0;
    bool modified = false;
};

// State of one window, made at WM_NCCREATE and deleted at WM_NCDESTROY. Its address must not
// change: the model's change notice holds a pointer to it.
struct Edit {
    HWND hwnd = nullptr;
    EditModel model;
    HFONT font = nullptr;
    char passwordChar = 0;
    int leftMargin = kDefaultMargin, rightMargin = kDefaultMargin;
    // Starts with one empty row, and Layout always leaves at least one, so RowOf and the indexing
    // after it need no test for an empty list.
    std::vector<Row> rows{Row{}};
    // This and the average width are stand-by values until Layout reads the font's metrics.
    int lineHeight = 16;
    int aveCharWidth = 7;
    int scrollX = 0;  // pixels the rows are moved left
    int firstRow = 0; // the row at the top (multi-line)
    int wantedX = -1; // the column Up and Down keep (text coordinates), -1: the caret's
    bool focused = false;
    bool dragging = false;
    bool changed = false; // set by the model's change notice
    // One level of undo: Undo swaps it with the present state instead of keeping a history.
    Snapshot undo;
    bool canUndo = false;
    bool typingRun = false; // the last change was typing: further typing joins its undo
    // Where the caret stood after the last change. Typing that starts elsewhere gets an undo step
    // of its own.
    size_t typingEnd = 0;
    // Widths of the strings measured with the current font: laying out a long text again
    // after each change measures only what is new.
    mutable std::unordered_map<std::string, int> widths;
};

// Null before WM_NCCREATE has stored the pointer and again once WM_NCDESTROY has cleared it.
Edit* StateOf(HWND hwnd) { return reinterpret_cast<Edit*>(GetWindowLongPtr(hwnd, 0)); }
DWORD StyleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLongPtr(hwnd, GWL_STYLE)); }
bool IsMulti(const Edit& e) { return (StyleOf(e.hwnd) & ES_MULTILINE) != 0; }
// ES_AUTOHSCROLL turns wrapping off: long lines then scroll sideways instead.
bool Wraps(const Edit& e) { return IsMulti(e) && !(StyleOf(e.hwnd) & ES_AUTOHSCROLL); }

// Keeps the model's options in step with the style bits (EM_SETREADONLY and
// EM_SETPASSWORDCHAR change them, and so may SetWindowLong).
void SyncOptions(Edit& e)
{
    DWORD style = StyleOf(e.hwnd);
    EditModel::Options o;
    o.multiLine = (style & ES_MULTILINE) != 0;
    o.readOnly = (style & ES_READONLY) != 0;
    // ES_PASSWORD has no effect on a multi-line edit, so Shown never has to mask a line break.
    o.password = (style & ES_PASSWORD) && !o.multiLine;
    // The style can be set without EM_SETPASSWORDCHAR; without this default the mask would be made
    // of zero bytes.
    if (o.password && !e.passwordChar)
        e.passwordChar = '*';
    e.model.SetOptions(o);
}

bool IsPassword(const Edit& e) { return e.model.GetOptions().password; }

const std::string& Text(const Edit& e) { return e.model.Text(); }

// The next place the caret may stand. A "\r\n" pair counts as one step: in "a\r\nb" position 1
// goes to 3. A two-byte character is also crossed at once, and the end of the text stays where it
// is.
size_t NextPos(const std::string& t, size_t pos)
{
    if (pos >= t.size())
        return t.size();
    if (t.compare(pos, 2, "\r\n") == 0)
        return pos + 2;
    ++pos;
    while (pos < t.size() && IsCont(t[pos]))
        ++pos;
    return pos;
}

// The mirror of NextPos: 3 goes back to 1 in "a\r\nb", and 0 stays 0.
size_t PrevPos(const std::string& t, size_t pos)
{
    if (pos == 0)
        return 0;
    // A position past the end counts as the end, which keeps the indexing below in range.
    pos = std::min(pos, t.size());
    if (pos >= 2 && t.compare(pos - 2, 2, "\r\n") == 0)
        return pos - 2;
    --pos;
    while (pos > 0 && IsCont(t[pos]))
        --pos;
    return pos;
}

// Gives the two ends as size_t offsets. Callers compute end - start without a sign, so they rely
// on start <= end.
void Selection(const Edit& e, size_t& start, size_t& end)
{
    int s = 0, t = 0;
    e.model.GetSel(s, t);
    start = static_cast<size_t>(s);
    end = static_cast<size_t>(t);
}

// The model gives the ends and the caret but no anchor, so the anchor is the end the caret is not
// at. With nothing selected both ends are equal and either answer is right.
size_t Anchor(const Edit& e)
{
    size_t s, t;
    Selection(e, s, t);
    return static_cast<size_t>(e.model.Caret()) == s ? t : s;
}

// Sets the selection; the caret goes to `caret`.
void Select(Edit& e, size_t anchor, size_t caret)
{
    e.model.SetSel(static_cast<int>(anchor), static_cast<int>(caret));
}

// A memory DC with the edit's font selected, for measuring.
class Measure {
public:
    explicit Measure(const Edit& e) : m_dc(CreateCompatibleDC(nullptr))
    {
        // The same fallback font as in Paint; with another one the caret and hit tests would not
        // match the drawn text.
        m_old = SelectObject(m_dc, e.font ? static_cast<HGDIOBJ>(e.font) : GetStockObject(DEFAULT_GUI_FONT));
    }
    ~Measure()
    {
        // The old font goes back first, so the edit's font is no longer selected in a DC that is
        // being deleted.
        SelectObject(m_dc, m_old);
        DeleteDC(m_dc);
    }
    // A copy would delete the same DC twice.
    Measure(const Measure&) = delete;
    Measure& operator=(const Measure&) = delete;
    HDC dc() const { return m_dc; }

private:
    HDC m_dc;
    HGDIOBJ m_old;
};

// What the bytes [from, to) show: the text, or one password character per character.
std::string Shown(const Edit& e, size_t from, size_t to)
{
    const std::string& t = Text(e);
    to = std::min(to, t.size());
    if (from >= to)
        return std::string();
    if (!IsPassword(e))
        return t.substr(from, to - from);
    // Counts lead bytes, not bytes: three bytes holding one two-byte character and one digit show
    // as two password characters.
    size_t n = 0;
    for (size_t i = from; i < to; ++i)
        if (!IsCont(t[i]))
            ++n;
    return std::string(n, e.passwordChar);
}

// Measures what is shown, not the raw bytes, so password text gets the width of its mask. The
// cache key is the string alone, which is why WM_SETFONT has to empty the cache.
int Width(const Edit& e, HDC dc, size_t from, size_t to)
{
    std::string s = Shown(e, from, to);
    if (s.empty())
        return 0;
    auto it = e.widths.find(s);
    if (it != e.widths.end())
        return it->second;
    SIZE size{};
    GetTextExtentPoint32(dc, s.data(), static_cast<int>(s.size()), &size);
    // Caps the memory a long session can use. Emptying all of it is harmless, since later calls
    // measure again.
    if (e.widths.size() >= 8192)
        e.widths.clear();
    e.widths.emplace(std::move(s), size.cx);
    return size.cx;
}

RECT ClientOf(const Edit& e)
{
    RECT r{};
    GetClientRect(e.hwnd, &r);
    return r;
}

// The formatting rectangle: the client area less the margins; a single line is centred
// vertically, multi-line text starts one pixel down.
RECT FormatRect(const Edit& e)
{
    RECT r = ClientOf(e);
    r.left += e.leftMargin;
    // Margins wider than the window give a width of 0, never a negative one.
    r.right = std::max(r.left, r.right - e.rightMargin);
    const int h = r.bottom - r.top;
    // With a client height of 24 and a line height of 16 the text starts (24 - 16) / 2 = 4 pixels
    // down; a line taller than the window starts at the top.
    if (!IsMulti(e))
        r.top += std::max(0, (h - e.lineHeight) / 2);
    else if (h >= e.lineHeight + 1)
        r.top += 1;
    r.bottom = std::max(r.top, r.bottom);
    return r;
}

// Counts whole rows, so a row cut off at the bottom is left out: 50 pixels at 16 per row give 3.
// The answer is at least 1, since scrolling and paging use it as a step.
int VisibleRows(const Edit& e)
{
    RECT f = FormatRect(e);
    return std::max(1, (f.bottom - f.top) / std::max(1, e.lineHeight));
}

// The character boundaries from `from` to `to`, both included.
std::vector<size_t> Boundaries(const Edit& e, size_t from, size_t to)
{
    std::vector<size_t> b{from};
    const std::string& t = Text(e);
    for (size_t p = from; p < to;) {
        // Cut at `to`, so the list ends exactly there even when `to` falls inside a character or a
        // line break.
        p = std::min(NextPos(t, p), to);
        b.push_back(p);
    }
    return b;
}

// Rebuilds the row list and the font metrics. It has to run after a change of text, font, margins,
// size or password display, and before ScrollCaret or PosPoint, which would otherwise use offsets
// of the former text.
void Layout(Edit& e)
{
    Measure m(e);
    TEXTMETRIC tm{};
    GetTextMetrics(m.dc(), &tm);
    // At least 1, because HitTest divides by it.
    e.lineHeight = std::max<LONG>(1, tm.tmHeight);
    e.aveCharWidth = std::max<LONG>(1, tm.tmAveCharWidth);
    e.rows.clear();
    const std::string& t = Text(e);
    if (!IsMulti(e)) {
        e.rows.push_back(Row{0, t.size()});
        return;
    }
    const bool wrap = Wraps(e);
    RECT f = FormatRect(e);
    const int width = f.right - f.left;
    size_t pos = 0;
    for (;;) {
        // Only "\r\n" ends a line, which is why Paste rewrites lone "\r" and "\n" first.
        size_t br = t.find("\r\n", pos);
        size_t lineEnd = br == std::string::npos ? t.size() : br;
        // A width of 0, as in a window that has no size yet, counts as no wrapping; otherwise the
        // text would break after nearly every character.
        if (!wrap || width <= 0 || Width(e, m.dc(), pos, lineEnd) <= width) {
            e.rows.push_back(Row{pos, lineEnd});
        } else {
            // Wraps one line, b holding its character boundaries and k the index where the current
            // row starts. With room for five equal characters, "aaa bbb ccc" becomes "aaa ", "bbb
            // " and "ccc": five characters reach into "bbb", so the cut moves back to just after
            // the space.
            std::vector<size_t> b = Boundaries(e, pos, lineEnd);
            size_t k = 0;
            for (;;) {
                size_t s = b[k];
                if (Width(e, m.dc(), s, lineEnd) <= width) {
                    e.rows.push_back(Row{s, lineEnd});
                    break;
                }
                // A binary search for the last boundary that fits, so a long line needs few
                // measurements per row. b[k] has width 0 and fits; the end was just found not to.
                size_t lo = k, hi = b.size() - 1; // b[lo] fits, b[hi] does not
                while (hi - lo > 1) {
                    size_t mid = (lo + hi) / 2;
                    (Width(e, m.dc(), s, b[mid]) <= width ? lo : hi) = mid;
                }
                size_t cut = lo;
                // The row ends exactly before a space, so the word is whole. With room for three
                // characters, "aaa bbb" still gives "aaa " as its first row.
                if (cut + 1 < b.size() && t[b[cut]] == ' ') {
                    while (cut + 1 < b.size() && t[b[cut]] == ' ')
                        ++cut; // spaces after the last word that fits stay on its row
                } else {
                    // The cut falls inside a word: go back until the character before it is a
                    // space. Reaching k means the word fills the row and is split where the room
                    // ends.
                    size_t q = cut;
                    while (q > k && t[b[q] - 1] != ' ')
                        --q;
                    if (q > k)
                        cut = q; // after the last space of the row
                }
                // Not even one character fits. Taking it anyway moves k forward; otherwise the
                // loop would never end.
                if (cut == k)
                    cut = k + 1; // a row holds at least one character
                e.rows.push_back(Row{s, b[cut]});
                k = cut;
                // Trailing spaces can carry the cut to the end of the line, and then no empty row
                // must follow.
                if (k == b.size() - 1)
                    break;
            }
        }
        // The loop leaves after the piece behind the last break, even an empty one: text ending in
        // "\r\n" gets a last empty row for the caret, and empty text gets one row.
        if (br == std::string::npos)
            break;
        pos = br + 2;
    }
}

// The row showing `pos`: a position where a wrapped row ends belongs to the next row.
int RowOf(const Edit& e, size_t pos)
{
    // Finds the first row starting after pos and takes the one before it. With rows starting at 0,
    // 4 and 8, position 4 gives row 1 and position 7 also gives row 1.
    auto it = std::upper_bound(e.rows.begin(), e.rows.end(), pos,
                               [](size_t p, const Row& r) { return p < r.start; });
    return std::max(0, static_cast<int>(it - e.rows.begin()) - 1);
}

// The left edge of a row in client coordinates before scrolling, by the alignment.
int RowLeft(const Edit& e, HDC dc, const Row& row)
{
    RECT f = FormatRect(e);
    DWORD align = StyleOf(e.hwnd) & (ES_CENTER | ES_RIGHT);
    // ES_LEFT is 0, so neither alignment bit is set here.
    if (align == ES_LEFT)
        return f.left;
    int room = (f.right - f.left) - Width(e, dc, row.start, row.end);
    // A row too wide for the room starts at the left whatever its alignment, so scrollX counts
    // from its first character.
    if (room <= 0)
        return f.left;
    return f.left + ((align & ES_RIGHT) ? room : room / 2);
}

// The client point of a text position (top of its row), with scrolling.
POINT PosPoint(const Edit& e, HDC dc, size_t pos)
{
    int r = RowOf(e, pos);
    const Row& row = e.rows[static_cast<size_t>(r)];
    RECT f = FormatRect(e);
    POINT p;
    // The position is clamped into the row because one inside a line break lies past the row's
    // end.
    p.x = RowLeft(e, dc, row) + Width(e, dc, row.start, std::min(std::max(pos, row.start), row.end)) - e.scrollX;
    p.y = f.top + (r - e.firstRow) * e.lineHeight;
    return p;
}

// The text position nearest to a client x on a row.
size_t PosInRow(const Edit& e, HDC dc, int r, int x)
{
    const Row& row = e.rows[static_cast<size_t>(r)];
    // The distance from the row's first character, with the sideways scroll taken out.
    int rel = x - (RowLeft(e, dc, row) - e.scrollX);
    std::vector<size_t> b = Boundaries(e, row.start, row.end);
    size_t lo = 0, hi = b.size() - 1;
    // This test and the next handle points outside the row and make the search condition below
    // true at the start. An empty row always leaves through one of them.
    if (rel <= 0)
        return row.start;
    if (Width(e, dc, row.start, row.end) <= rel)
        return row.end;
    while (hi - lo > 1) { // Width(b[lo]) <= rel < Width(b[hi])
        size_t mid = (lo + hi) / 2;
        (Width(e, dc, row.start, b[mid]) <= rel ? lo : hi) = mid;
    }
    int wl = Width(e, dc, row.start, b[lo]), wh = Width(e, dc, row.start, b[hi]);
    // Picks the nearer side of the character that was hit, the left one on a tie: for a character
    // from 10 to 18, 14 goes before it and 15 after it.
    return rel - wl <= wh - rel ? b[lo] : b[hi];
}

size_t HitTest(const Edit& e, int x, int y)
{
    Measure m(e);
    int r = 0;
    if (IsMulti(e)) {
        RECT f = FormatRect(e);
        int dy = y - f.top;
        // Integer division would round -5 / 16 to 0, so a point above the text is given -1
        // explicitly. A drag above the window thus reaches the row before the first one shown and
        // scrolls up.
        r = e.firstRow + (dy < 0 ? -1 : dy / e.lineHeight);
        r = std::clamp(r, 0, static_cast<int>(e.rows.size()) - 1);
    }
    return PosInRow(e, m.dc(), r, x);
}

int MaxRowWidth(const Edit& e, HDC dc)
{
    int w = 0;
    for (const Row& r : e.rows)
        w = std::max(w, Width(e, dc, r.start, r.end));
    return w;
}

// Scrolls so that the caret is in view: by rows up and down, and sideways by a quarter of the
// width at a time when the text does not wrap.
void ScrollCaret(Edit& e)
{
    // Works on the rows of the last Layout and only sets firstRow and scrollX; the caller redraws
    // and moves the caret.
    Measure m(e);
    RECT f = FormatRect(e);
    const size_t caret = static_cast<size_t>(e.model.Caret());
    const int r = RowOf(e, caret);
    if (IsMulti(e)) {
        int visible = VisibleRows(e);
        // Moves by the smallest number of rows that shows the caret's row, at the top or at the
        // bottom.
        if (r < e.firstRow)
            e.firstRow = r;
        else if (r >= e.firstRow + visible)
            e.firstRow = r - visible + 1;
        // The row list may have become shorter since the last scroll.
        e.firstRow = std::clamp(e.firstRow, 0, std::max(0, static_cast<int>(e.rows.size()) - 1));
    }
    if (Wraps(e)) {
        e.scrollX = 0;
        return;
    }
    const int width = f.right - f.left;
    // Strictly less, so one pixel is left for a caret behind the last character.
    if (MaxRowWidth(e, m.dc()) < width) {
        e.scrollX = 0;
        return;
    }
    const Row& row = e.rows[static_cast<size_t>(r)];
    int x = RowLeft(e, m.dc(), row) - f.left + Width(e, m.dc(), row.start, caret);
    // With a width of 100 and the caret at 120, scrollX becomes 120 - 100 + 1 + 25 = 46. Going
    // back to 40 then sets 40 - 25 = 15. The quarter spares a scroll for each character typed at
    // the edge.
    if (x < e.scrollX)
        e.scrollX = std::max(0, x - width / 4);
    else if (x >= e.scrollX + width)
        e.scrollX = x - width + 1 + width / 4;
}

// Moves the window layer's caret to the caret position while the edit has the focus.
void PlaceCaret(Edit& e)
{
    // SetCaretPos names no window: without the focus it would move a caret that belongs to another
    // one.
    if (!e.focused)
        return;
    Measure m(e);
    POINT p = PosPoint(e, m.dc(), static_cast<size_t>(e.model.Caret()));
    SetCaretPos(p.x, p.y);
}

void Redraw(Edit& e) { InvalidateRect(e.hwnd, nullptr, TRUE); }

// Sends a notice to the parent; false when the edit is gone afterwards.
bool Notify(HWND hwnd, int code)
{
    HWND parent = GetParent(hwnd);
    if (parent && IsWindow(parent))
        SendMessage(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hwnd), code), reinterpret_cast<LPARAM>(hwnd));
    // SendMessage returns after the parent's handler has run, and that handler may have destroyed
    // the edit. The function takes the handle, not the Edit, so it can still ask.
    return IsWindow(hwnd) != FALSE;
}

// After the selection or the view moved without a change of text.
void Moved(Edit& e, bool scroll = true)
{
    // Callers that scrolled the view themselves pass false; ScrollCaret would pull the view
    // straight back to the caret.
    if (scroll)
        ScrollCaret(e);
    PlaceCaret(e);
    Redraw(e);
}

// After the text changed and was laid out: scroll, EN_UPDATE, the redraw, EN_CHANGE. False when
// the edit is gone afterwards.
bool Changed(Edit& e)
{
    // Kept in a local because e may be freed by the time the notices return.
    HWND hwnd = e.hwnd;
    ScrollCaret(e);
    PlaceCaret(e);
    if (!Notify(hwnd, EN_UPDATE))
        return false;
    InvalidateRect(hwnd, nullptr, TRUE);
    // Paints at once, so the new text is on screen before EN_CHANGE. Painting asks the parent for
    // colours, hence another test that the window still exists.
    UpdateWindow(hwnd);
    if (!IsWindow(hwnd))
        return false;
    return Notify(hwnd, EN_CHANGE);
}

// Copies the whole text, so the cost of a change grows with the text's length.
Snapshot Take(const Edit& e)
{
    Snapshot s;
    s.text = Text(e);
    s.anchor = static_cast<int>(Anchor(e));
    s.caret = e.model.Caret();
    s.modified = e.model.Modified();
    return s;
}

// Puts a snapshot back without any notice (the caller tells what it has to).
void Restore(Edit& e, const Snapshot& s)
{
    int limit = e.model.Limit();
    // A limit of 0 means none. The text going back may be longer than a limit set since, so the
    // limit is lifted for SetText and put back after it.
    e.model.SetLimit(0);
    e.model.SetText(s.text);
    e.model.SetLimit(limit);
    // Selection and modify flag follow the text: the offsets refer to it, and the saved flag must
    // be the last word.
    e.model.SetSel(s.anchor, s.caret);
    e.model.SetModified(s.modified);
    // SetText may have raised the flag; left set, it would pass for a change of the next
    // operation.
    e.changed = false;
    Layout(e);
}

// Whether the text still fits where the style forbids scrolling: a single line without
// ES_AUTOHSCROLL in its width, a multi-line edit without ES_AUTOVSCROLL in its rows.
bool FitsRoom(Edit& e)
{
    // Reads the row list for a multi-line edit, so Layout must have run on the new text.
    DWORD style = StyleOf(e.hwnd);
    if (!IsMulti(e)) {
        if (style & ES_AUTOHSCROLL)
            return true;
        Measure m(e);
        RECT f = FormatRect(e);
        return Width(e, m.dc(), 0, Text(e).size()) <= f.right - f.left;
    }
    if (style & ES_AUTOVSCROLL)
        return true;
    return static_cast<int>(e.rows.size()) <= VisibleRows(e);
}

// Whether inserting `text` in place of the selection passes the text limit.
bool PassesLimit(const Edit& e, std::string text)
{
    int limit = e.model.Limit();
    if (limit <= 0)
        return false;
    // In a single line only the part before the first break counts, so a long second line raises
    // no limit notice.
    if (!IsMulti(e)) {
        size_t br = text.find_first_of("\r\n");
        if (br != std::string::npos)
            text.resize(br);
    }
    size_t s, t;
    Selection(e, s, t);
    // The selection is replaced, so it is subtracted: 8 bytes with 3 selected and 6 coming in make
    // 11, which passes a limit of 10. The units are bytes, not characters.
    return Text(e).size() - (t - s) + text.size() > static_cast<size_t>(limit);
}

// Runs one change of the text: `op` edits the model. A change that does not fit the room is
// rolled back (EN_MAXTEXT); one that does is undoable and notified once. False when the edit
// is gone afterwards.
bool Apply(Edit& e, bool typing, bool maxText, const std::function<void()>& op)
{
    HWND hwnd = e.hwnd;
    Snapshot before = Take(e);
    // Cleared first, so that afterwards the flag tells whether op itself changed the text.
    e.changed = false;
    op();
    if (!e.changed) {
        // The text is the same but op may have moved the selection, which still needs scrolling
        // and a redraw.
        if (Anchor(e) != static_cast<size_t>(before.anchor) || e.model.Caret() != before.caret)
            Moved(e);
        return maxText ? Notify(hwnd, EN_MAXTEXT) : true;
    }
    e.changed = false;
    Layout(e);
    if (!FitsRoom(e)) {
        Restore(e, before);
        return Notify(hwnd, EN_MAXTEXT);
    }
    // Typing joins the stored undo while each character lands where the last one ended and
    // replaces no selection. After "abc" typed in one go, a single undo removes all three; a click
    // elsewhere in between starts a new step.
    if (!(typing && e.typingRun && static_cast<size_t>(before.caret) == e.typingEnd && before.anchor == before.caret)) {
        e.undo = before;
        e.canUndo = true;
    }
    e.typingRun = typing;
    e.typingEnd = static_cast<size_t>(e.model.Caret());
    // Sent before Changed, and e is out of reach if the parent destroyed the edit in answer.
    if (maxText && !Notify(hwnd, EN_MAXTEXT))
        return false;
    return Changed(e);
}

// Encodes a code point in one to four bytes: 0xE9 becomes C3 A9 and 0x20AC becomes E2 82 AC. From
// 0x110000 up the string stays empty.
std::string Utf8(UINT ch)
{
    std::string s;
    if (ch < 0x80) {
        s += static_cast<char>(ch);
    } else if (ch < 0x800) {
        s += static_cast<char>(0xC0 | (ch >> 6));
        s += static_cast<char>(0x80 | (ch & 0x3F));
    } else if (ch < 0x10000) {
        s += static_cast<char>(0xE0 | (ch >> 12));
        s += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (ch & 0x3F));
    } else if (ch < 0x110000) {
        s += static_cast<char>(0xF0 | (ch >> 18));
        s += static_cast<char>(0x80 | ((ch >> 12) & 0x3F));
        s += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (ch & 0x3F));
    }
    return s;
}

bool ReadOnly(const Edit& e) { return e.model.GetOptions().readOnly; }

// Replaces the selection as EM_REPLACESEL does: also in a read-only edit.
bool ReplaceSelection(Edit& e, const std::string& text, bool undoable)
{
    HWND hwnd = e.hwnd;
    EditModel::Options o = e.model.GetOptions();
    bool limit = PassesLimit(e, text);
    // Read-only is lifted just around the model call and restored inside op, so the notices Apply
    // sends later already see the true options.
    bool alive = Apply(e, false, limit, [&] {
        EditModel::Options writable = o;
        writable.readOnly = false;
        e.model.SetOptions(writable);
        e.model.ReplaceSel(text);
        e.model.SetOptions(o);
    });
    // The state is fetched again through the handle because the notices have run parent code
    // since.
    if (alive && !undoable)
        if (Edit* s = StateOf(hwnd))
            s->canUndo = false;
    return alive;
}

bool Copy(Edit& e) { return e.model.Copy(); }

bool Cut(Edit& e)
{
    // Password text must not reach the clipboard. True here means that the edit still exists, not
    // that something was cut.
    if (ReadOnly(e) || IsPassword(e))
        return true;
    return Apply(e, false, false, [&] { e.model.Cut(); });
}

// Unlike Cut it puts nothing on the clipboard, so password edits are allowed.
bool Clear(Edit& e)
{
    if (ReadOnly(e))
        return true;
    return Apply(e, false, false, [&] { e.model.ReplaceSel(""); });
}

// Pastes CF_TEXT; a multi-line edit takes "\n" and lone "\r" as line breaks too.
bool Paste(Edit& e)
{
    if (ReadOnly(e) || !OpenClipboard(e.hwnd))
        return true;
    std::string text;
    if (HANDLE h = GetClipboardData(CF_TEXT)) {
        // Stops at the terminating zero or at the block's size, whichever comes first, so an
        // unterminated block is not read past its end.
        if (const char* p = static_cast<const char*>(GlobalLock(h)))
            text.assign(p, strnlen(p, GlobalSize(h)));
        GlobalUnlock(h);
    }
    // Closed before Apply, whose notices run parent code that may want to open the clipboard
    // itself.
    CloseClipboard();
    if (text.empty())
        return true;
    if (IsMulti(e)) {
        std::string lines;
        for (size_t i = 0; i < text.size(); ++i) {
            // Layout knows only "\r\n", so "a\nb\rc" becomes "a\r\nb\r\nc". The "\n" of a full
            // pair is skipped below, or the pair would give two breaks.
            if (text[i] == '\r' || text[i] == '\n') {
                lines += "\r\n";
                if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                    ++i;
            } else {
                lines += text[i];
            }
        }
        text.swap(lines);
    }
    // Counted after the rewriting above, which can make the text longer.
    bool limit = PassesLimit(e, text);
    return Apply(e, false, limit, [&] { e.model.ReplaceSel(text); });
}

bool Undo(Edit& e)
{
    if (!e.canUndo || ReadOnly(e))
        return true;
    // Both copies are taken before Restore changes the model: `to` goes in, `back` becomes the
    // next undo.
    Snapshot back = Take(e), to = e.undo;
    HWND hwnd = e.hwnd;
    Restore(e, to);
    // Restore brought the old flag back, but an undo counts as a change of its own.
    e.model.SetModified(true);
    e.undo = back; // a second undo takes the first back
    // Characters typed next start a fresh undo step instead of joining the swapped snapshot.
    e.typingRun = false;
    (void)hwnd;
    return Changed(e);
}

// Backspace and Delete over whole characters.
bool DeleteChar(Edit& e, bool forward)
{
    if (ReadOnly(e)) {
        MessageBeep(0);
        return true;
    }
    size_t s, t;
    Selection(e, s, t);
    // With a selection both keys remove just that; otherwise the range grows by one character, or
    // by one "\r\n", in the key's direction.
    if (s == t) {
        const std::string& text = Text(e);
        if (forward) {
            if (t >= text.size())
                return true;
            t = NextPos(text, t);
        } else {
            if (s == 0)
                return true;
            s = PrevPos(text, s);
        }
    }
    // The selecting happens inside op, after Apply has taken its snapshot, so an undo restores the
    // caret as it was and does not leave the deleted character selected.
    return Apply(e, false, false, [&] {
        Select(e, s, t);
        e.model.ReplaceSel("");
    });
}

bool TypeChar(Edit& e, UINT ch)
{
    DWORD style = StyleOf(e.hwnd);
    if (ReadOnly(e)) {
        MessageBeep(0);
        return true;
    }
    // Tests typed characters alone; Paste and EM_REPLACESEL do not come through here.
    if ((style & ES_NUMBER) && !(ch >= '0' && ch <= '9')) {
        MessageBeep(0);
        return true;
    }
    // Folds ASCII letters only, by the fixed distance of 32: 'b' (98) becomes 'B' (66). It comes
    // before the encoding, so the limit is checked on what goes in.
    if ((style & ES_UPPERCASE) && ch >= 'a' && ch <= 'z')
        ch -= 'a' - 'A';
    else if ((style & ES_LOWERCASE) && ch >= 'A' && ch <= 'Z')
        ch += 'a' - 'A';
    std::string text = Utf8(ch);
    bool limit = PassesLimit(e, text);
    return Apply(e, true, limit, [&] { e.model.ReplaceSel(text); });
}

bool InsertLineBreak(Edit& e)
{
    if (ReadOnly(e)) {
        MessageBeep(0);
        return true;
    }
    // A break takes two bytes, so with one byte of room left the limit notice is due.
    bool limit = PassesLimit(e, "\r\n");
    return Apply(e, false, limit, [&] { e.model.Char('\r'); });
}

bool IsWordChar(char c)
{
    unsigned char u = static_cast<unsigned char>(c);
    // Bytes from 0x80 up count as letters, so word moves never stop inside a multi-byte character.
    return u >= 0x80 || u == '_' || (u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
}

// 0 is blanks, 1 word characters, 2 punctuation and 3 line breaks; WordAt gathers neighbours of
// equal class.
int CharClass(char c)
{
    if (c == ' ' || c == '\t')
        return 0;
    if (c == '\r' || c == '\n')
        return 3;
    return IsWordChar(c) ? 1 : 2;
}

// The word (or run of spaces or punctuation) at a position, a word with its trailing spaces.
void WordAt(const Edit& e, size_t pos, size_t& from, size_t& to)
{
    const std::string& t = Text(e);
    from = to = std::min(pos, t.size());
    // The whole text is one word here, so a double click does not show where the spaces in a
    // password are.
    if (IsPassword(e)) {
        from = 0;
        to = t.size();
        return;
    }
    // There is no character to the right on this line, so the one on the left decides. On an empty
    // line there is none either, and from == to is returned.
    if (to == t.size() || CharClass(t[to]) == 3) {
        if (from == 0 || CharClass(t[from - 1]) == 3)
            return;
        --from; // at the end of a line: the word before
        to = from + 1;
    }
    const int cls = CharClass(t[from]);
    while (from > 0 && CharClass(t[from - 1]) == cls)
        --from;
    while (to < t.size() && CharClass(t[to]) == cls)
        ++to;
    // In "foo  bar" a double click on "foo" gives [0, 5), both spaces included; a run of blanks or
    // punctuation takes nothing extra.
    if (cls == 1)
        while (to < t.size() && CharClass(t[to]) == 0)
            ++to;
}

// Skips what lies between the words, then the word itself, and so lands on a word's start: in
// "foo, bar" position 5 goes to 0. Line breaks are skipped like punctuation, so it crosses lines.
size_t WordLeft(const Edit& e, size_t pos)
{
    const std::string& t = Text(e);
    while (pos > 0 && !IsWordChar(t[pos - 1]))
        --pos;
    while (pos > 0 && IsWordChar(t[pos - 1]))
        --pos;
    return pos;
}

// Leaves the current word, then skips to the next one's start: in "foo, bar" position 1 goes to 5.
size_t WordRight(const Edit& e, size_t pos)
{
    const std::string& t = Text(e);
    while (pos < t.size() && IsWordChar(t[pos]))
        ++pos;
    while (pos < t.size() && !IsWordChar(t[pos]))
        ++pos;
    return pos;
}

// Moves the caret to `pos`, growing the selection from its anchor with shift.
void MoveTo(Edit& e, size_t pos, bool shift)
{
    Select(e, shift ? Anchor(e) : pos, pos);
}

// The position on another row at the remembered column.
size_t RowMove(Edit& e, int delta)
{
    Measure m(e);
    const size_t caret = static_cast<size_t>(e.model.Caret());
    POINT p = PosPoint(e, m.dc(), caret);
    // Remembered on the first vertical move and kept until another key or a click. From x = 80
    // across a short row of 30, the caret is back at 80 on the next long row.
    if (e.wantedX < 0)
        e.wantedX = p.x + e.scrollX;
    // Past the first or last row the caret stays on that row.
    int r = std::clamp(RowOf(e, caret) + delta, 0, static_cast<int>(e.rows.size()) - 1);
    return PosInRow(e, m.dc(), r, e.wantedX - e.scrollX);
}

// False when the edit is gone. Keys that change text return straight from the switch, since Apply
// has done the redraw; plain caret moves fall through to Moved.
bool KeyDown(Edit& e, UINT vk)
{
    // GetKeyState sets the high bit for a key held down, which makes the SHORT negative.
    const bool shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0;
    const std::string& t = Text(e);
    const size_t caret = static_cast<size_t>(e.model.Caret());
    const bool multi = IsMulti(e);
    if (vk != VK_UP && vk != VK_DOWN && vk != VK_PRIOR && vk != VK_NEXT)
        e.wantedX = -1;
    switch (vk) {
    case VK_LEFT:
    case VK_RIGHT: {
        if (ctrl) {
            MoveTo(e, vk == VK_LEFT ? WordLeft(e, caret) : WordRight(e, caret), shift);
        } else {
            size_t s, end;
            Selection(e, s, end);
            // A plain arrow drops the selection and goes to its edge without moving a further
            // character.
            if (!shift && s != end)
                MoveTo(e, vk == VK_LEFT ? s : end, false);
            else
                MoveTo(e, vk == VK_LEFT ? PrevPos(t, caret) : NextPos(t, caret), shift);
        }
        break;
    }
    case VK_HOME:
    case VK_END: {
        size_t pos = vk == VK_HOME ? 0 : t.size();
        // Without Ctrl the keys stay on the row as shown, which in a wrapped line is only part of
        // it.
        if (multi && !ctrl) {
            const Row& row = e.rows[static_cast<size_t>(RowOf(e, caret))];
            pos = vk == VK_HOME ? row.start : row.end;
        }
        MoveTo(e, pos, shift);
        break;
    }
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT:
        if (!multi)
            return true;
        {
            // One row less than fits, so one row of the old page stays in view as a guide.
            int page = std::max(1, VisibleRows(e) - 1);
            int delta = vk == VK_UP ? -1 : vk == VK_DOWN ? 1 : vk == VK_PRIOR ? -page : page;
            MoveTo(e, RowMove(e, delta), shift);
        }
        break;
    case VK_DELETE:
        if (shift)
            return Cut(e);
        return DeleteChar(e, true);
    case VK_INSERT:
        if (ctrl)
            Copy(e);
        else if (shift)
            return Paste(e);
        return true;
    default:
        return true;
    }
    Moved(e);
    return true;
}

bool CharTyped(Edit& e, WPARAM ch)
{
    switch (ch) {
    case kCtrlA:
        Select(e, 0, Text(e).size());
        Moved(e);
        return true;
    case kCtrlC:
        Copy(e);
        return true;
    case kCtrlV:
        return Paste(e);
    case kCtrlX:
        return Cut(e);
    case kCtrlZ:
        return Undo(e);
    case '\b':
        return DeleteChar(e, false);
    case '\r':
    case '\n':
        // Nothing is inserted in a single line, so Enter leaves the text unchanged.
        if (IsMulti(e))
            return InsertLineBreak(e);
        return true;
    case '\t':
        if (IsMulti(e))
            return TypeChar(e, '\t');
        return true;
    default:
        // Drops the other control codes and DEL. The Delete key itself is handled in KeyDown.
        if (ch < 0x20 || ch == 0x7F)
            return true;
        return TypeChar(e, static_cast<UINT>(ch));
    }
}

void Paint(Edit& e)
{
    HWND hwnd = e.hwnd;
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT client = ClientOf(e);
    HGDIOBJ oldFont = SelectObject(dc, e.font ? static_cast<HGDIOBJ>(e.font) : GetStockObject(DEFAULT_GUI_FONT));
    const bool disabled = !IsWindowEnabled(hwnd);
    const bool grey = disabled || ReadOnly(e);
    // Colours are set before the parent is asked, so its handler can replace them in the DC.
    SetTextColor(dc, GetSysColor(disabled ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT));
    SetBkColor(dc, GetSysColor(grey ? COLOR_BTNFACE : COLOR_WINDOW));
    SetBkMode(dc, OPAQUE);
    HBRUSH brush = nullptr;
    HWND parent = GetParent(hwnd);
    if (parent && IsWindow(parent))
        brush = reinterpret_cast<HBRUSH>(SendMessage(parent, grey ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT,
                                                     reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(hwnd)));
    // The parent's handler may have destroyed the edit, and e with it.
    if (!IsWindow(hwnd))
        return;
    if (!brush)
        brush = GetSysColorBrush(grey ? COLOR_BTNFACE : COLOR_WINDOW);
    // Set again because the parent may have chosen another text colour; disabled text stays grey.
    if (disabled)
        SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    FillRect(dc, &client, brush);

    RECT f = FormatRect(e);
    int saved = SaveDC(dc);
    // Clips at the margins sideways, so scrolled text does not run into them, but uses the full
    // client height so that a partly visible row is still drawn.
    IntersectClipRect(dc, f.left, client.top, f.right, client.bottom);
    size_t s, t;
    Selection(e, s, t);
    const bool showSel = s != t && (e.focused || (StyleOf(hwnd) & ES_NOHIDESEL));
    const int rowCount = static_cast<int>(e.rows.size());
    for (int r = IsMulti(e) ? e.firstRow : 0; r < rowCount; ++r) {
        int y = f.top + (r - e.firstRow) * e.lineHeight;
        if (y >= client.bottom)
            break;
        const Row& row = e.rows[static_cast<size_t>(r)];
        int x = RowLeft(e, dc, row) - e.scrollX;
        std::string shown = Shown(e, row.start, row.end);
        TextOut(dc, x, y, shown.data(), static_cast<int>(shown.size()));
        // The part of the selection on this row: [2, 10) on the row [4, 8) gives the whole row.
        // Selected line breaks belong to no row and show no highlight.
        size_t a = std::max(s, row.start), b = std::min(t, row.end);
        if (showSel && a < b) {
            int xa = x + Width(e, dc, row.start, a), xb = x + Width(e, dc, row.start, b);
            RECT hl{xa, y, xb, y + e.lineHeight};
            // The row is already drawn in normal colours; the selected part is painted over it,
            // with a transparent background so the highlight stays.
            FillRect(dc, &hl, GetSysColorBrush(COLOR_HIGHLIGHT));
            COLORREF oldText = SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
            int oldMode = SetBkMode(dc, TRANSPARENT);
            std::string part = Shown(e, a, b);
            TextOut(dc, xa, y, part.data(), static_cast<int>(part.size()));
            SetBkMode(dc, oldMode);
            SetTextColor(dc, oldText);
        }
    }
    RestoreDC(dc, saved);
    SelectObject(dc, oldFont);
    EndPaint(hwnd, &ps);
    PaintControlFrame(hwnd);
}

LRESULT GetDlgCode(const Edit& e, LPARAM lParam)
{
    LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
    if (!IsMulti(e))
        return code;
    // A multi-line edit wants all keys, but gives Escape, Tab and, without ES_WANTRETURN, Return
    // back to the dialog.
    code |= DLGC_WANTALLKEYS;
    if (const MSG* m = reinterpret_cast<const MSG*>(lParam)) {
        // One test serves both messages because VK_RETURN, VK_ESCAPE and VK_TAB equal their
        // character codes.
        if (m->message == WM_KEYDOWN || m->message == WM_CHAR) {
            if (m->wParam == VK_RETURN && !(StyleOf(e.hwnd) & ES_WANTRETURN))
                code &= ~DLGC_WANTALLKEYS;
            else if (m->wParam == VK_ESCAPE || m->wParam == VK_TAB)
                code &= ~DLGC_WANTALLKEYS;
        }
    }
    return code;
}

// The rows of EM_ line messages: a single-line edit has one.
int LineOfChar(const Edit& e, WPARAM index)
{
    // -1 asks for the row where the selection starts, not the caret's row.
    if (static_cast<LONG_PTR>(index) < 0) {
        size_t s, t;
        Selection(e, s, t);
        return RowOf(e, s);
    }
    return RowOf(e, std::min(static_cast<size_t>(index), Text(e).size()));
}

LRESULT LineLength(const Edit& e, WPARAM index)
{
    // The index is a character position, not a row number; the length is in bytes without the line
    // break.
    if (static_cast<LONG_PTR>(index) >= 0) {
        const Row& row = e.rows[static_cast<size_t>(LineOfChar(e, index))];
        return static_cast<LRESULT>(row.end - row.start);
    }
    // -1: the characters of the selected rows that are not selected.
    size_t s, t;
    Selection(e, s, t);
    const Row& first = e.rows[static_cast<size_t>(RowOf(e, s))];
    const Row& last = e.rows[static_cast<size_t>(RowOf(e, t))];
    // With rows [0, 4), [4, 8), [8, 11) and the selection 2 to 9, this is 2 bytes before it plus 2
    // behind it, 4 in all. The test covers an end that lies inside a line break.
    return static_cast<LRESULT>((s - first.start) + (last.end > t ? last.end - t : 0));
}

LRESULT GetLine(const Edit& e, WPARAM line, LPARAM lParam)
{
    char* out = reinterpret_cast<char*>(lParam);
    if (!out)
        return 0;
    WORD room = 0;
    // The caller passes the buffer's size in its first WORD. It must be read before the text
    // overwrites it, and memcpy asks for no alignment.
    std::memcpy(&room, out, sizeof room);
    size_t r = IsMulti(e) ? static_cast<size_t>(line) : 0;
    if (r >= e.rows.size())
        return 0;
    const Row& row = e.rows[r];
    size_t n = std::min(static_cast<size_t>(room), row.end - row.start);
    std::memcpy(out, Text(e).data() + row.start, n); // no terminating zero, as the message gives
    return static_cast<LRESULT>(n);
}

void SetFocusState(Edit& e, bool focused)
{
    e.focused = focused;
    if (focused) {
        CreateCaret(e.hwnd, nullptr, 1, e.lineHeight);
        PlaceCaret(e);
        ShowCaret(e.hwnd);
    } else if (GetCaretState().owner == e.hwnd) {
        HideCaret(e.hwnd);
        DestroyCaret();
    }
    Redraw(e);
}

void Create(Edit& e, const CREATESTRUCT* cs)
{
    SyncOptions(e);
    // The name can be a resource ordinal packed into the pointer, which must not be read as a
    // string.
    if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) {
        e.model.SetText(cs->lpszName);
        // The first text is not an edit and sends no notice.
        e.changed = false;
    }
    Layout(e);
}

LRESULT CALLBACK EditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        auto* e = new Edit;
        e->hwnd = hwnd;
        // Captures the raw pointer, so the Edit is kept on the heap and lives as long as its
        // model.
        e->model.SetChangeNotice([e] { e->changed = true; });
        SetWindowLongPtr(hwnd, 0, reinterpret_cast<LONG_PTR>(e));
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
    Edit* e = StateOf(hwnd);
    if (!e)
        return DefWindowProc(hwnd, message, wParam, lParam);
    // Handled before the code below, since nothing may touch e after the delete.
    if (message == WM_NCDESTROY) {
        SetWindowLongPtr(hwnd, 0, 0);
        delete e;
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
    // Style bits can change between messages without notice, so the model's options are refreshed
    // before the message is handled.
    SyncOptions(*e);
    const bool enabled = IsWindowEnabled(hwnd) != FALSE;
    switch (message) {
    case WM_CREATE:
        Create(*e, reinterpret_cast<const CREATESTRUCT*>(lParam));
        return 0;
    case WM_DESTROY:
        if (GetCaretState().owner == hwnd)
            DestroyCaret();
        return DefWindowProc(hwnd, message, wParam, lParam);
    case WM_PAINT:
        Paint(*e);
        return 0;
    case WM_ERASEBKGND:
        return 1; // WM_PAINT fills the background
    case WM_SIZE:
        Layout(*e);
        Moved(*e);
        return 0;
    case WM_SETFONT:
        e->font = reinterpret_cast<HFONT>(wParam);
        // The cached widths belong to the old font and have to go before Layout measures again.
        e->widths.clear();
        Layout(*e);
        // Runs the focus path again to make a caret of the new line height.
        if (e->focused)
            SetFocusState(*e, true);
        ScrollCaret(*e);
        if (LOWORD(lParam))
            Redraw(*e);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(e->font);
    case WM_ENABLE:
        Redraw(*e);
        return 0;
    case WM_SETTEXT: {
        const char* text = lParam ? reinterpret_cast<const char*>(lParam) : "";
        // Restore goes past the length limit and clears the modify flag, so WM_SETTEXT may set
        // text longer than EM_LIMITTEXT allows for typing.
        Restore(*e, Snapshot{text, 0, 0, false});
        e->canUndo = false;
        e->typingRun = false;
        e->scrollX = 0;
        e->firstRow = 0;
        Changed(*e);
        return TRUE;
    }
    case WM_GETTEXT: {
        if (wParam == 0 || !lParam)
            return 0;
        const std::string& t = Text(*e);
        // wParam counts the terminating zero: 4 with the text "hello" gives "hel" and the answer
        // 3.
        size_t n = std::min(t.size(), static_cast<size_t>(wParam) - 1);
        char* out = reinterpret_cast<char*>(lParam);
        std::memcpy(out, t.data(), n);
        out[n] = 0;
        return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(Text(*e).size());
    case WM_GETDLGCODE:
        return GetDlgCode(*e, lParam);
    case WM_SETFOCUS:
        SetFocusState(*e, true);
        Notify(hwnd, EN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        if (e->dragging && GetCapture() == hwnd)
            ReleaseCapture();
        SetFocusState(*e, false);
        Notify(hwnd, EN_KILLFOCUS);
        return 0;
    case WM_KEYDOWN:
        // The result can be ignored here because nothing uses e afterwards.
        if (enabled)
            KeyDown(*e, static_cast<UINT>(wParam));
        return 0;
    case WM_CHAR:
        if (enabled)
            CharTyped(*e, wParam);
        return 0;
    case WM_LBUTTONDOWN: {
        if (!enabled)
            return 0;
        if (GetFocus() != hwnd) {
            SetFocus(hwnd);
            // The focus change runs notices in which the edit may be destroyed, so both the window
            // and its state are checked before e is used again.
            if (!IsWindow(hwnd) || StateOf(hwnd) != e)
                return 0;
        }
        size_t pos = HitTest(*e, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        MoveTo(*e, pos, (wParam & MK_SHIFT) != 0);
        e->wantedX = -1;
        e->dragging = true;
        SetCapture(hwnd);
        Moved(*e);
        return 0;
    }
    case WM_MOUSEMOVE:
        if (e->dragging && GetCapture() == hwnd) {
            // Dragging extends the selection like Shift does, from the anchor set at button down.
            MoveTo(*e, HitTest(*e, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)), true);
            Moved(*e);
        }
        return 0;
    case WM_LBUTTONUP:
        if (e->dragging) {
            // Cleared before the capture is released, because the release sends WM_CAPTURECHANGED
            // to this procedure.
            e->dragging = false;
            if (GetCapture() == hwnd)
                ReleaseCapture();
        }
        return 0;
    case WM_CAPTURECHANGED:
        e->dragging = false;
        return 0;
    case WM_LBUTTONDBLCLK: {
        if (!enabled)
            return 0;
        size_t from, to;
        WordAt(*e, HitTest(*e, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)), from, to);
        Select(*e, from, to);
        Moved(*e);
        return 0;
    }
    case WM_MOUSEWHEEL:
        if (!IsMulti(*e))
            return DefWindowProc(hwnd, message, wParam, lParam);
        {
            UINT lines = 3;
            SystemParametersInfo(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
            if (lines == WHEEL_PAGESCROLL)
                lines = static_cast<UINT>(VisibleRows(*e));
            // Turning the wheel away from the user is positive and moves up: one notch of 120 at 3
            // lines gives -120 * 3 / 120 = -3 rows.
            int delta = -GET_WHEEL_DELTA_WPARAM(wParam) * static_cast<int>(lines) / WHEEL_DELTA;
            // Stops with the last page full, while EM_LINESCROLL lets the last row come to the
            // top.
            e->firstRow = std::clamp(e->firstRow + delta, 0, std::max(0, static_cast<int>(e->rows.size()) - VisibleRows(*e)));
            Moved(*e, false);
        }
        return 0;
    case WM_COPY:
        Copy(*e);
        return 0;
    case WM_CUT:
        Cut(*e);
        return 0;
    case WM_PASTE:
        Paste(*e);
        return 0;
    case WM_CLEAR:
        Clear(*e);
        return 0;
    case WM_UNDO:
    case EM_UNDO:
        if (!e->canUndo || ReadOnly(*e))
            return FALSE;
        Undo(*e);
        return TRUE;
    case EM_CANUNDO:
        return e->canUndo && !ReadOnly(*e);
    case EM_EMPTYUNDOBUFFER:
        e->canUndo = false;
        // Apply stores a snapshot only when a new run starts; with the run left open, further
        // typing could not be undone.
        e->typingRun = false;
        return 0;
    case EM_GETSEL: {
        size_t s, t;
        Selection(*e, s, t);
        if (wParam)
            *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(s);
        if (lParam)
            *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(t);
        // The answer has 16 bits for each end. Larger offsets are available through the pointers
        // only.
        if (s > 0xFFFF || t > 0xFFFF)
            return -1;
        return static_cast<LRESULT>(MAKELONG(static_cast<WORD>(s), static_cast<WORD>(t)));
    }
    case EM_SETSEL: {
        int start = static_cast<int>(static_cast<LONG_PTR>(wParam));
        int end = static_cast<int>(lParam);
        if (end < -1)
            end = -1;
        e->model.SetSel(start, end);
        // Never inside a character or a line break.
        size_t s, t;
        Selection(*e, s, t);
        const std::string& text = Text(*e);
        // Steps back to the start of a character: position 1 in a two-byte character becomes 0,
        // and one between "\r" and "\n" moves before the "\r".
        auto fix = [&](size_t p) {
            while (p > 0 && p < text.size() && (IsCont(text[p]) || (text[p] == '\n' && text[p - 1] == '\r')))
                --p;
            return p;
        };
        size_t caret = static_cast<size_t>(e->model.Caret());
        // The caret stays at the end the model gave it, so a later Shift move extends from the
        // right side.
        Select(*e, fix(caret == s ? t : s), fix(caret));
        e->wantedX = -1;
        e->typingRun = false;
        // A multi-line edit keeps its view here; EM_SCROLLCARET brings the caret into it.
        Moved(*e, !IsMulti(*e));
        return 0;
    }
    case EM_REPLACESEL:
        ReplaceSelection(*e, lParam ? reinterpret_cast<const char*>(lParam) : "", wParam != 0);
        return 0;
    case EM_GETMODIFY:
        return e->model.Modified() ? TRUE : FALSE;
    case EM_SETMODIFY:
        e->model.SetModified(wParam != 0);
        return 0;
    case EM_LIMITTEXT: {
        LONG_PTR limit = static_cast<LONG_PTR>(wParam);
        // 0 stands for no limit in the model, and EM_GETLIMITTEXT reports that as 0x7FFFFFFE.
        e->model.SetLimit(limit <= 0 || limit > 0x7FFFFFFE ? 0 : static_cast<int>(limit));
        return 0;
    }
    case EM_GETLIMITTEXT:
        return e->model.Limit() > 0 ? e->model.Limit() : 0x7FFFFFFE;
    case EM_GETLINECOUNT:
        return static_cast<LRESULT>(e->rows.size());
    case EM_LINEINDEX: {
        LONG_PTR line = static_cast<LONG_PTR>(wParam);
        // A negative line means the caret's row.
        if (line < 0)
            line = RowOf(*e, static_cast<size_t>(e->model.Caret()));
        if (static_cast<size_t>(line) >= e->rows.size())
            return -1;
        return static_cast<LRESULT>(e->rows[static_cast<size_t>(line)].start);
    }
    case EM_LINELENGTH:
        return LineLength(*e, wParam);
    case EM_LINEFROMCHAR:
        return LineOfChar(*e, wParam);
    case EM_GETLINE:
        return GetLine(*e, wParam, lParam);
    case EM_GETFIRSTVISIBLELINE:
        if (IsMulti(*e))
            return e->firstRow;
        {
            RECT f = FormatRect(*e);
            // For a single line the answer is a character position, the one at the left edge of
            // the view.
            return static_cast<LRESULT>(HitTest(*e, f.left, f.top));
        }
    case EM_LINESCROLL:
        if (!IsMulti(*e))
            return FALSE;
        e->firstRow = std::clamp(e->firstRow + static_cast<int>(lParam), 0, std::max(0, static_cast<int>(e->rows.size()) - 1));
        // wParam counts characters, turned into pixels by the average width: 3 at 7 pixels make
        // 21. Wrapped text does not scroll sideways.
        if (!Wraps(*e))
            e->scrollX = std::max(0, e->scrollX + static_cast<int>(static_cast<LONG_PTR>(wParam)) * e->aveCharWidth);
        Moved(*e, false);
        return TRUE;
    case EM_SCROLL: {
        if (!IsMulti(*e) || wParam > 3)
            return FALSE;
        int page = VisibleRows(*e);
        // Indexed by wParam from 0 to 3: line up, line down, page up, page down. The test above
        // keeps other values out.
        const int deltas[] = {-1, 1, -page, page};
        int before = e->firstRow;
        e->firstRow = std::clamp(e->firstRow + deltas[wParam], 0, std::max(0, static_cast<int>(e->rows.size()) - page));
        Moved(*e, false);
        // The low word holds the rows really moved, which is 0 at either end of the text.
        return static_cast<LRESULT>(MAKELONG(static_cast<WORD>(e->firstRow - before), TRUE));
    }
    case EM_SCROLLCARET:
        Moved(*e);
        return TRUE;
    case EM_SETREADONLY: {
        DWORD style = StyleOf(hwnd);
        SetWindowLongPtr(hwnd, GWL_STYLE, static_cast<LONG_PTR>(wParam ? (style | ES_READONLY) : (style & ~static_cast<DWORD>(ES_READONLY))));
        // Puts the new style into the model now instead of at the next message.
        SyncOptions(*e);
        Redraw(*e);
        return TRUE;
    }
    case EM_SETPASSWORDCHAR: {
        DWORD style = StyleOf(hwnd);
        // Stored before SyncOptions, which would fill in '*' for a missing character. A zero turns
        // the password display off.
        e->passwordChar = static_cast<char>(wParam);
        SetWindowLongPtr(hwnd, GWL_STYLE, static_cast<LONG_PTR>(wParam ? (style | ES_PASSWORD) : (style & ~static_cast<DWORD>(ES_PASSWORD))));
        SyncOptions(*e);
        // The shown characters differ now, so the rows are laid out again before the caret is
        // placed.
        Layout(*e);
        Moved(*e);
        return 0;
    }
    case EM_GETPASSWORDCHAR:
        return IsPassword(*e) ? static_cast<unsigned char>(e->passwordChar) : 0;
    case EM_SETMARGINS:
        if (wParam & EC_LEFTMARGIN)
            e->leftMargin = LOWORD(lParam) == EC_USEFONTINFO ? kDefaultMargin : LOWORD(lParam);
        if (wParam & EC_RIGHTMARGIN)
            e->rightMargin = HIWORD(lParam) == EC_USEFONTINFO ? kDefaultMargin : HIWORD(lParam);
        Layout(*e);
        Moved(*e);
        return 0;
    case EM_GETMARGINS:
        return static_cast<LRESULT>(MAKELONG(static_cast<WORD>(e->leftMargin), static_cast<WORD>(e->rightMargin)));
    case EM_GETRECT:
        if (lParam)
            *reinterpret_cast<RECT*>(lParam) = FormatRect(*e);
        return 0;
    case EM_SETTABSTOPS:
        return TRUE;
    case EM_POSFROMCHAR: {
        Measure m(*e);
        POINT p = PosPoint(*e, m.dc(), std::min(static_cast<size_t>(wParam), Text(*e).size()));
        return static_cast<LRESULT>(MAKELONG(static_cast<WORD>(p.x), static_cast<WORD>(p.y)));
    }
    case EM_CHARFROMPOS: {
        size_t pos = HitTest(*e, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        // Position in the low word and row in the high word, each cut to 16 bits.
        return static_cast<LRESULT>(MAKELONG(static_cast<WORD>(pos), static_cast<WORD>(RowOf(*e, pos))));
    }
    default:
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

} // namespace

void RegisterEditClass()
{
    WNDCLASS wc;
    // Without CS_DBLCLKS no WM_LBUTTONDBLCLK would arrive and the word selection would never run.
    wc.style = CS_DBLCLKS | CS_GLOBALCLASS;
    wc.lpfnWndProc = EditProc;
    // Room for the one pointer StateOf reads at offset 0.
    wc.cbWndExtra = sizeof(LONG_PTR);
    wc.hCursor = LoadCursor(nullptr, IDC_IBEAM);
    wc.lpszClassName = "EDIT";
    RegisterClass(&wc);
}

} // namespace vt::win32
