// AcRxObject.cpp: the class and service registries and the fatal-error exit.
#include "platform/arx/AcRxObject.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Holds the process-wide tables of class descriptors and services and answers run-time type
// questions from them. One registry, made on first use, owns three dictionaries, the system one
// pointing to the other two. newAcRxClass enters descriptors that know their parent only by name;
// myParent turns the name into a pointer when first asked, and isDerivedFrom climbs those
// pointers. isKindOf starts that climb from the object's own isA().
struct Registry {
    AcRxDictionary sys;
    AcRxDictionary classes;
    AcRxDictionary services;
    Registry()
    {
        sys.atPut("ClassDictionary", &classes);
        sys.atPut("ServiceDictionary", &services);
    }
};

// Being created on the first call, it can be used by static initialisers of other files, whatever
// order they run in.
Registry& registry()
{
    static Registry* r = new Registry(); // lives for the process: classes outlive every object
    return *r;
}

// Registers without a constructor, so create() on these classes returns null.
AcRxClass* builtin(const char* name, const char* parent)
{
    AcRxObject* old = registry().classes.at(name);
    if (old) return static_cast<AcRxClass*>(old);
    return newAcRxClass(name, parent, 0, 0);
}

} // namespace

AcRxDictionary* acrxSysRegistry() { return &registry().sys; }
AcRxDictionary* vtAcrxClassDictionary() { return &registry().classes; }
AcRxDictionary* vtAcrxServiceDictionary() { return &registry().services; }

AcRxClass* AcRxObject::desc()
{
    static AcRxClass* c = builtin("AcRxObject", "");
    return c;
}
AcRxClass* AcRxObject::isA() const { return AcRxObject::desc(); }

// False when either side has no descriptor, for instance a null cls.
bool AcRxObject::isKindOf(const AcRxClass* cls) const
{
    const AcRxClass* mine = isA();
    return mine && cls && mine->isDerivedFrom(cls);
}

AcRxClass* AcRxClass::desc()
{
    static AcRxClass* c = builtin("AcRxClass", "AcRxObject");
    return c;
}
AcRxClass* AcRxClass::isA() const { return AcRxClass::desc(); }

AcRxClass* AcRxClass::myParent() const
{
    // Only a successful lookup is remembered. While the parent is not registered, each call tries
    // again, so classes may be registered before their parents.
    if (!m_parent && !m_parentName.empty())
        m_parent = static_cast<AcRxClass*>(registry().classes.at(m_parentName.c_str()));
    return m_parent;
}

// A class counts as derived from itself. Descriptors are compared by address, and the climb ends
// at the first parent that cannot be found.
bool AcRxClass::isDerivedFrom(const AcRxClass* other) const
{
    for (const AcRxClass* c = this; c; c = c->myParent())
        if (c == other) return true;
    return false;
}

AcRxClass* AcRxService::desc()
{
    static AcRxClass* c = builtin("AcRxService", "AcRxObject");
    return c;
}
AcRxClass* AcRxService::isA() const { return AcRxService::desc(); }

AcRxObject* AcRxDictionary::at(const ACHAR* key) const
{
    if (!key) return nullptr;
    auto it = m_map.find(key);
    return it == m_map.end() ? nullptr : it->second;
}

AcRxObject* AcRxDictionary::atPut(const ACHAR* key, AcRxObject* object)
{
    if (!key) return nullptr;
    // A new key first gets a null entry, which is why old is null then. Storing a null object
    // keeps the key in the map, yet at() and has() answer as if it were absent.
    AcRxObject*& slot = m_map[key];
    AcRxObject* old = slot;
    slot = object;
    return old;
}

// Only takes the entry out; the object is not deleted and goes back to the caller.
AcRxObject* AcRxDictionary::remove(const ACHAR* key)
{
    if (!key) return nullptr;
    auto it = m_map.find(key);
    if (it == m_map.end()) return nullptr;
    AcRxObject* old = it->second;
    m_map.erase(it);
    return old;
}

