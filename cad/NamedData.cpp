// NamedData.cpp: named text values in a drawing's "QRV_DICTIONARY", whole or split into parts.
#include "cad/NamedData.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "cad/AcadUtils/ArxDbgUtils.h"
#include "cad/CheckStatus.h"
#include "cad/DocLock.h"
#include "cad/QRVNonEntDataObject.h"
#include "platform/arx/AcDbDictionary.h"
#include "platform/host/aced.h"

namespace {

// Values of this many characters or more are split; a part holds at most this many bytes less one.
constexpr int kSplitChars = 32768;
// Parts are measured in bytes while the split threshold counts characters, so 32768 ASCII
// characters become two parts, of 32767 bytes and 1 byte.
constexpr size_t kPartBytes = 32767;

bool IsContinuationByte(char c)
{
    // UTF-8 continuation bytes have the top bits 10: 0xA9 & 0xC0 is 0x80 and matches, while 'A'
    // (0x41) gives 0x40 and does not.
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The number of characters (UTF-8 code points) of the text.
size_t CharacterCount(const char* text)
{
    size_t n = 0;
    for (const char* p = text; *p; ++p) n += !IsContinuationByte(*p);
    return n;
}

bool IsSplitMarker(const char* text)
{
    // Just the prefix is compared, so any text that begins with these six letters counts as a
    // marker. DataSet relies on this to keep such values apart.
    return std::strncmp(text, "BROKEN", 6) == 0;
}

// The number of parts a main entry's marker names (read from its eighth character on).
int PartCount(const CString& marker)
{
    // In "BROKEN 3" the digit is at index 7, giving 3. A marker with nothing after the space gives
    // 0.
    return marker.GetLength() > 7 ? std::atoi(marker.GetString() + 7) : 0;
}

CString PartKey(const char* key, int i)
{
    CString k;
    // Parts are numbered from 0: key "A" has the parts "A_0", "A_1" and so on.
    k.Format("%s_%d", key, i);
    return k;
}

// The text cut into parts of at most kPartBytes bytes, never inside a UTF-8 character.
std::vector<std::string> Cut(const char* text)
{
    std::vector<std::string> parts;
    size_t len = std::strlen(text);
    size_t pos = 0;
    while (pos < len) {
        size_t end = pos + kPartBytes;
        if (end >= len) {
            end = len;
        } else {
            // text[end] would be the first byte of the next part. If it is a continuation byte, a
            // character straddles the cut, so back walks to that character's lead byte. For a
            // two-byte character starting at 32766 the first part ends at 32766 instead of 32767.
            size_t back = end;
            // At most three continuation bytes end a character; more is no UTF-8: cut there.
            while (back > pos && end - back < 3 && IsContinuationByte(text[back])) --back;
            // Requiring back > pos keeps each part non-empty, so the outer loop always advances.
            if (!IsContinuationByte(text[back]) && back > pos) end = back;
        }
        parts.emplace_back(text + pos, end - pos);
        pos = end;
    }
    return parts;
}

// Removes the parts key_from, key_from+1 ... that exist (parts are numbered without gaps, so
// the first missing one ends them).
void RemoveParts(AcDbDatabase* db, const char* key, int from)
{
    CString ignored;
    // Each part is probed with a read first, because DeleteNamedData prints a failure message for
    // a missing key.
    for (int i = from; ReadNamedData(db, PartKey(key, i), ignored); ++i) DeleteNamedData(db, PartKey(key, i));
}

// The number of parts the value stored under the key has (0 when it is stored whole or missing).
int StoredParts(AcDbDatabase* db, const char* key)
{
    CString old;
    if (!ReadNamedData(db, key, old) || !IsSplitMarker(old)) return 0;
    return PartCount(old);
}

} // namespace

AcDbDictionary* OpenNamedDataDictionary(const char* dictName, AcDbDatabase* db, bool create)
{
    AcDbObjectId id;
    ArxDbgUtils::namedDictionaryId(id, dictName, create, db);
    // A drawing without the dictionary is an ordinary case for readers, so they get null here
    // before the open below can raise a message box.
    if (id.isNull() && !create) return nullptr;
    AcDbDictionary* dict = nullptr;
    Acad::ErrorStatus es = acdbOpenObject(dict, id, AcDb::kForRead);
    if (es != Acad::eOk) {
        CheckStatus("NamedData.cpp", __LINE__, es);
        if (es == Acad::eWasOpenForWrite) CheckStatus("NamedData.cpp", __LINE__, es);
        return nullptr;
    }
    return dict;
}

QRVNonEntDataObject* GetNamedDataEntry(AcDbDictionary* dict, const char* key, AcDb::OpenMode mode)
{
    if (!dict || !key) return nullptr;
    AcDbObject* obj = nullptr;
    if (dict->getAt(key, obj, mode) != Acad::eOk) return nullptr;
    QRVNonEntDataObject* entry = QRVNonEntDataObject::cast(obj);
    // An object of another class is closed here, because the caller gets null and could not close
    // it.
    if (!entry) obj->close();
    return entry;
}

AcDbObjectId AddNamedDataEntry(AcDbDictionary* dict, const char* key, const char* value)
{
    if (!dict || !key) return AcDbObjectId::kNull;
    QRVNonEntDataObject* obj = new QRVNonEntDataObject;
    obj->SetValue(value);
    AcDbObjectId id;
    if (dict->setAt(key, obj, id) != Acad::eOk) {
        // After a failed setAt the object still belongs to this function and is deleted. After a
        // successful one the database owns it, so it is only closed.
        delete obj;
        return AcDbObjectId::kNull;
    }
    obj->close();
    return id;
}

bool RemoveNamedDataEntry(AcDbDictionary* dict, const char* key)
{
    QRVNonEntDataObject* obj = GetNamedDataEntry(dict, key, AcDb::kForRead);
    if (!obj) return false;
    // The id is taken while the entry is open, and the entry is closed before its removal. The
    // caller must already have the dictionary open for write.
    AcDbObjectId id = obj->objectId();
    obj->close();
    return dict->remove(id) == Acad::eOk;
}

int WriteNamedData(AcDbDatabase* db, const char* key, const char* value)
{
    if (!key) return 0;
    DocLock lock(db);
    bool ok = false;
    if (AcDbDictionary* dict = OpenNamedDataDictionary(kNamedDataDictionary, db)) {
        if (dict->has(key)) {
            // Changing an existing entry needs write access to the entry only, so the dictionary
            // stays open for read. If the key holds an object of another class, ok stays false and
            // the failure is printed.
            if (QRVNonEntDataObject* obj = GetNamedDataEntry(dict, key, AcDb::kForWrite)) {
                ok = obj->SetValue(value) == Acad::eOk;
                obj->close();
            }
        } else {
            CheckStatus("NamedData.cpp", __LINE__, dict->upgradeOpen());
            ok = !AddNamedDataEntry(dict, key, value).isNull();
        }
        dict->close();
    }
    if (!ok) acutPrintf("\nFailed Attempt to Set data for '%s'", key);
    return ok ? 1 : 0;
}

int ReadNamedData(AcDbDatabase* db, const char* key, CString& value)
{
    if (!key) return 0;
    DocLock lock(db);
    // Passing false for create keeps a read from adding the dictionary to the drawing.
    AcDbDictionary* dict = OpenNamedDataDictionary(kNamedDataDictionary, db, false);
    if (!dict) return 0;
    int found = 0;
    if (QRVNonEntDataObject* obj = GetNamedDataEntry(dict, key, AcDb::kForRead)) {
        obj->GetValue(value);
        obj->close();
        found = 1;
    }
    dict->close();
    return found;
}

int DeleteNamedData(AcDbDatabase* db, const char* key)
{
    if (!key) return 0;
    DocLock lock(db);
    bool ok = false;
    if (AcDbDictionary* dict = OpenNamedDataDictionary(kNamedDataDictionary, db, false)) {
        // Removing an entry modifies the dictionary itself, which was opened for read.
        CheckStatus("NamedData.cpp", __LINE__, dict->upgradeOpen());
        ok = RemoveNamedDataEntry(dict, key);
        dict->close();
    }
    if (!ok) acutPrintf("\nFailed Attempt to delete data for '%s'", key);
    return ok ? 1 : 0;
}

int DataSet(AcDbDatabase* db, const char* key, const char* value)
{
    if (!key) return 0;
    if (!value) value = "";
    // The old count must be read now, since the main entry that records it is overwritten below.
    const int oldParts = StoredParts(db, key);
    // A short value that itself begins with the marker text is also split, so DataGet can't
    // mistake it for a marker: "BROKEN glass" is stored as "BROKEN 1" with the text in part 0.
    if (CharacterCount(value) < static_cast<size_t>(kSplitChars) && !IsSplitMarker(value)) {
        int ok = WriteNamedData(db, key, value);
        // Old parts go only after the whole value is stored, so a failed write leaves them in
        // place.
        if (ok && oldParts > 0) RemoveParts(db, key, 0);
        return ok;
    }
    std::vector<std::string> parts = Cut(value);
    CString marker;
    marker.Format("BROKEN %d", static_cast<int>(parts.size()));
    if (!WriteNamedData(db, key, marker)) return 0;
    for (size_t i = 0; i < parts.size(); ++i)
        if (!WriteNamedData(db, PartKey(key, static_cast<int>(i)), parts[i].c_str())) return 0;
    // Parts reused by the new value were overwritten above; only the surplus goes. Shrinking from
    // 5 parts to 3 removes numbers 3 and 4.
    if (oldParts > static_cast<int>(parts.size())) RemoveParts(db, key, static_cast<int>(parts.size()));
    return 1;
}

int DataGet(AcDbDatabase* db, const char* key, CString& value)
{
    if (!key) return 0;
    CString stored;
    if (!ReadNamedData(db, key, stored)) return 0;
    if (!IsSplitMarker(stored)) {
        value = stored;
        return 1;
    }
    const int n = PartCount(stored);
    // From here value is built up part by part, so callers should use it only when the answer is
    // 1.
    value.Empty();
    for (int i = 0; i < n; ++i) {
        CString part;
        if (!ReadNamedData(db, PartKey(key, i), part)) return 0;
        value += part;
    }
    return 1;
}

int DataDelete(AcDbDatabase* db, const char* key)
{
    if (!key) return 0;
    CString stored;
    if (!ReadNamedData(db, key, stored)) return 0;
    if (!IsSplitMarker(stored)) return DeleteNamedData(db, key);
    // The parts are found by probing from 0, not by the marker's count. The main entry goes last.
    RemoveParts(db, key, 0);
    DeleteNamedData(db, key);
    return 1;
}
