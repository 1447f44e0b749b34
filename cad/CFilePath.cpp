// CFilePath.cpp: splitting a path into folder, name and extension (see CFilePath.h).
#include "cad/CFilePath.h"

#include "platform/mfc/CFileFind.h"

namespace {

// Splits a path at its last separator and joins the parts again on request. The constructor hands
// its text to Parse, which handles bare names and paths ending in a backslash itself and leaves
// the rest to SetPath. Exists searches for the joined folder and name, not for the stored
// fullPath.
int LastSeparator(const CString& path)
{
    int back = path.ReverseFind('\\');
    int slash = path.ReverseFind('/');
    return back > slash ? back : slash;
}

CString ExtensionOf(const CString& name)
{
    int dot = name.ReverseFind('.');
    return dot >= 0 ? name.Mid(dot + 1) : CString();
}

} // namespace

CFilePath::CFilePath(const char* path)
{
    Parse(path);
}

CFilePath::~CFilePath() = default;

void CFilePath::Parse(const char* path)
{
    CString p = path ? path : "";
    if (p.IsEmpty())
        return;
    if (LastSeparator(p) < 0) {
        name = p;
        extension = ExtensionOf(name);
        hasFolder = 0;
    } else {
        hasFolder = 1;
        if (p[p.GetLength() - 1] == '\\')
            folder = p.Left(p.GetLength() - 1);
        else
            SetPath(p);
    }
    fullPath = p;
}

int CFilePath::SetPath(const char* path)
{
    CString p = path ? path : "";
    int sep = LastSeparator(p);
    name = sep >= 0 ? p.Mid(sep + 1) : p;
    extension = ExtensionOf(name);
    if (sep < 1)
        return 0;
    if (sep < p.GetLength() - 1) {
        // Keeping the separator lets GetFullPath join by plain concatenation: in "C:\Dwg\Plan.dwg"
        // sep is 6, so the folder is the first 7 characters.
        folder = p.Left(sep + 1);
        return 1;
    }
    folder = p;
    return 0;
}

int CFilePath::Exists()
{
    CString full;
    GetFullPath(full);
    CFileFind find;
    BOOL found = find.FindFile(full);
    find.Close();
    return found ? 1 : 0;
}

void CFilePath::GetFullPath(CString& out)
{
    out = folder;
    out += name;
}
