// edit_model.h: the text, selection and modify flag of an EDIT control, and the edits the
// control's messages make (typing, Return, Backspace, Delete, caret keys, replace-selection,
// cut, copy and paste). The window class draws it and routes its messages here.
//
// Line breaks of a multi-line edit are "\r\n". A limit of 0 or less means no limit; an edit
// that would pass the limit is cut to what fits (and does nothing when nothing fits). Every
// operation that changes the text calls the change notice once (EN_CHANGE), setting the whole
// text included. Typing, Return, Backspace, Delete, cut, paste and replace-selection set the
// modify flag; setting the whole text clears it. A read-only edit refuses every change but
// setting the whole text; a password edit refuses to copy or cut.
#pragma once

#include <functional>
#include <string>

namespace vt::win32 {

class EditModel {
public:
    struct Options {
        bool multiLine = false;
        bool readOnly = false;
        bool password = false;
    };

    EditModel() = default;
    explicit EditModel(Options options) : m_options(options) {}

    void SetOptions(Options options) { m_options = options; }
    const Options& GetOptions() const { return m_options; }
    void SetChangeNotice(std::function<void()> notice) { m_notice = std::move(notice); }

    const std::string& Text() const { return m_text; }
    // WM_SETTEXT: the whole text (cut to the limit), caret at 0, modify flag cleared.
    void SetText(const std::string& text);

    int Limit() const { return m_limit; }
    void SetLimit(int limit) { m_limit = limit; }

    bool Modified() const { return m_modified; }
    void SetModified(bool modified) { m_modified = modified; }

    // EM_SETSEL: start -1 removes the selection (caret stays); end -1 means the end of the text.
    void SetSel(int start, int end);
    // EM_GETSEL: the selection, start <= end.
    void GetSel(int& start, int& end) const;
    int Caret() const { return static_cast<int>(m_caret); }
    std::string SelectedText() const;

    // EM_REPLACESEL: puts text where the selection is; the caret ends after it.
    bool ReplaceSel(const std::string& text);
    // WM_CHAR: a printable character replaces the selection; '\r' inserts a line break in a
    // multi-line edit only; '\b' deletes the selection or the character before the caret.
    bool Char(char c);
    // Caret and delete keys (the VK_ codes of LEFT, RIGHT, HOME, END, UP, DOWN, DELETE);
    // with shift the selection grows from its anchor. True when the key was one of them.
    bool KeyDown(unsigned vk, bool shift);

    bool Copy() const;
    bool Cut();
    bool Paste();

private:
    bool Replace(size_t from, size_t to, std::string text, bool markModified);
    size_t LineStart(size_t pos) const;
    size_t LineEnd(size_t pos) const;
    void MoveCaret(size_t pos, bool shift);

    Options m_options;
    std::string m_text;
    size_t m_anchor = 0, m_caret = 0;
    int m_limit = 0;
    bool m_modified = false;
    std::function<void()> m_notice;
};

} // namespace vt::win32
