// AcRxObject.h: the run-time class system: the root class AcRxObject, class descriptors
// (AcRxClass) kept in the system registry's "ClassDictionary", services kept in its
// "ServiceDictionary", and the fatal-error exit acrx_abort.
//
// Registering a class under a name that another, different class holds (other parent, DXF
// name, application or constructor) is a fatal error: acrx_abort logs "Class mismatch" with the
// name on stderr and ends the process, as the host does. Registering the same class twice
// returns the class already registered. deleteAcRxClass removes a class again (at unload).
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "platform/arx/AcadErrorStatus.h"
#include "platform/arx/resbuf.h"

class AcRxClass;

namespace AcRx {
enum DictIterType { kDictSorted = 0, kDictCollated = 1 };
enum AppMsgCode {
    kNullMsg = 0, kInitAppMsg = 1, kUnloadAppMsg = 2, kLoadDwgMsg = 3, kUnloadDwgMsg = 4, kInvkSubrMsg = 5,
    kCfgMsg = 6, kEndMsg = 7, kQuitMsg = 8, kSaveMsg = 9, kDependencyMsg = 10, kNoDependencyMsg = 11,
    kOleUnloadAppMsg = 12, kPreQuitMsg = 13, kInitDialogMsg = 14, kEndDialogMsg = 15, kSuspendMsg = 16
};
enum AppRetCode { kRetOK = 0, kRetError = 3 };
} // namespace AcRx

class AcRxObject {
public:
    virtual ~AcRxObject() = default;
    static AcRxClass* desc();
    static AcRxObject* cast(const AcRxObject* p) { return const_cast<AcRxObject*>(p); }
    virtual AcRxClass* isA() const;
    bool isKindOf(const AcRxClass* cls) const;
};

typedef AcRxObject* (*AcRxPseudoConstructor)();

class AcRxClass : public AcRxObject {
public:
    static AcRxClass* desc();
    AcRxClass* isA() const override;

    const ACHAR* name() const { return m_name.c_str(); }
    const ACHAR* dxfName() const { return m_dxfName.c_str(); }
    const ACHAR* appName() const { return m_appName.c_str(); }
    AcRxClass* myParent() const;
    const ACHAR* parentName() const { return m_parentName.c_str(); }
    int proxyFlags() const { return m_proxyFlags; }
    int dwgVersion(int& maintVer) const { maintVer = m_maintVer; return m_dwgVer; }
    bool isDerivedFrom(const AcRxClass* other) const;
    // A new object of the class, or null when the class has no constructor.
    AcRxObject* create() const { return m_ctor ? m_ctor() : nullptr; }
    AcRxPseudoConstructor constructor() const { return m_ctor; }

private:
    friend AcRxClass* newAcRxClass(const ACHAR*, const ACHAR*, int, int, int, AcRxPseudoConstructor,
                                   const ACHAR*, const ACHAR*);
    std::string m_name, m_parentName, m_dxfName, m_appName;
    int m_dwgVer = 0, m_maintVer = 0, m_proxyFlags = 0;
    AcRxPseudoConstructor m_ctor = nullptr;
    mutable AcRxClass* m_parent = nullptr;
};

// A string-keyed registry of run-time objects (keys compared exactly). It does not own its
// entries, except that the class dictionary owns its classes.
class AcRxDictionary : public AcRxObject {
public:
    AcRxObject* at(const ACHAR* key) const;
    // Stores the object under the key; returns the object that held the key before, or null.
    AcRxObject* atPut(const ACHAR* key, AcRxObject* object);
    AcRxObject* remove(const ACHAR* key);
    bool has(const ACHAR* key) const { return at(key) != nullptr; }
    uint32_t numEntries() const { return static_cast<uint32_t>(m_map.size()); }
    const std::map<std::string, AcRxObject*>& entries() const { return m_map; }

private:
    std::map<std::string, AcRxObject*> m_map;
};

class AcRxService : public AcRxObject {
public:
    static AcRxClass* desc();
    AcRxClass* isA() const override;
};

// The system registry; its entries "ClassDictionary" and "ServiceDictionary" are dictionaries.
AcRxDictionary* acrxSysRegistry();
AcRxDictionary* vtAcrxClassDictionary();
AcRxDictionary* vtAcrxServiceDictionary();
#define acrxClassDictionary (vtAcrxClassDictionary())
#define acrxServiceDictionary (vtAcrxServiceDictionary())

// Registers a class; the parent is looked up by name (now, or by acrxBuildClassHierarchy).
AcRxClass* newAcRxClass(const ACHAR* className, const ACHAR* parentClassName, int dwgVer, int maintVer,
                        int proxyFlags = 0, AcRxPseudoConstructor pseudoConstructor = nullptr,
                        const ACHAR* dxfName = nullptr, const ACHAR* appName = nullptr);
