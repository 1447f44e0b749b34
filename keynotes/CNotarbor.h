// CNotarbor.h: Notarbor's keynote window: a docking bar (template 22) holding the keynote tree
// (control 113), filled from the keynote database the preferences name (DBFile). Division
// headings show their division and title, sections and keynotes their key and title, each
// under the last item inserted on the level above; keynotes the data manager has not mapped
// (or whose division is NOTMAPPED) show image 4.
//
// The plug-in's functions the module binds are kept here: the mapping test is asked for every
// keynote while the tree fills, the drag data is told of every click on an item.
#pragma once

#include <ctime>

#include "keynotes/CChildResizer.h"
#include "keynotes/CMyTreeCtrl.h"
#include "keynotes/CQRVDockingWindow.h"
#include "platform/mfc/CImageList.h"

#include <memory>

// The plug-in's IsMappedItem (only the low 16 bits of its answer count; 0: not mapped) and
// fillDragData (description, key, kind); null when not bound.
typedef int (*NotarborMappingTestFn)(const char* key);
typedef int (*NotarborDragDataFn)(const char* description, const char* key, int kind);
extern NotarborMappingTestFn g_pfnNotarborMappingTest;
extern NotarborDragDataFn g_pfnNotarborDragData;

#define IDD_NOTARBOR 22
#define IDC_KEYNOTE_TREE 113

class CNotarbor : public CQRVDockingWindow {
public:
    CNotarbor();
    ~CNotarbor() override;

    // Clears the tree and fills it again from the database DBFile names; FALSE when the file
    // is missing (its message shown and the database command queued), cannot be opened, or
    // an exception ended the reading.
    BOOL LoadTree();
    // Inserts one record: "%s - %s" with the first text (level 0) or the key (levels 1 and 2)
    // and the title, sorted under the last item of the level above (the root for level 0, or
    // when there is none since the tree was cleared).
    HTREEITEM InsertKeynote(const char* first, const char* key, const char* title, CMyTreeCtrl* tree, int level);

    void OnInitBar() override;
    void DoDataExchange(CDataExchange* pDX) override;
    // The idle pass: the controls take the state the update handlers give them; a control
    // without a handler is never disabled for lack of one.
    void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;

    CMyTreeCtrl m_tree;
    CString m_dbPath; // the path the tree was last loaded from
    // Whether the tree should be loaded again before it is shown: the settings name another
    // file, or the file it was loaded from changed on disk (its time or size) or is gone.
    bool DatabaseChanged(const CString& path) const;
    CChildResizer m_resizer;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT cs);
    afx_msg void OnSize(UINT type, int cx, int cy);
    DECLARE_MESSAGE_MAP()

    // The file's size and time when the tree was last loaded; m_dbStamped is false when that
    // load did not find the file.
    bool m_dbStamped = false;
    long long m_dbSize = 0;
    timespec m_dbTime{};
};
