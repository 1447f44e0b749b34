// CRGuiRootDrop.cpp: the drop-down list window and the owning root's list operations. The list
// goes below the owner when it fits above the work area's bottom (or fits neither way), else
// above; every choice or cancellation is only posted to the owning root as RGC_DROPSELECT.
#include "widgets/CRGuiRootDrop.h"

#include "widgets/CRGuiMsHndlr.h"
#include "widgets/CRGuiVScroll.h"

#include "platform/win32/sysparams.h"

// The owning root's operations.

void CRGuiRoot::BeginDropList()
{
    // The list object is made once and reused: later calls only empty it, so its window and scroll
    // model survive from one drop to the next.
    if (!m_dropList)
        m_dropList = new CRGuiRootDrop(this);
    else
        m_dropList->DeleteItems();
}

void CRGuiRoot::AddDropItem(const char* text, BOOL selectable, int indent, const char* text2)
{
    if (!m_dropList)
        BeginDropList();
    // The list owns the item from here on; DeleteItems frees it. Null texts become empty strings.
    CRGuiDropItem* item = new CRGuiDropItem;
    item->text = text ? text : "";
    item->selectable = selectable;
    item->indent = indent;
    item->text2 = text2 ? text2 : "";
    m_dropList->m_items.Add(item);
}

void CRGuiRoot::ShowDropList(CRGui* owner, int current, int maxRows, BOOL activate)
{
    if (!m_dropList)
        BeginDropList();
    m_dropList->Show(owner, current, maxRows, activate);
}

void CRGuiRoot::CloseDropList()
{
    if (m_dropList)
        m_dropList->Close();
}

// Non-null only between a successful Show and the next Close, so callers also use it as the test
// for an open list.
CRGui* CRGuiRoot::GetDropOwner() const
{
    return m_dropList ? m_dropList->m_owner : nullptr;
}

BOOL CRGuiRoot::ForwardKeyToDrop(UINT vk)
{
    return GetDropOwner() ? m_dropList->HandleKey(vk) : FALSE;
}

// The list window.

CRGuiRootDrop::CRGuiRootDrop(CRGuiRoot* ownerRoot) : m_ownerRoot(ownerRoot) {}

// Clearing m_owner first keeps OnKillFocus from posting a cancellation while the window is being
// destroyed.
CRGuiRootDrop::~CRGuiRootDrop()
{
    m_owner = nullptr;
    if (m_hWnd)
        CWnd::DestroyWindow();
    DeleteItems();
    delete m_scroll;
}

void CRGuiRootDrop::DeleteItems()
{
    for (INT_PTR i = 0; i < m_items.GetSize(); ++i)
        delete m_items[i];
    m_items.RemoveAll();
}

void CRGuiRootDrop::Show(CRGui* owner, int current, int maxRows, BOOL activate)
{
    if (!owner)
        return;
    // The window is created on the first Show and kept hidden afterwards. If creation fails,
    // m_owner is not yet set, so the list still counts as closed.
    if (!m_hWnd) {
        LPCTSTR cls = AfxRegisterWndClass(CS_OWNDC | CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW);
        if (!CWnd::CreateEx(0, cls, "", WS_POPUP, 0, 0, 0, 0, m_ownerRoot->m_hWnd, nullptr))
            return;
    }
    // Only the lower end is limited here. An index past the last item is kept, and HandleKey and
    // EnsureCurrentVisible cope with it.
    m_current = current < 0 ? 0 : current;
    m_maxRows = maxRows > 0 ? maxRows : 1;
    m_owner = owner;
    const int n = ItemCount();
    // With 8 items and maxRows 6 the list shows 6 rows and a bar; with 4 items it shows 4 rows, no
    // bar, and starts at item 0.
    if (n > m_maxRows) {
        m_rows = m_maxRows;
        m_barShown = TRUE;
        if (!m_scroll)
            m_scroll = new CRGuiVScroll(this);
        m_scroll->Set(n, m_rows, m_first, 1);
    } else {
        m_rows = n;
        m_barShown = FALSE;
        m_first = 0;
    }
    RECT r;
    owner->GetRect(&r);
    // An unframed owner is widened by the frame sizes, so the list lines up with it as it would
    // with a framed one.
    if (!(owner->GetDrawState() & RGS_FRAMED))
        ::InflateRect(&r, m_ownerRoot->m_metrics[RGM_FRAMEWIDTH], m_ownerRoot->m_metrics[RGM_FRAMEHEIGHT]);
    const int fh = m_metrics[RGM_FRAMEHEIGHT];
    const int width = r.right - r.left;
    // Each row is a text line plus a one-pixel separator, and only one frame edge is counted
    // because Draw pushes the edge facing the owner out of the window. With text height 15, frame
    // height 2 and 6 rows: 6 * 16 + 2 = 98.
    const int height = m_rows * (m_metrics[RGM_TEXTHEIGHT] + 1) + fh;
    if (m_ownerRoot->m_hWnd)
        m_ownerRoot->ClientToScreen(&r);
    RECT work = {0, 0, 0, 0};
    ::SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
    // For example, with an owner from y 980 to 1000, frame height 2, list height 98 and a work
    // area from 0 to 1040, below would end at 1096 and above starts at 880, so the list goes
    // above.
    const BOOL fitsBelow = r.bottom - fh + height <= work.bottom;
    const BOOL fitsAbove = r.top - fh - height >= work.top;
    int top;
    if (fitsBelow || !fitsAbove) {
        top = r.bottom - fh;
        m_above = FALSE;
    } else {
        top = r.top - fh - height;
        m_above = TRUE;
    }
    ::SetWindowPos(m_hWnd, HWND_TOPMOST, r.left, top, width, height,
                   SWP_SHOWWINDOW | (activate ? 0u : static_cast<UINT>(SWP_NOACTIVATE)));
    // A list shown again may still count as the active window: give it the keys explicitly.
    if (activate && ::GetFocus() != m_hWnd)
        ::SetFocus(m_hWnd);
    // The layout needs the new window size, and m_first may be left over from an earlier list, so
    // it is brought into range before the repaint.
    RecalcLayout();
    EnsureCurrentVisible();
    InvalidateArea(nullptr);
}

