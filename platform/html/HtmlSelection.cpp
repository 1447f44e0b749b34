// HtmlSelection.cpp: runs of page text, hit marks, the selection and its text.
#include "platform/html/HtmlSelection.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace vt::html {

// Marks name runs by index, so the selection is dropped together with the runs; a mark kept here
// would point into whatever runs are added next.
void HtmlSelection::Clear()
{
    m_runs.clear();
    m_byCorner.clear();
    Unselect();
}

void HtmlSelection::AddRun(TextRun run)
{
    // The map stores the index the run is about to get, so this has to come before the push_back.
    // emplace keeps an existing entry, so of two runs with the same corner RunAt finds the first.
    m_byCorner.emplace(std::make_pair(run.x, run.y), static_cast<int>(m_runs.size()));
    m_runs.push_back(std::move(run));
}

int HtmlSelection::RunAt(int x, int y) const
{
    auto it = m_byCorner.find(std::make_pair(x, y));
    return it == m_byCorner.end() ? -1 : it->second;
}

TextMark HtmlSelection::Hit(int x, int y, const Measure& measure) const
{
    TextMark best;
    long long bestScore = LLONG_MAX;
    for (size_t i = 0; i < m_runs.size(); ++i) {
        const TextRun& r = m_runs[i];
        // Zero inside the run, whose bottom edge is exclusive: with y 100 and height 20, 119 gives
        // 0 and 120 gives 1.
        const long long dy = y < r.y ? r.y - y : (y >= r.y + r.height ? y - (r.y + r.height) + 1 : 0);
        const long long dx = x < r.x ? r.x - x : (x >= r.x + r.width ? x - (r.x + r.width) + 1 : 0);
        // Another line weighs far more than a distance along one.
        const long long score = dy * 1000000 + dx;
        // Strictly less, so on a tie the run added first wins.
        if (score < bestScore) {
            bestScore = score;
            best.run = static_cast<int>(i);
        }
    }
    if (best.run < 0)
        return best;
    const TextRun& r = m_runs[static_cast<size_t>(best.run)];
    if (x <= r.x) {
        best.offset = 0;
        return best;
    }
    if (x >= r.x + r.width) {
        best.offset = r.text.size();
        return best;
    }
    // The character boundary nearest to x (boundaries fall before UTF-8 lead bytes).
    int bestDistance = INT_MAX;
    // The end of the text is a candidate too, hence <=, and the byte there is not read. Each
    // boundary is measured as a prefix from the run's start.
    for (size_t at = 0; at <= r.text.size(); ++at) {
        if (at < r.text.size() && (static_cast<unsigned char>(r.text[at]) & 0xC0) == 0x80)
            continue;
        const int distance = std::abs(r.x + measure(r, at) - x);
        if (distance < bestDistance) {
            bestDistance = distance;
            best.offset = at;
        }
    }
    return best;
}

void HtmlSelection::Select(TextMark anchor, TextMark focus)
{
    m_anchor = anchor;
    m_focus = focus;
}

bool HtmlSelection::SelectedPart(int run, size_t* from, size_t* to) const
{
    if (Empty() || run < 0 || static_cast<size_t>(run) >= m_runs.size())
        return false;
    // The focus may lie before the anchor after a backward drag, so the marks are put in order
    // first.
    const TextMark start = std::min(m_anchor, m_focus), end = std::max(m_anchor, m_focus);
    if (run < start.run || run > end.run)
        return false;
    const size_t size = m_runs[static_cast<size_t>(run)].text.size();
    *from = run == start.run ? std::min(start.offset, size) : 0;
    *to = run == end.run ? std::min(end.offset, size) : size;
    // False for an end run that is only touched: from (2, 3) to (4, 0), run 4 yields 0 to 0.
    return *from < *to;
}

std::string HtmlSelection::SelectedText() const
{
    std::string out;
    if (Empty())
        return out;
    const TextMark start = std::min(m_anchor, m_focus), end = std::max(m_anchor, m_focus);
    const TextRun* previous = nullptr;
    for (int i = start.run; i <= end.run && static_cast<size_t>(i) < m_runs.size(); ++i) {
        const TextRun& r = m_runs[static_cast<size_t>(i)];
        size_t from, to;
        if (!SelectedPart(i, &from, &to))
            continue;
        // After a run at y 100 of height 20, one at y 110 starts a new line; runs that touch on a
        // line are joined without a space.
        if (previous) {
            // A run starting below the middle of the one before, or left of it, is a new line.
            if (r.y >= previous->y + previous->height / 2 || r.x < previous->x)
                out += '\n';
            else if (r.x > previous->x + previous->width)
                out += ' ';
        }
        out.append(r.text, from, to - from);
        previous = &r;
    }
    return out;
}

} // namespace vt::html
