// CDropString.cpp: the keynote-label wrapper and the label tests.
#include "cad/CDropString.h"

#include "cad/AcadUtils/ArxDbgUtils.h"
#include "cad/CadAppServices.h"
#include "cad/DocLock.h"
#include "cad/XdataTags.h"
#include "platform/arx/AcDbDatabase.h"
#include "platform/arx/AcDbEntity.h"
#include "platform/arx/AcDbText.h"

namespace {

// Reads and edits keynote labels through the plug-in's tagged extended data and the MText
// contents. The wrapper's id and frame answers and the label tests go through TagText, which reads
// the data afresh on each call and fails when the entity has none or lacks the tag. The handle
// test resolves an object id and hands over to the id test, so both use one criterion: tag 1
// present, whatever the entity's class.
bool TagText(AcDbEntity* entity, AcDbDatabase* db, int tag, CString& out)
{
    std::unique_ptr<ArxDbgAppXdata> xdata = ReadAppXdata(entity, db);
    return xdata && xdata->getStringByTag(tag, out, false);
}

} // namespace

CDropString::CDropString(AcDbDatabase* db) : CDesignEntity(db)
{
    m_keynoteLabel = 1;
}

BOOL CDropString::GetMapId(CString& out)
{
    return m_entity && TagText(m_entity, m_database, XdataTag::kKeynoteId, out);
}

BOOL CDropString::GetFrameHandle(CString& out)
{
    return m_entity && TagText(m_entity, m_database, XdataTag::kFrameHandle, out);
}

BOOL CDropString::SetPropValue(const char* name, const char* value)
{
    DocLock lock(m_database);
    AcDbMText* mtext = AcDbMText::cast(m_entity);
    if (!mtext || !name || CString(name).CompareNoCase(kVisibleValue) != 0)
        return FALSE;
    // Puts the command-events flag back on leaving the function, so the early return below
    // restores it too.
    CommandEventsOff quiet;
    // The wrapper holds its entity open for read; write access is raised for this change and
    // lowered again afterwards, so the destructor finds the state it expects.
    if (mtext->upgradeOpen() != Acad::eOk)
        return FALSE;
    mtext->setContents(value ? value : "");
    mtext->downgradeOpen();
    return TRUE;
}

void CDropString::LoadProperties()
{
    if (AcDbMText* mtext = AcDbMText::cast(m_entity))
        m_properties[kVisibleValue] = CAcadEntityPropertyPair(mtext->contentsConst(), 4);
}

CDropStringFromHandleStr::CDropStringFromHandleStr(AcDbDatabase* db, const char* handle) : CDropString(db)
{
    OpenByHandle(handle);
}

bool IsKeynoteLabel(AcDbDatabase* db, const char* handle)
{
    DocLock lock;
    AcDbObjectId id;
    if (ArxDbgUtils::handleTextToObjectId(db, handle, id, false) != Acad::eOk)
        return false;
    return IsKeynoteLabelId(db, id);
}

bool IsKeynoteLabelId(AcDbDatabase* db, AcDbObjectId id)
{
    DocLock lock;
    AcDbEntity* entity = nullptr;
    if (acdbOpenAcDbEntity(entity, id, AcDb::kForRead) != Acad::eOk)
        return false;
    CString keynoteId;
    bool label = TagText(entity, db, XdataTag::kKeynoteId, keynoteId);
    // The id is already in a local string, so the entity can be closed before answering, whether
    // or not the tag was found.
    entity->close();
    return label;
}

bool GetNoteData(AcDbDatabase* db, AcDbEntity* entity, CString* keynoteId, CString* noteText, CString* contents)
{
    std::unique_ptr<ArxDbgAppXdata> xdata = ReadAppXdata(entity, db);
    CString id;
    if (!xdata || !xdata->getStringByTag(XdataTag::kKeynoteId, id, false))
        return false;
    if (keynoteId)
        *keynoteId = id;
    if (noteText) {
        // A label without tag 2 still succeeds: the fresh string stays empty and replaces whatever
        // the caller had.
        CString text;
        xdata->getStringByTag(XdataTag::kKeynoteText, text, false);
        *noteText = text;
    }
    if (contents) {
        AcDbMText* mtext = AcDbMText::cast(entity);
        *contents = mtext ? mtext->contentsConst() : "";
    }
    return true;
}
