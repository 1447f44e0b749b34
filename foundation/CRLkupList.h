// CRLkupList.h: lookup lists: a named list of abbreviation and description pairs, with
// searches and its text form in the object stream format.
#pragma once

#include "platform/mfc/CArray.h"
#include "platform/mfc/CString.h"

class CRStrmIn;
class CRStrmOut;

class CRLkupItem {
public:
    // A null description stands for the abbreviation itself.
    CRLkupItem(const char* abbrv, const char* desc = nullptr);

    // "%s - %s" with abbreviation and description.
    void Format(CString& out) const;

    CString abbrv;
    CString desc;
};

class CRLkupList {
public:
    CRLkupList() = default;
    CRLkupList(const CRLkupList& other);
    CRLkupList& operator=(const CRLkupList& other);
    virtual ~CRLkupList();

    void RemoveAll();
    void Add(const char* abbrv, const char* desc = nullptr);
    int GetCount() const { return static_cast<int>(items.GetSize()); }
    // Null when the index is negative or not below the number of items.
    CRLkupItem* GetAt(int index) const;

    // The first item whose abbreviation equals the text (case-sensitive); null and *index -1
    // when none.
    CRLkupItem* FindAbbrv(const char* text, int* index = nullptr) const;
    // The searches below leave *index unchanged when they find nothing.
    CRLkupItem* FindDesc(const char* text, int* index = nullptr) const;
    // The first item whose abbreviation (without case) begins the text; an empty abbreviation
    // matches any text.
    CRLkupItem* FindAbbrvPrefixOf(const char* text, int* index = nullptr) const;
    // The first item whose abbreviation (description) begins with the text (case-sensitive).
    CRLkupItem* FindAbbrvStart(const char* text, int* index = nullptr) const;
    CRLkupItem* FindDescStart(const char* text, int* index = nullptr) const;

    // A new array (owned by the caller) holding "%s - %s" for each item.
    CStringArray* MakeTextArray() const;

    // Reads Abbrv, Name and Item{ Abbrv Desc } objects. An entry without an abbreviation stops
    // the load with 0 and the fatal error "LkupItem Abbrv property required"; a repeated
    // abbreviation gets "X" appended until it is unique; a missing description becomes the
    // abbreviation. Syntax errors stay in the reader's error set.
    int Load(CRStrmIn* in);
    // Writes Abbrv and Name (when not empty), then one Item object per entry; 1 when the
    // writer has no errors.
    int Save(CRStrmOut* out) const;

    CString abbrv;
    CString name;
    CTypedPtrArray<CPtrArray, CRLkupItem*> items; // owned

private:
    void CopyFrom(const CRLkupList& other);
};
