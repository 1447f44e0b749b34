// CTreeCtrl.cpp: CTreeCtrl creation and the members that fill or read a TVITEM.
#include "platform/mfc/CTreeCtrl.h"

#include <cstring>

// Turns method arguments into tree view messages and their answers back into C++ values. Item
// methods fill a TVITEM, whose mask tells the control which fields count, and pass it through the
// inline GetItem or SetItem. Image lists need more, because the control knows only handles:
// SetImageList records the object and its handle per slot, and ListObject later maps a handle from
// the control back to that object or to a view kept in this CTreeCtrl.
IMPLEMENT_DYNAMIC(CTreeCtrl, CWnd)

namespace {

// Any type other than TVSIL_STATE lands in slot 0, so SetImageList checks the type itself before
// it records anything.
int Slot(int type)
{
    return type == TVSIL_STATE ? 1 : 0;
}

} // namespace

CTreeCtrl::~CTreeCtrl()
{
    // The views never own their lists.
    m_view[0].m_hImageList = nullptr;
    m_view[1].m_hImageList = nullptr;
}

BOOL CTreeCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::Create(WC_TREEVIEW, nullptr, style, rect, parent, id);
}

HTREEITEM CTreeCtrl::InsertItem(UINT mask, LPCTSTR text, int image, int selectedImage, UINT state, UINT stateMask,
                                LPARAM lParam, HTREEITEM parent, HTREEITEM insertAfter)
{
    TVINSERTSTRUCT insert;
    insert.hParent = parent;
    insert.hInsertAfter = insertAfter;
    insert.item.mask = mask;
    insert.item.pszText = const_cast<LPSTR>(text);
    insert.item.iImage = image;
    insert.item.iSelectedImage = selectedImage;
    insert.item.state = state;
    insert.item.stateMask = stateMask;
    insert.item.lParam = lParam;
    return InsertItem(&insert);
}

BOOL CTreeCtrl::ItemHasChildren(HTREEITEM item) const
{
    TVITEM tv;
    tv.mask = TVIF_CHILDREN | TVIF_HANDLE;
    tv.hItem = item;
    return GetItem(&tv) && tv.cChildren != 0 ? TRUE : FALSE;
}

// The flags are written even when no item is hit, so a caller can tell where a miss fell.
HTREEITEM CTreeCtrl::HitTest(CPoint point, UINT* flags) const
{
    TVHITTESTINFO info;
    info.pt = point;
    HTREEITEM item = HitTest(&info);
    if (flags)
        *flags = info.flags;
    return item;
}

BOOL CTreeCtrl::GetItemRect(HTREEITEM item, LPRECT rect, BOOL textOnly) const
{
    if (!rect)
        return FALSE;
    // The control reads the item from the start of the rectangle.
    std::memcpy(static_cast<void*>(rect), &item, sizeof item);
    // The rectangle is input and output at once: its start has already been overwritten with the
    // handle, so its old contents are lost even when the answer is FALSE.
    return static_cast<BOOL>(SendMessage(TVM_GETITEMRECT, static_cast<WPARAM>(textOnly), reinterpret_cast<LPARAM>(rect)));
}

BOOL CTreeCtrl::SetItem(HTREEITEM item, UINT mask, LPCTSTR text, int image, int selectedImage, UINT state,
                        UINT stateMask, LPARAM lParam)
{
    TVITEM tv;
    tv.mask = mask | TVIF_HANDLE;
    tv.hItem = item;
    tv.pszText = const_cast<LPSTR>(text);
    tv.iImage = image;
    tv.iSelectedImage = selectedImage;
    tv.state = state;
    tv.stateMask = stateMask;
    tv.lParam = lParam;
    return SetItem(&tv);
}