// Removes a class from the class dictionary (at unload). Objects of the class that still exist
// keep answering isA() with it; the class is no longer found by name or DXF name.
void deleteAcRxClass(AcRxClass* cls);
// Links every registered class to its parent; classes whose parent is unknown stay unlinked.
void acrxBuildClassHierarchy();
// The registered class with that DXF name (exact), or null.
AcRxClass* vtAcrxClassByDxfName(const ACHAR* dxfName);

// Registers a service name (an AcRxService in "ServiceDictionary"); returns it (the one
// registered before when the name is taken).
AcRxObject* acrxRegisterService(const ACHAR* serviceName);
bool acrxServiceIsRegistered(const ACHAR* serviceName);
// Removes a service again; false when it was not registered.
bool vtAcrxUnregisterService(const ACHAR* serviceName);

// Fatal error: logs the formatted message on stderr and ends the process.
[[noreturn]] void acrx_abort(const ACHAR* format, ...) __attribute__((format(printf, 1, 2)));

// Declares the run-time class members of a class.
#define ACRX_DECLARE_MEMBERS(CLASS_NAME)                                                          \
public:                                                                                           \
    static AcRxClass* desc();                                                                     \
    static CLASS_NAME* cast(const AcRxObject* p)                                                  \
    {                                                                                             \
        return (p == nullptr || !p->isKindOf(CLASS_NAME::desc())) ? nullptr                       \
                                                                   : (CLASS_NAME*)(p);            \
    }                                                                                             \
    AcRxClass* isA() const override;                                                              \
    static AcRxClass* gpDesc;                                                                     \
    static void rxInit();                                                                         \
    static AcRxObject* vtMake();

// Defines them for a custom object class with its DXF name and application name. rxInit
// registers the parent classes first (the stand-in's own classes are registered on first use, and a
// class whose parent is not in the dictionary would derive from nothing), then the class (same
// class registered already: kept; another class under the name: acrx_abort "Class mismatch");
// desc() and isA() find it in the class dictionary on first use.
#define ACRX_DXF_DEFINE_MEMBERS(CLASS_NAME, PARENT_CLASS, DWG_VERSION, MAINT_VERSION, PROXY_FLAGS,  \
                                DXF_NAME, APP)                                                    \
    AcRxClass* CLASS_NAME::gpDesc = nullptr;                                                      \
    AcRxObject* CLASS_NAME::vtMake() { return new CLASS_NAME(); }                                 \
    AcRxClass* CLASS_NAME::desc()                                                                 \
    {                                                                                             \
        if (gpDesc) return gpDesc;                                                                \
        return gpDesc = static_cast<AcRxClass*>(acrxClassDictionary->at(#CLASS_NAME));            \
    }                                                                                             \
    AcRxClass* CLASS_NAME::isA() const { return CLASS_NAME::desc(); }                             \
    void CLASS_NAME::rxInit()                                                                     \
    {                                                                                             \
        PARENT_CLASS::rxInit();                                                                   \
        AcRxObject* old = acrxClassDictionary->at(#CLASS_NAME);                                   \
        if (old) {                                                                                \
            AcRxClass* c = static_cast<AcRxClass*>(old);                                          \
            if (c->constructor() == &CLASS_NAME::vtMake) { gpDesc = c; return; }                  \
            acrx_abort("Class mismatch: %s", #CLASS_NAME);                                        \
        }                                                                                         \
        gpDesc = newAcRxClass(#CLASS_NAME, #PARENT_CLASS, DWG_VERSION, MAINT_VERSION, PROXY_FLAGS, \
                              &CLASS_NAME::vtMake, #DXF_NAME, #APP);                              \
    }

// The stand-in's own classes: registered on first use of desc(), with their DXF name.
AcRxClass* vtBuiltinClass(const char* name, const char* parent, const char* dxfName, AcRxPseudoConstructor ctor);
#define VT_ARX_DEFINE_MEMBERS(CLASS_NAME, PARENT_CLASS, DXF_NAME, MAKE)                             \
    AcRxClass* CLASS_NAME::gpDesc = nullptr;                                                      \
    AcRxObject* CLASS_NAME::vtMake() { return MAKE; }                                             \
    AcRxClass* CLASS_NAME::desc()                                                                 \
    {                                                                                             \
        if (!gpDesc) {                                                                            \
            PARENT_CLASS::desc();                                                                 \
            gpDesc = vtBuiltinClass(#CLASS_NAME, #PARENT_CLASS, DXF_NAME, &CLASS_NAME::vtMake);   \
        }                                                                                         \
        return gpDesc;                                                                            \
    }                                                                                             \
    AcRxClass* CLASS_NAME::isA() const { return CLASS_NAME::desc(); }                             \
    void CLASS_NAME::rxInit() { CLASS_NAME::desc(); }
