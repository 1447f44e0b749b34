// AsdkDbReactor.h: the database reactor of the plug-in on each open drawing: it queues every
// entity appended (0), modified (1), erased (2) or unerased (3) for the drawing's interface, and
// turns a keynote text dropped from the keynote tree into the tree-drop command.
//
// A drop is an MText whose contents begin with "QRVCLIPTEXT|", appended while the host drops a
// text on the view (vt::host::DropInProgress()): its key (up to the next "|") and title (the
// rest) become the drag key and description, it is erased and "qrvTreeDrop" is sent to the
// current document. The same text typed, copied or inserted is an ordinary appended entity.
#pragma once

#include "platform/arx/AcDbDatabase.h"
#include "platform/mfc/CString.h"
#include "plugin/DropText.h"

class AsdkDbReactor : public AcDbDatabaseReactor {
public:
    ~AsdkDbReactor() override = default;

    void objectAppended(const AcDbDatabase* db, const AcDbObject* obj) override;
    void objectModified(const AcDbDatabase* db, const AcDbObject* obj) override;
    void objectErased(const AcDbDatabase* db, const AcDbObject* obj, bool erased) override;
};
