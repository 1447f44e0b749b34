// ArxDbgUtilsDb.cpp: handle texts and object ids, and questions about a drawing (paper space,
// the user coordinate system, the open documents).
#include "cad/AcadUtils/ArxDbgUtils.h"

#include "cad/CheckStatus.h"
#include "platform/arx/AcDbDatabase.h"
#include "platform/host/AcApDocManager.h"
#include "platform/host/aced.h"

namespace ArxDbgUtils {

// Translates between handle texts and object ids and answers questions about a drawing's space,
// coordinate system and open documents. The coordinate functions build on each other: the point
// conversion uses the inverse matrix, which is made from the forward one.
Acad::ErrorStatus handleTextToObjectId(AcDbDatabase* db, const char* handleStr, AcDbObjectId& objId,
                                       bool speakIfError)
{
    if (!db) return Acad::eInvalidInput;
    AcDbHandle handle(handleStr ? handleStr : "");
    AcDbObjectId id;
    // The false argument asks for an existing handle only, so an unknown one is an error and no
    // new id is made.
    Acad::ErrorStatus es = db->getAcDbObjectId(id, false, handle, 0);
    if (es != Acad::eOk) {
        if (speakIfError) acutPrintf("\nERROR: Could not translate handle to objectId (%s)", statusText(es));
        return Acad::eInvalidInput;
    }
    objId = id;
    return Acad::eOk;
}

const char* objectIdToHandleText(const AcDbObjectId& objId, CString& str, Acad::ErrorStatus* es)
{
    AcDbObject* obj = nullptr;
    Acad::ErrorStatus openStatus = acdbOpenObject(obj, objId, AcDb::kForRead, false);
    if (es) *es = openStatus;
    if (openStatus != Acad::eOk) {
        str.Empty();
        return str;
    }
    objectHandleText(obj, str);
    CheckStatus("AcadUtils\\ArxDbgUtilsDb", 93, obj->close());
    return str;
}

bool isPaperSpaceActive(AcDbDatabase* db)
{
    if (!db || db->tilemode()) return false;
    // With tilemode off, the user may still work in model space through a floating viewport. Only
    // the paper space viewport itself counts as paper space.
    return acedGetCurViewportObjectId() == db->paperSpaceVportId();
}

void ucsToWcsMatrix(AcGeMatrix3d& m, AcDbDatabase* db)
{
    if (!acdbUcsMatrix(m, db)) m.setToIdentity();
}

void wcsToUcsMatrix(AcGeMatrix3d& m, AcDbDatabase* db)
{
    // If no matrix is available this gives the identity, whose inverse is again the identity, so
    // points then stay unchanged.
    ucsToWcsMatrix(m, db);
    m.invert();
}

AcGePoint3d wcsToUcsPoint(const AcGePoint3d& pt)
{
    AcGeMatrix3d m;
    wcsToUcsMatrix(m, acdbHostApplicationServices()->workingDatabase());
    // With the user origin at (10,0,0) and unturned axes, the world point (12,5,0) becomes
    // (2,5,0).
    return m * pt;
}

void collectOpenDocuments(AcArray<AcApDocument*>& docPtrs)
{
    AcApDocManager* mgr = acDocManagerPtr();
    if (!mgr) return;
    AcApDocumentIterator* it = mgr->newAcApDocumentIterator();
    if (!it) return;
    for (; !it->done(); it->step())
        if (AcApDocument* doc = it->document()) docPtrs.append(doc);
    // The iterator was made for the caller, the documents were not: only the iterator is deleted.
    delete it;
}

} // namespace ArxDbgUtils
