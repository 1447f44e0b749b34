// CQrvMemMfg.cpp: manufacturer contacts, product values and the links of the manufacturer
// nodes of the catalogue model.
#include "portal/CQrvMemMfg.h"

#include "portal/CQrvMemNode.h"

CQrvMemMfg::~CQrvMemMfg()
{
    delete contact;
    contact = nullptr;
}

CQrvMemContact* CQrvMemMfg::GetContact()
{
    if (!contact) {
        contact = new CQrvMemContact;
        contact->parent = this; // not a child: the manufacturer owns it apart from its children
    }
    return contact;
}

namespace {

int EnterValues(const CQrvMemCont& from, CMapStringToPtr& values)
{
    int entered = 0;
    for (INT_PTR i = 0; i < from.children.GetSize(); ++i) {
        if (auto* val = dynamic_cast<CQrvMemPropVal*>(from.children.GetAt(i))) {
            values.SetAt(val->desc, val);
            ++entered;
        }
    }
    return entered;
}

} // namespace

int CQrvMemPmNode::GetPropVals(CMapStringToPtr& values) const
{
    int entered = EnterValues(*this, values);
    if (parent && parent->parent) {
        if (CQrvMemCont* shared = parent->parent->FindCont(QRVMEM_SHARED))
            entered += EnterValues(*shared, values);
    }
    return entered;
}

BOOL CQrvMemPropVal::ResolveRefs()
{
    list = LookupAs<CQrvMemList>(listREF);
    return CQrvMem::ResolveRefs();
}

BOOL CQrvMemMap::ResolveRefs()
{
    node = LookupAs<CQrvMemNode>(snREF);
    return CQrvMem::ResolveRefs();
}

BOOL CQrvMemNmap::ResolveRefs()
{
    target = LookupAs<CQrvMemNode>(targetXpath);
    return target != nullptr;
}
