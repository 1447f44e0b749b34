// CRError.h: recorded errors (CRError) and ordered error sets with a context stack (CRErrorSet).
//
// These classes only record; showing an error is the caller's business. Operations that take
// an index do nothing and answer null or 0 for an index outside the list. Formatted messages
// hold at most 1022 bytes; a longer text is cut there (never inside a UTF-8 sequence). Ready
// texts given to the non-formatting forms are kept whole.
#pragma once

#include <memory>
#include <vector>

#include "platform/mfc/CString.h"

// Flag bits of a CRError.
enum CRErrorFlag {
    CRERR_FATAL = 1, // the error stops the operation that recorded it
    CRERR_NEW = 2,   // set on every error object made; cleared by CRErrorSet::ClearNew
};

class CRError {
public:
    CRError();
    CRError(int code, const char* message, int fatal, const char* context);
    CRError(int code, int fatal, const char* context, const char* format, ...)
        __attribute__((format(printf, 5, 6)));
    // A copy is a new error: bit 2 is set in its flags. Assignment copies the flags exactly.
    CRError(const CRError& other);
    CRError& operator=(const CRError& other);
    virtual ~CRError();

    void SetMessage(const char* text);
    void Format(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void FormatV(const char* format, va_list args);

    int code = 0;
    int flags = CRERR_NEW;
    CString message;
    CString context;
};

// Longest formatted message, in bytes.
constexpr int CRERROR_MAX_FORMATTED = 1022;

// Formats into text and cuts the result to CRERROR_MAX_FORMATTED bytes.
void CRErrorFormatV(CString& text, const char* format, va_list args);

class CRErrorSet {
public:
    CRErrorSet();
    CRErrorSet(const CRErrorSet& other);
    CRErrorSet& operator=(const CRErrorSet& other);
    virtual ~CRErrorSet();

    void RemoveAll();

    // Appends a copy of the error; returns its index.
    int Add(const CRError& error);
    // Appends a new error whose context is JoinContext of the context text; returns its index.
    int Add(int code, const char* message, int fatal, const char* context);
    int AddF(int code, int fatal, const char* context, const char* format, ...)
        __attribute__((format(printf, 5, 6)));

    int GetCount() const { return static_cast<int>(errors.size()); }
    CRError* GetAt(int index) const;
    // The message of error index (null for an invalid index, the places then untouched).
    const char* Get(int index, int* code = nullptr, int* flags = nullptr, CString* context = nullptr) const;
    int GetCode(int index) const;
    int GetFlags(int index) const;
    const char* GetContext(int index) const;
    const char* GetMessage(int index) const;

    void SetMessage(int index, const char* text);
    void SetContext(int index, const char* text);
    void FormatMessage(int index, const char* format, ...) __attribute__((format(printf, 3, 4)));
    CRError* SetCode(int index, int value);
    int SetFlags(int index, int mask);
    int ClearFlags(int index, int mask);
    CRError* PutFlags(int index, int value);

    // Walk the errors whose flags share a bit with mask, in the order they were added.
    CRError* FindFirst(int& position, int mask) const;
    CRError* FindNext(int& position, int mask) const;

    int GetFlagsAll() const;
    void ClearNew();

    int PushContext(const char* text);
    void PopContext();
    // out = the context names from the bottom of the stack up, then extra, joined by ", ".
    void JoinContext(CString& out, const char* extra) const;

private:
    void CopyFrom(const CRErrorSet& other);

    std::vector<CString> contexts;
    std::vector<std::unique_ptr<CRError>> errors;
};
