// CEntity.h: a host-less CAD entity: a handle, a map id, an instance id and a list of
// name/value pairs that stand for its properties; and the iterator over those pairs.
#pragma once

#include "comserver/CCadTestPair.h"
#include "coordination/CCadEntity.h"

class CEntity : public CCadEntity {
public:
    CEntity() = default;
    // Takes only the other entity's handle.
    explicit CEntity(CCadEntity* other);
    // Deletes every pair.
    ~CEntity() override;

    int IsMultEntPerPg() override { return 1; }
    void GetHandle(CString& out) override { out = handle; }
    CCadIterProp* NewIterProp() override;
    BOOL GetInstanceId(CString& out) override;
    BOOL GetMapId(CString& out) override;
    BOOL GetCadInfo(CString& out) override;
    // The value of the first pair of that name (exact comparison); out untouched when none.
    BOOL GetPropValue(const char* name, CString& out) override;
    // Replaces the value of the first pair of that name, else appends a pair; always 1.
    BOOL SetPropValue(const char* name, const char* value) override;
    // A client's entity reports no value lists.
    BOOL Reserved(const char*, CStringArray*) override { return FALSE; }
    virtual void SetMapId(const char* text) { mapId = text ? text : ""; }

    void SetInstanceId(const char* text) { instanceId = text ? text : ""; }
    // Appends a pair without looking for the name (a null value is stored empty); deletes
    // every pair first when clearFirst is set.
    void AddPair(const char* name, const char* value, BOOL clearFirst);
    // Deletes every pair and empties the three ids.
    void Reset();

    CString handle, mapId, instanceId;
    CCadTestPairArray pairs; // owned, in insertion order
};

// Lists the entity's pairs in order: name, "<name>Description" and kind 4.
class CIteratorProperties : public CCadIterProp {
public:
    explicit CIteratorProperties(CEntity* entity_) : entity(entity_) {}

    BOOL HasNext() override;
    void GetNext(CString& name, CString* display, int* type) override;

    CEntity* entity;  // not owned
    INT_PTR index = 0;
};
