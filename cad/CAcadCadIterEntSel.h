// CAcadCadIterEntSel.h: the entities the user selects (prompt "\n" + the text, empty remove
// prompt) that some wrapper accepts, as new wrappers with their properties loaded, in the
// reverse order of the selection. Handles are resolved in the database of the factory that
// made the iterator.
#pragma once

#include "cad/CAcadCadIterEntAll.h"

class CAcadCadIterEntSel : public CCadIterEntSel {
public:
    CAcadCadIterEntSel(AcDbDatabase* db, const char* prompt);
    ~CAcadCadIterEntSel() override = default;

    BOOL HasNext() override { return m_list.HasNext(); }
    CCadEntity* GetNext() override { return m_list.GetNext(); }

    const AcDbObjectIdArray& Ids() const { return m_list.ids; }

private:
    CAcadEntityIdList m_list;
};
