// CMyTreeCtrl.cpp: the keynote tree's drags (internal, then OLE), its click and mapping
// notices, the command ids it ends drags on, and its double-buffered painting.
#include "keynotes/CMyTreeCtrl.h"

#include "platform/mfc/CDC.h"
#include "platform/mfc/CPaintDC.h"
#include "platform/win32/globalmem.h"
#include "platform/win32/ui.h"
#include "plugin/DropText.h"

#include <cstring>

namespace {

// An item's normal image index is also its state: the drag and mapping code reads it back to tell
// keynotes from headings, so reordering the image list changes which items can be dragged or
// mapped.
constexpr int kKeynoteImage = 2;
constexpr int kSelectedKeynoteImage = 3;
constexpr int kUnmappedImage = 4;

} // namespace

BEGIN_MESSAGE_MAP(CMyTreeCtrl, CTreeCtrl)
ON_NOTIFY_REFLECT(TVN_BEGINDRAG, &CMyTreeCtrl::OnBeginDrag)
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_RBUTTONUP()
ON_WM_RBUTTONDOWN()
ON_WM_DESTROY()
ON_WM_PAINT()
END_MESSAGE_MAP()

CMyTreeCtrl::CMyTreeCtrl(Variant variant) : m_variant(variant) {}

CMyTreeCtrl::~CMyTreeCtrl()
{
    // A list is still held here only if a drag was never ended; otherwise the pointer is null and
    // the delete does nothing.
    delete m_pDragImage;
}

void CMyTreeCtrl::SplitItemText(const CString& text, CString& key, CString& title)
{
    // Only the first separator counts: "03 - Concrete - Cast" gives key "03" and title "Concrete -
    // Cast".
    const int at = text.Find(" - ");
    if (at < 0) {
        key.Empty();
        title = text.GetLength() > 3 ? text.Mid(3) : CString();
        return;
    }
    key = text.Left(at);
    title = text.Mid(at + 3);
}

CString CMyTreeCtrl::FormatDragText(const CString& key, const CString& title)
{
    return FormatDropText(key, title);
}

void CMyTreeCtrl::GetItemKeyTitle(HTREEITEM item, CString& key, CString& title) const
{
    const CString text = GetItemText(item);
    // The data is the key's length + 1 (0: not inserted as a keynote).
    const DWORD_PTR data = item ? GetItemData(item) : 0;
    // With key "A - B" and title "C" the text is "A - B - C" and the data 6, so the key length is
    // 5, the separator is found at 5 and the title starts at 8. Splitting at the first separator
    // would give key "A" instead. With data 0 the length is -1, but the test on the next line
    // fails before using it.
    const int keyLength = static_cast<int>(data) - 1;
    if (data > 0 && data <= static_cast<DWORD_PTR>(text.GetLength()) && text.Mid(keyLength, 3) == " - ") {
        key = text.Left(keyLength);
        title = text.Mid(keyLength + 3);
        return;
    }
    SplitItemText(text, key, title);
}

HTREEITEM CMyTreeCtrl::GetLastItem(int level) const
{
    return level >= 0 && level < kLevels ? m_lastItem[level] : nullptr;
}

void CMyTreeCtrl::ForgetLastItems()
{
    // The handles serve as parents for later insertions, so they must be cleared once their items
    // are gone from the tree.
    for (HTREEITEM& item : m_lastItem)
        item = nullptr;
}

HTREEITEM CMyTreeCtrl::InsertAtLevel(LPCTSTR text, int level, int image, int selectedImage)
{
    return Insert(text, level, image, selectedImage, 0);
}

HTREEITEM CMyTreeCtrl::InsertKeynoteAtLevel(const char* key, const char* title, int level, int image,
                                            int selectedImage)
{
    CString text;
    text.Format("%s - %s", key ? key : "", title ? title : "");
    // The added 1 keeps an empty key (data 1) distinct from an item inserted without a key length
    // (data 0).
    return Insert(text, level, image, selectedImage, static_cast<LPARAM>(std::strlen(key ? key : "")) + 1);
}

