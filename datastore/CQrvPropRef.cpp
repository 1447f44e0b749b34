// CQrvPropRef.cpp: property references (see CQrvPropRef.h).
#include "datastore/CQrvPropRef.h"

#include "datastore/CQrvStoreSeams.h"
#include "datastore/RecItems.h"
#include "foundation/CRKeyword.h"

namespace {

// Loads and saves a property reference as three keyword texts. The enum numbers are also the
// indexes of the text array in Write, so both must keep the same order. An empty text is not
// written, and reading leaves its member as it was.
enum { kDesc, kPropDefn, kSysNode };
const CRKeyword kKeys[] = {{kDesc, "Desc"}, {kPropDefn, "PropDefn"}, {kSysNode, "SysNode"}, {0, nullptr}};

} // namespace

void CQrvPropRef::FromMem(const CQrvMemPropRef* mem)
{
    QrvMemSeam()->PropRefFromMem(*this, mem);
}

int CQrvPropRef::Read(CRStrmIn& in)
{
    while (in.NextItem()) {
        // Objects are passed over, so their inner items cannot be mistaken for these texts.
        if (RecSkipObject(in))
            continue;
        switch (in.MatchName(kKeys)) {
        case kDesc: Desc = in.GetString(); break;
        case kPropDefn: PropDefn = in.GetString(); break;
        case kSysNode: SysNode = in.GetString(); break;
        default: break;
        }
    }
    return 0;
}

void CQrvPropRef::Write(CRStrmOut& out) const
{
    const CString* texts[] = {&Desc, &PropDefn, &SysNode};
    for (const CRKeyword* k = kKeys; k->name; ++k) {
        if (!texts[k->value]->IsEmpty())
            out.WriteString(k->name, *texts[k->value]);
    }
}
