// CQrvDwgInfo.h: the drawing record of a project (database id and file path) with its
// object text and its Drawing-table key2.
#pragma once

#include "foundation/CRStrmIn.h"
#include "foundation/CRStrmOut.h"
#include "platform/mfc/CArray.h"
#include "platform/mfc/CString.h"

class CQrvDwgInfo {
public:
    CQrvDwgInfo() = default;
    CQrvDwgInfo(const CQrvDwgInfo&) = default;
    CQrvDwgInfo& operator=(const CQrvDwgInfo&) = default;
    ~CQrvDwgInfo() = default;

    int Read(CRStrmIn& in);
    // DwgDBID and Pathname, both always.
    void Write(CRStrmOut& out) const;
    // "%s-%s" of the project part of DwgDBID and the file name of Pathname.
    void Key2Get(CString& out) const;

    CString DwgDBID;
    CString Pathname; // the drawing file's full path
};

typedef CTypedPtrArray<CPtrArray, CQrvDwgInfo*> CQrvDwgInfoArray;

// Deletes every record and empties the array.
void DwgInfoArrayFree(CQrvDwgInfoArray& array);
