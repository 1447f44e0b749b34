// CUserBlock.cpp: the block-reference wrapper, its attributes as properties.
#include "cad/CUserBlock.h"

#include <cstdlib>
#include <memory>

#include "cad/AcadUtils/ArxDbgUtils.h"
#include "cad/CadAppServices.h"
#include "cad/CheckStatus.h"
#include "cad/DocLock.h"
#include "platform/arx/AcDbBlockReference.h"
#include "platform/arx/AcDbBlockTableRecord.h"
#include "platform/arx/AcDbText.h"

namespace {

constexpr const char* kSource = "UserBlock";

// A failed open of an attribute is skipped; one that is open for write elsewhere is also shown.
Acad::ErrorStatus OpenAttribute(AcDbAttribute*& attr, AcDbObjectId id, AcDb::OpenMode mode, int line)
{
    Acad::ErrorStatus es = acdbOpenObject(attr, id, mode);
    // Other failures stay silent here, because the caller gets the status and skips the attribute.
    if (es == Acad::eWasOpenForWrite)
        CheckStatus(kSource, line, es);
    return es;
}

} // namespace

BOOL CUserBlock::GetMapId(CString& out)
{
    AcDbBlockReference* ref = AcDbBlockReference::cast(m_entity);
    if (!ref)
        return FALSE;
    // The name lives in the block's table record, not in the reference, so the record is opened
    // for read just long enough to copy it. A failed open leaves out unchanged.
    AcDbBlockTableRecord* block = nullptr;
    Acad::ErrorStatus es = acdbOpenObject(block, ref->blockTableRecord(), AcDb::kForRead);
    if (es != Acad::eOk) {
        if (es == Acad::eWasOpenForWrite)
            CheckStatus(kSource, 52, es);
        return FALSE;
    }
    CString name;
    block->getName(name);
    block->close();
    out = name;
    return TRUE;
}

void CUserBlock::LoadProperties()
{
    AcDbBlockReference* ref = AcDbBlockReference::cast(m_entity);
    if (!ref)
        return;
    // The caller owns the iterator that attributeIterator makes, so the unique_ptr deletes it on
    // every way out.
    std::unique_ptr<AcDbObjectIterator> it(ref->attributeIterator());
    for (; !it->done(); it->step()) {
        AcDbAttribute* attr = nullptr;
        if (OpenAttribute(attr, it->objectId(), AcDb::kForRead, 80) != Acad::eOk)
            continue;
        // tag() hands back a malloc'd copy that the caller must release with free, hence the
        // custom deleter. A null tag is filed under the empty name.
        std::unique_ptr<char, decltype(&free)> tag(attr->tag(), &free);
        m_properties[tag ? tag.get() : ""] = CAcadEntityPropertyPair(attr->textStringConst(), 4);
        attr->close();
    }
}

BOOL CUserBlock::SetPropValue(const char* name, const char* value)
{
    AcDbBlockReference* ref = AcDbBlockReference::cast(m_entity);
    if (!ref || !name)
        return FALSE;
    // The lock is declared before the events guard, so on return the events flag is put back first
    // and the document unlocked last.
    DocLock lock(m_database);
    CommandEventsOff quiet;
    BOOL changed = FALSE;
    std::unique_ptr<AcDbObjectIterator> it(ref->attributeIterator());
    // The loop stops at the first attribute written. One that can't be opened for write is passed
    // over, so a later attribute of the same tag can still take the value.
    for (; !it->done() && !changed; it->step()) {
        AcDbAttribute* attr = nullptr;
        if (OpenAttribute(attr, it->objectId(), AcDb::kForWrite, 107) != Acad::eOk)
            continue;
        std::unique_ptr<char, decltype(&free)> tag(attr->tag(), &free);
        if (tag && CString(tag.get()).CompareNoCase(name) == 0) {
            attr->setTextString(value ? value : "");
            changed = TRUE;
        }
        attr->close();
    }
    return changed;
}

CUserBlockFromHandleStr::CUserBlockFromHandleStr(AcDbDatabase* db, const char* handle) : CUserBlock(db)
{
    if (OpenByHandle(handle) != Acad::eOk)
        return;
    // The attribute's owner is its block reference. The attribute is closed and m_entity cleared
    // before the owner is opened, so if that open fails the wrapper holds no entity and GetMapId
    // and SetPropValue answer FALSE.
    if (AcDbAttribute::cast(m_entity)) {
        AcDbObjectId owner = m_entity->ownerId();
        m_entity->close();
        m_entity = nullptr;
        AcDbEntity* ref = nullptr;
        if (acdbOpenAcDbEntity(ref, owner, AcDb::kForRead) == Acad::eOk)
            m_entity = ref;
    }
}

bool IsUserBlock(AcDbDatabase* db, const char* handle)
{
    AcDbObjectId id;
    if (ArxDbgUtils::handleTextToObjectId(db, handle, id, false) != Acad::eOk)
        return false;
    AcDbEntity* entity = nullptr;
    if (acdbOpenAcDbEntity(entity, id, AcDb::kForRead) != Acad::eOk)
        return false;
    // The kind is worked out before close(), since the pointer must not be used afterwards.
    bool block = AcDbBlockReference::cast(entity) || AcDbAttribute::cast(entity);
    entity->close();
    return block;
}
