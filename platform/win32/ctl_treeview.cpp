// ctl_treeview.cpp: the SysTreeView32: its messages, its items over the TreeModel, its notices
// to the parent and its mouse and keyboard input.
#include "platform/win32/ctl_treeview.h"

#include "platform/win32/ctl_treeview_impl.h"
#include "platform/win32/list_model.h"
#include "platform/win32/sysparams.h"
#include "platform/win32/window.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace vt::win32::detail {

namespace {

// Keys and scroll codes this control reads that the window layer does not name.
constexpr UINT kVkMultiply = 0x6A, kVkAdd = 0x6B, kVkSubtract = 0x6D;
// These are the standard SB_ codes that arrive in the low word of WM_VSCROLL; OnVScroll acts on
// them, and OnScrollBarPress passes it the line and page codes.
constexpr int kSbLineUp = 0, kSbLineDown = 1, kSbPageUp = 2, kSbPageDown = 3, kSbThumbPosition = 4,
              kSbThumbTrack = 5, kSbTop = 6, kSbBottom = 7;
// The states TVM_SETITEM may change and the model does not own.
constexpr UINT kExtraStates = TVIS_CUT | TVIS_BOLD | TVIS_EXPANDEDONCE | TVIS_OVERLAYMASK | TVIS_STATEIMAGEMASK;
// A gap of exactly 1000 ms between two letters still extends the search in OnChar; 1001 ms starts
// a new one.
constexpr uint64_t kSearchPauseMs = 1000;

// Null and TVI_ROOT both stand for the root, so Delete(nullptr) empties the whole tree instead of
// failing.
bool IsRootHandle(HTREEITEM item) { return !item || item == TVI_ROOT; }

} // namespace

// The bold font is the one GDI object released here. The font and the image lists were handed in
// by messages and are left to their owner.
TreeView::~TreeView()
{
    if (m_bold)
        DeleteObject(m_bold);
}

// ---- notices --------------------------------------------------------------------------------

LRESULT TreeView::Notify(UINT code, NMHDR* header)
{
    // Sends the notice synchronously and returns the parent's answer, or 0 without a parent, which
    // callers take as consent. The handler may change or delete items before this returns, so
    // callers look their items up again afterwards. `header` must be the first member of any
    // larger notice struct, because the parent casts the pointer back to that struct.
    HWND parent = GetParent(m_hwnd);
    if (!parent || !IsWindow(parent))
        return 0;
    header->hwndFrom = m_hwnd;
    header->idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(m_hwnd));
    header->code = code;
    return SendMessage(parent, WM_NOTIFY, header->idFrom, reinterpret_cast<LPARAM>(header));
}

LRESULT TreeView::NotifySimple(UINT code)
{
    NMHDR header;
    return Notify(code, &header);
}

// An unknown or null handle leaves `out` zeroed with an empty mask, so notices with only an old or
// only a new item can pass null for the other. The text is not filled in.
void TreeView::FillNoticeItem(TVITEM& out, HTREEITEM item) const
{
    out = TVITEM{};
    const TreeModel::Item* it = m_model.Get(item);
    if (!it)
        return;
    out.mask = TVIF_HANDLE | TVIF_STATE | TVIF_PARAM;
    out.hItem = item;
    out.state = State(item);
    out.stateMask = 0xFFFF;
    out.lParam = it->data;
}

// `drag` is given a real point by the drag notices in OnMouseMove. The answer is whatever the
// parent returned, and for the -ING notices a nonzero one refuses the change.
LRESULT TreeView::NotifyTree(UINT code, UINT action, HTREEITEM oldItem, HTREEITEM newItem, POINT drag)
{
    NMTREEVIEW nm;
    nm.action = action;
    FillNoticeItem(nm.itemOld, oldItem);
    FillNoticeItem(nm.itemNew, newItem);
    nm.ptDrag = drag;
    return Notify(code, &nm.hdr);
}

// ---- items ----------------------------------------------------------------------------------

UINT TreeView::State(HTREEITEM item) const
{
    // The state is put together on each call from three places: the bits kept in m_extra, the
    // model's expansion, caret and drop target, and the control's focus flag. Nothing stores the
    // combined value, so it can't fall out of step.
    const TreeModel::Item* it = m_model.Get(item);
    if (!it)
        return 0;
    UINT state = 0;
    auto extra = m_extra.find(item);
    // The mask keeps bits the model owns, such as TVIS_SELECTED, from being taken from m_extra.
    if (extra != m_extra.end())
        state = extra->second.state & kExtraStates;
    if (it->expanded)
        state |= TVIS_EXPANDED;
    if (m_model.Selection() == item) {
        state |= TVIS_SELECTED;
        if (m_focus)
            state |= TVIS_FOCUSED;
    }
    if (m_model.DropHighlight() == item)
        state |= TVIS_DROPHILITED;
    return state;
}

// A stored child count other than -2 overrides the real children. This lets an owner give an empty
// item a button and add its children when TVN_ITEMEXPANDING arrives; a stored 0 hides the button
// even when there are children.
bool TreeView::HasButton(HTREEITEM item) const
{
    const TreeModel::Item* it = m_model.Get(item);
    if (!it)
        return false;
    auto extra = m_extra.find(item);
    if (extra != m_extra.end() && extra->second.children != -2)
        return extra->second.children != 0;
    return !it->children.empty();
}

