// CRNetPath.cpp: network drives (see CRNetPath.h).
#include "foundation/CRNetPath.h"

#include <vector>

#include "platform/win32/files.h"
#include "platform/win32/ui.h"

// Translates between drive-letter and UNC paths by means of a table of network connections. A
// CRNetPath first determines the platform kind, then enumerates the connections into its owned
// array, and then resolves its path; Resolve depends on both earlier results. Names are kept in
// upper case in the table, which the drive lookup relies on. ConnectDrive adds a mapping and
// enumerates again, so that later lookups can find it. The platform kind is a global shared by all
// path objects.
int g_platformKind = 0;

namespace {

// Returns a heap string that the caller must delete; a null source becomes an empty string, so the
// fields of a record can be dereferenced without a test.
CString* NewText(LPCSTR s, bool upper)
{
    auto* t = new CString(s ? s : "");
    if (upper)
        t->MakeUpper();
    return t;
}

// An empty result means the name could not be read; Resolve then builds no UNC name from it.
CString ComputerName()
{
    char name[256];
    DWORD size = sizeof name;
    return GetComputerName(name, &size) ? CString(name) : CString();
}

} // namespace

// A clear top bit marks the NT family. Otherwise the low byte is the major version: 4 gives kind
// 2, and 3 gives kind 1.
DWORD GetPlatformKind()
{
    DWORD v = GetVersion();
    if (!(v & 0x80000000u)) {
        g_platformKind = 0;
        return v;
    }
    g_platformKind = (v & 0xFF) > 3 ? 2 : 1;
    return v & 0xFFFF;
}

// Skips the first two characters without checking that they are backslashes, so the caller must
// pass a UNC path. For \\srv\data\dir the parts are srv, data and \dir. When FALSE is returned,
// the outputs are untouched.
BOOL SplitUncPath(const CString& unc, CString& server, CString& share, CString& rest)
{
    CString s = unc.Mid(2);
    int i = s.Find('\\');
    if (i < 1)
        return FALSE;
    server = s.Left(i);
    share = s.Mid(i + 1);
    rest.Empty();
    int j = share.Find('\\');
    if (j >= 1) {
        rest = share.Mid(j);
        share = share.Left(j);
    }
    if (!share.IsEmpty() && share[share.GetLength() - 1] == '\\')
        share.Truncate(share.GetLength() - 1);
    return TRUE;
}

CString DriveRootText(int n)
{
    CString s("A:\\");
    // n must be 1 to 26 to give a letter; 3 gives C:\.
    s.SetAt(0, static_cast<char>('A' + n - 1));
    return s;
}

void FreeDriveLetter(CString& out)
{
    DWORD used = GetLogicalDrives();
    for (char letter = 'C'; letter <= 'Y'; ++letter) {
        // Bit 0 stands for A, so C is bit 2. With C and D in use the mask has bits 2 and 3 set,
        // and the first clear bit is 4, which gives E:.
        if (!(used & (1u << (letter - 'A')))) {
            out.Format("%c:", letter);
            return;
        }
    }
    out = "Z:";
}

// The parameter is a copy, so cutting it down does not affect the caller. For c:\data the drive
// type is asked for C:.
BOOL IsFixedDrive(CString drive)
{
    drive.MakeUpper();
    if (drive.GetLength() > 1)
        drive = drive.Left(1);
    drive += ':';
    return GetDriveType(drive) == DRIVE_FIXED ? TRUE : FALSE;
}

