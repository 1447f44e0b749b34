// CAcadNonEntDataIter.cpp: the named-data iterator over "QRV_DICTIONARY".
#include "cad/CAcadNonEntDataIter.h"

#include "cad/DocLock.h"
#include "cad/NamedData.h"
#include "cad/QRVNonEntDataObject.h"
#include "platform/arx/AcDbDictionary.h"

CAcadNonEntDataIter::CAcadNonEntDataIter(AcDbDatabase* db) : m_db(db)
{
    DocLock lock(db);
    // A drawing without the dictionary has nothing to walk: it is not made for a walk.
    m_dict = OpenNamedDataDictionary(kNamedDataDictionary, db, false);
    if (m_dict) m_it = m_dict->newIterator(AcRx::kDictSorted);
}

CAcadNonEntDataIter::~CAcadNonEntDataIter()
{
    delete m_it;
    if (m_dict) m_dict->close();
}

BOOL CAcadNonEntDataIter::HasNext()
{
    if (!m_it || m_it->done()) return 0;
    if (m_stepped) m_it->next();
    m_stepped = true;
    return m_it->done() ? 0 : 1;
}

void CAcadNonEntDataIter::GetNext(CString& key, CString* value)
{
    if (!m_it || m_it->done()) return;
    AcDbObject* obj = nullptr;
    if (m_it->getObject(obj, AcDb::kForRead) != Acad::eOk) return;
    key = m_it->name();
    if (value)
        if (QRVNonEntDataObject* entry = QRVNonEntDataObject::cast(obj)) entry->GetValue(*value);
    obj->close();
}