HTREEITEM CMyTreeCtrl::Insert(LPCTSTR text, int level, int image, int selectedImage, LPARAM data)
{
    if (level < 0 || level >= kLevels)
        return nullptr;
    // Inserting at one level leaves the memory of deeper levels as it was, so a filler must insert
    // each new heading before its children, or they land under the previous heading.
    HTREEITEM parent = level == 0 ? nullptr : m_lastItem[level - 1];
    HTREEITEM item = InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM, text, image, selectedImage,
                                0, 0, data, parent ? parent : TVI_ROOT, TVI_SORT);
    if (item)
        m_lastItem[level] = item;
    return item;
}

bool CMyTreeCtrl::IsDraggable(HTREEITEM item) const
{
    int image = -1, selected = -1;
    if (!item || !GetItemImage(item, image, selected))
        return false;
    if (m_variant == Variant::Plansmith)
        return image == kKeynoteImage;
    // Notarbor's tree also lets unmapped keynotes be dragged; in Plansmith's a keynote must first
    // be shown as mapped.
    return image == kKeynoteImage || image == kUnmappedImage;
}

// ---- drags -------------------------------------------------------------------------------------

void CMyTreeCtrl::OnBeginDrag(NMHDR*, LRESULT* result)
{
    *result = 0;
    CPoint point;
    ::GetCursorPos(&point);
    // The tree's hit test takes client coordinates, while the cursor position comes in screen
    // coordinates.
    ScreenToClient(&point);
    HTREEITEM item = HitTest(point);
    if (!IsDraggable(item))
        return; // headings are not dragged
    m_hitemDrag = item;
    m_bDragging = TRUE;
    // Both results of the previous drag are reset, because the end of this one reads them to
    // decide on the beep.
    m_hitemDrop = nullptr;
    m_bOleDragDone = FALSE;
    delete m_pDragImage;
    m_pDragImage = CreateDragImage(item);
    if (m_pDragImage) {
        ImageList_DragShowNolock(TRUE);
        ImageList_SetDragCursorImage(m_pDragImage->m_hImageList, 0, 0, 0);
        ImageList_BeginDrag(m_pDragImage->m_hImageList, 0, 0, 0);
        ImageList_DragMove(point.x, point.y);
        ImageList_DragEnter(m_hWnd, point.x, point.y);
    }
    // The capture keeps mouse moves coming after the pointer leaves the window; such a move hits
    // no item, and that is what starts the OLE drag.
    SetCapture();
}

void CMyTreeCtrl::OnMouseMove(UINT flags, CPoint point)
{
    if (m_bDragging) {
        if (m_pDragImage)
            ImageList_DragMove(point.x, point.y);
        UINT hitFlags = 0;
        HTREEITEM item = HitTest(point, &hitFlags);
        if (item) {
            // The drag image locks updates of the window, so it is taken off while the drop
            // highlight is redrawn and put back afterwards; otherwise the image could leave
            // traces.
            if (m_pDragImage)
                ImageList_DragLeave(m_hWnd);
            SelectDropTarget(item);
            m_hitemDrop = item;
            if (m_pDragImage)
                ImageList_DragEnter(m_hWnd, point.x, point.y);
        } else {
            StartOleDrag();
        }
    }
    CTreeCtrl::OnMouseMove(flags, point);
}

void CMyTreeCtrl::StartOleDrag()
{
    CString key, title;
    GetItemKeyTitle(m_hitemDrag, key, title);
    const CString text = FormatDragText(key, title);
    // CF_TEXT needs its terminating null, hence one byte more than the text's length.
    const SIZE_T size = static_cast<SIZE_T>(text.GetLength()) + 1;
    HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
    if (block) {
        if (void* to = ::GlobalLock(block)) {
            std::memcpy(to, static_cast<LPCTSTR>(text), size);
            ::GlobalUnlock(block);
        }
        m_oleDataSource.CacheGlobalData(CF_TEXT, block);
    }
    GetWindowRect(&m_rcWindow);
    // Runs until the user drops or cancels; the data source owns the block meanwhile.
    if (block)
        m_oleDataSource.DoDragDrop(DROPEFFECT_COPY | DROPEFFECT_MOVE);
    // The flag must be set before the message is sent: the button-up handler runs inside
    // SendMessage, ends the internal drag that is still marked as running, and reads the flag to
    // choose Plansmith's beep. This also happens when no memory block could be had, so the drag
    // state is cleared either way.
    m_bOleDragDone = TRUE;
    SendMessage(WM_LBUTTONUP);
    m_oleDataSource.Empty();
}

