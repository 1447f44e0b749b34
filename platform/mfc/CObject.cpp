// CObject.cpp: run-time class records and the kind check.
#include "platform/mfc/CObject.h"

#include <new>

// Answers kind questions by walking the linked class records and comparing their addresses, not
// names; CObject's record has no base and so ends the walk.
constinit const CRuntimeClass CObject::classCObject = {"CObject", static_cast<int>(sizeof(CObject)), 0xFFFF,
                                                       nullptr, nullptr};

const CRuntimeClass* CObject::GetRuntimeClass() const
{
    return &classCObject;
}

BOOL CObject::IsKindOf(const CRuntimeClass* cls) const
{
    return GetRuntimeClass()->IsDerivedFrom(cls);
}

BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* base) const
{
    // Without this test the result would still be FALSE, as the loop stops before comparing null.
    if (!base)
        return FALSE;
    for (const CRuntimeClass* c = this; c; c = c->m_pBaseClass) {
        if (c == base)
            return TRUE;
    }
    return FALSE;
}

CObject* CRuntimeClass::CreateObject() const
{
    if (!m_pfnCreateObject)
        return nullptr;
    try {
        return m_pfnCreateObject();
    } catch (const std::bad_alloc&) {
        // Only a failed allocation becomes null; other exceptions reach the caller.
        return nullptr;
    }
}
