// CEntity.cpp: the host-less entity and its property iterator.
#include "comserver/CEntity.h"

// Keeps a CAD entity purely in memory, so the data manager can read and write its properties
// without a drawing. Property reads and writes go through the shared pair helpers, while AddPair
// and Reset work on the same owned list directly. The iterator walks that list by index through a
// borrowed pointer, so the entity must outlive it.
CEntity::CEntity(CCadEntity* other)
{
    if (other)
        other->GetHandle(handle);
}

CEntity::~CEntity()
{
    CadTestPairArrayFree(pairs);
}

CCadIterProp* CEntity::NewIterProp()
{
    return new CIteratorProperties(this);
}

BOOL CEntity::GetInstanceId(CString& out)
{
    out = instanceId;
    return TRUE;
}

BOOL CEntity::GetMapId(CString& out)
{
    out = mapId;
    // The text is handed out even when empty; the result tells whether there is a map id.
    return mapId.IsEmpty() ? FALSE : TRUE;
}

BOOL CEntity::GetCadInfo(CString& out)
{
    out = "TEST CAD MAP INFO";
    return TRUE;
}

BOOL CEntity::GetPropValue(const char* name, CString& out)
{
    INT_PTR i = CadTestPairFind(pairs, name);
    if (i < 0)
        return FALSE;
    out = pairs.GetAt(i)->value;
    return TRUE;
}

BOOL CEntity::SetPropValue(const char* name, const char* value)
{
    CadTestPairSet(pairs, name, value);
    return TRUE;
}

void CEntity::AddPair(const char* name, const char* value, BOOL clearFirst)
{
    if (clearFirst)
        CadTestPairArrayFree(pairs);
    pairs.Add(new CCadTestPair(name, value));
}

void CEntity::Reset()
{
    CadTestPairArrayFree(pairs);
    handle.Empty();
    mapId.Empty();
    instanceId.Empty();
}

BOOL CIteratorProperties::HasNext()
{
    // The size is read afresh on each call, so pairs appended during a walk are still visited.
    return entity && index < entity->pairs.GetSize();
}

void CIteratorProperties::GetNext(CString& name, CString* display, int* type)
{
    if (!HasNext())
        return;
    name = entity->pairs.GetAt(index)->name;
    ++index;
    if (display)
        display->Format("%sDescription", name.GetString());
    if (type)
        *type = 4;
}
