// XRefHandler.h: resolves a block reference of an external reference: the referenced
// drawing's database (owned by the host), that drawing's database id, and the keynote labels
// inside it. Built, asked and deleted within one call; the block reference stays open for read
// meanwhile.
//
// Status: eOk after a complete resolution, 2 when the entity is no block reference, otherwise
// the status of the step that failed (a handle that does not resolve or an entity that does
// not open is shown through CheckStatus, source "XRefHandler"). A block reference of an ordinary
// block ends with eOk and no external-reference database. The referenced drawing is only read:
// its named data is looked up, never made.
#pragma once

#include "platform/arx/AcadErrorStatus.h"
#include "platform/mfc/CArray.h"
#include "platform/mfc/CString.h"

class AcDbDatabase;
class AcDbEntity;

class XRefHandler {
public:
    // The change queue's form: also reads the referenced drawing's id.
    XRefHandler(AcDbDatabase* hostDb, const char* blockRefHandle);
    // The wrapper factory's form for a composite key: the inner handle is kept, no id is read.
    XRefHandler(AcDbDatabase* hostDb, const char* blockRefHandle, const char* innerHandle);
    ~XRefHandler();
    XRefHandler(const XRefHandler&) = delete;
    XRefHandler& operator=(const XRefHandler&) = delete;

    // Lists the keynote labels of the referenced drawing's active space (model space, or paper
    // space when that is active there), erased entities skipped; answers the count listed.
    int CollectNoteHandles();

    AcDbDatabase* hostDatabase = nullptr;
    CString blockRefHandle;
    CString innerHandle;
    AcDbEntity* blockRef = nullptr;
    Acad::ErrorStatus status = Acad::eOk;
    AcDbDatabase* xrefDatabase = nullptr;
    CString xrefDwgDBID;
    CStringArray noteHandles;

private:
    void Resolve();
    void ReadDwgDBID();
};
