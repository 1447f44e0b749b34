// CTmpDwgName.cpp: exclusive temporary drawing names beside a drawing. The name is reserved
// as an exclusively created ".tmp" file, which is renamed (never over an existing file) to the
// ".dwg" name wanted.
#include "cad/CTmpDwgName.h"

#include <algorithm>

#include "platform/win32/files.h"

namespace {

CTmpDwgName::UniqueSource g_source = nullptr;

// Reserves "qrv<hex>.tmp" in the folder; its full path, or empty.
CString Reserve(const char* folder)
{
    char made[MAX_PATH + 1] = {};
    if (GetTempFileName(folder, "qrv", 0, made) == 0)
        return CString();
    return CString(made);
}

CString NameOf(const CString& path)
{
    int cut = std::max(path.ReverseFind('\\'), path.ReverseFind('/'));
    return cut < 0 ? path : path.Mid(cut + 1);
}

} // namespace

CTmpDwgName::UniqueSource CTmpDwgName::SetUniqueSource(UniqueSource source)
{
    UniqueSource previous = g_source;
    g_source = source;
    return previous;
}

CTmpDwgName::CTmpDwgName(const char* drawingPath)
{
    CString dwg(drawingPath ? drawingPath : "");
    int cut = std::max(dwg.ReverseFind('\\'), dwg.ReverseFind('/'));
    folder = cut < 0 ? CString(".\\") : dwg.Left(cut + 1);
    CString reserved = Reserve(folder);
    if (reserved.IsEmpty())
        return;
    CString name;
    if (g_source) {
        name = g_source(folder);
    } else {
        name = NameOf(reserved);
        name = name.Left(name.GetLength() - 4) + ".dwg";
    }
    if (name.GetLength() < 4 || name.Right(4).CompareNoCase(".dwg") != 0)
        name += ".dwg";
    // The rename refuses an existing name, so the name found is ours alone.
    for (int tries = 0; tries < 1000; ++tries) {
        CString candidate = folder + name;
        if (GetFileAttributes(candidate) == INVALID_FILE_ATTRIBUTES && MoveFile(reserved, candidate)) {
            path = candidate;
            return;
        }
        name.Insert(name.GetLength() - 4, 'X');
    }
    DeleteFile(reserved);
}
