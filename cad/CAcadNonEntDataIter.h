// CAcadNonEntDataIter.h: the iterator over a drawing's named data, in key order.
//
// It yields the stored entries as they are: a split value shows as its main entry
// ("BROKEN <n>") and, separately, as its parts. The dictionary is made when missing and stays
// open for read for the iterator's lifetime. The first HasNext stays on the first entry; every
// later one moves on by one. The caller calls GetNext after every HasNext that answers nonzero.
#pragma once

#include "coordination/CCadFactory.h"

class AcDbDatabase;
class AcDbDictionary;
class AcDbDictionaryIterator;

class CAcadNonEntDataIter : public CCadIterData {
public:
    explicit CAcadNonEntDataIter(AcDbDatabase* db);
    ~CAcadNonEntDataIter() override;
    CAcadNonEntDataIter(const CAcadNonEntDataIter&) = delete;
    CAcadNonEntDataIter& operator=(const CAcadNonEntDataIter&) = delete;

    BOOL HasNext() override;
    // The current entry's key and, when asked, its text; the outputs are untouched when the
    // entry cannot be opened.
    void GetNext(CString& key, CString* value) override;

private:
    AcDbDatabase* m_db;
    AcDbDictionary* m_dict = nullptr;
    AcDbDictionaryIterator* m_it = nullptr;
    bool m_stepped = false;
};
