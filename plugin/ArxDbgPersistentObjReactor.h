// ArxDbgPersistentObjReactor.h: the one custom object of a drawing that watches keynote labels
// and their frames as a persistent object reactor, so that the watch is saved with the drawing.
//
// Registered as "ArxDbgPersistentObjReactor" (parent AcDbObject, version 25/76, proxy flags 0,
// DXF name "ARXDBG_PERSISTENT_OBJ_REACTOR", application "ArxDbg"); rxInit at plug-in start-up
// stops the host with "Class mismatch" when another class holds the name. It keeps the ids of
// the objects it is attached to. Filing: in DWG a version (0), a count and that many soft
// pointer ids; in DXF group 100 with the class name and one 330 per id. A DWG record of a later
// version is refused with eMakeMeProxy (301), a DXF read error with eInvalidResBuf (51). Ids
// of erased objects are dropped from the list when an id is added and are not filed, so the
// list does not grow with every frame redrawn.
//
// Of the notifications only two act: objectClosed records the closed object for NoteModified
// and sends "_NoteModified" to the current document; copied watches the copy and records it.
// Neither records while NoteModified runs.
#pragma once

#include "platform/arx/AcArray.h"
#include "platform/arx/AcDbObject.h"

class ArxDbgPersistentObjReactor : public AcDbObject {
    ACRX_DECLARE_MEMBERS(ArxDbgPersistentObjReactor)
public:
    ArxDbgPersistentObjReactor() = default;

    // Adds the id (the reactor open for write) unless the list holds it already; eOk.
    Acad::ErrorStatus AddAttachedId(const AcDbObjectId& objId);
    const AcDbObjectIdArray& AttachedIds() const;

    Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
    Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;
    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;

    void cancelled(const AcDbObject* dbObj) override;
    void copied(const AcDbObject* dbObj, const AcDbObject* newObj) override;
    void erased(const AcDbObject* dbObj, bool erasing = true) override;
    void goodbye(const AcDbObject* dbObj) override;
    void openedForModify(const AcDbObject* dbObj) override;
    void modified(const AcDbObject* dbObj) override;
    void subObjModified(const AcDbObject* dbObj, const AcDbObject* subObj) override;
    void modifyUndone(const AcDbObject* dbObj) override;
    void modifiedXData(const AcDbObject* dbObj) override;
    void unappended(const AcDbObject* dbObj) override;
    void reappended(const AcDbObject* dbObj) override;
    void objectClosed(const AcDbObjectId objId) override;

    // The diagnostic print hook: prints nothing.
    void print() const {}

private:
    // The ids that are filed: every id but those of erased objects.
    AcDbObjectIdArray LiveIds() const;

    AcDbObjectIdArray m_attachedIds;
};