HTREEITEM TreeView::Insert(const TVINSERTSTRUCT* is)
{
    if (!is)
        return nullptr;
    const TVITEM& in = is->item;
    std::string text;
    // The callback marker is the pointer value -1 and must not be read as a string; such an item
    // gets empty text.
    if ((in.mask & TVIF_TEXT) && in.pszText && in.pszText != LPSTR_TEXTCALLBACK)
        text = in.pszText;
    HTREEITEM parent = IsRootHandle(is->hParent) ? TVI_ROOT : is->hParent;
    // A null insert position means the end of the parent's children.
    HTREEITEM after = is->hInsertAfter ? is->hInsertAfter : TVI_LAST;
    HTREEITEM item = m_model.Insert(text, (in.mask & TVIF_IMAGE) ? in.iImage : 0,
                                    (in.mask & TVIF_SELECTEDIMAGE) ? in.iSelectedImage : 0, parent, after,
                                    (in.mask & TVIF_PARAM) ? in.lParam : 0);
    if (!item)
        return nullptr;
    // The entry is made even when no state or child count is given; Delete erases it again with
    // the item.
    Extra& extra = m_extra[item];
    if (in.mask & TVIF_STATE) {
        // A bit counts only if it is set in both `state` and `stateMask`. TVIS_EXPANDED is handled
        // on the next lines because the model keeps it, and this way of expanding sends no
        // notices.
        extra.state = in.state & in.stateMask & kExtraStates;
        if (in.state & in.stateMask & TVIS_EXPANDED)
            m_model.Expand(item, TVE_EXPAND);
    }
    if (in.mask & TVIF_CHILDREN)
        extra.children = in.cChildren;
    Invalidate();
    return item;
}

// Appends children before their parent: for A holding B and C, with D under B, the order is D, B,
// C, A. Delete relies on it to announce children first, and the multiply key walks it backwards.
void TreeView::CollectSubtree(HTREEITEM item, std::vector<HTREEITEM>& out) const
{
    for (HTREEITEM child = m_model.Child(item); child; child = m_model.Next(child))
        CollectSubtree(child, out);
    out.push_back(item);
}

bool TreeView::Delete(HTREEITEM item)
{
    // The handles are gathered before any notice goes out, so the list does not depend on the tree
    // staying unchanged while handlers run.
    std::vector<HTREEITEM> doomed;
    if (IsRootHandle(item)) {
        for (HTREEITEM top = m_model.Root(); top; top = m_model.Next(top))
            CollectSubtree(top, doomed);
    } else {
        if (!m_model.Get(item))
            return false;
        // The caret leaves the subtree first, as a change the user can see: to the next
        // sibling, else the previous one, else the parent.
        HTREEITEM caret = m_model.Selection();
        bool caretInside = false;
        // The walk starts at the caret itself, so a caret on `item` counts as inside just as one
        // on a descendant does. Without a caret the loop does not run.
        for (HTREEITEM p = caret; p; p = m_model.Parent(p))
            caretInside = caretInside || p == item;
        if (caretInside) {
            HTREEITEM to = m_model.Next(item);
            if (!to)
                to = m_model.Previous(item);
            if (!to)
                to = m_model.Parent(item);
            // `to` is null for a lone top-level item, which clears the selection. The answer is
            // not looked at: a parent that refuses the change does not stop the deletion.
            Select(to, TVC_UNKNOWN);
            if (!m_model.Get(item))
                return true; // a notice handler deleted it already
        }
        CollectSubtree(item, doomed);
    }
    // The items stay in the model while the notices go out, so a handler can still query them.
    // Each handle is looked up afresh, since an earlier handler may have deleted it, and such an
    // item gets no notice here.
    for (HTREEITEM h : doomed) {
        const TreeModel::Item* it = m_model.Get(h);
        if (!it)
            continue;
        NMTREEVIEW nm;
        nm.itemOld.mask = TVIF_HANDLE | TVIF_PARAM;
        nm.itemOld.hItem = h;
        nm.itemOld.lParam = it->data;
        Notify(TVN_DELETEITEM, &nm.hdr);
    }
    if (IsRootHandle(item)) {
        m_model.DeleteAll();
        m_extra.clear();
    } else {
        m_model.Delete(item);
        // The handles now serve only as keys into m_extra and no longer lead to an item.
        for (HTREEITEM h : doomed)
            m_extra.erase(h);
    }
    // Fewer rows may remain than the old scroll position needs, so it is clamped again.
    SetTop(m_top);
    Invalidate();
    return true;
}

// Returns true only if something was done: an item already in the wanted state, one without a
// button, or a refusal by the parent gives false. `byUser` forces the notices, which a TVM_EXPAND
// message sends only until the item has been expanded once.
bool TreeView::Expand(HTREEITEM item, UINT code, bool byUser)
{
    const TreeModel::Item* it = m_model.Get(item);
    if (!it)
        return false;
    // The low two bits hold the action: 1 collapse, 2 expand, 3 toggle. TVE_COLLAPSERESET lies
    // outside them, so given alone it does nothing.
    const UINT kind = code & 0x3;
    if (kind == 0)
        return false;
    const bool want = kind == TVE_EXPAND ? true : kind == TVE_COLLAPSE ? false : !it->expanded;
    // This reference is good only until a notice is sent, because a handler may delete the item
    // and its entry. The code after the notices therefore looks m_extra[item] up again.
    Extra& extra = m_extra[item];
    // This branch also runs for an item that is already collapsed. It sends no expanding or
    // collapsing notice, but Delete announces each child as it goes.
    if (!want && (code & TVE_COLLAPSERESET)) {
        // Collapse and forget the children: the next expansion asks the parent again.
        std::vector<HTREEITEM> children;
        // Copied first because each Delete changes the sibling chain that Next follows.
        for (HTREEITEM c = m_model.Child(item); c; c = m_model.Next(c))
            children.push_back(c);
        m_model.Expand(item, TVE_COLLAPSE);
        for (HTREEITEM c : children)
            Delete(c);
        // A handler of the delete notices may have removed the item itself; m_extra[item] would
        // then create an entry for a dead handle.
        if (m_model.Get(item))
            m_extra[item].state &= ~TVIS_EXPANDEDONCE;
        Invalidate();
        return true;
    }
    if (want == it->expanded)
        return false;
    // Tested before the notice: an item with neither children nor a stored child count never asks
    // the parent to fill it.
    if (want && !HasButton(item))
        return false;
    // The first TVM_EXPAND notifies and sets TVIS_EXPANDEDONCE, so later ones are silent until
    // TVE_COLLAPSERESET or TVM_SETITEM clears the bit. Clicks and keys notify each time.
    const bool notify = byUser || !(extra.state & TVIS_EXPANDEDONCE);
    const UINT action = want ? TVE_EXPAND : TVE_COLLAPSE;
    // Sent before the model changes, so the parent can add children in time for them to appear, or
    // answer nonzero to stop the change.
    if (notify && NotifyTree(TVN_ITEMEXPANDING, action, nullptr, item) != 0)
        return false;
    if (!m_model.Get(item))
        return false;
    m_model.Expand(item, action);
    if (want)
        m_extra[item].state |= TVIS_EXPANDEDONCE;
    // A caret hidden by the collapse moves up to the collapsed item.
    if (!want) {
        // The walk begins at the caret's parent, so a caret on the collapsed item itself stays put
        // without a selection notice.
        for (HTREEITEM p = m_model.Parent(m_model.Selection()); p; p = m_model.Parent(p))
            if (p == item) {
                Select(item, TVC_UNKNOWN);
                break;
            }
    }
    // Collapsing removes rows, which can leave the top row past the new limit.
    SetTop(m_top);
    Invalidate();
    if (notify && m_model.Get(item))
        NotifyTree(TVN_ITEMEXPANDED, action, nullptr, item);
    return true;
}

