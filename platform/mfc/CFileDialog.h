// CFileDialog.h: MFC's open and save file dialogs over the UI layer's file dialog.
//
// DoModal answers IDOK (the chosen path kept) or IDCANCEL. The default extension may be given
// as "mdb", ".mdb" or "*.mdb": it is added, as "mdb", to a chosen name that has none. The
// filter is MFC's "description|pattern|...||" text. m_ofn.lpstrInitialDir and lpstrTitle may be
// set before DoModal; the initial file name may be a pattern ("*.MDB").
#pragma once

#include "platform/mfc/CDialog.h"
#include "platform/mfc/CString.h"
#include "platform/win32/ui.h"

class CFileDialog : public CDialog {
    DECLARE_DYNAMIC(CFileDialog)
public:
    explicit CFileDialog(BOOL openFileDialog, LPCSTR defaultExt = nullptr, LPCSTR fileName = nullptr,
                         DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCSTR filter = nullptr,
                         CWnd* parent = nullptr);
    ~CFileDialog() override;

    INT_PTR DoModal() override;

    CString GetPathName() const;  // the whole chosen path
    CString GetFileName() const;  // its last component
    CString GetFileExt() const;   // the extension without the dot
    CString GetFileTitle() const; // the name without the extension
    CString GetFolderPath() const; // the folder, without a trailing separator

    struct OpenFileName {
        DWORD Flags = 0;
        DWORD nFilterIndex = 1;
        LPCSTR lpstrInitialDir = nullptr;
        LPCSTR lpstrTitle = nullptr;
    } m_ofn;

private:
    bool m_open;
    CString m_defaultExt;
    CString m_fileName;
    CString m_filter;
    CString m_path;
};
