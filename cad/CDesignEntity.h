// CDesignEntity.h: the wrapper of the architectural add-on's design objects (doors, windows,
// openings ...) and the base of the wrappers the data manager links by their own kind
// (keynote labels, user blocks, user entities): CadInfo "{DESIGNOBJECT}", one entity per page.
//
// A design object's map id and instance id come from the keynote pair of the record that
// governs it ("<own text>(NOKEYNOTE)" without one; "<definition name>(NOKEYNOTE)" for an
// object that refers to a definition); its properties from the property sets of that record
// (each value as its property's format writes it) and from the schedule-data queries of its
// class ("<query name>{query}", reals as architectural lengths). Writing "inner height{query}",
// "rough height{query}", "inner width{query}" or "rough width{query}" (in any letter case)
// resizes an opening and its shape.
//
// In the plain edition (built without VT_EDITION_AEC) nothing is a design object: the keys are
// FALSE, no property is loaded and no value is written.
#pragma once

#include "cad/CEntityBaseClass.h"

namespace vt::aec {
class ScheduleProvider;
}

class CDesignEntity : public CEntityBaseClass {
public:
    explicit CDesignEntity(AcDbDatabase* db) : CEntityBaseClass(db) {}

    BOOL GetInstanceId(CString& out) override;
    BOOL GetMapId(CString& out) override;
    BOOL GetCadInfo(CString& out) override;
    BOOL SetPropValue(const char* name, const char* value) override;
    void LoadProperties() override;

    // The design keys of the entity, each written only when its pointer is given; FALSE
    // (nothing written) for an entity that is not a design object or whose governing record
    // does not open.
    virtual BOOL GetKeys(CString* mapId, CString* instanceId);
    // The properties of the property sets on the governing record.
    void LoadPropertySets();
    // The object's value of one schedule-data query as "<query name>{query}".
    void AddQueryProperty(const vt::aec::ScheduleProvider* provider, int index, AcDbObjectId objId);
};

// The design object of a handle resolved in the database, opened for read.
class CDesignEntityFromHandleStr : public CDesignEntity {
public:
    CDesignEntityFromHandleStr(AcDbDatabase* db, const char* handle);
};

// Whether the handle names an object of the add-on's design-object class (no message when it
// names nothing); always false in the plain edition.
bool IsDesignObject(AcDbDatabase* db, const char* handle);
