// CAcadCadIterEntAll.h: the entities of a drawing that some wrapper accepts, as new wrappers
// without their properties, in the reverse order of the selection (the list is consumed from
// its end). Made with every entity of the drawing, or with an interactive selection.
//
// Handles are resolved in the database of the factory that made the iterator. A drawing open
// in the host is selected in ("_A" or the prompt) while it is current; a drawing read from a
// file has no editor, so the iterator over all entities lists its current space, erased
// entities left out. Entities no wrapper accepts are skipped silently.
#pragma once

#include "coordination/CCadFactory.h"
#include "platform/arx/AcDbObjectId.h"

class AcDbDatabase;

// The selection and the walk shared by the entity iterators.
class CAcadEntityIdList {
public:
    CAcadEntityIdList(AcDbDatabase* db, bool load) : m_db(db), m_load(load) {}

    // Appends every member of a successful selection; a cancelled or empty one adds nothing.
    void SelectAll();
    void SelectWithPrompts(const char* addPrompt, const char* removePrompt);
    // Appends the entities of the database's current space that are not erased.
    void ListCurrentSpace();

    BOOL HasNext();
    CCadEntity* GetNext();

    AcDbObjectIdArray ids{0, 8};

private:
    CCadEntity* WrapperOf(const AcDbObjectId& id);

    AcDbDatabase* m_db;
    bool m_load;
};

class CAcadCadIterEntAll : public CCadIterEntAll {
public:
    // Every entity of the drawing (the working one when null).
    explicit CAcadCadIterEntAll(AcDbDatabase* db = nullptr);
    // The entities the user selects with the prompt (and the default remove prompt).
    CAcadCadIterEntAll(AcDbDatabase* db, const char* prompt);
    ~CAcadCadIterEntAll() override = default;

    BOOL HasNext() override { return m_list.HasNext(); }
    CCadEntity* GetNext() override { return m_list.GetNext(); }

    const AcDbObjectIdArray& Ids() const { return m_list.ids; }

private:
    CAcadEntityIdList m_list;
};
