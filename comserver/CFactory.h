// CFactory.h: the host-less CAD factory of one drawing: its named data and entity values as
// name/value tables, and the current entity that the COM client hands in and reads back;
// and the registry that makes such factories.
#pragma once

#include "comserver/CCadTestPair.h"
#include "comserver/CEntity.h"
#include "coordination/CCadDwgMgr.h"
#include "coordination/CCadFactory.h"

class CFactory : public CCadFactory {
public:
    CFactory() = default;
    // Deletes every pair of both tables and the current entity's pairs.
    ~CFactory() override;

    // The name; 1 when it is not empty.
    BOOL GetName(CString& out) override;
    void SetName(const char* text) override { name = text ? text : ""; }
    // A new entity carrying only the current entity's handle (the handle given is not used).
    CCadEntity* EntityFromHandle(const char* handle) override;
    // Asks the user to select in a message box, then answers a new empty entity.
    CCadEntity* SelectEntity(const char* purpose) override;
    // For each handle in order the current entity takes that handle and every update of state
    // 1 or 2 is written into it and marked 2. CAD_SETVAL_NOTHING when the handle list is empty
    // or nothing was written, else CAD_SETVAL_WRITTEN. The drawing name is not used.
    int SetEntityValues(const CStringArray& handles, CCadPropUpdArray& updates, const char* dwgName) override;
    // "EntitySelect: " and every handle followed by ", ", then "Close Window?" with Yes, No
    // and Cancel; 1 for Yes.
    BOOL ShowEntities(const CStringArray& handles, const char* dwgName) override;
    CCadIterData* NewIterData() override { return nullptr; }
    CCadIterEntAll* NewIterEntAll() override { return nullptr; }
    CCadIterEntSel* NewIterEntSel(const char*) override { return nullptr; }
    // Named data: DataDelete and DataGet answer 1 when the key was there; DataSet answers 1
    // when it replaced a value and 0 when it appended one.
    int DataDelete(const char* key) override { return CadTestPairDelete(namedData, key); }
    int DataGet(const char* key, CString& value) override;
    int DataSet(const char* key, const char* value) override { return CadTestPairSet(namedData, key, value); }
    void SetButtonState(int, BOOL, BOOL) override {}
    void Printf(const char*, ...) override {}
    // The talk-back window when set, else the active window.
    HWND GetMainWnd() override;

    // Entity values keyed by the entity's handle.
    virtual int RemoveEntityString(CCadEntity* entity);
    virtual int Reserved(int) { return 0; }
    virtual int GetEntityString(CCadEntity* entity, CString& out);
    virtual int SetEntityString(CCadEntity* entity, const char* text);

    // Empties both tables and resets the current entity.
    void ClearTables();

    CString name;
    CCadTestPairArray entityValues; // owned, keyed by entity handle
    CCadTestPairArray namedData;    // owned, keyed by data key
    CEntity entity;                 // the current entity
    HWND talkBack = nullptr;
};

// The host-less drawing registry: its factories start with an empty name.
class CMyDwgMgr : public CCadDwgMgr {
public:
    CCadFactory* CreateFactory(const char* name) override;
};

// The module's current resource handle (the COM server carries its own templates).
HINSTANCE GetResourceHandle();
