// ArxDbgUtils.h: the drawing utilities of the drawing layer and the plug-in shell: status
// reports, handle texts and object ids, named sub-dictionaries, the current space, a few
// questions about a drawing, picking one entity and queuing a command.
//
// Error contract: functions answer a drawing-database status (eOk 0, eInvalidInput 3,
// eKeyNotFound 22, eWasOpenForWrite 83 ...) or an object opened for the caller, who closes it
// (null on failure). They report failures on the command line ("\nARX ERROR: %s" and the
// messages named below) or through CheckStatus, never throw, and take no document lock: a
// caller that writes holds one (DocLock). Out-parameters are untouched on failure unless said.
#pragma once

#include "platform/arx/AcArray.h"
#include "platform/arx/AcDbObject.h"
#include "platform/arx/AcGeMatrix3d.h"
#include "platform/arx/AcGePoint3d.h"
#include "platform/mfc/CString.h"
#include "platform/win32/types.h"

class AcApDocument;
class AcDbBlockTableRecord;
class AcDbDatabase;
class AcDbDictionary;
class AcDbEntity;

namespace ArxDbgUtils {

// ---- status reports and message boxes (ArxDbgUtilsAcadUi) ----
// The host's name of the status.
const char* statusText(Acad::ErrorStatus es);
// "\nARX ERROR: <status text>" on the command line; nothing for eOk.
void printStatusError(Acad::ErrorStatus es);
// "ARX ERROR: <status text>" in a warning box; nothing for eOk.
void alertStatusError(Acad::ErrorStatus es);
UINT showWarningBox(const char* text);
UINT showErrorBox(const char* text);

// ---- the editor's names, handles and the user (ArxDbgUtilsAcadUi) ----
Acad::ErrorStatus enameToObjectId(const ads_name ent, AcDbObjectId& objId);
// The object's handle as upper-case hexadecimal text; returns the out text.
const char* objectHandleText(const AcDbObject* obj, CString& str);
// Lets the user pick one entity ("\nSelect an entity: " for a null prompt; an empty prompt is
// shown as it is) and opens it in the mode; null after "\nNothing selected." or a reported
// failure.
AcDbEntity* pickEntity(const char* prompt, AcDb::OpenMode openMode);
// The picked entity's handle text into out; false (out unchanged) when nothing was picked.
bool pickEntityHandleText(const char* prompt, CString& out);
// Queues the command and a line end for the current document; it runs after the current
// command or notification has returned. An empty command does nothing.
void sendCommandToCurrentDocument(const CString& cmd, bool wrapUpInactiveDoc);
// A real-valued system variable: eInvalidInput (out unchanged) when the host cannot answer.
Acad::ErrorStatus getRealSysVar(const char* varName, double& val);

// ---- handle texts and object ids (ArxDbgUtilsDb) ----
// eInvalidInput whatever went wrong; with speakIfError the reason is printed first.
Acad::ErrorStatus handleTextToObjectId(AcDbDatabase* db, const char* handleStr, AcDbObjectId& objId,
                                       bool speakIfError = true);
// The handle text of the object (erased objects give the empty text); the open status goes
// through `es` when given. Returns the out text.
const char* objectIdToHandleText(const AcDbObjectId& objId, CString& str, Acad::ErrorStatus* es = nullptr);

// ---- questions about a drawing (ArxDbgUtilsDb) ----
bool isPaperSpaceActive(AcDbDatabase* db);
void ucsToWcsMatrix(AcGeMatrix3d& m, AcDbDatabase* db);
void wcsToUcsMatrix(AcGeMatrix3d& m, AcDbDatabase* db);
// The point in the user coordinate system of the working database.
AcGePoint3d wcsToUcsPoint(const AcGePoint3d& pt);
// Appends every open document (the array is not cleared first).
void collectOpenDocuments(AcArray<AcApDocument*>& docPtrs);

// ---- named sub-dictionaries (ArxDbgUtilsDict) ----
// The entry of that name when it is a dictionary, open for read; null otherwise.
AcDbDictionary* openSubDictionary(const char* dictName, AcDbDictionary* parentDict);
// The entry open for write, made (empty) when missing and createIfMissing; the parent is open
// for write when creating is allowed. Null when missing and not made, or not a dictionary.
AcDbDictionary* openOrCreateSubDictionary(const char* dictName, bool createIfMissing, AcDbDictionary* parentDict);
// The id of the named-object dictionary's entry of that name (made when missing and
// createIfMissing), also stored in `dictId`; the null id otherwise.
AcDbObjectId namedDictionaryId(AcDbObjectId& dictId, const char* dictName, bool createIfMissing, AcDbDatabase* db);
AcDbDictionary* openNamedDictionaryEntry(const char* dictName, AcDbDatabase* db);
AcDbDictionary* openOrCreateNamedDictionaryEntry(const char* dictName, bool createIfMissing, AcDbDatabase* db);

// ---- the current space (ArxDbgUtilsSymTbl) ----
AcDbBlockTableRecord* openCurrentSpace(AcDb::OpenMode openMode, AcDbDatabase* db);
// Appends a new entity; on eOk it is in the database and still open for write.
Acad::ErrorStatus appendToCurrentSpace(AcDbEntity* ent, AcDbDatabase* db);
Acad::ErrorStatus appendToCurrentSpaceWithId(AcDbEntity* ent, AcDbObjectId& objId, AcDbDatabase* db);
// Appends and closes the entity; on failure the entity is deleted. A null database is the
// working database.
Acad::ErrorStatus appendAndClose(AcDbEntity* ent, AcDbDatabase* db = nullptr);

} // namespace ArxDbgUtils
