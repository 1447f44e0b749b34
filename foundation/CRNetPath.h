// CRNetPath.h: network drives: paths in UNC form (\\server\share\dir\file) and drive-letter
// form (X:\dir\file on a drive connected to that share), converted into each other with the
// network connections the platform reports; a free drive letter can be connected to a share.
#pragma once

#include "platform/mfc/CArray.h"
#include "platform/mfc/CString.h"
#include "platform/win32/netdrives.h"

// The platform kind, set by GetPlatformKind: 0 Windows NT family, 1 Win32s, 2 Windows 95
// family.
extern int g_platformKind;
// Sets the platform kind from the platform's version and returns the version value (the
// whole value for the NT family, else its low 16 bits).
DWORD GetPlatformKind();
// \\server\share\rest into its parts: FALSE when no "\" follows the server name; rest keeps
// its leading "\" (and is empty when there is none); a trailing "\" of share is dropped.
BOOL SplitUncPath(const CString& unc, CString& server, CString& share, CString& rest);
// "A:\" with the n-th letter (1 = A).
CString DriveRootText(int n);
// "X:" of the first drive letter from C upward that is not in use; Z when all are.
void FreeDriveLetter(CString& out);
// TRUE only for a fixed drive ("c", "C:" or "c:\..." all name drive C).
BOOL IsFixedDrive(CString drive);
// The message shown when connecting a drive fails with that error; null for an error
// without one.
const char* ConnectDriveErrorText(DWORD error);

// One connected or enumerated disk resource.
class CNetResource {
public:
    explicit CNetResource(const NETRESOURCE& r);
    ~CNetResource();
    CNetResource(const CNetResource&) = delete;
    CNetResource& operator=(const CNetResource&) = delete;

    DWORD scope = 0, type = 0, displayType = 0, usage = 0;
    CString* localName = nullptr;  // "X:", upper case (empty when none)
    CString* remoteName = nullptr; // the share's UNC name, upper case
    CString* comment = nullptr;
    CString* provider = nullptr;
    CString server;
    CString share;
};

// The records, owned.
class CNetResourceArray : public CPtrArray {
public:
    virtual ~CNetResourceArray();
    int GetCount() const { return static_cast<int>(GetSize()); }
    CNetResource* GetAt(int i) const { return static_cast<CNetResource*>(CPtrArray::GetAt(i)); }
    // A record with exactly that remote name takes the entry's local name; otherwise a new
    // record is appended.
    void AddOrUpdate(const NETRESOURCE& r);
    CNetResource* FindByRemote(const char* remote) const;
    void FreeAll();
};

class CRNetPath {
public:
    CRNetPath();
    explicit CRNetPath(const CString& path);

    // Enumerates the connected disk resources again; the enumeration's result.
    BOOL Refresh();
    // Fills unc and local; TRUE when the path lies on a share reached through a connected
    // drive (or this computer on the Windows 95 family); FALSE and unresolvedRoot for a UNC
    // path that no connection maps.
    BOOL Resolve();
    // For "X:\...": the remote name of the first connection on drive X.
    BOOL FindRemoteForDrive(CString& remoteOut, const char* path);
    // The drive letter of the first connection whose remote name equals root (without case).
    BOOL FindDriveForRemote(const CString& root, CString& drive);
    BOOL Enumerate(int level, NETRESOURCE* container, DWORD scope);
    // Connects the first free drive letter to the share (remembered in the profile); on
    // failure shows the platform error's text and returns FALSE.
    BOOL ConnectDrive(const CString& remote);

    CString unc;
    CString local;
    CString path;
    CNetResourceArray connections;
    BOOL isUnc = FALSE;
    CString unresolvedRoot;
};
