// CMyTreeCtrl.h: the keynote tree control of Notarbor's docking window and Plansmith's keynote
// dialog: a tree view that remembers the last item inserted at each level, drags a keynote out
// as the text "QRVCLIPTEXT|key|title", and paints through an off-screen bitmap.
//
// Item texts are "key - title"; the fillers insert keynotes with InsertKeynoteAtLevel, so that
// a key or title holding " - " still drags and maps as itself. Items whose normal image is 2 (keynote) or 4 (keynote the data
// manager has not mapped) are keynotes; 0 and 1 are headings, which are never dragged.
//
// A drag starts as an internal one (drag image, drop highlight, mouse capture) and becomes an
// OLE drag of the text as CF_TEXT once the pointer leaves the items; the whole key and title
// travel, however long. The control itself accepts no drops.
//
// The variant is chosen at construction:
// - Notarbor: every left click hands the item's (title, key, 0) to the drag-data function, when
//   one is set; keynotes of image 2 and 4 can be dragged.
// - Plansmith: no click notice; only image 2 is dragged; a right click on a keynote sends the
//   owner window WM_USER + 65 with the key (wParam) and title (lParam) as heap CStrings the
//   receiver deletes (they are deleted here when there is no owner window to take them); some
//   drags end with a beep; commands 2000 to 2002 end a drag and go on to the base routing.
#pragma once

#include "platform/mfc/COleDataSource.h"
#include "platform/mfc/CTreeCtrl.h"

#include <functional>

// The message with which Plansmith's tree asks its owner to map a keynote.
#define WM_QRV_MAPKEYNOTE (WM_USER + 65)

class CMyTreeCtrl : public CTreeCtrl {
public:
    enum class Variant { Notarbor, Plansmith };
    // The plug-in's drag-data function: (description, key, kind).
    typedef void (*DragDataFn)(const char* description, const char* key, int kind);
    // Answers whether the data manager has the keynote of `key` mapped.
    using MappingTest = std::function<bool(const char* key)>;

    static constexpr int kLevels = 20;

    explicit CMyTreeCtrl(Variant variant = Variant::Notarbor);
    ~CMyTreeCtrl() override;

    Variant GetVariant() const { return m_variant; }

    // Notarbor: the function told of every left click on an item (null: no one is told).
    void SetDragDataFunction(DragDataFn fn) { m_dragData = fn; }
    // Plansmith: the window that receives the mapping request.
    void SetOwnerWindow(HWND owner) { m_hOwner = owner; }
    HWND GetOwnerWindow() const { return m_hOwner; }
    // Plansmith: after a mapping request the keynote's images follow this test's fresh answer
    // (mapped: 2 and 3, else 4 and 4); without a test it is shown as mapped.
    void SetMappingTest(MappingTest test) { m_mappingTest = std::move(test); }

    // Splits an item text at its first " - ": the key before it, the title after it. Without
    // the separator the key is empty and the title is the text without its first three
    // characters (empty for a shorter text).
    static void SplitItemText(const CString& text, CString& key, CString& title);
    // The keynote's drop text (FormatDropText of plugin/DropText.h): "QRVCLIPTEXT|key|title",
    // the backslashes and "|" of the key and title escaped, so that the drop gives both back.
    static CString FormatDragText(const CString& key, const CString& title);
    // The key and title of an item: those it was inserted with by InsertKeynoteAtLevel (the
    // key's length is kept as the item's data), whatever " - " they hold; for an item inserted
    // otherwise, or whose text has changed since, its text split by SplitItemText.
    void GetItemKeyTitle(HTREEITEM item, CString& key, CString& title) const;

    // The per-level memory used to find parents while the tree is filled.
    HTREEITEM GetLastItem(int level) const;
    // Forgets every remembered item (the tree is about to be refilled).
    void ForgetLastItems();
    // Inserts `text` sorted among its siblings: at the root for level 0, else under the last item
    // inserted at the level above, or at the root when there is none since the memory was last
    // cleared. Remembers the new item for its level; null when the level is out of range or
    // the insertion fails.
    HTREEITEM InsertAtLevel(LPCTSTR text, int level, int image, int selectedImage);
    // Inserts the item "key - title" as InsertAtLevel does, keeping its key and title apart
    // for GetItemKeyTitle.
    HTREEITEM InsertKeynoteAtLevel(const char* key, const char* title, int level, int image, int selectedImage);

    // Drag state, for the owner and tests.
    BOOL IsDragging() const { return m_bDragging; }
    HTREEITEM GetDragItem() const { return m_hitemDrag; }
    HTREEITEM GetDropItem() const { return m_hitemDrop; }
    BOOL OleDragDone() const { return m_bOleDragDone; }

    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) override;

protected:
    afx_msg void OnBeginDrag(NMHDR* nm, LRESULT* result);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    afx_msg void OnRButtonUp(UINT flags, CPoint point);
    afx_msg void OnRButtonDown(UINT flags, CPoint point);
    afx_msg void OnDestroy();
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    HTREEITEM Insert(LPCTSTR text, int level, int image, int selectedImage, LPARAM data);
    bool IsDraggable(HTREEITEM item) const;
    // Hides and ends the drag image and deletes its list.
    void EndDragImage();
    // End of a drag: the drag image goes, the capture is released, the drop highlight removed.
    void EndDrag();
    // Ends a drag that runs (as a release of the button would), Plansmith's beep included.
    void EndDragAsRelease();
    void StartOleDrag();
    void RequestMapping(HTREEITEM item);

    Variant m_variant;
    COleDataSource m_oleDataSource;
    BOOL m_bDragging = FALSE;
    HTREEITEM m_hitemDrag = nullptr;
    HTREEITEM m_hitemDrop = nullptr;
    CImageList* m_pDragImage = nullptr;
    HTREEITEM m_lastItem[kLevels] = {};
    CRect m_rcWindow;
    BOOL m_bOleDragDone = FALSE;
    HWND m_hOwner = nullptr;
    DragDataFn m_dragData = nullptr;
    MappingTest m_mappingTest;
};
