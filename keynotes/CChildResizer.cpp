// CChildResizer.cpp: fits child windows to their parent's new size by their anchors.
#include "keynotes/CChildResizer.h"

namespace {

// One axis: the near and far edges at attach time, the parent's scale and growth on that axis.
void Place(UINT flags, long nearAt, long farAt, double scale, long growth, long& nearOut, long& farOut)
{
    double n, f;
    if (flags & CChildResizer::kKeepNear)
        n = nearAt;
    else if ((flags & CChildResizer::kKeepSize) && (flags & CChildResizer::kFollowFar))
        n = nearAt + growth;
    else
        n = nearAt * scale;
    if (flags & CChildResizer::kFollowFar)
        f = farAt + growth;
    else if (flags & CChildResizer::kKeepSize)
        f = n + (farAt - nearAt);
    else
        f = farAt * scale;
    nearOut = static_cast<long>(n);
    farOut = static_cast<long>(f);
}

} // namespace

void CChildResizer::Attach(CWnd* parent)
{
    m_entries.clear();
    m_parent = parent ? parent->m_hWnd : nullptr;
    if (!m_parent || !::IsWindow(m_parent)) {
        m_parent = nullptr;
        return;
    }
    ::GetWindowRect(m_parent, &m_parentRect);
    for (HWND child = ::GetTopWindow(m_parent); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        Entry e{child, {}, 0, 0};
        ::GetWindowRect(child, &e.rect);
        ::MapWindowPoints(nullptr, m_parent, reinterpret_cast<POINT*>(&e.rect), 2);
        m_entries.push_back(e);
    }
}

BOOL CChildResizer::SetAnchors(int id, UINT horizontal, UINT vertical)
{
    for (Entry& e : m_entries)
        if (::IsWindow(e.child) && ::GetDlgCtrlID(e.child) == id) {
            e.horizontal = horizontal;
            e.vertical = vertical;
            return TRUE;
        }
    return FALSE;
}

void CChildResizer::Resize()
{
    if (!m_parent || !::IsWindow(m_parent)) return;
    RECT now;
    ::GetWindowRect(m_parent, &now);
    const long w0 = m_parentRect.right - m_parentRect.left, h0 = m_parentRect.bottom - m_parentRect.top;
    const long w = now.right - now.left, h = now.bottom - now.top;
    // A parent that had no width or height when attached scales nothing on that axis.
    const double sx = w0 > 0 ? static_cast<double>(w) / w0 : 1.0;
    const double sy = h0 > 0 ? static_cast<double>(h) / h0 : 1.0;
    for (const Entry& e : m_entries) {
        if (!::IsWindow(e.child)) continue;
        long left, right, top, bottom;
        Place(e.horizontal, e.rect.left, e.rect.right, sx, w - w0, left, right);
        Place(e.vertical, e.rect.top, e.rect.bottom, sy, h - h0, top, bottom);
        ::MoveWindow(e.child, left, top, right - left, bottom - top, TRUE);
    }
}
