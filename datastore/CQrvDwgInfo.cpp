// CQrvDwgInfo.cpp: drawing records (see CQrvDwgInfo.h).
#include "datastore/CQrvDwgInfo.h"

#include "datastore/QrvDBID.h"
#include "datastore/RecItems.h"
#include "foundation/CRKeyword.h"
#include "foundation/PathUtils.h"

namespace {

// Write repeats both names as literals, so a name changed here must change there too, or a written
// record no longer reads back.
enum { kDwgDBID, kPathname };
const CRKeyword kKeys[] = {{kDwgDBID, "DwgDBID"}, {kPathname, "Pathname"}, {0, nullptr}};

} // namespace

int CQrvDwgInfo::Read(CRStrmIn& in)
{
    while (in.NextItem()) {
        if (RecSkipObject(in))
            continue;
        switch (in.MatchName(kKeys)) {
        case kDwgDBID: DwgDBID = in.GetString(); break;
        case kPathname: Pathname = in.GetString(); break;
        default: break;
        }
    }
    return 0;
}

void CQrvDwgInfo::Write(CRStrmOut& out) const
{
    out.WriteString("DwgDBID", DwgDBID);
    out.WriteString("Pathname", Pathname);
}

void CQrvDwgInfo::Key2Get(CString& out) const
{
    CString proj;
    DBIDProjGet(DwgDBID, proj);
    const char* file = GetPathFileName(Pathname);
    // Project part P1 and file name plan.dwg give "P1-plan.dwg"; a null file name leaves "P1-".
    out.Format("%s%c%s", proj.GetString(), '-', file ? file : "");
}

void DwgInfoArrayFree(CQrvDwgInfoArray& array)
{
    // The array holds plain pointers, so RemoveAll alone would leak the records.
    for (INT_PTR i = array.GetSize() - 1; i >= 0; --i)
        delete array.GetAt(i);
    array.RemoveAll();
}
