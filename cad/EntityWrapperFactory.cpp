// EntityWrapperFactory.cpp: the choice of an entity's wrapper.
#include "cad/EntityWrapperFactory.h"

#include "cad/AecEntitySeam.h"
#include "cad/CDropString.h"
#include "cad/CUserBlock.h"
#include "cad/CUserEntity.h"
#include "cad/XRefHandler.h"
#include "platform/arx/AcDbDatabase.h"

namespace {

// A keynote label inside an external reference: "<outer>|<inner>" split at the first bar.
CEntityBaseClass* XrefLabel(AcDbDatabase* db, const CString& handle)
{
    int bar = handle.Find('|');
    if (bar <= 0)
        return nullptr;
    CString outer = handle.Left(bar);
    CString inner = handle.Mid(bar + 1);
    XRefHandler xref(db, outer, inner);
    if (xref.status == Acad::eOk && xref.xrefDatabase && IsKeynoteLabel(xref.xrefDatabase, inner))
        return new CDropStringFromHandleStr(xref.xrefDatabase, inner);
    return nullptr;
}

} // namespace

CCadEntity* EntityWrapperFactory(const char* handle, AcDbDatabase* db, bool load)
{
    if (!db)
        db = acdbHostApplicationServices()->workingDatabase();
    CString text(handle ? handle : "");
    if (IsDetailComponent(db, text) || IsDesignObject(db, text) || IsAnnotation(db, text))
        return NewAecEntityWrapper(db, text, load);
    CEntityBaseClass* wrapper = XrefLabel(db, text);
    if (!wrapper) {
        if (IsUserBlock(db, text))
            wrapper = new CUserBlockFromHandleStr(db, text);
        else if (IsUserEntity(db, text, false))
            wrapper = new CUserEntityFromHandleStr(db, text);
        else if (IsKeynoteLabel(db, text))
            wrapper = new CDropStringFromHandleStr(db, text);
    }
    if (wrapper && load)
        wrapper->LoadProperties();
    return wrapper;
}
