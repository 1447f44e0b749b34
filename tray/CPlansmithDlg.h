// CPlansmithDlg.h: Plansmith's keynote dialog ("QRV KeyNote-Tree", template 102): the keynote
// database as a tree, from which a keynote is dragged into a drawing of the CAD host, and whose
// right click asks the data manager to map a keynote. Made once, on the first request, and then
// only hidden and shown again; its tree is reloaded only when it is made and by command 32772.
//
// A keynote the data manager has not mapped shows image 4 and cannot be dragged. The tree asks
// the data manager again after each mapping request, so a mapping the user cancelled leaves the
// keynote shown as not mapped.
#pragma once

#include "keynotes/CChildResizer.h"
#include "keynotes/CMyTreeCtrl.h"
#include "platform/mfc/CScrollBar.h"
#include "tray/CBitmapDialog.h"

// The dialog's tree and its size grip.
#define KEYNOTE_DLG_TREE 112
#define KEYNOTE_DLG_GRIP 59936
// The command that reloads the tree and shows the dialog on top.
#define KEYNOTE_DLG_SHOW 32772

class CPlansmithDlg : public CBitmapDialog {
public:
    // Makes the dialog with `parent` (the tray frame) as its owner, shows it and fills the tree.
    explicit CPlansmithDlg(CWnd* parent);
    ~CPlansmithDlg() override;

    // Clears the tree and fills it from the keynote database of the settings. FALSE when the
    // file is missing (said in a message box unless `quiet`) or cannot be read.
    BOOL LoadTree(BOOL quiet);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    // "Hide", Enter, Escape and the close box hide the dialog; object and tree stay.
    void OnOK() override;
    void OnCancel() override;

    afx_msg void OnPaint();
    afx_msg HCURSOR OnQueryDragIcon();
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnShowOnTop();

    CString m_strDbPath;
    // What the last load said it left out of the tree: said again only when it changes.
    CString m_strLeftOutSaid;
    CMyTreeCtrl m_tree;
    HICON m_hIcon = nullptr;
    CChildResizer m_resizer;
    BOOL m_bInitialized = FALSE;
    CScrollBar m_grip;

protected:
    DECLARE_MESSAGE_MAP()
};
