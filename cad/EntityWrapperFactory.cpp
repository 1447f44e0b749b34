// EntityWrapperFactory.cpp: the choice of an entity's wrapper. The tests of the plain kinds
// (block reference, user entity, keynote label) are answered from one open of the entity and
// one read of its extended data, in the order the kinds are tried.
#include "cad/EntityWrapperFactory.h"

#include <memory>

#include "cad/AcadUtils/ArxDbgUtils.h"
#include "cad/CDesignEntity.h"
#include "cad/CDropString.h"
#include "cad/CRecipeRip.h"
#include "cad/CUserBlock.h"
#include "cad/CUserEntity.h"
#include "cad/DocLock.h"
#include "cad/XRefHandler.h"
#include "cad/XdataTags.h"
#include "platform/arx/AcDbBlockReference.h"
#include "platform/arx/AcDbDatabase.h"
#include "platform/arx/AcDbText.h"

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

enum class PlainKind { None, UserBlock, UserEntity, KeynoteLabel };

// What IsUserBlock, IsUserEntity and IsKeynoteLabel, asked in this order, would answer first
// for the handle in the database.
PlainKind PlainKindOf(AcDbDatabase* db, const char* handle)
{
    DocLock lock;
    AcDbObjectId id;
    if (ArxDbgUtils::handleTextToObjectId(db, handle, id, false) != Acad::eOk)
        return PlainKind::None;
    AcDbEntity* entity = nullptr;
    if (acdbOpenAcDbEntity(entity, id, AcDb::kForRead) != Acad::eOk)
        return PlainKind::None;
    PlainKind kind = PlainKind::None;
    if (AcDbBlockReference::cast(entity) || AcDbAttribute::cast(entity)) {
        kind = PlainKind::UserBlock;
    } else if (std::unique_ptr<ArxDbgAppXdata> xdata = ReadAppXdata(entity, db)) {
        CString keynoteId;
        if (xdata->findTag(XdataTag::kUserEntity))
            kind = PlainKind::UserEntity;
        else if (xdata->getStringByTag(XdataTag::kKeynoteId, keynoteId, false))
            kind = PlainKind::KeynoteLabel;
    }
    entity->close();
    return kind;
}

} // namespace

CCadEntity* EntityWrapperFactory(const char* handle, AcDbDatabase* db, bool load)
{
    if (!db)
        db = acdbHostApplicationServices()->workingDatabase();
    CString text(handle ? handle : "");
    CEntityBaseClass* wrapper = nullptr;
    // The add-on's kinds (never in the plain edition).
    if (IsDetailComponent(db, text))
        wrapper = new CRecipeRipFromHandleStr(db, text);
    else if (IsDesignObject(db, text))
        wrapper = new CDesignEntityFromHandleStr(db, text);
    else if (IsAnnotation(db, text))
        wrapper = new CAnnotation(db, text);
    if (!wrapper)
        wrapper = XrefLabel(db, text);
    if (!wrapper) {
        switch (PlainKindOf(db, text)) {
        case PlainKind::UserBlock:
            wrapper = new CUserBlockFromHandleStr(db, text);
            break;
        case PlainKind::UserEntity:
            wrapper = new CUserEntityFromHandleStr(db, text);
            break;
        case PlainKind::KeynoteLabel:
            wrapper = new CDropStringFromHandleStr(db, text);
            break;
        case PlainKind::None:
            break;
        }
    }
    if (wrapper && load)
        wrapper->LoadProperties();
    return wrapper;
}
