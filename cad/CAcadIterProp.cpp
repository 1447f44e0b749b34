// CAcadIterProp.cpp: the property iterator of an entity wrapper.
#include "cad/CAcadIterProp.h"

// Walks the wrapper's live property map through a stored iterator, so reloading or erasing
// properties during the walk can invalidate the position; GetNext at the end leaves its outputs
// untouched.
CAcadIterProp::CAcadIterProp(CEntityBaseClass* entity) : m_entity(entity), m_pos(entity->Properties().begin())
{
}

BOOL CAcadIterProp::HasNext()
{
    return m_pos != m_entity->Properties().end();
}

void CAcadIterProp::GetNext(CString& name, CString* display, int* type)
{
    if (m_pos == m_entity->Properties().end())
        return;
    name = m_pos->first.c_str();
    if (display)
        display->Format("%s - <%s>", m_pos->first.c_str(), m_pos->second.value.GetString());
    if (type)
        *type = m_pos->second.type;
    ++m_pos;
}