// The texts are string literals, so the caller must not free them.
const char* ConnectDriveErrorText(DWORD error)
{
    switch (error) {
    case ERROR_ACCESS_DENIED: return "Access to the network resource was denied.";
    case ERROR_ALREADY_ASSIGNED:
        return "The local device specified by lpLocalName is already connected to a network resource.";
    case ERROR_BAD_DEV_TYPE: return "The type of local device and the type of network resource do not match.";
    case ERROR_BAD_DEVICE: return "The value specified by lpLocalName is invalid.";
    case ERROR_BAD_NET_NAME:
        return "The value specified by lpRemoteName is not acceptable to any network resource provider.\n"
               "The resource name is invalid, or the named resource cannot be located.";
    case ERROR_BAD_PROFILE: return "The user profile is in an incorrect format.";
    case ERROR_BAD_PROVIDER: return "The value specified by lpProvider does not match any provider.";
    case ERROR_BUSY: return "The router or provider is busy, possibly initializing. The caller should retry.";
    case ERROR_CANCELLED:
        return "The attempt to make the connection was cancelled by the user through a dialog box from one \n"
               "of the network resource providers, or by a called resource.";
    case ERROR_CANNOT_OPEN_PROFILE:
        return "The system is unable to open the user profile to process persistent connections.";
    case ERROR_DEVICE_ALREADY_REMEMBERED:
        return "An entry for the device specified in lpLocalName is already in the user profile.";
    case ERROR_EXTENDED_ERROR: return "A network-specific error occured.";
    case ERROR_INVALID_PASSWORD: return "The specified password is invalid.";
    case ERROR_NO_NET_OR_BAD_PATH:
        return "A network component has not started, or the specified name could not be handled.";
    case ERROR_NO_NETWORK: return "There is no network present.";
    default: return nullptr;
    }
}

// Both names are raised to upper case here, and server and share are taken from the raised remote
// name. They stay empty if that name does not split.
CNetResource::CNetResource(const NETRESOURCE& r)
    : scope(r.dwScope), type(r.dwType), displayType(r.dwDisplayType), usage(r.dwUsage),
      localName(NewText(r.lpLocalName, true)), remoteName(NewText(r.lpRemoteName, true)),
      comment(NewText(r.lpComment, false)), provider(NewText(r.lpProvider, false))
{
    CString rest;
    SplitUncPath(*remoteName, server, share, rest);
}

CNetResource::~CNetResource()
{
    delete localName;
    delete remoteName;
    delete comment;
    delete provider;
}

CNetResourceArray::~CNetResourceArray()
{
    FreeAll();
}

void CNetResourceArray::AddOrUpdate(const NETRESOURCE& r)
{
    // A match changes the drive letter alone; the scope, comment and provider of the first entry
    // remain.
    if (CNetResource* rec = FindByRemote(r.lpRemoteName ? r.lpRemoteName : "")) {
        *rec->localName = r.lpLocalName ? r.lpLocalName : "";
        rec->localName->MakeUpper();
        return;
    }
    Add(new CNetResource(r));
}

CNetResource* CNetResourceArray::FindByRemote(const char* remote) const
{
    for (int i = 0; i < GetCount(); ++i) {
        if (GetAt(i)->remoteName->Compare(remote ? remote : "") == 0)
            return GetAt(i);
    }
    return nullptr;
}

// Deletes the records before dropping the pointers, since the base array does not own them.
// Pointers obtained from GetAt or FindByRemote are invalid afterwards.
void CNetResourceArray::FreeAll()
{
    for (int i = 0; i < GetCount(); ++i)
        delete GetAt(i);
    RemoveAll();
}

// With an empty path, Resolve works from the current directory.
CRNetPath::CRNetPath()
{
    GetPlatformKind();
    Enumerate(0, nullptr, RESOURCE_CONNECTED);
    Resolve();
}

CRNetPath::CRNetPath(const CString& p) : path(p)
{
    GetPlatformKind();
    Enumerate(0, nullptr, RESOURCE_CONNECTED);
    Resolve();
}

// Empties the table first, so that dropped connections do not linger. It does not resolve again:
// unc and local keep their values until Resolve is called.
BOOL CRNetPath::Refresh()
{
    connections.FreeAll();
    return Enumerate(0, nullptr, RESOURCE_CONNECTED);
}

