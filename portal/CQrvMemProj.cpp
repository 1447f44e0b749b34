// CQrvMemProj.cpp: projects of the catalogue model: their metadata record and their links.
#include "portal/CQrvMemProj.h"

CQrvMemProj::CQrvMemProj() : metadata(new CQrvMemMetadata)
{
    metadata->parent = this; // not a child: the project owns it apart from its children
}

CQrvMemProj::~CQrvMemProj()
{
    delete metadata;
    metadata = nullptr;
}

void CQrvMemProj::RegisterId()
{
    if (notTemplate || projID.IsEmpty())
        return;
    if (CQrvMemRoot* root = GetRoot())
        root->IndexPut(projID, this);
}

BOOL CQrvMemProj::ResolveRefs()
{
    templateProj = LookupAs<CQrvMemProj>(projTypeREF);
    return CQrvMem::ResolveRefs();
}