// Hides the window without destroying it. The null owner is what marks the list as closed for
// GetDropOwner and for the key and focus handlers.
void CRGuiRootDrop::Close()
{
    if (m_hWnd)
        ::ShowWindow(m_hWnd, SW_HIDE);
    DeleteItems();
    m_owner = nullptr;
}

void CRGuiRootDrop::EnsureCurrentVisible()
{
    if (!m_barShown || !m_scroll || m_current < 0)
        return;
    // Scrolls by the least amount. With 6 rows from item 0, moving to item 7 gives m_first 2, so
    // items 2 to 7 show.
    if (m_current < m_first)
        m_first = m_current;
    else if (m_current >= m_first + m_rows)
        m_first = m_current - m_rows + 1;
    // Needed when m_current lies past the last item; the order of the two limits makes 0 win if
    // there are fewer items than rows.
    if (m_first > ItemCount() - m_rows)
        m_first = ItemCount() - m_rows;
    if (m_first < 0)
        m_first = 0;
    m_scroll->m_pos = m_first;
}

// Posting lets the calling key, mouse or focus handler finish before the owning root acts on the
// choice.
void CRGuiRootDrop::PostSelect(int index)
{
    m_ownerRoot->PostCommand(RGC_DROPSELECT, index);
}

BOOL CRGuiRootDrop::HandleKey(UINT vk)
{
    // Tab walks the list like the Down key, and Shift+Tab like the Up key.
    if (vk == VK_TAB)
        vk = ::GetKeyState(VK_SHIFT) < 0 ? VK_UP : VK_DOWN;
    const int n = ItemCount();
    switch (vk) {
    case VK_RETURN:
        // Nothing is chosen from an empty list or past its items.
        if (m_current >= 0 && m_current < n && m_items[m_current]->selectable)
            PostSelect(m_current);
        // Return is taken even if nothing was chosen, so it does not go on to the owner widget. Up
        // and Down at the ends of the list behave the same way.
        return TRUE;
    case VK_ESCAPE:
        PostSelect(-1);
        return TRUE;
    case VK_UP:
        if (m_current > 0) {
            // A current index past the end first lands on the last item: with 4 items, index 9
            // becomes 3, not 8.
            m_current = m_current >= n ? n - 1 : m_current - 1;
            EnsureCurrentVisible();
            InvalidateArea(nullptr);
        }
        return TRUE;
    case VK_DOWN:
        if (m_current < n - 1) {
            ++m_current;
            EnsureCurrentVisible();
            InvalidateArea(nullptr);
        }
        return TRUE;
    default:
        return FALSE;
    }
}

void CRGuiRootDrop::Draw(const RECT*)
{
    const int th = m_metrics[RGM_TEXTHEIGHT], fh = m_metrics[RGM_FRAMEHEIGHT];
    RECT rc = {0, 0, 0, 0};
    ::GetClientRect(m_hWnd, &rc);
    // Moves the frame edge that faces the owner outside the client area, where it is clipped, so
    // the list seems to grow out of the field.
    if (m_above)
        rc.bottom += fh;
    else
        rc.top -= fh;
    DrawWidgetFrame(&rc, RGS_FRAMED);
    if (m_barShown && m_scroll) {
        // Kept as a member because OnMouse hit-tests against it and OnCommand repaints it alone.
        m_barRect = {rc.right - m_metrics[RGM_SCROLLWIDTH], rc.top, rc.right, rc.bottom};
        m_scroll->m_active = TRUE;
        m_scroll->Draw(&m_barRect, 0);
        rc.right = m_barRect.left;
    }
    const int n = ItemCount(), gap = m_metrics[RGM_GAP];
    int y = rc.top;
    for (int i = 0; i < m_rows; ++i) {
        const int item = m_first + i;
        // Can happen after Close, which deletes the items but leaves m_rows as it was.
        if (item >= n)
            break;
        const CRGuiDropItem* it = m_items[item];
        // The separator lies on the owner's side of each row: above the text in a list that drops
        // down, below it in one that opens upwards.
        if (!m_above) {
            DrawLine(rc.left, y, rc.right, y);
            ++y;
        }
        const COLORREF back = m_colors[item == m_current ? RGC_CLR_FIELDFOCUS : RGC_CLR_FIELD];
        const int indent = gap + m_metrics[RGM_INDENT] * it->indent;
        RECT left = {rc.left, y, rc.left + indent, y + th};
        RECT right = {rc.right - gap, y, rc.right, y + th};
        RECT middle = {left.right, y, right.left, y + th};
        // Only the indent and the right margin are filled here; the middle gets its background
        // from DrawText.
        FillRect(&left, back);
        FillRect(&right, back);
        CRGuiRoot::DrawText(&middle, 0, 0, m_colors[it->selectable ? RGC_CLR_TEXT : RGC_CLR_TEXTRO], back, it->text,
                            FALSE);
        y += th;
        if (m_above) {
            DrawLine(rc.left, y, rc.right, y);
            ++y;
        }
    }
    if (y < rc.bottom) {
        RECT rest = {rc.left, y, rc.right, rc.bottom};
        FillFieldRect(&rest);
    }
}

