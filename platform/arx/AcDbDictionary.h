// AcDbDictionary.h: dictionaries: named entries, each an object the dictionary owns.
//
// Keys are compared exactly (case matters) and iterated in byte order of the keys. Entries whose
// object is erased are passed over by every lookup and by iteration (and come back when the
// object is unerased). setAt adds the object to the database when it is not there yet, makes the
// dictionary its owner and answers its id; a key that exists is given the new object and the
// old one is erased. remove takes an entry out without erasing its object (which then has no
// owner). Looking up needs the dictionary open (read or write); changing it needs write.
#pragma once

#include <map>
#include <string>

#include "platform/arx/AcDbObject.h"

class AcDbDictionaryIterator;
class CString;

class AcDbDictionary : public AcDbObject {
    ACRX_DECLARE_MEMBERS(AcDbDictionary)
public:
    AcDbDictionary();

    Acad::ErrorStatus getAt(const ACHAR* entryName, AcDbObject*& entryObj, AcDb::OpenMode mode) const;
    Acad::ErrorStatus getAt(const ACHAR* entryName, AcDbObjectId& entryId) const;
    Acad::ErrorStatus nameAt(AcDbObjectId objId, ACHAR*& name) const; // heap copy (acutDelString)
    Acad::ErrorStatus nameAt(AcDbObjectId objId, CString& name) const;
    bool has(const ACHAR* entryName) const;
    bool has(AcDbObjectId objId) const;
    uint32_t numEntries() const;

    Acad::ErrorStatus setAt(const ACHAR* srchKey, AcDbObject* newValue, AcDbObjectId& retObjId);
    Acad::ErrorStatus remove(const ACHAR* key);
    Acad::ErrorStatus remove(const ACHAR* key, AcDbObjectId& returnId);
    Acad::ErrorStatus remove(AcDbObjectId objId);
    bool setName(const ACHAR* oldName, const ACHAR* newName);

    // A new iterator over the entries, sorted by key (both kinds); the caller deletes it.
    AcDbDictionaryIterator* newIterator(AcRx::DictIterType type = AcRx::kDictSorted) const;

    bool isTreatElementsAsHard() const { return m_hard; }
    void setTreatElementsAsHard(bool doIt) { m_hard = doIt; }

    Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
    Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;
    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;
    vt::arx::KeptRule vtKeptRule(const std::string& subclass, int code) const override;
    void vtOwnedIds(std::vector<AcDbObjectId>& out) const override;
    // All entries, erased ones included (file writer).
    const std::map<std::string, AcDbObjectId>& vtEntries() const { return m_entries; }

private:
    std::map<std::string, AcDbObjectId> m_entries;
    bool m_hard = false;
    int m_mergeStyle = 1;
};

class AcDbDictionaryIterator {
public:
    explicit AcDbDictionaryIterator(const std::map<std::string, AcDbObjectId>& entries);
    bool done() const { return m_pos >= m_items.size(); }
    bool next();
    const ACHAR* name() const;
    AcDbObjectId objectId() const;
    Acad::ErrorStatus getObject(AcDbObject*& obj, AcDb::OpenMode mode, bool openErased = false);

private:
    std::vector<std::pair<std::string, AcDbObjectId>> m_items;
    size_t m_pos = 0;
};
