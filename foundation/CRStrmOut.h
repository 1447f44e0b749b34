// CRStrmOut.h: the object stream writers. CRStrmOut is the abstract writer (typed writes,
// objects, labels, errors, copying a reader); CRStrmChrOut turns typed values into text;
// CRStrmStrOut writes the one-line layout in memory (the payload of a database record).
//
// Every character written is fixed: stored records depend on it byte for byte. Errors are
// recorded (always fatal) and writing goes on; Close answers 1 only when none was recorded.
// What is written reads back as the same items: a value that no layout would read back (a
// number that is not finite, an identifier without a name, raw text with an open string or
// with both a ';' and unpaired parentheses) is refused with error 3 and left out.
#pragma once

#include <memory>

#include "foundation/CRError.h"
#include "platform/mfc/CString.h"

class CRStrmIn;

class CRStrmOut {
public:
    virtual ~CRStrmOut();

    virtual void WriteBool(const char* keyword, int flag) = 0;
    // Fixed-point text with exactly that many decimals (a negative count counts as 0).
    virtual void WriteDouble(const char* keyword, double value, int decimals) = 0;
    virtual void WriteIdent(const char* keyword, const char* text) = 0;
    virtual void WriteInt(const char* keyword, int value) = 0;
    virtual void WriteString(const char* keyword, const char* text) = 0;
    virtual void WriteRaw(const char* keyword, const char* text) = 0;
    virtual void WriteLabel(const char* label) = 0;
    virtual void BeginObject(const char* keyword, const char* type = nullptr) = 0;
    // Without an open object: records "closing bracket has no opening bracket" and writes
    // nothing.
    virtual void EndObject() = 0;
    // Reports "Not all objects closed" when objects are open and nothing else went wrong;
    // returns 1 when the writer recorded no error.
    virtual int Close();
    virtual void GetContext(CString& out);

    // Adds a fatal error with the writer's position.
    void ReportError(int code, const char* message);
    int GetErrorCount() const;
    const char* GetErrorMessage(int index) const;
    int GetErrorCode(int index) const;
    const char* GetErrorContext(int index) const;
    void DeleteErrors();
    CRErrorSet* GetErrors() const { return errors.get(); }

    // Writes every item the reader delivers, nested objects included (labels are not copied).
    void Copy(CRStrmIn* reader);

    int GetOpenObjects() const { return openObjects; }

protected:
    CRStrmOut();

    int openObjects = 0;
    std::unique_ptr<CRErrorSet> errors;
};

class CRStrmChrOut : public CRStrmOut {
public:
    void WriteBool(const char* keyword, int flag) override;
    void WriteDouble(const char* keyword, double value, int decimals) override;
    void WriteIdent(const char* keyword, const char* text) override;
    void WriteInt(const char* keyword, int value) override;
    void WriteString(const char* keyword, const char* text) override;
    void WriteRaw(const char* keyword, const char* text) override;

    // The quoted, escaped form that WriteString writes.
    static void QuoteString(CString& out, const char* text);

protected:
    CRStrmChrOut();
    // The usual layout: keyword(value).
    virtual void WriteProperty(const char* keyword, const char* valueText) = 0;
    // keyword=value; (only value; without a keyword): for an item without a name, and for an
    // identifier or raw text whose parentheses do not pair up, which keyword(value) would not
    // read back.
    virtual void WriteTerminated(const char* keyword, const char* valueText) = 0;

    CString scratch; // value text being built, reused

private:
    // Writes a value in the layout that reads back as the same item. `freeText` is set for
    // identifiers and raw text, which are checked token by token; a value no layout would
    // read back is refused with an error and not written.
    void Put(const char* keyword, const char* valueText, bool freeText);
};

class CRStrmStrOut : public CRStrmChrOut {
public:
    CRStrmStrOut();
    CRStrmStrOut(const CRStrmStrOut&) = delete;
    CRStrmStrOut& operator=(const CRStrmStrOut&) = delete;
    ~CRStrmStrOut() override;

    void WriteLabel(const char* label) override;
    void BeginObject(const char* keyword, const char* type = nullptr) override;
    void EndObject() override;

    // The text written so far; valid until the next write or the writer's destruction.
    const char* GetText() const { return buffer.get(); }
    // Empties the text.
    void Reset();
    // The length plus one.
    int GetSize() const { return length + 1; }
    int GetLength() const { return length; }
    int GetCapacity() const { return capacity; }
    // Adds raw text (length -1: up to its terminating zero).
    void Append(const char* text, int len = -1);

protected:
    void WriteProperty(const char* keyword, const char* valueText) override;
    void WriteTerminated(const char* keyword, const char* valueText) override;
    void Reserve(int extra);

    std::unique_ptr<char[]> buffer;
    int capacity = 0;
    int length = 0;
};

// Initial capacity of the one-line writer and the step by which it grows.
constexpr int CRSTRMSTROUT_STEP = 2048;
