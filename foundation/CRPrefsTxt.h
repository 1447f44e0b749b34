// CRPrefsTxt.h: the text-file preference store: lines name=value, kept in memory sorted by
// name without regard to case; a name keeps the letter case it was first stored with.
#pragma once

#include "foundation/CRPrefs.h"

// One name and its value; owned by its CRPrefsTxt.
struct CRPrefRec {
    CString name;
    CString value;
};

class CRPrefsTxt : public CRPrefs {
public:
    CRPrefsTxt() = default;
    ~CRPrefsTxt() override;
    CRPrefsTxt(const CRPrefsTxt&) = delete;
    CRPrefsTxt& operator=(const CRPrefsTxt&) = delete;

    // Replaces the contents with the file's lines (text mode). Every line is read whole,
    // the last one also without a line break; a line without "=" is skipped; the text
    // before the first "=" is the name, everything after it the value. FALSE (store empty)
    // when the file cannot be opened.
    BOOL Load(const char* path);
    // Writes every record in order as "%s=%s\n" (text mode), replacing the file. FALSE when
    // the file cannot be opened or written.
    BOOL Save(const char* path);
    void Clear();
    // The record of that name (without case) or null; *insertIndex receives the index after
    // which a new record of that name belongs (-1 for the front).
    CRPrefRec* Find(const char* name, int* insertIndex = nullptr);

    BOOL Read(const char* name, CString& value) override;
    void Write(const char* name, const char* value) override;

    int GetCount() const { return static_cast<int>(m_recs.GetSize()); }
    const CRPrefRec* GetAt(int i) const { return m_recs.GetAt(i); }

private:
    CTypedPtrArray<CPtrArray, CRPrefRec*> m_recs;
};
