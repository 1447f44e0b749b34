// NamedData.h: named text values kept in a drawing, in the dictionary "QRV_DICTIONARY" of its
// named-object dictionary, one QRVNonEntDataObject per key (the drawing's database id under
// "QrvDwgDBID", schedules, and what else the project code stores per drawing).
//
// Single entries: WriteNamedData, ReadNamedData and DeleteNamedData answer 1 on success and 0
// otherwise, each under a DocLock on the database; the dictionary is made by the first write. A
// read, a delete or a walk of a drawing without it changes nothing in the drawing (so that a
// drawing only looked at is not marked changed). A failed write prints "\nFailed Attempt to Set data for '%s'", a failed delete
// "\nFailed Attempt to delete data for '%s'"; a read of a missing key prints nothing.
//
// Values of any length (DataSet, DataGet, DataDelete): a value of fewer than 32768 characters
// (UTF-8 code points) is stored whole under its key. A longer one, and any value that begins
// with "BROKEN" (so that it reads back as itself), is stored split: the key holds "BROKEN <n>"
// and key + "_0" ... key + "_<n-1>" hold parts of at most 32767 bytes, cut between characters.
// Writing a value removes the parts of the value it replaces that it does not use itself.
#pragma once

#include "platform/arx/AcDbObjectId.h"
#include "platform/arx/AcDbObject.h"
#include "platform/mfc/CString.h"

class AcDbDatabase;
class AcDbDictionary;
class QRVNonEntDataObject;

// The name of the named-data dictionary in the named-object dictionary.
constexpr const char* kNamedDataDictionary = "QRV_DICTIONARY";

// The dictionary of that name open for read: made empty when missing if `create`, else null
// (silently) when missing; null after a CheckStatus report when it cannot be opened.
AcDbDictionary* OpenNamedDataDictionary(const char* dictName, AcDbDatabase* db, bool create = true);
// The key's object open in the mode, or null (missing, or not a named-data object).
QRVNonEntDataObject* GetNamedDataEntry(AcDbDictionary* dict, const char* key, AcDb::OpenMode mode);
// A new entry (the dictionary open for write); its id, or the null id on failure.
AcDbObjectId AddNamedDataEntry(AcDbDictionary* dict, const char* key, const char* value);
// Takes the key's entry out of the dictionary (the object is not erased); true when removed.
bool RemoveNamedDataEntry(AcDbDictionary* dict, const char* key);

int WriteNamedData(AcDbDatabase* db, const char* key, const char* value);
int ReadNamedData(AcDbDatabase* db, const char* key, CString& value);
int DeleteNamedData(AcDbDatabase* db, const char* key);

// Values of any length. DataGet answers 0 for a missing key or a missing part (the value then
// holds the parts read so far); DataDelete answers 0 for a missing key.
int DataSet(AcDbDatabase* db, const char* key, const char* value);
int DataGet(AcDbDatabase* db, const char* key, CString& value);
int DataDelete(AcDbDatabase* db, const char* key);