// Null clears the selection. The order matters: the parent is asked, the item's ancestors are
// opened, the model is changed, and then the parent is told. Returns false for an unknown item or
// when the parent refuses.
bool TreeView::Select(HTREEITEM item, UINT action)
{
    if (item && !m_model.Get(item))
        return false;
    HTREEITEM old = m_model.Selection();
    if (old == item) {
        // Selecting the caret again only scrolls it into view; no notices are sent.
        if (item)
            EnsureVisible(item);
        return true;
    }
    if (NotifyTree(TVN_SELCHANGING, action, old, item) != 0)
        return false;
    // The TVN_SELCHANGING handler may have deleted the item.
    if (item && !m_model.Get(item))
        return false;
    if (item)
        EnsureVisible(item); // opens the ancestors, with their notices
    m_model.Select(item);
    if (item)
        EnsureVisible(item);
    Invalidate();
    // The old item may have been deleted by a handler in the meantime; the notice then carries a
    // null old item instead of a dead handle.
    NotifyTree(TVN_SELCHANGED, action, m_model.Get(old) ? old : nullptr, item);
    return true;
}

bool TreeView::SetDropHighlight(HTREEITEM item)
{
    if (!m_model.SetDropHighlight(item))
        return false;
    // Drawn at once: a drag hides its image around this call and shows it over the new pixels.
    Invalidate();
    // With WM_SETREDRAW off nothing was invalidated, so no paint is forced either.
    if (m_redraw)
        UpdateWindow(m_hwnd);
    return true;
}

bool TreeView::GetItem(TVITEM* item) const
{
    if (!item)
        return false;
    const TreeModel::Item* it = m_model.Get(item->hItem);
    if (!it)
        return false;
    if ((item->mask & TVIF_TEXT) && item->pszText && item->cchTextMax > 0) {
        // One place is kept for the terminator: with cchTextMax 5, "Folder" is returned as "Fold".
        // The n-byte copy adds no terminator of its own.
        size_t n = std::min(it->text.size(), static_cast<size_t>(item->cchTextMax - 1));
        std::memcpy(item->pszText, it->text.data(), n);
        item->pszText[n] = '\0';
    }
    if (item->mask & TVIF_IMAGE)
        item->iImage = it->image;
    if (item->mask & TVIF_SELECTEDIMAGE)
        item->iSelectedImage = it->selectedImage;
    if (item->mask & TVIF_PARAM)
        item->lParam = it->data;
    // A zero stateMask is read as a request for all 16 low state bits, not for none.
    if (item->mask & TVIF_STATE)
        item->state = State(item->hItem) & (item->stateMask ? item->stateMask : 0xFFFFu);
    if (item->mask & TVIF_CHILDREN) {
        auto extra = m_extra.find(item->hItem);
        // Follows the rule of HasButton but returns the stored number itself, so an owner reads
        // back the value it set.
        item->cChildren = extra != m_extra.end() && extra->second.children != -2 ? extra->second.children
                          : it->children.empty()                                  ? 0
                                                                                  : 1;
    }
    // With TVIF_INTEGRAL the caller must pass a full TVITEMEX, since the field written lies beyond
    // the end of TVITEM. Each item reports a height of one row.
    if (item->mask & TVIF_INTEGRAL)
        reinterpret_cast<TVITEMEX*>(item)->iIntegral = 1;
    return true;
}

bool TreeView::SetItem(const TVITEM* item)
{
    if (!item || !m_model.Get(item->hItem))
        return false;
    HTREEITEM h = item->hItem;
    const TreeModel::Item* it = m_model.Get(h);
    if ((item->mask & TVIF_TEXT) && item->pszText)
        m_model.SetText(h, item->pszText == LPSTR_TEXTCALLBACK ? std::string() : std::string(item->pszText));
    // The model takes both images at once, so the one not named in the mask is passed back with
    // its present value.
    if (item->mask & (TVIF_IMAGE | TVIF_SELECTEDIMAGE))
        m_model.SetImages(h, (item->mask & TVIF_IMAGE) ? item->iImage : it->image,
                          (item->mask & TVIF_SELECTEDIMAGE) ? item->iSelectedImage : it->selectedImage);
    if (item->mask & TVIF_PARAM)
        m_model.SetData(h, item->lParam);
    Extra& extra = m_extra[h];
    if (item->mask & TVIF_STATE) {
        // Bits outside kExtraStates are dropped here: the selection and the drop highlight can't
        // be changed this way and need TVM_SELECTITEM.
        const UINT mask = item->stateMask & kExtraStates;
        // Unmasked bits survive: with TVIS_BOLD stored, a mask and state of TVIS_CUT give bold and
        // cut together.
        extra.state = (extra.state & ~mask) | (item->state & mask);
        if (item->stateMask & TVIS_EXPANDED) {
            // Goes straight to the model, so unlike Expand it sends no notices, can't be refused
            // and does not move the caret out of a collapsed branch.
            m_model.Expand(h, (item->state & TVIS_EXPANDED) ? TVE_EXPAND : TVE_COLLAPSE);
            SetTop(m_top);
        }
    }
    if (item->mask & TVIF_CHILDREN)
        extra.children = item->cChildren;
    Invalidate();
    return true;
}

