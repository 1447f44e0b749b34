// CDesignEntity.cpp: the answers shared by the design-kind wrappers.
#include "cad/CDesignEntity.h"

#include "cad/AecEntitySeam.h"

BOOL CDesignEntity::GetInstanceId(CString& out)
{
    CString mapId;
    return GetKeys(mapId, out);
}

BOOL CDesignEntity::GetCadInfo(CString& out)
{
    out = "{DESIGNOBJECT}";
    return TRUE;
}

BOOL CDesignEntity::GetKeys(CString& mapId, CString& instanceId)
{
    return AecDesignKeys(m_entity, mapId, instanceId);
}
