// CCadDwgMgr.h: the registry of the host's open drawings: one record per drawing name holding
// the drawing's data-manager interface and its CAD factory. Each CAD layer derives its own
// registry to make its factories.
#pragma once

#include "platform/mfc/CArray.h"
#include "platform/mfc/CString.h"
#include "platform/win32/types.h"

class CCadFactory;
class CQrvInterface;
class CQrvInterfaceX;

class CCadDwg {
public:
    CCadDwg(const char* name, CQrvInterface* iface, CCadFactory* factory);
    CCadDwg(const CCadDwg&) = delete;
    CCadDwg& operator=(const CCadDwg&) = delete;
    // Deletes the interface, then the factory.
    virtual ~CCadDwg();

    CString name;                        // the name the host registered the drawing under
    CQrvInterface* qrvInterface = nullptr; // owned
    CCadFactory* factory = nullptr;        // owned
};

class CCadDwgMgr {
public:
    CCadDwgMgr() = default;
    CCadDwgMgr(const CCadDwgMgr&) = delete;
    CCadDwgMgr& operator=(const CCadDwgMgr&) = delete;
    // Deletes every record, last first.
    virtual ~CCadDwgMgr();

    // A new factory for the drawing of that name.
    virtual CCadFactory* CreateFactory(const char* name) = 0;

    // The index of the record of that name (exact comparison), -1 when none.
    int FindIndex(const char* name) const;
    CCadDwg* Find(const char* name) const;
    // The first record whose interface reports that drawing id, or null (also for an empty id).
    CCadDwg* FindByDwgDBID(const char* dwgDBID) const;
    // The drawing's interface, making the record (factory, interface) on first use.
    CQrvInterfaceX* GetInterface(const char* name);
    // Appends a record (ownership passes) and makes it the current drawing.
    void Add(CCadDwg* dwg);
    // Deletes the record of that name with its interface and factory; FALSE when none.
    BOOL Remove(const char* name);

    CCadDwg* current = nullptr;                   // the drawing registered last; not owned
    CTypedPtrArray<CPtrArray, CCadDwg*> drawings; // owned, in the order of registration
};
