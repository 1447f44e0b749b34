// PersistManager.h: the drawing's one persistent reactor (kept in the named-object dictionary
// "ARXDBG_PERSISTENT_REACTORS" under "ARXDBG_PERSISTENT_OBJ_REACTOR"), attaching it to the
// objects it watches, and the keynote labels waiting for the NoteModified command.
#pragma once

#include "platform/arx/AcArray.h"
#include "platform/arx/AcDbObjectId.h"

class AcDbDatabase;
class AcDbObject;

// The labels (and watched frames) recorded for NoteModified, in order of arrival.
extern AcDbObjectIdArray ModifiedNoteIds;
// Set while NoteModified redraws frames: the reactor records nothing meanwhile.
extern bool InNoteModified;

// The id of the drawing's reactor object, made when missing and `create`; null otherwise (and
// when it cannot be made: the drawing then gets no watch).
AcDbObjectId GetPersistentReactor(AcDbDatabase* db, bool create);
// Whether the object (open) lists the persistent reactor of that id.
bool HasPersistentReactor(AcDbObject* obj, AcDbObjectId reactorId);
// Makes the object watched by its drawing's reactor: the object lists the reactor and the
// reactor the object. A second attach warns "That object already has the reactor attached."
// and changes nothing.
void AttachPersistentReactor(AcDbObjectId objId);
// Rebuilds one label's frame: erases the entity its tag 3 names only when that is the label's
// frame (a circle, ellipse or polyline in the label's space whose tag 0 names the label; anything
// else is left alone), then draws the frame of the label's shape. Sets InNoteModified (the
// caller, NoteModified, clears it after its last id). False when the label does not open or
// its frame handle does not resolve.
bool ProcessNoteModified(AcDbObjectId labelId);
