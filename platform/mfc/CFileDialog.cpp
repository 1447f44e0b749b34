// CFileDialog.cpp: the file dialogs (see CFileDialog.h).
#include "platform/mfc/CFileDialog.h"

// Collects the constructor's arguments and m_ofn into one request for the UI layer and keeps the
// path it answers. The name, extension, title and folder are cut from that path on each call, so
// they are empty until DoModal has answered IDOK.
IMPLEMENT_DYNAMIC(CFileDialog, CDialog)

namespace {

// Takes the later of the two separators, as a path may mix them; -1 when there is neither.
int LastSeparator(const CString& path)
{
    int back = path.ReverseFind('\\');
    int slash = path.ReverseFind('/');
    return back > slash ? back : slash;
}

} // namespace

CFileDialog::CFileDialog(BOOL openFileDialog, LPCSTR defaultExt, LPCSTR fileName, DWORD flags, LPCSTR filter, CWnd* parent)
    : m_open(openFileDialog != FALSE), m_defaultExt(defaultExt), m_fileName(fileName), m_filter(filter)
{
    m_pParentWnd = parent;
    m_ofn.Flags = flags;
    // "*.mdb" and ".mdb" both mean the extension "mdb".
    m_defaultExt.TrimLeft('*');
    // Must follow the trim of '*': "*.mdb" becomes ".mdb", then "mdb".
    m_defaultExt.TrimLeft('.');
}

CFileDialog::~CFileDialog() = default;

INT_PTR CFileDialog::DoModal()
{
    vt::win32::FileDialogRequest request;
    request.save = !m_open;
    request.title = m_ofn.lpstrTitle ? m_ofn.lpstrTitle : "";
    request.filter = m_filter.str();
    request.filterIndex = static_cast<int>(m_ofn.nFilterIndex ? m_ofn.nFilterIndex : 1);
    request.defaultExt = m_defaultExt.str();
    request.initialFile = m_fileName.str();
    request.initialFolder = m_ofn.lpstrInitialDir ? m_ofn.lpstrInitialDir : "";
    request.flags = m_ofn.Flags;
    std::string path;
    // Cancelling leaves m_path as it was, so an earlier choice stays readable.
    if (!vt::win32::FileDialog(request, path))
        return IDCANCEL;
    m_path = path;
    return IDOK;
}

CString CFileDialog::GetPathName() const
{
    return m_path;
}

CString CFileDialog::GetFileName() const
{
    // Without a separator this is Mid(0), the whole path.
    return m_path.Mid(LastSeparator(m_path) + 1);
}

CString CFileDialog::GetFileExt() const
{
    CString name = GetFileName();
    int dot = name.ReverseFind('.');
    return dot >= 0 ? name.Mid(dot + 1) : CString();
}

CString CFileDialog::GetFileTitle() const
{
    CString name = GetFileName();
    int dot = name.ReverseFind('.');
    return dot >= 0 ? name.Left(dot) : name;
}

CString CFileDialog::GetFolderPath() const
{
    int sep = LastSeparator(m_path);
    // For "C:\data\a.mdb" the separator is at 7, which leaves "C:\data".
    return sep >= 0 ? m_path.Left(sep) : CString();
}
