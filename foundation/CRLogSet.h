// CRLogSet.h: the message log of a long operation: an ordered list of information, warning
// and error messages, each stamped with its time, shown to the user at the end as a text
// file in the desktop's viewer.
#pragma once

#include <cstdarg>
#include <cstdint>

#include "platform/mfc/CArray.h"
#include "platform/mfc/CString.h"

// One message: level 0 information, 1 warning, 2 error; time in seconds since 1970, taken
// when the message is made (copies keep it).
class CRLog {
public:
    CRLog();
    CRLog(int level, const char* text);
    void Format(const char* format, ...) __attribute__((format(printf, 2, 3)));

    int32_t level = 0;
    CString text;
    int64_t time = 0;
};

class CRLogSet {
public:
    enum { Info = 0, Warning = 1, Error = 2 };

    CRLogSet() = default;
    CRLogSet(const CRLogSet& other);
    CRLogSet& operator=(const CRLogSet& other);
    virtual ~CRLogSet();
    // 1 in this class: the operation that fills the log goes on.
    virtual int CanContinue();

    void RemoveAll(); // the last first
    void Add(int level, const char* text);
    void AddF(int level, const char* format, ...) __attribute__((format(printf, 3, 4)));
    void AddCopy(const CRLog& log); // keeps the message's time
    void AddInfo(const char* text) { Add(Info, text); }
    void AddWarning(const char* text) { Add(Warning, text); }
    void AddError(const char* text) { Add(Error, text); }
    void AddInfoF(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void AddWarningF(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void AddErrorF(const char* format, ...) __attribute__((format(printf, 2, 3)));

    // The number of errors; *warnings receives the number of warnings.
    int CountErrors(int* warnings = nullptr) const;
    int GetCount() const { return static_cast<int>(entries.GetSize()); }
    // index must be below GetCount().
    const char* GetAt(int index, int* level = nullptr) const;
    void SetText(int index, const char* text);
    void SetTextF(int index, const char* format, ...) __attribute__((format(printf, 3, 4)));
    const CRLog* GetLog(int index) const { return entries.GetAt(index); }

    // Writes one line per message, "%s %s%s\n": local time "%H:%M:%S", the level's prefix
    // (nine blanks, "Warning: " or "Error:   ", so that all texts start in one column) and
    // the text, to a text-mode file. FALSE when the file cannot be written.
    BOOL WriteText(const char* path) const;
    // Writes the messages to a new temporary ".txt" file (created exclusively, readable by
    // the user only), opens it with the desktop's viewer and deletes it afterwards. Writes
    // and shows nothing when the file cannot be made.
    void Publish();

private:
    void AddV(int level, const char* format, va_list args);

    CTypedPtrArray<CPtrArray, CRLog*> entries; // owned
};
