// CCadEntity.h: the data manager's view of one CAD entity (handle, map id, properties) and the
// iterator over its properties. Implemented by each CAD layer; wrappers are made on demand and
// deleted by whoever asked for them.
#pragma once

#include "platform/mfc/CArray.h"
#include "platform/mfc/CString.h"
#include "platform/win32/types.h"

class CQrvInterface;

// Iterates the properties of one entity: while HasNext answers nonzero, GetNext gives the
// next property's name, display text and kind code (either output pointer may be null).
class CCadIterProp {
public:
    virtual ~CCadIterProp() = default;
    virtual BOOL HasNext() = 0;
    virtual void GetNext(CString& name, CString* display, int* type) = 0;
};

class CCadEntity {
public:
    CCadEntity() = default;
    CCadEntity(const CCadEntity&) = delete;
    CCadEntity& operator=(const CCadEntity&) = delete;
    virtual ~CCadEntity() = default;

    // Whether several entities may share one page; a worksheet takes it when a page is made
    // for the entity.
    virtual int IsMultEntPerPg() = 0;
    // The handle text (the instance id of the entity's assignments); empty for no entity.
    virtual void GetHandle(CString& out) = 0;
    // A new iterator over the properties; the caller deletes it.
    virtual CCadIterProp* NewIterProp() = 0;
    // A secondary id; FALSE (out unchanged) when the kind of entity has none.
    virtual BOOL GetInstanceId(CString& out) = 0;
    // The id of the entity map that applies; FALSE or an empty id both mean none.
    virtual BOOL GetMapId(CString& out) = 0;
    // The kind text stored with a new entity map.
    virtual BOOL GetCadInfo(CString& out) = 0;
    // The value of a named property; FALSE when the entity has none of that name.
    virtual BOOL GetPropValue(const char* name, CString& out) = 0;
    // Writes a value into a named property; FALSE when the property cannot be written.
    virtual BOOL SetPropValue(const char* name, const char* value) = 0;
    // Whether the named CAD property has a list of possible values; with an array it also
    // fills it. Only the mapping dialog asks; an entity without value lists answers FALSE.
    virtual BOOL Reserved(const char* cadId, CStringArray* values) = 0;

    // The data-manager interface that handles the entity (not owned); null until one does.
    CQrvInterface* owner = nullptr;
};