BOOL CRGuiRootDrop::OnCommand(int code, INT_PTR arg, INT_PTR data)
{
    if (code == RGC_SCROLLLINES && m_barShown && m_scroll) {
        INT_PTR delta = arg;
        // A line scroll moves at most one page, so no item is skipped unseen; with 6 rows a
        // request for 10 lines moves 6. Limiting before the cast also keeps the value within int.
        if (delta > m_rows)
            delta = m_rows;
        if (delta < -m_rows)
            delta = -m_rows;
        m_scroll->m_pos += static_cast<int>(delta);
        m_scroll->Clamp();
        // Continues as an ordinary scroll, so both kinds share the update of m_first below.
        code = RGC_VSCROLL;
    }
    if (code == RGC_VSCROLL && m_scroll) {
        // The position did not change, for example at either end, so repainting the bar is enough.
        if (m_scroll->m_pos == m_first) {
            InvalidateArea(&m_barRect);
        } else {
            m_first = m_scroll->m_pos;
            InvalidateArea(nullptr);
        }
        return TRUE;
    }
    return CRGuiRoot::OnCommand(code, arg, data);
}

// Moving the mouse over a row makes it current, and releasing the button over a selectable row
// chooses it. A press alone chooses nothing, so the user can still drag to another row.
BOOL CRGuiRootDrop::OnMouse(int event, UINT, int x, int y)
{
    POINT p = {x, y};
    if (m_barShown && m_scroll) {
        if (::PtInRect(&m_barRect, p)) {
            if (event != RGM_LDOWN)
                return FALSE;
            SetMouseHandler(new CRGuiMsHndlrVSB(this, &m_barRect, m_scroll, x, y));
            return TRUE;
        }
        if (x >= m_barRect.left)
            return FALSE;
    }
    if (event != RGM_LDOWN && event != RGM_MOVE && event != RGM_LUP)
        return FALSE;
    const int th = m_metrics[RGM_TEXTHEIGHT];
    // With text height 15 in a list below its owner, y 33 gives (33 - 1) / 16 = row 2. A position
    // above the window gives a negative row, which is raised to 0.
    int row = (y - (m_above ? m_metrics[RGM_FRAMEHEIGHT] : 1)) / (th + 1);
    if (row < 0)
        row = 0;
    const int item = m_first + row;
    // Below the last row, or in an empty list, there is nothing to choose.
    if (row >= m_rows || item >= ItemCount())
        return TRUE;
    if (item != m_current) {
        m_current = item;
        InvalidateArea(nullptr);
    }
    if (event == RGM_LUP && m_items[item]->selectable)
        PostSelect(item);
    return TRUE;
}

BEGIN_MESSAGE_MAP(CRGuiRootDrop, CRGuiRoot)
    ON_WM_CHAR()
    ON_WM_KEYDOWN()
    ON_WM_KILLFOCUS()
END_MESSAGE_MAP()

void CRGuiRootDrop::OnChar(UINT ch, UINT, UINT)
{
    // Tab, Return and Escape were already handled as key-downs by HandleKey, so their characters
    // are dropped.
    if (ch == 9 || ch == 13 || ch == 27)
        return;
    Default();
}

void CRGuiRootDrop::OnKeyDown(UINT vk, UINT, UINT)
{
    // The list has first call on a navigation key, then the owner widget, and only a key that both
    // decline gets the default handling.
    if (IsNavigationKey(vk)) {
        if (HandleKey(vk))
            return;
        if (m_owner && m_owner->OnKeyDown(vk))
            return;
    }
    Default();
}

void CRGuiRootDrop::OnKillFocus(CWnd* newWnd)
{
    // Losing the focus cancels an open list. After Close or during destruction m_owner is null and
    // nothing is posted.
    if (m_owner)
        PostSelect(-1);
    CWnd::OnKillFocus(newWnd);
}