HTREEITEM TreeView::GetNext(UINT relation, HTREEITEM item) const
{
    switch (relation) {
    case TVGN_ROOT:
        return m_model.Root();
    case TVGN_CARET:
        return m_model.Selection();
    case TVGN_DROPHILITE:
        return m_model.DropHighlight();
    case TVGN_FIRSTVISIBLE:
        return m_model.ItemAtRow(0, m_top);
    // This is the last row of the expanded tree, which may lie far below the window's bottom edge.
    case TVGN_LASTVISIBLE: {
        std::vector<HTREEITEM> rows = m_model.Rows();
        return rows.empty() ? nullptr : rows.back();
    }
    case TVGN_CHILD:
        return IsRootHandle(item) ? m_model.Root() : m_model.Child(item);
    case TVGN_NEXT:
        return m_model.Next(item);
    case TVGN_PREVIOUS:
        return m_model.Previous(item);
    case TVGN_PARENT:
        return m_model.Parent(item);
    case TVGN_NEXTVISIBLE:
    // The neighbour is sought among the rows of the expanded tree, on the screen or not. An item
    // hidden in a collapsed branch has no row and gives null, as does a step past either end.
    case TVGN_PREVIOUSVISIBLE: {
        std::vector<HTREEITEM> rows = m_model.Rows();
        int row = RowOf(item, rows);
        if (row < 0)
            return nullptr;
        row += relation == TVGN_NEXTVISIBLE ? 1 : -1;
        return row >= 0 && row < static_cast<int>(rows.size()) ? rows[static_cast<size_t>(row)] : nullptr;
    }
    default:
        return nullptr;
    }
}

// ---- scrolling --------------------------------------------------------------------------------

int TreeView::RowOf(HTREEITEM item, const std::vector<HTREEITEM>& rows) const
{
    // Takes the row list from the caller because building it walks the tree. Null, unknown and
    // hidden items all give -1.
    auto pos = std::find(rows.begin(), rows.end(), item);
    return pos == rows.end() || !item ? -1 : static_cast<int>(pos - rows.begin());
}

void TreeView::SetTop(int top)
{
    const int rows = static_cast<int>(m_model.Rows().size());
    // The lower limit is applied last. With 30 rows and 10 visible, 25 becomes 20; with 5 rows the
    // upper limit is -5 and the result is 0. Callers can thus pass any number, and SetTop(m_top)
    // re-clamps after the rows or the window change.
    top = std::max(0, std::min(top, rows - VisibleCount()));
    if (top != m_top) {
        m_top = top;
        Invalidate();
    }
}

// Opens the collapsed ancestors, then scrolls as little as possible. False can mean an unknown
// item, one that is still hidden, or success that needed an expansion, so a caller who cares must
// tell these apart.
bool TreeView::EnsureVisible(HTREEITEM item)
{
    if (!m_model.Get(item))
        return false;
    std::vector<HTREEITEM> ancestors;
    // Inserting at the front puts the outermost ancestor first, so branches open from the top
    // down.
    for (HTREEITEM p = m_model.Parent(item); p; p = m_model.Parent(p))
        ancestors.insert(ancestors.begin(), p);
    bool expanded = false;
    // Expand stands on the left of || so that it runs for each closed ancestor; the other way
    // round, the first success would skip the rest. Get is repeated because a notice handler can
    // delete items along the way.
    for (HTREEITEM p : ancestors)
        if (m_model.Get(p) && !m_model.Get(p)->expanded)
            expanded = Expand(p, TVE_EXPAND, true) || expanded;
    std::vector<HTREEITEM> rows = m_model.Rows();
    int row = RowOf(item, rows);
    // Reached when the parent refused to expand an ancestor, or a handler deleted the item.
    if (row < 0)
        return false;
    const int visible = std::max(1, VisibleCount());
    // With 10 visible rows and the top at 0, row 12 moves the top to 3, which makes it the last
    // full row. A row already in view causes no scrolling.
    if (row < m_top)
        SetTop(row);
    else if (row >= m_top + visible)
        SetTop(row - visible + 1);
    return !expanded;
}

void TreeView::Invalidate()
{
    // While WM_SETREDRAW is off, changes are not marked for painting; turning it on again
    // invalidates the whole window, which makes up for them.
    if (m_redraw)
        InvalidateRect(m_hwnd, nullptr, TRUE);
}

// ---- input ------------------------------------------------------------------------------------

