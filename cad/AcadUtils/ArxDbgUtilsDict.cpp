// ArxDbgUtilsDict.cpp: named sub-dictionaries of a dictionary and of the drawing's
// named-object dictionary, found or made on request.
#include "cad/AcadUtils/ArxDbgUtils.h"

#include "cad/CheckStatus.h"
#include "platform/arx/AcDbDatabase.h"
#include "platform/arx/AcDbDictionary.h"
#include "platform/host/aced.h"

namespace ArxDbgUtils {

// Looks up dictionaries by name in a given parent or in the drawing's named-object dictionary, and
// makes them on request. The functions for the named-object dictionary open it, leave the search
// to the parent-based ones and close it again before returning. A returned dictionary stays open
// and the caller closes it, while namedDictionaryId closes it too and hands out only the id.
AcDbDictionary* openSubDictionary(const char* dictName, AcDbDictionary* parentDict)
{
    if (!dictName || !parentDict) return nullptr;
    AcDbObject* obj = nullptr;
    if (parentDict->getAt(dictName, obj, AcDb::kForRead) != Acad::eOk) return nullptr;
    AcDbDictionary* dict = AcDbDictionary::cast(obj);
    if (!dict) obj->close(); // an entry of another kind is not left open
    return dict;
}

AcDbDictionary* openOrCreateSubDictionary(const char* dictName, bool createIfMissing, AcDbDictionary* parentDict)
{
    if (!dictName || !parentDict) return nullptr;
    AcDbObject* obj = nullptr;
    Acad::ErrorStatus es = parentDict->getAt(dictName, obj, AcDb::kForWrite);
    if (es == Acad::eOk) {
        AcDbDictionary* dict = AcDbDictionary::cast(obj);
        if (!dict) obj->close(); // an entry of another kind is not left open
        return dict;
    }
    // Only a missing key leads to a new dictionary; any other status is printed and ends the call.
    if (es == Acad::eKeyNotFound) {
        if (!createIfMissing) return nullptr;
        AcDbDictionary* dict = new AcDbDictionary;
        AcDbObjectId id;
        es = parentDict->setAt(dictName, dict, id);
        // After eOk the dictionary belongs to the database and is still open for write, so it may
        // be closed but not deleted.
        if (es == Acad::eOk) return dict;
        acutPrintf("\nERROR: could not create dictionary \"%s\" (%s)", dictName, statusText(es));
        // A dictionary that was not added has no owner but this function.
        delete dict;
        return nullptr;
    }
    printStatusError(es);
    return nullptr;
}

AcDbObjectId namedDictionaryId(AcDbObjectId& dictId, const char* dictName, bool createIfMissing, AcDbDatabase* db)
{
    // Cleared first, so that every failure below returns the null id.
    dictId = AcDbObjectId::kNull;
    if (!db) return dictId;
    AcDbDictionary* root = nullptr;
    Acad::ErrorStatus es = db->getNamedObjectsDictionary(root, AcDb::kForRead);
    if (es != Acad::eOk) {
        printStatusError(es);
        return dictId;
    }
    if (AcDbDictionary* dict = openSubDictionary(dictName, root)) {
        dictId = dict->objectId();
        dict->close();
    } else if (createIfMissing) {
        // The root is opened for read and upgraded only when an entry may have to be made, so
        // finding an existing one needs no write access. An entry of another kind also gets here;
        // openOrCreateSubDictionary then finds it, returns null and leaves it in place.
        es = CheckStatus("AcadUtils\\ArxDbgUtilsDict", 38, root->upgradeOpen());
        if (es == Acad::eOk || es == Acad::eWasOpenForWrite) {
            if (AcDbDictionary* made = openOrCreateSubDictionary(dictName, true, root)) {
                dictId = made->objectId();
                made->close();
            }
        }
    }
    root->close();
    return dictId;
}

AcDbDictionary* openNamedDictionaryEntry(const char* dictName, AcDbDatabase* db)
{
    if (!db) return nullptr;
    AcDbDictionary* root = nullptr;
    Acad::ErrorStatus es = db->getNamedObjectsDictionary(root, AcDb::kForRead);
    if (es != Acad::eOk) {
        printStatusError(es);
        return nullptr;
    }
    AcDbDictionary* dict = openSubDictionary(dictName, root);
    // The entry is an object of its own and stays open when its parent is closed.
    root->close();
    return dict;
}

AcDbDictionary* openOrCreateNamedDictionaryEntry(const char* dictName, bool createIfMissing, AcDbDatabase* db)
{
    if (!db) return nullptr;
    AcDbDictionary* root = nullptr;
    Acad::ErrorStatus es = db->getNamedObjectsDictionary(root, AcDb::kForWrite);
    if (es != Acad::eOk) {
        printStatusError(es);
        return nullptr;
    }
    AcDbDictionary* dict = openOrCreateSubDictionary(dictName, createIfMissing, root);
    root->close();
    return dict;
}

} // namespace ArxDbgUtils
