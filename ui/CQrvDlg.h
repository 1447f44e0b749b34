// CQrvDlg.h: the base of the resizable data-manager dialogs: an optional widget tree on the
// template's "RGuiRoot" control 5000, resize anchors with a size grip, and a window position
// kept in the preference store under a per-dialog key.
//
// Every subclass's OnInitDialog runs CDialog::OnInitDialog, adds its anchors, then calls
// InitLayout, then fills its controls. From InitLayout on, every move and size writes the
// window position under the key (a text of ten fields, see CRPrefs' placement codec).
#pragma once

#include "foundation/CRDlgAnchors.h"

#include "platform/mfc/CDialog.h"

class CRGuiRoot;

class CQrvDlg : public CDialog {
public:
    CQrvDlg(UINT templateId, const char* positionKey, CWnd* parent);
    // Deletes the root (when any), then the anchors.
    ~CQrvDlg() override;

    // The shared end of every subclass's OnInitDialog: anchors attached (the grip made), the
    // root on control 5000 laid out and painted, the stored position applied (moved into the
    // work area when it lies outside it; the template's place when none is stored), the
    // position recorded from now on, the dialog shown, and the focus given to the root.
    void InitLayout();

    BOOL m_initialised = FALSE;
    CString m_positionKey;
    CRGuiRoot* m_root = nullptr; // made by a subclass constructor whose template has 5000; owned
    CRDlgAnchors m_anchors;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnMove(int x, int y);
    afx_msg void OnSize(UINT type, int cx, int cy);
    DECLARE_MESSAGE_MAP()

    void StorePosition();
};
