// CRLogSet.cpp: the message log (see CRLogSet.h).
#include "foundation/CRLogSet.h"

#include "platform/win32/files.h"
#include "platform/win32/textmode.h"
#include "platform/win32/time.h"
#include "platform/win32/ui.h"

// Collects the messages of an operation as heap-allocated records, each stamped with the current
// time when it is built. The formatted adders unpack their arguments and meet in AddV; plain text
// goes through Add, and copies of existing records through AddCopy. The set owns its records
// through raw pointers, so copying clones them and RemoveAll deletes them. WriteText turns the
// list into lines of text, and Publish builds on it to show them through a temporary file.
CRLog::CRLog() : time(vt::win32::Now()) {}

CRLog::CRLog(int lvl, const char* t) : level(lvl), text(t ? t : ""), time(vt::win32::Now()) {}

// Replaces the text only; level and time stay as they were set at construction.
void CRLog::Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    text.FormatV(format, args);
    va_end(args);
}

// Clones each record, because two sets sharing pointers would both delete them.
CRLogSet::CRLogSet(const CRLogSet& other)
{
    for (int i = 0; i < other.GetCount(); ++i)
        AddCopy(*other.entries.GetAt(i));
}

CRLogSet& CRLogSet::operator=(const CRLogSet& other)
{
    // Without this test, assigning a set to itself would delete the records it is about to copy.
    if (this != &other) {
        RemoveAll();
        for (int i = 0; i < other.GetCount(); ++i)
            AddCopy(*other.entries.GetAt(i));
    }
    return *this;
}

CRLogSet::~CRLogSet()
{
    RemoveAll();
}

int CRLogSet::CanContinue()
{
    return 1;
}

// The array holds plain pointers and does not free what they point to, so the records are deleted
// before the array is cleared.
void CRLogSet::RemoveAll()
{
    for (INT_PTR i = entries.GetSize() - 1; i >= 0; --i)
        delete entries.GetAt(i);
    entries.RemoveAll();
}

void CRLogSet::Add(int level, const char* text)
{
    entries.Add(new CRLog(level, text));
}

// Takes a started va_list; the variadic caller keeps the duty of calling va_end.
void CRLogSet::AddV(int level, const char* format, va_list args)
{
    auto* log = new CRLog(level, "");
    log->text.FormatV(format, args);
    entries.Add(log);
}

void CRLogSet::AddF(int level, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    AddV(level, format, args);
    va_end(args);
}

void CRLogSet::AddInfoF(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    AddV(Info, format, args);
    va_end(args);
}

void CRLogSet::AddWarningF(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    AddV(Warning, format, args);
    va_end(args);
}

void CRLogSet::AddErrorF(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    AddV(Error, format, args);
    va_end(args);
}

void CRLogSet::AddCopy(const CRLog& log)
{
    entries.Add(new CRLog(log));
}

// Each comparison adds 0 or 1, so a record with another level counts in neither total. A null
// warnings pointer is allowed.
int CRLogSet::CountErrors(int* warnings) const
{
    int errors = 0, warns = 0;
    for (int i = 0; i < GetCount(); ++i) {
        int level = entries.GetAt(i)->level;
        errors += level == Error;
        warns += level == Warning;
    }
    if (warnings)
        *warnings = warns;
    return errors;
}

// The returned pointer refers to the record's own text, so it is good only until that text changes
// or the record is deleted.
const char* CRLogSet::GetAt(int index, int* level) const
{
    const CRLog* log = entries.GetAt(index);
    if (level)
        *level = log->level;
    return log->text;
}

void CRLogSet::SetText(int index, const char* text)
{
    entries.GetAt(index)->text = text ? text : "";
}

void CRLogSet::SetTextF(int index, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    entries.GetAt(index)->text.FormatV(format, args);
    va_end(args);
}

BOOL CRLogSet::WriteText(const char* path) const
{
    auto file = vt::win32::TextFile::Open(path ? path : "", vt::win32::TextFile::Mode::Write);
    if (!file)
        return FALSE;
    bool ok = true;
    for (int i = 0; i < GetCount(); ++i) {
        const CRLog* log = entries.GetAt(i);
        struct tm tm{};
        std::string when;
        // If the time cannot be broken down, the line is still written, with an empty time.
        if (vt::win32::LocalBreakdown(log->time, tm))
            when = vt::win32::FormatTime("%H:%M:%S", tm);
        const char* prefix = log->level == Error ? "Error:   " : log->level == Warning ? "Warning: " : "         ";
        CString line;
        line.Format("%s %s%s\n", when.c_str(), prefix, log->text.GetString());
        // Write stands before ok so that later lines are still attempted after one fails, while
        // the failure is remembered.
        ok = file->Write(line.str()) && ok;
    }
    // Close comes first so that it runs even after a failed write, and its own failure counts too.
    return (file->Close() && ok) ? TRUE : FALSE;
}

void CRLogSet::Publish()
{
    char folder[MAX_PATH + 1] = {};
    DWORD n = GetTempPath(sizeof folder, folder);
    // A result as large as the buffer means the path did not fit.
    if (n == 0 || n >= sizeof folder)
        return;
    char tmpName[MAX_PATH + 1] = {};
    // Created exclusively and readable by the user only; written, then renamed to its ".txt"
    // name, which must not exist yet (nothing is written through a name someone else made).
    if (GetTempFileName(folder, "Pub", 0, tmpName) == 0)
        return;
    // Swaps the extension, for example Pub1A.tmp to Pub1A.txt.
    CString target(tmpName);
    int dot = target.ReverseFind('.');
    if (dot >= 0)
        target.Truncate(dot);
    target += ".txt";
    // The rename is tried only once the text is completely written and the file closed; if either
    // step fails, the temporary file is removed.
    if (!WriteText(tmpName) || !MoveFileEx(tmpName, target, 0)) {
        DeleteFile(tmpName);
        return;
    }
    SHELLEXECUTEINFO info;
    info.fMask = SEE_MASK_NOCLOSEPROCESS;
    info.lpVerb = "open";
    info.lpFile = target;
    info.nShow = SW_SHOWNORMAL;
    ShellExecuteEx(&info);
    DeleteFile(target);
}