void TreeView::OnLButtonDown(int x, int y)
{
    if (GetFocus() != m_hwnd)
        SetFocus(m_hwnd);
    // The scroll bar is part of the client area, so a press on it has to be caught before the hit
    // test for items.
    if (OnScrollBarPress(x, y))
        return;
    TVHITTESTINFO hit;
    hit.pt.x = x;
    hit.pt.y = y;
    HitTest(&hit);
    // A press on the button toggles at once, without NM_CLICK and without moving the caret.
    if (hit.flags & TVHT_ONITEMBUTTON) {
        Expand(hit.hItem, TVE_TOGGLE, true);
        return;
    }
    const DWORD style = static_cast<DWORD>(GetWindowLongPtr(m_hwnd, GWL_STYLE));
    // With TVS_FULLROWSELECT, any place in a row counts as its item, not just the icon or label.
    HTREEITEM item = (hit.flags & TVHT_ONITEM) || ((style & TVS_FULLROWSELECT) && hit.hItem) ? hit.hItem : nullptr;
    if (item && !(style & TVS_DISABLEDRAGDROP)) {
        // Wait for the release (a click) or a move off the press point (a drag).
        m_lPress = true;
        m_pressItem = item;
        m_pressPt = hit.pt;
        SetCapture(m_hwnd);
        return;
    }
    // Without a possible drag, the click is reported on the press. A nonzero answer keeps the
    // selection as it is, and the handler may have deleted the item.
    if (NotifySimple(NM_CLICK) == 0 && item && m_model.Get(item))
        Select(item, TVC_BYMOUSE);
}

// Windows sends this in place of the second WM_LBUTTONDOWN. No press is recorded, so the release
// that follows reports no further NM_CLICK.
void TreeView::OnLButtonDblClk(int x, int y)
{
    if (OnScrollBarPress(x, y))
        return;
    TVHITTESTINFO hit;
    hit.pt.x = x;
    hit.pt.y = y;
    HitTest(&hit);
    if (hit.flags & TVHT_ONITEMBUTTON) {
        Expand(hit.hItem, TVE_TOGGLE, true);
        return;
    }
    // A nonzero answer to NM_DBLCLK suppresses the toggle.
    if (NotifySimple(NM_DBLCLK) == 0 && (hit.flags & TVHT_ONITEM) && m_model.Get(hit.hItem))
        Expand(hit.hItem, TVE_TOGGLE, true);
}

void TreeView::EndPress()
{
    // The flags are cleared before the capture is released, because ReleaseCapture sends
    // WM_CAPTURECHANGED back into this control. Callers that still need m_pressItem must copy it
    // first.
    m_lPress = m_rPress = m_thumbDrag = false;
    m_pressItem = nullptr;
    if (GetCapture() == m_hwnd)
        ReleaseCapture();
}

void TreeView::OnMouseMove(int x, int y)
{
    if (m_thumbDrag) {
        const int sb = ScrollBarWidth();
        const int track = ClientHeight() - 2 * sb;
        const int rows = static_cast<int>(m_model.Rows().size());
        // Turns the thumb's top edge into a row, rounded to the nearest. With 16-pixel arrows, a
        // 200-pixel track, 50 rows and a grab of 4, y = 100 gives (80 * 50 + 100) / 200 = 20.
        // SetTop clamps positions beyond the ends.
        if (track > 0 && rows > 0)
            SetTop(static_cast<int>((static_cast<long>(y - sb - m_thumbGrab) * rows + track / 2) / track));
        return;
    }
    // A right press on empty space has no item and so can't become a drag.
    if (!(m_lPress || m_rPress) || !m_pressItem)
        return;
    const int dx = std::abs(x - static_cast<int>(m_pressPt.x)), dy = std::abs(y - static_cast<int>(m_pressPt.y));
    // The drag size is split to both sides of the press point: with SM_CXDRAG at 4, a move of 2
    // pixels is still a click and 3 starts a drag.
    if (dx <= GetSystemMetrics(SM_CXDRAG) / 2 && dy <= GetSystemMetrics(SM_CYDRAG) / 2)
        return;
    const UINT code = m_lPress ? TVN_BEGINDRAG : TVN_BEGINRDRAG;
    // Copied because EndPress clears the item. Ending the press before the notice also means that
    // the later release sends no click.
    HTREEITEM item = m_pressItem;
    POINT start = m_pressPt;
    EndPress();
    if (m_model.Get(item))
        NotifyTree(code, 0, nullptr, item, start);
}

void TreeView::OnLButtonUp()
{
    if (m_thumbDrag) {
        EndPress();
        return;
    }
    // There is nothing to report if the press hit a button or empty space, became a drag, or lost
    // the capture.
    if (!m_lPress)
        return;
    // The click acts on the item that was pressed, wherever within the drag tolerance the button
    // came up.
    HTREEITEM item = m_pressItem;
    EndPress();
    if (NotifySimple(NM_CLICK) == 0 && item && m_model.Get(item))
        Select(item, TVC_BYMOUSE);
}

void TreeView::OnRButtonDown(int x, int y)
{
    if (GetFocus() != m_hwnd)
        SetFocus(m_hwnd);
    TVHITTESTINFO hit;
    hit.pt.x = x;
    hit.pt.y = y;
    HitTest(&hit);
    // Set over empty space too, so that the release sends NM_RCLICK there; m_pressItem only
    // decides whether a drag can start. The caret is not moved.
    m_rPress = true;
    const DWORD style = static_cast<DWORD>(GetWindowLongPtr(m_hwnd, GWL_STYLE));
    m_pressItem = (hit.flags & TVHT_ONITEM) && !(style & TVS_DISABLEDRAGDROP) ? hit.hItem : nullptr;
    m_pressPt = hit.pt;
    SetCapture(m_hwnd);
}

void TreeView::OnRButtonUp()
{
    if (!m_rPress)
        return;
    EndPress();
    NotifySimple(NM_RCLICK);
}

