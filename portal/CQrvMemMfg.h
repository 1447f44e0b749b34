// CQrvMemMfg.h: catalogue model nodes of manufacturers: manufacturers and their contacts and
// keys, product groups, products, product property values, system maps and data maps.
#pragma once

#include "portal/CQrvMem.h"

class CQrvMemList;
class CQrvMemNode;

class CQrvMemContact : public CQrvMem {
public:
    CString streetAddress, streetAddress2, city, email, contactName, postalCode, state,
        telephone, uri;
};

class CQrvMemMfg : public CQrvMemCont {
public:
    // Deletes the contact, then the children.
    ~CQrvMemMfg() override;
    // The contact, created empty on the first call (owned by the manufacturer).
    CQrvMemContact* GetContact();

    int firmSize = 0;
    int firmRank = 0;
    CString img, name; // id = mfgID
    CQrvMemContact* contact = nullptr;
};

class CQrvMemKey : public CQrvMem {
public:
    CString key, uri, value;
};

class CQrvMemPmGroup : public CQrvMemCont {
public:
    CString desc, type; // id = pmgroupID
};

class CQrvMemPmNode : public CQrvMemCont {
public:
    // Enters every property value child under its desc, then the shared values of the
    // product group (the parent of the product's section), which replace product values of
    // the same desc; returns the number of values entered from both.
    int GetPropVals(CMapStringToPtr& values) const;

    CString img, model; // id = pmnID
};

class CQrvMemPropVal : public CQrvMem {
public:
    // Resolves its list from listREF, then its history.
    BOOL ResolveRefs() override;

    BOOL catalog = TRUE;
    CString desc, dispValue, listREF, listType, name; // id = propID
    CQrvMemList* list = nullptr;
};

class CQrvMemMap : public CQrvMem {
public:
    // Resolves its node from snREF, then its history.
    BOOL ResolveRefs() override;

    CString snREF;
    CQrvMemNode* node = nullptr;
};

class CQrvMemNmap : public CQrvMemCont {
public:
    // Resolves its target node from the target xpath only (no history, no children).
    BOOL ResolveRefs() override;

    CString entityXpath, targetXpath;
    CQrvMemNode* target = nullptr;
};