AcRxClass* newAcRxClass(const ACHAR* className, const ACHAR* parentClassName, int dwgVer, int maintVer,
                        int proxyFlags, AcRxPseudoConstructor pseudoConstructor, const ACHAR* dxfName,
                        const ACHAR* appName)
{
    if (!className || !*className) return nullptr;
    // Null and empty strings are made the same, so they do not count as a mismatch below.
    std::string parent = parentClassName ? parentClassName : "";
    std::string dxf = dxfName ? dxfName : "";
    std::string app = appName ? appName : "";
    if (AcRxObject* old = registry().classes.at(className)) {
        AcRxClass* c = static_cast<AcRxClass*>(old);
        // Versions and proxy flags are not compared; on a repeated registration the first values
        // stay.
        if (c->m_parentName == parent && c->m_dxfName == dxf && c->m_appName == app && c->m_ctor == pseudoConstructor)
            return c;
        acrx_abort("Class mismatch: %s", className);
    }
    AcRxClass* c = new AcRxClass();
    c->m_name = className;
    c->m_parentName = parent;
    c->m_dxfName = dxf;
    c->m_appName = app;
    c->m_dwgVer = dwgVer;
    c->m_maintVer = maintVer;
    c->m_proxyFlags = proxyFlags;
    c->m_ctor = pseudoConstructor;
    registry().classes.atPut(className, c);
    return c;
}

void deleteAcRxClass(AcRxClass* cls)
{
    if (!cls) return;
    auto& map = registry().classes;
    // Another descriptor that now holds the name is left in place.
    if (map.at(cls->name()) == cls) map.remove(cls->name());
    for (auto& [name, obj] : map.entries()) {
        (void)name;
        AcRxClass* c = static_cast<AcRxClass*>(obj);
        // A derived class would go on pointing to a parent no longer registered, so derived
        // classes must be removed before their base.
        if (c->myParent() == cls) acrx_abort("Class %s removed while %s derives from it", cls->name(), c->name());
    }
    // Kept in memory (not freed): objects of the class may still be in an open drawing and
    // answer isA() with it; the class is only no longer found by name.
    static std::vector<AcRxClass*>* retired = new std::vector<AcRxClass*>();
    retired->push_back(cls);
}

void acrxBuildClassHierarchy()
{
    for (auto& [name, obj] : registry().classes.entries()) {
        (void)name;
        // Called for the link it stores; the result is not needed.
        static_cast<AcRxClass*>(obj)->myParent();
    }
}

AcRxClass* vtAcrxClassByDxfName(const ACHAR* dxfName)
{
    // Classes without a DXF name store an empty one, so an empty search would match the first of
    // them.
    if (!dxfName || !*dxfName) return nullptr;
    // The dictionary is keyed by class name, so this is a linear search; if two classes share a
    // DXF name, the one whose class name sorts first is found.
    for (auto& [name, obj] : registry().classes.entries()) {
        (void)name;
        AcRxClass* c = static_cast<AcRxClass*>(obj);
        if (c->dxfName() == std::string(dxfName)) return c;
    }
    return nullptr;
}

AcRxObject* acrxRegisterService(const ACHAR* serviceName)
{
    if (!serviceName || !*serviceName) return nullptr;
    if (AcRxObject* old = registry().services.at(serviceName)) return old;
    AcRxService* s = new AcRxService();
    registry().services.atPut(serviceName, s);
    return s;
}

bool acrxServiceIsRegistered(const ACHAR* serviceName) { return registry().services.has(serviceName); }

// Deletes the service object, so pointers obtained from acrxRegisterService must not be used
// afterwards.
bool vtAcrxUnregisterService(const ACHAR* serviceName)
{
    AcRxObject* s = registry().services.remove(serviceName);
    delete s;
    return s != nullptr;
}

void acrx_abort(const ACHAR* format, ...)
{
    va_list ap;
    va_start(ap, format);
    std::fputs("acrx_abort: ", stderr);
    std::vfprintf(stderr, format, ap);
    std::fputc('\n', stderr);
    va_end(ap);
    // abort() need not flush streams, so the message is pushed out first.
    std::fflush(stderr);
    std::abort();
}

AcRxClass* vtBuiltinClass(const char* name, const char* parent, const char* dxfName, AcRxPseudoConstructor ctor)
{
    // A class already held under the name is returned without comparing its details, unlike
    // newAcRxClass, which aborts on a difference.
    if (AcRxObject* old = registry().classes.at(name)) return static_cast<AcRxClass*>(old);
    return newAcRxClass(name, parent, 0, 0, 0, ctor, dxfName, "");
}