void TreeView::OnKeyDown(UINT vk)
{
    NMTVKEYDOWN key;
    key.wVKey = static_cast<WORD>(vk);
    // The answer is not used, so the parent can't swallow a key here. The rows are read afterwards
    // because the handler may change the tree.
    Notify(TVN_KEYDOWN, &key.hdr);
    std::vector<HTREEITEM> rows = m_model.Rows();
    if (rows.empty())
        return;
    HTREEITEM caret = m_model.Selection();
    int row = RowOf(caret, rows);
    const int last = static_cast<int>(rows.size()) - 1;
    // A page is one row less than fits, so a row of context remains: 10 visible rows move by 9.
    const int page = std::max(1, VisibleCount() - 1);
    auto go = [&](int to) {
        to = std::max(0, std::min(to, last));
        Select(rows[static_cast<size_t>(to)], TVC_BYKEYBOARD);
    };
    switch (vk) {
    case VK_UP:
        // A row of -1 means there is no caret, and movement then starts at the first row.
        go(row < 0 ? 0 : row - 1);
        break;
    case VK_DOWN:
        go(row < 0 ? 0 : row + 1);
        break;
    case VK_HOME:
        go(0);
        break;
    case VK_END:
        go(last);
        break;
    case VK_PRIOR:
        go(row < 0 ? 0 : row - page);
        break;
    case VK_NEXT:
        go(row < 0 ? 0 : row + page);
        break;
    // Left closes an open item first; on a closed or childless one it moves to the parent. At the
    // top level it then does nothing.
    case VK_LEFT:
        if (!caret)
            go(0);
        else if (m_model.Get(caret)->expanded && HasButton(caret))
            Expand(caret, TVE_COLLAPSE, true);
        else if (m_model.Parent(caret))
            Select(m_model.Parent(caret), TVC_BYKEYBOARD);
        break;
    // Mirrors Left: opens a closed item first, and moves to its first child if it is already open.
    case VK_RIGHT:
        if (!caret)
            go(0);
        else if (!m_model.Get(caret)->expanded && HasButton(caret))
            Expand(caret, TVE_EXPAND, true);
        else if (m_model.Child(caret))
            Select(m_model.Child(caret), TVC_BYKEYBOARD);
        break;
    case VK_BACK:
        if (caret && m_model.Parent(caret))
            Select(m_model.Parent(caret), TVC_BYKEYBOARD);
        break;
    case kVkAdd:
        if (caret)
            Expand(caret, TVE_EXPAND, true);
        break;
    case kVkSubtract:
        if (caret)
            Expand(caret, TVE_COLLAPSE, true);
        break;
    case kVkMultiply:
        if (caret) {
            // The list is fixed before anything opens, so children that a handler adds during the
            // expansion are not opened themselves.
            std::vector<HTREEITEM> all;
            CollectSubtree(caret, all);
            for (auto it = all.rbegin(); it != all.rend(); ++it) // parents before their children
                if (m_model.Get(*it) && HasButton(*it))
                    Expand(*it, TVE_EXPAND, true);
        }
        break;
    case VK_RETURN:
        NotifySimple(NM_RETURN);
        break;
    default:
        break;
    }
}

void TreeView::OnChar(UINT ch)
{
    // Control characters such as backspace, Enter and Escape also arrive as WM_CHAR and must not
    // end up in the search text.
    if (ch < 0x20 || ch == 0x7F)
        return;
    const uint64_t now = DisplayClock();
    if (now - m_searchTime > kSearchPauseMs)
        m_search.clear();
    m_searchTime = now;
    // A letter stays in the search text even if nothing matches, so the following ones fail as
    // well until the pause clears it.
    m_search += static_cast<char>(ch);
    std::vector<HTREEITEM> rows = m_model.Rows();
    if (rows.empty())
        return;
    const int n = static_cast<int>(rows.size());
    const int caret = RowOf(m_model.Selection(), rows);
    // A first letter looks from the row after the caret; more letters keep the caret if it fits.
    const int start = caret < 0 ? 0 : m_search.size() == 1 ? caret + 1 : caret;
    // Goes once round all the rows. With 5 rows and the caret on 3, a first letter visits 4, 0, 1,
    // 2, 3, so the caret's own row is tried last.
    for (int i = 0; i < n; ++i) {
        HTREEITEM item = rows[static_cast<size_t>((start + i) % n)];
        const std::string& text = m_model.Get(item)->text;
        if (text.size() >= m_search.size() && CompareNoCase(text.substr(0, m_search.size()), m_search) == 0) {
            Select(item, TVC_BYKEYBOARD);
            return;
        }
    }
}

// SetTop does the clamping, so the cases below may go past either end.
void TreeView::OnVScroll(int code, int pos)
{
    const int rows = static_cast<int>(m_model.Rows().size());
    const int page = std::max(1, VisibleCount());
    switch (code) {
    case kSbLineUp:
        SetTop(m_top - 1);
        break;
    case kSbLineDown:
        SetTop(m_top + 1);
        break;
    case kSbPageUp:
        SetTop(m_top - page);
        break;
    case kSbPageDown:
        SetTop(m_top + page);
        break;
    case kSbThumbPosition:
    case kSbThumbTrack:
        SetTop(pos);
        break;
    case kSbTop:
        SetTop(0);
        break;
    case kSbBottom:
        // The row count is beyond the last valid top, and SetTop pulls it back to the last full
        // page.
        SetTop(rows);
        break;
    default:
        break;
    }
}

// Returns true if the press fell on the scroll bar and was used up, so the caller must not treat
// it as a press on an item.
bool TreeView::OnScrollBarPress(int x, int y)
{
    const int sb = ScrollBarWidth();
    if (sb == 0 || x < BodyWidth())
        return false;
    const int height = ClientHeight();
    const int rows = static_cast<int>(m_model.Rows().size());
    const int track = height - 2 * sb;
    const int visible = std::max(1, VisibleCount());
    int thumbTop = sb, thumbLength = track;
    if (rows > 0 && track > 0) {
        // With a 200-pixel track below a 16-pixel arrow, 50 rows, 10 visible and the top at 20,
        // the thumb is 200 * 10 / 50 = 40 long and starts at 16 + 160 * 20 / 40 = 96. The minimum
        // of 8 keeps it large enough to grab in long trees.
        thumbLength = std::max(8, track * visible / rows);
        thumbTop = sb + (track - thumbLength) * m_top / std::max(1, rows - visible);
    }
    if (y < sb)
        OnVScroll(kSbLineUp, 0);
    else if (y >= height - sb)
        OnVScroll(kSbLineDown, 0);
    else if (y < thumbTop)
        OnVScroll(kSbPageUp, 0);
    else if (y >= thumbTop + thumbLength)
        OnVScroll(kSbPageDown, 0);
    else {
        m_thumbDrag = true;
        // The distance from the thumb's top edge to the pointer; OnMouseMove subtracts it, so the
        // thumb does not jump to the pointer when the drag begins.
        m_thumbGrab = y - thumbTop;
        SetCapture(m_hwnd);
    }
    return true;
}

