// CObject.h: the common base of the framework classes, with run-time class information.
//
// A class that declares DECLARE_DYNAMIC (or DECLARE_DYNCREATE) in its body and
// IMPLEMENT_DYNAMIC(cls, base) (or IMPLEMENT_DYNCREATE) in one source file gets a static
// CRuntimeClass record named class<cls>, reachable as RUNTIME_CLASS(cls). GetRuntimeClass
// answers the record of the most derived class that declared one, and IsKindOf walks the
// chain of base records, so IsKindOf(RUNTIME_CLASS(X)) is true for X and every class derived
// from it. DYNCREATE classes can also be made from their record (CreateObject); a thread
// class, for example, is started from RUNTIME_CLASS(cls).
//
// Copying is allowed for derived classes (the base has no state) but a CObject cannot be
// copied on its own, so that a derived object is never sliced by accident.
#pragma once

#include "platform/win32/types.h"

class CObject;

struct CRuntimeClass {
    const char* m_lpszClassName;
    int m_nObjectSize;
    UINT m_wSchema;                       // 0xFFFF for classes that are not versioned
    CObject* (*m_pfnCreateObject)();      // null unless the class is DYNCREATE
    const CRuntimeClass* m_pBaseClass;    // null for CObject

    // A new object of this class, or null when the class cannot be made dynamically or the
    // allocation fails.
    CObject* CreateObject() const;
    // True when this class is base or is derived from it.
    BOOL IsDerivedFrom(const CRuntimeClass* base) const;
};

class CObject {
public:
    virtual ~CObject() = default;

    virtual const CRuntimeClass* GetRuntimeClass() const;
    BOOL IsKindOf(const CRuntimeClass* cls) const;

    static const CRuntimeClass classCObject;

protected:
    CObject() = default;
    CObject(const CObject&) = default;
    CObject& operator=(const CObject&) = default;
};

#define RUNTIME_CLASS(cls) (&cls::class##cls)

#define DECLARE_DYNAMIC(cls)                                \
public:                                                     \
    static const CRuntimeClass class##cls;                  \
    const CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_DYNCREATE(cls) \
    DECLARE_DYNAMIC(cls)       \
    static CObject* CreateObject();

// The record is constant-initialised, so it is valid before any constructor of a static runs.
#define VT_IMPLEMENT_RUNTIMECLASS(cls, base, create)                                   \
    constinit const CRuntimeClass cls::class##cls = {                                  \
        #cls, static_cast<int>(sizeof(cls)), 0xFFFF, create, RUNTIME_CLASS(base)};     \
    const CRuntimeClass* cls::GetRuntimeClass() const { return RUNTIME_CLASS(cls); }

#define IMPLEMENT_DYNAMIC(cls, base) VT_IMPLEMENT_RUNTIMECLASS(cls, base, nullptr)

#define IMPLEMENT_DYNCREATE(cls, base)                   \
    CObject* cls::CreateObject() { return new cls; }     \
    VT_IMPLEMENT_RUNTIMECLASS(cls, base, cls::CreateObject)

// Checked downcast: the object as a class_name pointer, or null when it is not one.
template <class T>
T* VtDynamicDowncast(const CRuntimeClass* cls, CObject* obj)
{
    return (obj && obj->IsKindOf(cls)) ? static_cast<T*>(obj) : nullptr;
}
#define DYNAMIC_DOWNCAST(cls, obj) VtDynamicDowncast<cls>(RUNTIME_CLASS(cls), (obj))