CString CTreeCtrl::GetItemText(HTREEITEM item) const
{
    // Grow the buffer until the text fits with room to spare.
    CString text;
    for (int size = 256;; size *= 2) {
        TVITEM tv;
        tv.mask = TVIF_TEXT | TVIF_HANDLE;
        tv.hItem = item;
        tv.pszText = text.GetBuffer(size);
        // Leaves an empty string for ReleaseBuffer to measure if the control writes nothing.
        tv.pszText[0] = '\0';
        tv.cchTextMax = size;
        BOOL ok = GetItem(&tv);
        text.ReleaseBuffer();
        if (!ok) {
            text.Empty();
            return text;
        }
        // A text that fills the buffer may have been cut off, so it is read again at twice the
        // size. With size 256, a length of 254 is accepted, while 255 leads to another round with
        // 512.
        if (text.GetLength() < size - 1)
            return text;
    }
}

DWORD_PTR CTreeCtrl::GetItemData(HTREEITEM item) const
{
    TVITEM tv;
    tv.mask = TVIF_PARAM | TVIF_HANDLE;
    tv.hItem = item;
    return GetItem(&tv) ? static_cast<DWORD_PTR>(tv.lParam) : 0;
}

BOOL CTreeCtrl::GetItemImage(HTREEITEM item, int& image, int& selectedImage) const
{
    TVITEM tv;
    tv.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_HANDLE;
    tv.hItem = item;
    if (!GetItem(&tv))
        return FALSE;
    image = tv.iImage;
    selectedImage = tv.iSelectedImage;
    return TRUE;
}

UINT CTreeCtrl::GetItemState(HTREEITEM item, UINT stateMask) const
{
    TVITEM tv;
    tv.mask = TVIF_STATE | TVIF_HANDLE;
    tv.hItem = item;
    tv.stateMask = stateMask;
    // A failed read also gives 0, the same answer as an item with none of the asked bits set.
    return GetItem(&tv) ? tv.state & stateMask : 0;
}

CImageList* CTreeCtrl::ListObject(HIMAGELIST list, int type) const
{
    if (!list)
        return nullptr;
    int slot = Slot(type);
    // Comparing handles catches a list that was replaced without SetImageList; the recorded object
    // then no longer stands for it.
    if (m_given[slot] && m_givenHandle[slot] == list)
        return m_given[slot];
    // Each slot has one view, so a later call with another handle changes what an earlier returned
    // pointer refers to.
    m_view[slot].m_hImageList = list;
    return &m_view[slot];
}

CImageList* CTreeCtrl::SetImageList(CImageList* list, int type)
{
    HIMAGELIST handle = list ? list->m_hImageList : nullptr;
    auto old = reinterpret_cast<HIMAGELIST>(
        SendMessage(TVM_SETIMAGELIST, static_cast<WPARAM>(type), reinterpret_cast<LPARAM>(handle)));
    // Must come before the new list is recorded, since ListObject has to compare the old handle
    // with the old record.
    CImageList* previous = ListObject(old, type);
    if (type == TVSIL_NORMAL || type == TVSIL_STATE) {
        // Only the pointer is kept, so the list object must outlive its use here.
        m_given[Slot(type)] = list;
        m_givenHandle[Slot(type)] = handle;
    }
    return previous;
}

CImageList* CTreeCtrl::GetImageList(int type) const
{
    return ListObject(reinterpret_cast<HIMAGELIST>(SendMessage(TVM_GETIMAGELIST, static_cast<WPARAM>(type))), type);
}

CImageList* CTreeCtrl::GetGivenImageList(int type) const
{
    auto list = reinterpret_cast<HIMAGELIST>(SendMessage(TVM_GETIMAGELIST, static_cast<WPARAM>(type)));
    const int slot = Slot(type);
    return list && m_given[slot] && m_givenHandle[slot] == list ? m_given[slot] : nullptr;
}

CImageList* CTreeCtrl::CreateDragImage(HTREEITEM item)
{
    auto list = reinterpret_cast<HIMAGELIST>(SendMessage(TVM_CREATEDRAGIMAGE, 0, reinterpret_cast<LPARAM>(item)));
    if (!list)
        return nullptr;
    auto* image = new CImageList;
    image->m_hImageList = list;
    return image;
}
