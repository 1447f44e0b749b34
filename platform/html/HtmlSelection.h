// HtmlSelection.h: the text of a laid-out page as runs (what one draw call writes: a word in
// its font at its place on the page, in page coordinates), a selection between two marks in
// it, and the selected text as a reader would copy it: words of a line joined by a space,
// lines by a line break. Internal to platform/html; measuring is the caller's.
#pragma once

#include "platform/win32/handles.h"
#include "platform/win32/types.h"

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace vt::html {

struct TextRun {
    std::string text; // UTF-8
    HFONT font = nullptr;
    int x = 0, y = 0, width = 0, height = 0;
};

// A place in the text: before byte `offset` of run `run` (-1: nowhere).
struct TextMark {
    int run = -1;
    size_t offset = 0;
    bool operator<(const TextMark& o) const { return run != o.run ? run < o.run : offset < o.offset; }
    bool operator==(const TextMark& o) const { return run == o.run && offset == o.offset; }
};

class HtmlSelection {
public:
    // The width of the first `bytes` bytes of a run's text in its font.
    using Measure = std::function<int(const TextRun& run, size_t bytes)>;

    // Forgets the runs and the selection.
    void Clear();
    void AddRun(TextRun run);
    const std::vector<TextRun>& Runs() const { return m_runs; }
    // The run drawn with its top-left corner at (x, y), or -1.
    int RunAt(int x, int y) const;

    // The mark nearest the page point: in the run under it, else in the nearest run (lines
    // first, then sideways), at the character boundary nearest to x.
    TextMark Hit(int x, int y, const Measure& measure) const;

    void Select(TextMark anchor, TextMark focus);
    void Unselect() { m_anchor = m_focus = TextMark{}; }
    bool Empty() const { return m_anchor.run < 0 || m_anchor == m_focus; }
    // The selected bytes [*from, *to) of run `run`; false when none of it is selected.
    bool SelectedPart(int run, size_t* from, size_t* to) const;
    std::string SelectedText() const;

private:
    std::vector<TextRun> m_runs;
    std::map<std::pair<int, int>, int> m_byCorner;
    TextMark m_anchor, m_focus;
};

} // namespace vt::html
