// edit_model.cpp: EDIT control editing on a byte string with an anchor and a caret.
#include "platform/win32/edit_model.h"

#include "platform/win32/clipboard.h"

#include <algorithm>
#include <cstring>

namespace vt::win32 {

namespace {
// Edits a byte string through an anchor and a caret, whose smaller and larger offsets bound the
// selection. Typing, Backspace, Delete, cut and paste end in Replace, which alone applies the
// read-only, single-line and limit rules, collapses the selection and then calls the notice;
// SetText bypasses it. Caret keys go through MoveCaret and change no text. Offsets count bytes,
// and a "\r\n" pair is stepped over or deleted as one unit.
constexpr unsigned kLeft = 0x25, kUp = 0x26, kRight = 0x27, kDown = 0x28, kHome = 0x24, kEnd = 0x23, kDelete = 0x2E;
}

void EditModel::SetText(const std::string& text)
{
    m_text = text;
    if (m_limit > 0 && m_text.size() > static_cast<size_t>(m_limit))
        m_text.resize(static_cast<size_t>(m_limit));
    m_anchor = m_caret = 0;
    m_modified = false;
    if (m_notice)
        m_notice();
}

// An end before the start is kept as given: SetSel(5, 2) puts the anchor at 5 and the caret at 2,
// and GetSel still reports 2 and 5. Offsets past the text are clamped to its size.
void EditModel::SetSel(int start, int end)
{
    const size_t size = m_text.size();
    if (start < 0) {
        m_anchor = m_caret;
        return;
    }
    size_t s = std::min(static_cast<size_t>(start), size);
    size_t e = end < 0 ? size : std::min(static_cast<size_t>(end), size);
    m_anchor = s;
    m_caret = e;
}

void EditModel::GetSel(int& start, int& end) const
{
    start = static_cast<int>(std::min(m_anchor, m_caret));
    end = static_cast<int>(std::max(m_anchor, m_caret));
}

std::string EditModel::SelectedText() const
{
    size_t s = std::min(m_anchor, m_caret), e = std::max(m_anchor, m_caret);
    return m_text.substr(s, e - s);
}

// Needs from <= to <= the text size. False means the text was left alone and no notice was sent.
bool EditModel::Replace(size_t from, size_t to, std::string text, bool markModified)
{
    if (m_options.readOnly)
        return false;
    // A single-line edit takes only what precedes the first break: "one\r\ntwo" inserts "one".
    if (!m_options.multiLine) {
        size_t br = text.find_first_of("\r\n");
        if (br != std::string::npos)
            text.resize(br);
    }
    if (m_limit > 0) {
        // Bytes about to be replaced count as free: with limit 10, 8 bytes of text and 3 selected,
        // room is 10 - 5 = 5. The inner min keeps the unsigned subtraction from wrapping when
        // SetLimit was lowered below the present text, which it does not cut.
        size_t room = static_cast<size_t>(m_limit) - std::min(static_cast<size_t>(m_limit), m_text.size() - (to - from));
        if (text.size() > room) {
            text.resize(room);
            if (text.size() && text.back() == '\r')
                text.pop_back(); // never half a line break
        }
    }
    if (text.empty() && from == to)
        return false;
    m_text.replace(from, to - from, text);
    m_anchor = m_caret = from + text.size();
    if (markModified)
        m_modified = true;
    // Called last, so the notice sees the new text, caret and modify flag.
    if (m_notice)
        m_notice();
    return true;
}

bool EditModel::ReplaceSel(const std::string& text)
{
    return Replace(std::min(m_anchor, m_caret), std::max(m_anchor, m_caret), text, true);
}

bool EditModel::Char(char c)
{
    if (c == '\r' || c == '\n')
        return m_options.multiLine && ReplaceSel("\r\n");
    if (c == '\b') {
        size_t s = std::min(m_anchor, m_caret), e = std::max(m_anchor, m_caret);
        if (s == e) {
            if (s == 0)
                return false;
            s -= (s >= 2 && m_text.compare(s - 2, 2, "\r\n") == 0) ? 2 : 1;
        }
        return Replace(s, e, "", true);
    }
    // The cast matters where char is signed: bytes from 0x80 up would be negative and be refused
    // as control characters.
    if (static_cast<unsigned char>(c) < 0x20 && c != '\t')
        return false;
    return ReplaceSel(std::string(1, c));
}

// The search starts one byte before pos, so a '\n' at pos itself is not taken for the break before
// this line. In "ab\r\ncd", pos 5 finds the '\n' at 3 and gives 4.
size_t EditModel::LineStart(size_t pos) const
{
    size_t nl = pos ? m_text.rfind('\n', pos - 1) : std::string::npos;
    return nl == std::string::npos ? 0 : nl + 1;
}

size_t EditModel::LineEnd(size_t pos) const
{
    size_t cr = m_text.find("\r\n", pos);
    return cr == std::string::npos ? m_text.size() : cr;
}

void EditModel::MoveCaret(size_t pos, bool shift)
{
    m_caret = pos;
    if (!shift)
        m_anchor = pos;
}

bool EditModel::KeyDown(unsigned vk, bool shift)
{
    size_t s = std::min(m_anchor, m_caret), e = std::max(m_anchor, m_caret);
    switch (vk) {
    // Without shift, a selection collapses to its near edge and the caret takes no further step.
    case kLeft:
        if (!shift && s != e)
            MoveCaret(s, false);
        else if (m_caret > 0)
            MoveCaret(m_caret - ((m_caret >= 2 && m_text.compare(m_caret - 2, 2, "\r\n") == 0) ? 2 : 1), shift);
        return true;
    case kRight:
        if (!shift && s != e)
            MoveCaret(e, false);
        else if (m_caret < m_text.size())
            MoveCaret(m_caret + (m_text.compare(m_caret, 2, "\r\n") == 0 ? 2 : 1), shift);
        return true;
    case kHome:
        MoveCaret(m_options.multiLine ? LineStart(m_caret) : 0, shift);
        return true;
    case kEnd:
        MoveCaret(m_options.multiLine ? LineEnd(m_caret) : m_text.size(), shift);
        return true;
    case kUp:
    case kDown: {
        if (!m_options.multiLine)
            return true;
        size_t start = LineStart(m_caret), column = m_caret - start;
        if (vk == kUp) {
            if (start == 0)
                return true;
            // start - 2 is the offset of the '\r' that ends the line above, so LineStart from
            // there finds that line's first byte.
            size_t prev = LineStart(start - 2);
            MoveCaret(std::min(prev + column, LineEnd(prev)), shift);
        } else {
            size_t end = LineEnd(m_caret);
            if (end == m_text.size())
                return true;
            size_t next = end + 2;
            // The column is clamped to the shorter line: in "abcd\r\nxy", Down from 3 gives next =
            // 6 and min(6 + 3, 8) = 8. The column is not remembered, so Up from there goes to 2.
            MoveCaret(std::min(next + column, LineEnd(next)), shift);
        }
        return true;
    }
    case kDelete:
        if (s == e) {
            if (e >= m_text.size())
                return true;
            e += m_text.compare(e, 2, "\r\n") == 0 ? 2 : 1;
        }
        // The result is dropped because KeyDown reports that the key was handled, even when a
        // read-only edit refuses the deletion.
        Replace(s, e, "", true);
        return true;
    default:
        return false;
    }
}

bool EditModel::Copy() const
{
    std::string text = SelectedText();
    if (m_options.password || text.empty() || !OpenClipboard(nullptr))
        return false;
    EmptyClipboard();
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
    bool ok = false;
    if (h) {
        std::memcpy(GlobalLock(h), text.c_str(), text.size() + 1);
        GlobalUnlock(h);
        // On success the clipboard owns the block, so it is freed here only when the call fails.
        ok = SetClipboardData(CF_TEXT, h) != nullptr;
        if (!ok)
            GlobalFree(h);
    }
    CloseClipboard();
    return ok;
}

bool EditModel::Cut()
{
    // Read-only is tested before Copy so that a refused cut leaves the clipboard as it was; the
    // text is removed only after the copy succeeded.
    if (m_options.readOnly || !Copy())
        return false;
    return ReplaceSel("");
}

bool EditModel::Paste()
{
    if (!OpenClipboard(nullptr))
        return false;
    std::string text;
    if (HANDLE h = GetClipboardData(CF_TEXT)) {
        const char* p = static_cast<const char*>(GlobalLock(h));
        // The block's size bounds the scan in case it holds no NUL. The bytes are copied out
        // before CloseClipboard, since the handle still belongs to the clipboard.
        if (p)
            text.assign(p, strnlen(p, GlobalSize(h)));
        GlobalUnlock(h);
    }
    CloseClipboard();
    return !text.empty() && ReplaceSel(text);
}

} // namespace vt::win32
