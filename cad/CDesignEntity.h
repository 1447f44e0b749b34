// CDesignEntity.h: the wrapper base of the entities the data manager links by their own kind
// (keynote labels, user blocks, user entities): CadInfo "{DESIGNOBJECT}", one entity per page,
// and the instance id from the architectural add-on's design keys (none in the plain edition).
#pragma once

#include "cad/CEntityBaseClass.h"

class CDesignEntity : public CEntityBaseClass {
public:
    explicit CDesignEntity(AcDbDatabase* db) : CEntityBaseClass(db) {}

    BOOL GetInstanceId(CString& out) override;
    BOOL GetCadInfo(CString& out) override;

    // The design keys of the entity: FALSE (outputs unchanged) for an entity that is not a
    // design object of the add-on.
    virtual BOOL GetKeys(CString& mapId, CString& instanceId);
};