void CMyTreeCtrl::EndDragImage()
{
    if (m_pDragImage) {
        ImageList_DragLeave(m_hWnd);
        ImageList_EndDrag();
        delete m_pDragImage;
        m_pDragImage = nullptr;
    }
}

void CMyTreeCtrl::EndDrag()
{
    // The drag and drop items are deliberately left set, since EndDragAsRelease compares them
    // after this call.
    EndDragImage();
    ::ReleaseCapture();
    m_bDragging = FALSE;
    SelectDropTarget(nullptr);
}

void CMyTreeCtrl::EndDragAsRelease()
{
    if (!m_bDragging)
        return;
    EndDrag();
    if (m_variant != Variant::Plansmith)
        return;
    // Plansmith beeps after an OLE drag, and after an internal drag that ends on the dragged
    // item, below it or on its parent.
    bool beep = m_bOleDragDone != FALSE;
    if (!beep && m_hitemDrop) {
        beep = m_hitemDrop == m_hitemDrag || m_hitemDrop == GetParentItem(m_hitemDrag);
        // Climbs from the drop item towards the root and beeps if it meets the dragged item. A
        // keynote dropped on its own section beeps through the parent test above; one dropped on a
        // sibling stays silent.
        for (HTREEITEM up = GetParentItem(m_hitemDrop); up && !beep; up = GetParentItem(up))
            beep = up == m_hitemDrag;
    }
    if (beep)
        ::MessageBeep(MB_OK);
}

void CMyTreeCtrl::OnLButtonUp(UINT flags, CPoint point)
{
    if (!m_bDragging) {
        CTreeCtrl::OnLButtonUp(flags, point);
        return;
    }
    EndDragAsRelease();
    // After a drag, Notarbor's tree keeps the release from the base class, while Plansmith's
    // passes it on.
    if (m_variant == Variant::Plansmith)
        CTreeCtrl::OnLButtonUp(flags, point);
}

void CMyTreeCtrl::OnRButtonUp(UINT flags, CPoint point)
{
    // A right release cancels the drag through EndDrag, so it never gives the beep of a normal
    // release.
    if (m_bDragging)
        EndDrag();
    CTreeCtrl::OnRButtonUp(flags, point);
}

void CMyTreeCtrl::OnLButtonDown(UINT flags, CPoint point)
{
    if (m_variant == Variant::Notarbor) {
        // Headings are reported as well, as no image is tested here. The texts passed are locals,
        // so the receiver must copy whatever it wants to keep after the call.
        HTREEITEM item = HitTest(point);
        if (item && m_dragData) {
            CString key, title;
            GetItemKeyTitle(item, key, title);
            m_dragData(title, key, 0);
        }
    }
    if (m_bDragging) {
        EndDragImage();
        ::MessageBeep(MB_OK);
    }
    ::ReleaseCapture();
    m_bDragging = FALSE;
    SelectDropTarget(nullptr);
    CTreeCtrl::OnLButtonDown(flags, point);
}

// ---- the mapping request -----------------------------------------------------------------------

void CMyTreeCtrl::OnRButtonDown(UINT flags, CPoint point)
{
    if (m_variant == Variant::Plansmith) {
        CPoint at;
        ::GetCursorPos(&at);
        ScreenToClient(&at);
        HTREEITEM item = HitTest(at);
        int image = -1, selected = -1;
        // Image 4 passes too, so an unmapped keynote can still ask to be mapped although Plansmith
        // does not let it be dragged.
        if (item && GetItemImage(item, image, selected) && image >= kKeynoteImage)
            RequestMapping(item);
    }
    CTreeCtrl::OnRButtonDown(flags, point);
}

