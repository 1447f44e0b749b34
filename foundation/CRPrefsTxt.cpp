// CRPrefsTxt.cpp: the text-file preference store (see CRPrefsTxt.h).
#include "foundation/CRPrefsTxt.h"

#include <string>

#include "platform/win32/textmode.h"

// Keeps name and value records in a sorted array and loads or saves them as text lines. Find does
// the searching for Read and Write, and Load passes its lines through Write, so a file need not be
// sorted and a repeated name ends with its last value. The array holds bare pointers to heap
// records, so Clear deletes the records before it drops the pointers.
CRPrefsTxt::~CRPrefsTxt()
{
    Clear();
}

void CRPrefsTxt::Clear()
{
    for (INT_PTR i = 0; i < m_recs.GetSize(); ++i)
        delete m_recs.GetAt(i);
    m_recs.RemoveAll();
}

CRPrefRec* CRPrefsTxt::Find(const char* name, int* insertIndex)
{
    int i = static_cast<int>(m_recs.GetSize()) - 1;
    int cmp = -1;
    for (; i >= 0; --i) {
        cmp = m_recs.GetAt(i)->name.CompareNoCase(name ? name : "");
        if (cmp <= 0)
            break;
    }
    // With records "b" and "d", a search for "c" stops at "b" and gives 0, so Write inserts at 1.
    if (insertIndex)
        *insertIndex = i;
    return (i >= 0 && cmp == 0) ? m_recs.GetAt(i) : nullptr;
}

BOOL CRPrefsTxt::Read(const char* name, CString& value)
{
    CRPrefRec* rec = Find(name);
    if (!rec)
        return FALSE;
    value = rec->value;
    return TRUE;
}

void CRPrefsTxt::Write(const char* name, const char* value)
{
    int at = -1;
    CRPrefRec* rec = Find(name, &at);
    if (rec) {
        rec->value = value ? value : "";
        return;
    }
    rec = new CRPrefRec{CString(name ? name : ""), CString(value ? value : "")};
    m_recs.InsertAt(at + 1, rec);
}

BOOL CRPrefsTxt::Load(const char* path)
{
    Clear();
    auto file = vt::win32::TextFile::Open(path ? path : "", vt::win32::TextFile::Mode::Read);
    if (!file)
        return FALSE;
    std::string line;
    while (file->ReadLine(line)) {
        size_t eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        Write(line.substr(0, eq).c_str(), line.substr(eq + 1).c_str());
    }
    file->Close();
    return TRUE;
}

BOOL CRPrefsTxt::Save(const char* path)
{
    auto file = vt::win32::TextFile::Open(path ? path : "", vt::win32::TextFile::Mode::Write);
    if (!file)
        return FALSE;
    bool ok = true;
    for (INT_PTR i = 0; i < m_recs.GetSize(); ++i) {
        const CRPrefRec* rec = m_recs.GetAt(i);
        CString line;
        line.Format("%s=%s\n", rec->name.GetString(), rec->value.GetString());
        // The write stands before ok, so lines after a failed one are still tried.
        ok = file->Write(line.GetString(), static_cast<size_t>(line.GetLength())) && ok;
    }
    return (file->Close() && ok) ? TRUE : FALSE;
}
