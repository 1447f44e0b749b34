// CQrvInterface.cpp: the drawing id of an entity through the interface that handles it.
#include "coordination/CQrvInterface.h"

#include "coordination/CCadEntity.h"

CString EntityDwgDBID(CCadEntity* entity)
{
    if (!entity || !entity->owner)
        return CString();
    return entity->owner->GetDwgDBID();
}