// Walks one level of the resource tree and calls itself for containers. A null container starts at
// the root. The result concerns this level only; failures further down are ignored.
BOOL CRNetPath::Enumerate(int level, NETRESOURCE* container, DWORD scope)
{
    HANDLE h = nullptr;
    if (WNetOpenEnum(scope, RESOURCETYPE_DISK, 0, container, &h) != NO_ERROR)
        return FALSE;
    // 8-byte aligned, as the records at its start need.
    std::vector<uint64_t> buffer(6400 / sizeof(uint64_t));
    DWORD rc;
    for (;;) {
        // Both values are overwritten by each call and must be set again. A count of 0xFFFFFFFF
        // asks for as many entries as fit in the buffer.
        DWORD count = 0xFFFFFFFF, size = 6400;
        rc = WNetEnumResource(h, &count, buffer.data(), &size);
        if (rc != NO_ERROR)
            break;
        const NETRESOURCE* entries = reinterpret_cast<const NETRESOURCE*>(buffer.data());
        for (DWORD i = 0; i < count; ++i) {
            // The copy's strings still point into this level's buffer. They stay valid during the
            // recursion because each level allocates its own.
            NETRESOURCE e = entries[i];
            if (e.dwDisplayType == RESOURCEDISPLAYTYPE_GENERIC || e.dwDisplayType == RESOURCEDISPLAYTYPE_SHARE)
                connections.AddOrUpdate(e);
            if (e.dwUsage & RESOURCEUSAGE_CONTAINER)
                Enumerate(level + 1, &e, scope);
        }
    }
    WNetCloseEnum(h);
    // Running out of items is the normal end; another code means the listing was cut short.
    return rc == ERROR_NO_MORE_ITEMS ? TRUE : FALSE;
}

BOOL CRNetPath::FindRemoteForDrive(CString& remoteOut, const char* p)
{
    // The tests run from left to right and stop at the first mismatch, so a short string is not
    // read past its terminator.
    if (!p || !((p[0] >= 'a' && p[0] <= 'z') || (p[0] >= 'A' && p[0] <= 'Z')) || p[1] != ':' || p[2] != '\\')
        return FALSE;
    // Subtracting 32 raises an ASCII letter, x (120) to X (88), to match the upper-case local
    // names.
    char letter = static_cast<char>(p[0] >= 'a' ? p[0] - 32 : p[0]);
    for (int i = 0; i < connections.GetCount(); ++i) {
        const CNetResource* c = connections.GetAt(i);
        if (!c->localName->IsEmpty() && (*c->localName)[0] == letter) {
            remoteOut = *c->remoteName;
            return TRUE;
        }
    }
    return FALSE;
}

// Gives the letter without its colon; the caller adds it.
BOOL CRNetPath::FindDriveForRemote(const CString& root, CString& drive)
{
    for (int i = 0; i < connections.GetCount(); ++i) {
        const CNetResource* c = connections.GetAt(i);
        // A connection without a drive letter cannot give one.
        if (!c->localName->IsEmpty() && c->remoteName->CompareNoCase(root) == 0) {
            drive = c->localName->Left(1);
            return TRUE;
        }
    }
    return FALSE;
}

