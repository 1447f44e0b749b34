// CRPathVisit.cpp: folder walkers (see CRPathVisit.h).
#include "foundation/CRPathVisit.h"

#include <cstring>

// Walks a folder tree with the platform's find functions and hands each entry to a virtual hook.
// Walk stores the settings, Visit lists one folder, and the base OnFolder calls Visit again for
// sub-folders, so derived classes steer the walk by what their hooks do and return. A FALSE from a
// hook travels up through each level.
BOOL CRPathVisit::Walk(const char* folder, BOOL rec, const char* pat)
{
    recurse = rec;
    pattern = pat ? pat : "";
    return Visit(folder);
}

CString CRPathVisit::SubPath(const char* folder, const WIN32_FIND_DATA& entry)
{
    CString path(folder ? folder : "");
    path += '\\';
    path += entry.cFileName;
    return path;
}

BOOL CRPathVisit::Visit(const char* folder)
{
    CString search(folder ? folder : "");
    search += '\\';
    search += pattern;
    WIN32_FIND_DATA entry;
    HANDLE find = FindFirstFile(search, &entry);
    if (find == INVALID_HANDLE_VALUE)
        return TRUE; // nothing matched
    BOOL result = TRUE;
    do {
        // In a do-while loop, continue still evaluates the condition, so the search moves on to
        // the next entry.
        if (std::strcmp(entry.cFileName, ".") == 0 || std::strcmp(entry.cFileName, "..") == 0)
            continue;
        BOOL ok = (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? OnFolder(folder, entry) : OnFile(folder, entry);
        if (!ok) {
            result = FALSE;
            break;
        }
    } while (FindNextFile(find, &entry));
    // Reached after a break as well, so the handle is closed on both ways out.
    FindClose(find);
    return result;
}

BOOL CRPathVisit::OnFile(const char*, const WIN32_FIND_DATA&)
{
    return TRUE;
}

BOOL CRPathVisit::OnFolder(const char* folder, const WIN32_FIND_DATA& entry)
{
    if (!recurse)
        return TRUE;
    return Visit(SubPath(folder, entry));
}

BOOL CRPathVisitCount::OnFile(const char*, const WIN32_FIND_DATA&)
{
    ++files;
    return TRUE;
}

BOOL CRPathVisitCount::OnFolder(const char* folder, const WIN32_FIND_DATA& entry)
{
    // Counted before descending, and also when recurse is off.
    ++folders;
    return CRPathVisit::OnFolder(folder, entry);
}

BOOL CRPathVisitPurge::OnFile(const char* folder, const WIN32_FIND_DATA& entry)
{
    DeleteFile(SubPath(folder, entry));
    return TRUE;
}

BOOL CRPathVisitPurge::OnFolder(const char* folder, const WIN32_FIND_DATA& entry)
{
    if (!recurse)
        return TRUE;
    CString sub = SubPath(folder, entry);
    BOOL ok = Visit(sub);
    // Removal must follow the visit, since only an empty directory can be removed; a folder
    // holding files outside the pattern therefore stays.
    if (ok)
        RemoveDirectory(sub);
    return ok;
}
