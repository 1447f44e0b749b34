// CFolderDialog.h: a folder picker made from the open-file dialog: titled "Choose folder", its
// OK button reads "Select", and it shows only folders.
//
// DoModal answers IDOK with the chosen folder (Windows form, no trailing separator) in the
// caller's text, or IDCANCEL and the text as it was. The dialog opens on the folder the text
// names.
#pragma once

#include "platform/mfc/CFileDialog.h"

class CFolderDialog : public CFileDialog {
    DECLARE_DYNAMIC(CFolderDialog)
public:
    explicit CFolderDialog(CString* folder, CWnd* parent = nullptr);

    INT_PTR DoModal() override;

    CString* result;
};
