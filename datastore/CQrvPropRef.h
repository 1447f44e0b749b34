// CQrvPropRef.h: a property definition's reference to a property of another catalogue
// system (description, referenced definition id, system node id), with its object text.
#pragma once

#include "foundation/CRStrmIn.h"
#include "foundation/CRStrmOut.h"
#include "platform/mfc/CString.h"

class CQrvMemPropRef;

class CQrvPropRef {
public:
    CQrvPropRef() = default;
    CQrvPropRef(const CQrvPropRef&) = default;
    CQrvPropRef& operator=(const CQrvPropRef&) = default;

    // Desc, PropDefn and SysNode from the catalogue's desc, pdREF and snREF.
    void FromMem(const CQrvMemPropRef* mem);
    int Read(CRStrmIn& in);
    // Desc, PropDefn, SysNode, each when non-empty.
    void Write(CRStrmOut& out) const;

    CString Desc;
    CString PropDefn; // id of the referenced property definition
    CString SysNode;  // id of the catalogue system node that holds it
};
