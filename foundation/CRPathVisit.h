// CRPathVisit.h: folder walkers: the base visitor with its file and sub-folder hooks, a
// counting visitor and a purging visitor (deletes files, and with recursion the emptied
// sub-folders; never the folder the walk started in).
#pragma once

#include "platform/mfc/CString.h"
#include "platform/win32/files.h"

class CRPathVisit {
public:
    virtual ~CRPathVisit() = default;
    // Stores recurse and pattern, then visits the folder: every entry matching
    // folder\pattern other than "." and ".." goes to OnFolder or OnFile. The first FALSE
    // ends the walk with FALSE; TRUE otherwise (also when nothing matched). The pattern
    // applies to sub-folders as well.
    virtual BOOL Walk(const char* folder, BOOL recurse, const char* pattern);
    // The base returns TRUE.
    virtual BOOL OnFile(const char* folder, const WIN32_FIND_DATA& entry);
    // The base visits folder\name when recurse is set and returns that result, else TRUE.
    virtual BOOL OnFolder(const char* folder, const WIN32_FIND_DATA& entry);

protected:
    BOOL Visit(const char* folder);
    static CString SubPath(const char* folder, const WIN32_FIND_DATA& entry);

    BOOL recurse = FALSE;
    CString pattern;
};

class CRPathVisitCount : public CRPathVisit {
public:
    BOOL OnFile(const char* folder, const WIN32_FIND_DATA& entry) override;
    BOOL OnFolder(const char* folder, const WIN32_FIND_DATA& entry) override;

    int files = 0;
    int folders = 0;
};

class CRPathVisitPurge : public CRPathVisit {
public:
    // Deletes the file (a failure is ignored).
    BOOL OnFile(const char* folder, const WIN32_FIND_DATA& entry) override;
    // With recurse: visits the sub-folder and removes it when the visit succeeded (a failure
    // to remove is ignored). Without recurse: nothing.
    BOOL OnFolder(const char* folder, const WIN32_FIND_DATA& entry) override;
};
