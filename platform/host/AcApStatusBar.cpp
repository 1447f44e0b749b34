// AcApStatusBar.cpp: panes and their bar; text widths measured with the GDI layer.
#include "platform/host/AcApStatusBar.h"

#include <algorithm>
#include <cstring>

#include "platform/win32/gdi.h"

// Keeps an ordered list of pane pointers and the texts the panes carry, and draws nothing itself.
// Add, Remove and RemoveAll change the list and then, when bUpdate is set, call Update, which only
// counts its calls. The frame's OnPaint reads the panes back by index when it next paints.
BOOL AcStatusBarItem::SetToolTipText(const char* text)
{
    m_tooltip = text ? text : "";
    return TRUE;
}

BOOL AcPane::SetText(const char* text)
{
    m_text = text ? text : "";
    return TRUE;
}

int AcApStatusBar::Add(AcPane* pane, BOOL bUpdate)
{
    if (!pane || std::find(m_panes.begin(), m_panes.end(), pane) != m_panes.end()) return -1;
    m_panes.push_back(pane);
    if (bUpdate) Update();
    return static_cast<int>(m_panes.size()) - 1;
}

BOOL AcApStatusBar::Remove(AcPane* pane, BOOL bUpdate)
{
    auto it = std::find(m_panes.begin(), m_panes.end(), pane);
    if (it == m_panes.end()) return FALSE;
    // Later panes move down one index, so an index from Add holds only until an earlier pane is
    // removed.
    m_panes.erase(it);
    if (bUpdate) Update();
    return TRUE;
}

BOOL AcApStatusBar::RemoveAll(BOOL bUpdate)
{
    m_panes.clear();
    if (bUpdate) Update();
    return TRUE;
}

AcPane* AcApStatusBar::GetPane(int nIndex) const
{
    return nIndex >= 0 && nIndex < GetPaneCount() ? m_panes[static_cast<size_t>(nIndex)] : nullptr;
}

BOOL AcApStatusBar::Update()
{
    ++m_updates;
    return TRUE;
}

int AcApStatusBar::GetTextWidth(const char* text) const
{
    if (!text) return 0;
    HDC dc = CreateCompatibleDC(nullptr);
    if (!dc) return 0;
    HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SIZE size{0, 0};
    GetTextExtentPoint32(dc, text, static_cast<int>(std::strlen(text)), &size);
    // The DC gets its first font back before it is deleted; the GUI font is a stock object and
    // needs no DeleteObject.
    SelectObject(dc, old);
    DeleteDC(dc);
    return size.cx;
}