// Handles UNC input first, then a path on a connected drive, and last a path on one of this
// computer's own drives. A path without a backslash is taken relative to the current directory.
BOOL CRNetPath::Resolve()
{
    bool hasSep = path.Find('\\') >= 0;
    CString work = path;
    if (!hasSep) {
        char cwd[MAX_PATH + 1] = {};
        DWORD n = GetCurrentDirectory(sizeof cwd, cwd);
        // A result that does not fit counts as a failure and leaves work empty.
        work = (n > 0 && n < sizeof cwd) ? CString(cwd) : CString();
    }
    isUnc = FALSE;

    if (work.Left(2) == "\\\\") {
        isUnc = TRUE;
        unc = work;
        CString after = work.Mid(2);
        int i = after.Find('\\');
        // With no share after the server there is nothing to map, so local is left alone.
        if (i <= 0)
            return TRUE;
        CString server = after.Left(i);
        CString remainder = after.Mid(i + 1);
        int j = remainder.Find('\\');
        CString share = j < 0 ? remainder : remainder.Left(j);
        CString sub = j < 0 ? CString() : remainder.Mid(j);
        if (!share.IsEmpty() && share[share.GetLength() - 1] == '\\')
            share.Truncate(share.GetLength() - 1);
        server.MakeUpper();
        share.MakeUpper();
        // For \\srv\data\dir\a.txt the root is \\SRV\DATA and sub is \dir\a.txt. If that root is
        // connected as X, local becomes X:\dir\a.txt.
        CString root = "\\\\" + server + "\\" + share;
        CString drive;
        // Here the first letter of the share is taken as the drive, so share C with sub \dir gives
        // C:\dir.
        if (g_platformKind != 0 && ComputerName() == server) {
            local = share.Left(1) + ":" + sub;
            return TRUE;
        }
        if (FindDriveForRemote(root, drive)) {
            local = drive + ":" + sub;
            return TRUE;
        }
        unresolvedRoot = root;
        return FALSE;
    }

    bool isDrive = path.GetLength() > 1 && path[1] == ':';
    // Drops the drive letter, colon and backslash, so X:\dir leaves dir.
    CString folder = work.Mid(3);
    CString driveRoot("A:\\");
    if (!work.IsEmpty())
        driveRoot.SetAt(0, work[0]);
    CString remote;
    if (FindRemoteForDrive(remote, work)) {
        if (hasSep) {
            unc = remote;
            if (unc.IsEmpty() || unc[unc.GetLength() - 1] != '\\')
                unc += '\\';
            unc += path.Mid(3);
            local = path;
        } else {
            // With current directory X:\dir, path a.txt and X connected to \\SRV\DATA, this gives
            // \\SRV\DATA\dir\a.txt, and local becomes X:\dir\a.txt.
            unc = remote + "\\" + folder + "\\" + path;
            local = driveRoot + folder + "\\" + path;
        }
        return TRUE;
    }
    CString computer = ComputerName();
    if (!computer.IsEmpty()) {
        unc = "\\\\" + computer + "\\" + CString(work.Left(1));
        // The NT family uses the drive's administrative share: C:\dir on computer PC becomes
        // \\PC\C$\dir, and \\PC\C\dir on the other kinds.
        unc += g_platformKind != 0 ? "\\" : "$\\";
        if (!hasSep) {
            unc += folder;
            // In a drive's root directory folder is empty and unc already ends in a backslash, so
            // no second one is added.
            if (unc[unc.GetLength() - 1] != '\\')
                unc += '\\';
            unc += path;
        } else if (isDrive) {
            unc += path.Mid(3);
        } else {
            unc += path;
        }
    }
    if (hasSep)
        local = path;
    else if (isDrive)
        local = folder + "\\" + path;
    else
        local = driveRoot + folder + "\\" + path;
    return FALSE;
}

BOOL CRNetPath::ConnectDrive(const CString& remote)
{
    CString letter;
    FreeDriveLetter(letter);
    NETRESOURCE nr;
    nr.dwType = RESOURCETYPE_DISK;
    // The structure wants a writable pointer, so letter's buffer is lent out and must stay in
    // place until the call has returned.
    nr.lpLocalName = letter.GetBuffer();
    nr.lpRemoteName = const_cast<LPSTR>(remote.GetString());
    DWORD rc = WNetAddConnection2(&nr, nullptr, nullptr, CONNECT_UPDATE_PROFILE);
    letter.ReleaseBuffer();
    if (rc == NO_ERROR) {
        // Enumerates again so that the new drive is found by later lookups.
        Refresh();
        return TRUE;
    }
    if (const char* text = ConnectDriveErrorText(rc))
        AfxMessageBox(text, MB_OK);
    return FALSE;
}
