// XqrvAcDbStringObject.cpp: the entity string object, its filing, and its place in an entity's
// extension dictionary.
#include "cad/XqrvAcDbStringObject.h"

#include <cstdlib>
#include <cstring>

#include "cad/CheckStatus.h"
#include "cad/DocLock.h"
#include "platform/arx/AcDbDictionary.h"
#include "platform/arx/AcDbEntity.h"
#include "platform/arx/AcDbFiler.h"
#include "platform/host/aced.h"

// Attaches one free text to a drawing entity by way of a custom object in the entity's extension
// dictionary. The two functions at the end take an entity id, lock the document, open the entity
// and get the string object from the shared open routine, which creates what is missing only in
// write mode. The text is a malloc'ed buffer owned by the object, so each replacement frees the
// old buffer and readers receive a copy of their own.
ACRX_DXF_DEFINE_MEMBERS(XqrvAcDbStringObject, AcDbObject, 25, 76, 0, XQRVCADPLUGIN, xqrvCADPlugin String Object)

char* XqrvAcDbStringObject::CopyString(const char* text)
{
    if (!text) return nullptr;
    // Counts bytes and includes the terminator: "ABC" needs 4.
    size_t n = std::strlen(text) + 1;
    char* copy = static_cast<char*>(std::malloc(n));
    if (!copy) {
        acutPrintf("Application %s FATAL ERROR: Out of memory\n", acedGetAppName());
        return nullptr;
    }
    std::memcpy(copy, text, n);
    return copy;
}

XqrvAcDbStringObject::XqrvAcDbStringObject() : m_text(CopyString("PLACER")) {}

XqrvAcDbStringObject::~XqrvAcDbStringObject()
{
    std::free(m_text);
}

char* XqrvAcDbStringObject::GetStringCopy() const
{
    assertReadEnabled();
    return CopyString(m_text);
}

void XqrvAcDbStringObject::SetString(const char* text)
{
    assertWriteEnabled();
    std::free(m_text);
    m_text = CopyString(text);
}

Acad::ErrorStatus XqrvAcDbStringObject::dwgInFields(AcDbDwgFiler* filer)
{
    assertWriteEnabled();
    AcDbObject::dwgInFields(filer);
    std::free(m_text);
    // Cleared before the read, so that a filer that fails without setting the pointer leaves null
    // here and the destructor does not free the old buffer twice.
    m_text = nullptr;
    return filer->readString(&m_text); // the filer's heap copy becomes the text
}

Acad::ErrorStatus XqrvAcDbStringObject::dwgOutFields(AcDbDwgFiler* filer) const
{
    assertReadEnabled();
    AcDbObject::dwgOutFields(filer);
    return filer->writeString(m_text);
}

Acad::ErrorStatus XqrvAcDbStringObject::dxfInFields(AcDbDxfFiler* filer)
{
    assertWriteEnabled();
    Acad::ErrorStatus es = AcDbObject::dxfInFields(filer);
    if (es != Acad::eOk) return es;
    if (!filer->atSubclassData("XqrvAcDbStringObject")) return filer->filerStatus();
    resbuf item;
    es = filer->readItem(&item);
    if (es != Acad::eOk) return Acad::eInvalidDxfCode; // nothing was read: nothing to push back
    if (item.restype != 300) {
        filer->pushBackItem();
        return Acad::eInvalidDxfCode;
    }
    std::free(m_text);
    m_text = CopyString(item.resval.rstring ? item.resval.rstring : "");
    return Acad::eOk;
}

Acad::ErrorStatus XqrvAcDbStringObject::dxfOutFields(AcDbDxfFiler* filer) const
{
    assertReadEnabled();
    Acad::ErrorStatus es = AcDbObject::dxfOutFields(filer);
    if (es != Acad::eOk) return filer->filerStatus();
    filer->writeString(100, "XqrvAcDbStringObject");
    // A null text goes out as an empty one, so it comes back from DXF as "" and no longer as null.
    filer->writeString(300, m_text ? m_text : "");
    return filer->filerStatus();
}

XqrvAcDbStringObject* OpenEntityStringObject(AcDbEntity* entity, AcDb::OpenMode mode)
{
    if (!entity) return nullptr;
    AcDbObjectId xdictId = entity->extensionDictionary();
    if (xdictId.isNull()) {
        if (mode != AcDb::kForWrite) return nullptr;
        // Creating the extension dictionary changes the entity, which therefore has to be open for
        // write. An entity the caller opened for read is upgraded for this step alone and then
        // returned to read; one already writable is left as it is.
        const bool wasWritable = entity->isWriteEnabled();
        if (!wasWritable) CheckStatus("XqrvAcDbStringObject.cpp", __LINE__, entity->upgradeOpen());
        CheckStatus("XqrvAcDbStringObject.cpp", __LINE__, entity->createExtensionDictionary());
        if (!wasWritable) CheckStatus("XqrvAcDbStringObject.cpp", __LINE__, entity->downgradeOpen());
        // The id fetched above was null, so it is asked for again now that the dictionary should
        // exist.
        xdictId = entity->extensionDictionary();
    }
    AcDbDictionary* xdict = nullptr;
    if (acdbOpenObject(xdict, xdictId, mode) != Acad::eOk) {
        acutPrintf("\nFound/created xdictionary - but unable to open it");
        return nullptr;
    }
    XqrvAcDbStringObject* strObj = nullptr;
    AcDbObject* obj = nullptr;
    if (xdict->getAt(kStringServiceName, obj, mode) == Acad::eOk) {
        strObj = XqrvAcDbStringObject::cast(obj);
        // The foreign object is not replaced, even in write mode: the result is null and
        // WriteEntityString answers 0.
        if (!strObj) obj->close(); // another kind of object under the key is not ours
    } else if (mode == AcDb::kForWrite) {
        strObj = new XqrvAcDbStringObject;
        AcDbObjectId id;
        // Once setAt succeeds the database owns the object, which stays open for the caller to
        // close. After a failure it is still ours alone, so it is deleted and not closed.
        if (xdict->setAt(kStringServiceName, strObj, id) != Acad::eOk) {
            acutPrintf("\nFailed to set new StringObject on Entity");
            delete strObj;
            strObj = nullptr;
        }
    }
    xdict->close();
    return strObj;
}

int ReadEntityString(AcDbObjectId entityId, CString& out)
{
    DocLock lock(entityId.database());
    AcDbEntity* entity = nullptr;
    if (acdbOpenAcDbEntity(entity, entityId, AcDb::kForRead) != Acad::eOk) {
        out.Empty();
        return 0;
    }
    XqrvAcDbStringObject* strObj = OpenEntityStringObject(entity, AcDb::kForRead);
    // The string object is a database object in its own right and stays open after its entity is
    // closed.
    entity->close();
    if (!strObj) {
        out.Empty();
        return 0;
    }
    char* copy = strObj->GetStringCopy();
    strObj->close();
    if (!copy) return 0;
    out = copy;
    std::free(copy);
    return 1;
}

int WriteEntityString(AcDbObjectId entityId, const char* text)
{
    DocLock lock(entityId.database());
    AcDbEntity* entity = nullptr;
    // Read access is enough here, because the open routine upgrades the entity itself when it has
    // to add an extension dictionary.
    if (acdbOpenAcDbEntity(entity, entityId, AcDb::kForRead) != Acad::eOk) return 0;
    XqrvAcDbStringObject* strObj = OpenEntityStringObject(entity, AcDb::kForWrite);
    entity->close();
    if (!strObj) return 0;
    strObj->SetString(text);
    strObj->close();
    return 1;
}
