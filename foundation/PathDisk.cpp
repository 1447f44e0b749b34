// PathDisk.cpp: the path functions that ask the disk: existence, the longest existing
// folder, and folder creation along a path.
#include "foundation/PathUtils.h"

#include "platform/win32/error.h"
#include "platform/win32/files.h"
#include "platform/win32/path_map.h"

namespace {

bool IsFolder(const char* path)
{
    DWORD a = GetFileAttributes(path);
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

} // namespace

BOOL FileExists(const char* path)
{
    return GetFileAttributes(path ? path : "") != INVALID_FILE_ATTRIBUTES ? TRUE : FALSE;
}

BOOL FindExistingFolder(CString& path)
{
    for (;;) {
        if (!path.IsEmpty() && IsFolder(path))
            return TRUE;
        int pos = -1;
        CRPathPart part;
        part.Prev(path, pos);
        if (part.type == CRPathPart::Separator) {
            path.Truncate(pos);
        } else if (part.type == CRPathPart::Name) {
            path.Truncate(pos);
            int before = pos;
            part.Prev(path, before);
            if (part.type == CRPathPart::Separator)
                path.Truncate(before);
        } else {
            return FALSE;
        }
    }
}

BOOL CreateFolderPath(const char* path, CString& error)
{
    const char* p = path ? path : "";
    CString sofar;
    CRPathPart part;
    for (part.Next(p); part.type != CRPathPart::End; part.Next(p)) {
        part.AppendTo(sofar);
        if (part.type != CRPathPart::Name)
            continue;
        DWORD a = GetFileAttributes(sofar);
        if (a == INVALID_FILE_ATTRIBUTES) {
            // Another process (a second run, say) may make the folder between the look and
            // the create: a folder that exists afterwards is what was asked for.
            if (!CreateDirectory(sofar, nullptr)) {
                // The folder as the user knows it, and why the system refused it.
                std::string reason = vt::win32::LastErrorReason();
                a = GetFileAttributes(sofar);
                if (a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY))
                    continue;
                error.Format("Unable to create \"%s\": %s", vt::win32::PathForUser(sofar.str()).c_str(),
                             reason.c_str());
                return FALSE;
            }
        } else if (!(a & FILE_ATTRIBUTE_DIRECTORY)) {
            error.Format("\"%s\" exists but isn't a folder", vt::win32::PathForUser(sofar.str()).c_str());
            return FALSE;
        }
    }
    return TRUE;
}
