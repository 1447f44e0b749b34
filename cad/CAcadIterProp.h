// CAcadIterProp.h: the properties an entity wrapper has loaded, in the order of its map:
// name, the display text "<name> - <<value>>" and the kind code. It must not outlive the
// wrapper.
#pragma once

#include "cad/CEntityBaseClass.h"
#include "coordination/CCadEntity.h"

class CAcadIterProp : public CCadIterProp {
public:
    explicit CAcadIterProp(CEntityBaseClass* entity);
    ~CAcadIterProp() override = default;

    BOOL HasNext() override;
    void GetNext(CString& name, CString* display, int* type) override;

private:
    CEntityBaseClass* m_entity;
    CEntityBaseClass::PropertyMap::const_iterator m_pos;
};