// ---- the window procedure ---------------------------------------------------------------------

LRESULT TreeView::Message(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case TVM_INSERTITEM:
        return reinterpret_cast<LRESULT>(Insert(reinterpret_cast<const TVINSERTSTRUCT*>(lParam)));
    case TVM_DELETEITEM:
        return Delete(reinterpret_cast<HTREEITEM>(lParam)) ? TRUE : FALSE;
    case TVM_EXPAND:
        return Expand(reinterpret_cast<HTREEITEM>(lParam), static_cast<UINT>(wParam), false) ? TRUE : FALSE;
    case TVM_GETITEMRECT: {
        auto* rect = reinterpret_cast<RECT*>(lParam);
        if (!rect)
            return FALSE;
        HTREEITEM item;
        // The caller puts the item handle into the first bytes of the RECT that receives the
        // answer. It must be copied out before GetItemRect writes there, and memcpy avoids reading
        // a RECT through a pointer of another type.
        std::memcpy(&item, rect, sizeof item);
        return GetItemRect(item, wParam != 0, rect) ? TRUE : FALSE;
    }
    case TVM_GETCOUNT:
        return static_cast<LRESULT>(m_model.Count());
    case TVM_GETINDENT:
        return Indent();
    case TVM_SETINDENT:
        m_indent = std::max(4, static_cast<int>(wParam));
        Invalidate();
        return TRUE;
    case TVM_GETIMAGELIST:
        return reinterpret_cast<LRESULT>(wParam == TVSIL_STATE ? m_state : wParam == TVSIL_NORMAL ? m_normal : nullptr);
    case TVM_SETIMAGELIST: {
        HIMAGELIST* slot = wParam == TVSIL_STATE ? &m_state : wParam == TVSIL_NORMAL ? &m_normal : nullptr;
        if (!slot)
            return 0;
        // The former list goes back to the caller, who remains responsible for it; the control
        // does not destroy it.
        HIMAGELIST old = *slot;
        *slot = reinterpret_cast<HIMAGELIST>(lParam);
        SetTop(m_top);
        Invalidate();
        return reinterpret_cast<LRESULT>(old);
    }
    case TVM_GETNEXTITEM:
        return reinterpret_cast<LRESULT>(GetNext(static_cast<UINT>(wParam), reinterpret_cast<HTREEITEM>(lParam)));
    case TVM_SELECTITEM: {
        auto item = reinterpret_cast<HTREEITEM>(lParam);
        switch (wParam) {
        case TVGN_CARET:
            return Select(item, TVC_UNKNOWN) ? TRUE : FALSE;
        case TVGN_DROPHILITE:
            return SetDropHighlight(item) ? TRUE : FALSE;
        case TVGN_FIRSTVISIBLE: {
            // EnsureVisible also answers false when it had to open a branch, so the second test
            // singles out an item that does not exist.
            if (!EnsureVisible(item) && !m_model.Get(item))
                return FALSE;
            SetTop(RowOf(item, m_model.Rows()));
            return TRUE;
        }
        default:
            return FALSE;
        }
    }
    case TVM_GETITEM:
        return GetItem(reinterpret_cast<TVITEM*>(lParam)) ? TRUE : FALSE;
    case TVM_SETITEM:
        return SetItem(reinterpret_cast<const TVITEM*>(lParam)) ? TRUE : FALSE;
    case TVM_GETVISIBLECOUNT:
        return VisibleCount();
    case TVM_HITTEST:
        return reinterpret_cast<LRESULT>(HitTest(reinterpret_cast<TVHITTESTINFO*>(lParam)));
    case TVM_CREATEDRAGIMAGE:
        return CreateDragImage(reinterpret_cast<HTREEITEM>(lParam));
    case TVM_SORTCHILDREN: {
        auto parent = reinterpret_cast<HTREEITEM>(lParam);
        bool done = m_model.SortChildren(IsRootHandle(parent) ? TVI_ROOT : parent, wParam != 0);
        Invalidate();
        return done ? TRUE : FALSE;
    }
    case TVM_ENSUREVISIBLE:
        return EnsureVisible(reinterpret_cast<HTREEITEM>(lParam)) ? TRUE : FALSE;
    case TVM_SETITEMHEIGHT: {
        const int old = ItemHeight();
        int height = static_cast<int>(static_cast<short>(LOWORD(wParam)));
        const DWORD style = static_cast<DWORD>(GetWindowLongPtr(m_hwnd, GWL_STYLE));
        // Without TVS_NONEVENHEIGHT, odd heights are rounded down: 17 becomes 16. A height of 1
        // becomes 0 and, like any value that isn't positive, is stored as -1.
        if (height > 0 && !(style & TVS_NONEVENHEIGHT))
            height &= ~1;
        m_itemHeight = height > 0 ? height : -1;
        SetTop(m_top);
        Invalidate();
        return old;
    }
    case TVM_GETITEMHEIGHT:
        return ItemHeight();
    case TVM_SETBKCOLOR:
    case TVM_SETTEXTCOLOR: {
        COLORREF& slot = message == TVM_SETBKCOLOR ? m_bk : m_text;
        COLORREF old = slot;
        slot = static_cast<COLORREF>(lParam);
        Invalidate();
        // Going through int32_t extends the sign, so a colour of 0xFFFFFFFF comes back as -1 on
        // 64-bit builds too, and a caller's comparison with -1 holds.
        return static_cast<LRESULT>(static_cast<int32_t>(old));
    }
    case TVM_GETBKCOLOR:
        return static_cast<LRESULT>(static_cast<int32_t>(m_bk));
    case TVM_GETTEXTCOLOR:
        return static_cast<LRESULT>(static_cast<int32_t>(m_text));

    case WM_GETDLGCODE:
        // In a dialog, this keeps the arrow keys and typed letters from being used for moving
        // between controls; OnKeyDown and OnChar need them.
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFONT:
        m_font = reinterpret_cast<HFONT>(wParam);
        // The measured height and the bold font belong to the old font, so both are dropped before
        // SetTop uses the new measure.
        m_fontHeight = -1;
        if (m_bold) {
            DeleteObject(m_bold);
            m_bold = nullptr;
        }
        SetTop(m_top);
        if (LOWORD(static_cast<DWORD_PTR>(lParam)))
            Invalidate();
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(m_font);
    case WM_SETREDRAW:
        m_redraw = wParam != 0;
        // Nothing was invalidated while drawing was off, so the whole window is repainted now.
        if (m_redraw)
            Invalidate();
        return 0;
    case WM_PAINT:
        // A caller may pass its own DC to have the control drawn there; BeginPaint and EndPaint
        // are needed only for a real update of the window.
        if (wParam) {
            Paint(reinterpret_cast<HDC>(wParam));
        } else {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(m_hwnd, &ps);
            if (dc)
                Paint(dc);
            EndPaint(m_hwnd, &ps);
        }
        return 0;
    case WM_ERASEBKGND:
        return 1; // the paint fills every pixel
    case WM_SIZE:
        // A taller window fits more rows, so the top may have to move back to avoid blank space
        // below the last one.
        SetTop(m_top);
        Invalidate();
        return 0;
    case WM_ENABLE:
        Invalidate();
        return 0;
    case WM_SETFOCUS:
        // Set before the notice, so a handler that asks for the caret's state already sees
        // TVIS_FOCUSED.
        m_focus = true;
        Invalidate();
        NotifySimple(NM_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        m_focus = false;
        Invalidate();
        NotifySimple(NM_KILLFOCUS);
        return 0;
    case WM_LBUTTONDOWN:
        OnLButtonDown(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        return 0;
    case WM_LBUTTONDBLCLK:
        OnLButtonDblClk(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        return 0;
    case WM_MOUSEMOVE:
        OnMouseMove(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        return 0;
    case WM_LBUTTONUP:
        OnLButtonUp();
        return 0;
    case WM_RBUTTONDOWN:
        OnRButtonDown(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        return 0;
    case WM_RBUTTONUP:
        OnRButtonUp();
        return 0;
    case WM_CAPTURECHANGED:
        // Another window has taken the capture, so the release will not arrive here; the press or
        // thumb drag is dropped without a notice. If this control itself is named as the new
        // owner, the press goes on.
        if (reinterpret_cast<HWND>(lParam) != m_hwnd) {
            m_lPress = m_rPress = m_thumbDrag = false;
            m_pressItem = nullptr;
        }
        return 0;
    case WM_MOUSEWHEEL: {
        // This default stands if the system setting can't be read.
        UINT lines = 3;
        SystemParametersInfo(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
        // Turning the wheel towards the user gives a negative delta: one notch of -120 at 3 lines
        // moves the top down by 3 rows.
        const int notches = GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA;
        if (lines == WHEEL_PAGESCROLL)
            SetTop(m_top - notches * std::max(1, VisibleCount()));
        else
            SetTop(m_top - notches * static_cast<int>(lines));
        return 0;
    }
    case WM_VSCROLL:
        OnVScroll(LOWORD(wParam), static_cast<short>(HIWORD(wParam)));
        return 0;
    case WM_KEYDOWN:
        OnKeyDown(static_cast<UINT>(wParam));
        return 0;
    case WM_CHAR:
        OnChar(static_cast<UINT>(wParam));
        return 0;
    // Done here and not in the destructor, which runs at WM_NCDESTROY and sends no notices.
    case WM_DESTROY:
        // The parent hears of every item as it goes, as when the items are deleted.
        Delete(TVI_ROOT);
        return 0;
    default:
        return DefWindowProc(m_hwnd, message, wParam, lParam);
    }
}

} // namespace vt::win32::detail

namespace {

LRESULT CALLBACK TreeViewProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    using vt::win32::detail::TreeView;
    auto* view = reinterpret_cast<TreeView*>(GetWindowLongPtr(hwnd, 0));
    // The view is made on the first message that needs it and belongs to the window until
    // WM_NCDESTROY.
    if (message == WM_NCCREATE && !view) {
        view = new TreeView(hwnd);
        SetWindowLongPtr(hwnd, 0, reinterpret_cast<LONG_PTR>(view));
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
    if (message == WM_NCDESTROY) {
        // The slot is cleared first, so a message that arrives during or after the delete finds no
        // view. Deleting null is harmless if creation never got that far.
        SetWindowLongPtr(hwnd, 0, 0);
        delete view;
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
    // Windows can send messages before WM_NCCREATE, such as WM_GETMINMAXINFO, and these have no
    // view to go to.
    if (!view)
        return DefWindowProc(hwnd, message, wParam, lParam);
    return view->Message(message, wParam, lParam);
}

} // namespace

namespace vt::win32 {

void RegisterTreeViewClass()
{
    WNDCLASS wc;
    // Without CS_DBLCLKS, Windows would send a second plain press and OnLButtonDblClk would not be
    // reached.
    wc.style = CS_DBLCLKS | CS_GLOBALCLASS;
    wc.lpfnWndProc = TreeViewProc;
    // Room for the view pointer that TreeViewProc keeps at offset 0.
    wc.cbWndExtra = sizeof(void*);
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = WC_TREEVIEW;
    RegisterClass(&wc);
}

} // namespace vt::win32
