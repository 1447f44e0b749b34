// CFolderFileList.h: the files of a list of folders that match a pattern, in search order.
//
// Folders, hidden entries (names beginning with ".") and system entries (neither file nor
// folder) are left out. Without allowDuplicates a name already found (compared without case)
// is left out; with an extension filter only files of that extension (without case) are
// kept. A folder that cannot be searched adds nothing. The list owns its entries.
#pragma once

#include "platform/mfc/CArray.h"
#include "platform/mfc/CString.h"
#include "platform/win32/time.h"
#include "platform/win32/types.h"

class CFolderFile {
public:
    CString folder;    // the folder searched, as added
    CString path;      // folder, "\" and name
    CString name;      // with its extension
    CString extension; // without the dot
    ULONGLONG size = 0;
    FILETIME time{};   // last written
};

class CFolderFileList {
public:
    CFolderFileList() = default;
    CFolderFileList(const CFolderFileList&) = delete;
    CFolderFileList& operator=(const CFolderFileList&) = delete;
    ~CFolderFileList();

    // Answers the number of folders.
    int AddFolder(const char* folder);
    // Appends the entries found for `pattern` ("*.rtf") in every folder, in order.
    void Scan(const char* pattern, BOOL allowDuplicates);

    CStringArray folders;
    CString extension; // empty: every extension
    CTypedPtrArray<CPtrArray, CFolderFile*> files;
};
