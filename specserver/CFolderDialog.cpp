// CFolderDialog.cpp: the folder picker over the user-interface layer's folder choice.
#include "specserver/CFolderDialog.h"

#include "platform/win32/ui.h"

// Asks for a folder through vt::win32::FolderDialog in place of the base class's DoModal, which is
// not called; of the base's own set-up only m_ofn.Flags is used.
IMPLEMENT_DYNAMIC(CFolderDialog, CFileDialog)

CFolderDialog::CFolderDialog(CString* folder, CWnd* parent)
    : CFileDialog(TRUE, nullptr, "*..*", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, nullptr, parent), result(folder)
{
}

INT_PTR CFolderDialog::DoModal()
{
    vt::win32::FileDialogRequest request;
    request.title = "Choose folder";
    request.okText = "Select";
    request.initialFile = "*..*";
    // With a null result the request names no start folder and the choice is dropped.
    request.initialFolder = result ? result->str() : std::string();
    request.flags = m_ofn.Flags;
    std::string chosen;
    if (!vt::win32::FolderDialog(request, chosen))
        return IDCANCEL;
    if (result)
        *result = chosen.c_str();
    return IDOK;
}
