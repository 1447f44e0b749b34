// CRGuiTabSet.cpp: tab layout, selection by click and the drawing order (selected on top).
#include "widgets/CRGuiTabSet.h"

#include "widgets/CRGuiCont.h"
#include "widgets/CRGuiMsHndlr.h"
#include "widgets/CRGuiRoot.h"

// Lays out, draws and switches a row of tabs whose records it owns and frees here. CalcSize sets
// the extents that GetTabRect turns into root coordinates for hit testing. A press records the tab
// in m_pressed and installs a button handler; the selection changes only when that handler reports
// RGC_BTNUP, and RGC_BTNCANCEL drops the press.
CRGuiTabSet::~CRGuiTabSet()
{
    for (int i = 0; i < m_tabs.GetSize(); ++i)
        delete m_tabs[i];
    m_tabs.RemoveAll();
}

void CRGuiTabSet::AddTab(int nCmd, const char* caption)
{
    CRGuiTabInfo* tab = new CRGuiTabInfo;
    tab->command = nCmd;
    tab->caption = caption;
    m_tabs.Add(tab);
}

void CRGuiTabSet::GetTabColors(int i, COLORREF* outline, COLORREF* fill, COLORREF* text, COLORREF* band) const
{
    const BOOL enabled = i >= 0 && i < m_tabs.GetSize() && m_tabs[i]->enabled;
    *outline = m_outlineColor;
    *fill = i == m_selected ? m_selectedFill : m_unselectedFill;
    *text = enabled ? m_textColor : m_disabledTextColor;
    *band = m_bandColor;
}

void CRGuiTabSet::GetTabRect(int i, RECT* out) const
{
    ::SetRect(out, m_x + m_tabs[i]->left, m_y, m_x + m_tabs[i]->right, m_y + m_cy);
}

void CRGuiTabSet::CalcSize(int, int cy)
{
    // Height 24 and inset 4 give a slant of 10; a caption 30 wide with gap 4 then makes a tab of
    // 30 + 8 + 20 = 58.
    const int slant = (cy - m_inset) / 2;
    const int gap = Metric(RGM_GAP);
    int x = 0;
    for (int i = 0; i < m_tabs.GetSize(); ++i) {
        SIZE size = {0, 0};
        if (m_root)
            m_root->GetTextExtent(&size, m_tabs[i]->caption, this);
        m_tabs[i]->left = x;
        x += size.cx + 2 * gap + 2 * slant;
        m_tabs[i]->right = x;
    }
    m_cx = x;
    m_cy = cy;
}

void CRGuiTabSet::Draw(const RECT*)
{
    if (!m_root)
        return;
    for (int i = 0; i < m_tabs.GetSize(); ++i)
        if (i != m_selected)
            m_root->DrawTab(this, i);
    // The range check matters because m_selected starts at -1, meaning no tab.
    if (m_selected >= 0 && m_selected < m_tabs.GetSize())
        m_root->DrawTab(this, m_selected);
}

BOOL CRGuiTabSet::OnMouse(int event, UINT flags, int x, int y)
{
    if (event == RGM_LDOWN && m_root) {
        POINT p = {x, y};
        for (int i = 0; i < m_tabs.GetSize(); ++i) {
            RECT r;
            GetTabRect(i, &r);
            // Tabs share edges, but PtInRect excludes the right one, so a point on the border
            // belongs to the later tab.
            if (m_tabs[i]->enabled && ::PtInRect(&r, p)) {
                // The button command is handled without an index, so the tab must be remembered
                // here.
                m_pressed = i;
                m_root->SetMouseHandler(new CRGuiMsHndlrBtn(this, &r));
                return TRUE;
            }
        }
    }
    return CRGui::OnMouse(event, flags, x, y);
}

BOOL CRGuiTabSet::OnCommand(int code, INT_PTR arg, INT_PTR data)
{
    switch (code) {
    case RGC_BTNUP:
        // Releasing on the selected tab sends no command, and without a parent the selection stays
        // as it was.
        if (m_pressed >= 0 && m_pressed < m_tabs.GetSize() && m_parent && m_pressed != m_selected) {
            // Set before the parent is called, so the parent already sees the new selection.
            m_selected = m_pressed;
            static_cast<CRGui*>(m_parent)->OnCommand(RGC_COMMAND, m_tabs[m_selected]->command, 0);
        }
        m_pressed = -1;
        Invalidate();
        return TRUE;
    case RGC_BTNCANCEL:
        m_pressed = -1;
        return TRUE;
    default:
        return CRGui::OnCommand(code, arg, data);
    }
}
