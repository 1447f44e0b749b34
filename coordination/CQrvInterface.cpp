// CQrvInterface.cpp: the shared part of the drawing interface: command states, and the
// drawing and project ids of entities and database ids.
#include "coordination/CQrvInterface.h"

#include "coordination/CCadEntity.h"

void CQrvInterface::GetCmdState(int command, int* enabled, int* checked)
{
    if (enabled)
        *enabled = IsCmdEnabled(command);
    if (checked)
        *checked = IsCmdChecked(command);
}

CString EntityDwgDBID(CCadEntity* entity)
{
    if (!entity || !entity->owner)
        return CString();
    return entity->owner->GetDwgDBID();
}

void ProjIdFromDbId(const char* dbId, CString& out)
{
    CString id(dbId ? dbId : "");
    int dash = id.Find('-');
    out = dash < 0 ? id : id.Left(dash);
}