void CMyTreeCtrl::RequestMapping(HTREEITEM item)
{
    SelectItem(item);
    CString key, title;
    GetItemKeyTitle(item, key, title);
    auto* keyText = new CString(key);
    auto* titleText = new CString(title);
    if (m_hOwner && ::IsWindow(m_hOwner)) {
        // The owner deletes both texts.
        ::SendMessage(m_hOwner, WM_QRV_MAPKEYNOTE, reinterpret_cast<WPARAM>(keyText),
                      reinterpret_cast<LPARAM>(titleText));
    } else {
        delete keyText;
        delete titleText;
    }
    // SendMessage returns only after the owner has handled the request, so the test sees its
    // outcome. The item is used again below, so it must still exist by then. An unmapped answer
    // sets image 4, which also stops the keynote from being dragged.
    const bool mapped = !m_mappingTest || m_mappingTest(key);
    SetItem(item, TVIF_IMAGE | TVIF_SELECTEDIMAGE, nullptr, mapped ? kKeynoteImage : kUnmappedImage,
            mapped ? kSelectedKeynoteImage : kUnmappedImage, 0, 0, 0);
}

// ---- commands ----------------------------------------------------------------------------------

BOOL CMyTreeCtrl::OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo)
{
    // Anything but a real command is left to the base class, including the calls in which MFC
    // passes handler info merely to find out who would handle an id.
    if (nCode != CN_COMMAND || pHandlerInfo || nID < 2000 || nID > 2007)
        return CTreeCtrl::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
    const UINT beepingCommand = m_variant == Variant::Plansmith ? 2002 : 2003;
    if (nID == beepingCommand) {
        // EndDrag is used rather than EndDragAsRelease, so that the command beeps once, whether or
        // not a drag was running.
        if (m_bDragging)
            EndDrag();
        ::MessageBeep(MB_OK);
        ::ReleaseCapture();
        SelectDropTarget(nullptr);
        return CTreeCtrl::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
    }
    if (m_variant == Variant::Plansmith) {
        // Here 2000 and 2001 end the drag, and 2003 to 2007 go to the base routing without
        // touching it.
        if (nID <= 2001)
            EndDragAsRelease();
        return CTreeCtrl::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
    }
    EndDragAsRelease();
    // For Notarbor, 2000 to 2002 and 2004 to 2007 stop here as handled, even when no drag was
    // running.
    return TRUE;
}

// ---- destruction and painting ------------------------------------------------------------------

void CMyTreeCtrl::OnDestroy()
{
    if (m_bDragging)
        EndDrag();
    if (CImageList* images = GetGivenImageList(TVSIL_NORMAL)) {
        // The control is detached from the list before the list is deleted, so it never refers to
        // a destroyed one. The tree thus owns its normal image list, which must be allocated with
        // new and not shared.
        SetImageList(nullptr, TVSIL_NORMAL);
        delete images;
    }
    CTreeCtrl::OnDestroy();
}

void CMyTreeCtrl::OnPaint()
{
    CPaintDC dc(this);
    CRect client, clip;
    GetClientRect(&client);
    dc.GetClipBox(&clip);
    CDC memory;
    memory.CreateCompatibleDC(&dc);
    CBitmap bitmap;
    // The bitmap covers the whole client area, not just the clip box, so the control's drawing and
    // the copy below use the same coordinates without an offset.
    bitmap.CreateCompatibleBitmap(&dc, client.Width(), client.Height());
    CBitmap* oldBitmap = memory.SelectObject(&bitmap);
    CRgn region;
    region.CreateRectRgnIndirect(&clip);
    memory.SelectClipRgn(&region);
    // Given a device context in wParam, the tree view draws into it instead of the window; only
    // the finished clip area is then copied to the screen, which avoids flicker.
    DefWindowProc(WM_PAINT, reinterpret_cast<WPARAM>(memory.m_hDC), 0);
    dc.BitBlt(clip.left, clip.top, clip.Width(), clip.Height(), &memory, clip.left, clip.top, SRCCOPY);
    memory.SelectClipRgn(nullptr);
    // The bitmap is destroyed before the memory context, as locals go in reverse order, and must
    // not be selected into it at that point.
    memory.SelectObject(oldBitmap);
}
