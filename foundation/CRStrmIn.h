// CRStrmIn.h: the object stream readers. CRStrmVal is the value of the current item;
// CRStrmIn is the abstract reader (items, typed getters, keyword matching, errors);
// CRStrmChrIn parses items from tokens; CRStrmStrIn reads a one-line text in memory.
//
// Failures are recorded in the reader's error set with a code, a message and the position,
// never thrown. A fatal error stops the parse: every later NextItem returns 0 and unwinds one
// object. After a fatal error the getters return their defaults; a non-fatal error (an
// unknown keyword value, data asked of an object item) is recorded and reading goes on with
// real values.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "foundation/CRError.h"
#include "foundation/CRKeyword.h"
#include "foundation/CRKeywordIndex.h"
#include "foundation/CRTxtRaw.h"
#include "platform/mfc/CString.h"

// The type of an item's value.
enum CRStrmValType {
    CRStrmValBool = 0,
    CRStrmValInt = 1,
    CRStrmValDouble = 2,
    CRStrmValIdent = 3,
    CRStrmValString = 4,
    CRStrmValRaw = 5,
    CRStrmValNone = 6,
};

// Codes of stream errors.
enum CRStrmErrorCode {
    CRStrmErrKeyword = 1,      // "Keyword search failed", a record's own message, "Not all objects closed"
    CRStrmErrObjectData = 2,   // "Data requested for Object"
    CRStrmErrSyntax = 3,       // "invalid syntax"
    CRStrmErrIncomplete = 4,   // "last property incomplete"
    CRStrmErrNoSource = 11,    // "no text source", "file is not opened"
    CRStrmErrClosing = 12,     // "closing bracket has no opening bracket"
    CRStrmErrOpen = 13,        // "open bracket has no closing bracket"
    CRStrmErrWrite = 14,       // "file write failed": a writer could not store all its text
};

class CRStrmVal {
public:
    CRStrmVal() = default;
    // Copies the type and only the member that the type uses.
    CRStrmVal(const CRStrmVal& other);
    CRStrmVal& operator=(const CRStrmVal& other);
    virtual ~CRStrmVal() = default;

    void SetBool(int v) { type = CRStrmValBool; intValue = v; }
    void SetInt(int32_t v) { type = CRStrmValInt; intValue = v; }
    void SetDouble(double v) { type = CRStrmValDouble; realValue = v; }
    void SetIdent(const char* t) { type = CRStrmValIdent; text = t; }
    void SetString(const char* t) { type = CRStrmValString; text = t; }
    void SetRaw(const char* t) { type = CRStrmValRaw; text = t; }
    // Sets the type and clears its member.
    void SetType(int t);

    int GetBool() const;
    int32_t GetInt() const { return type == CRStrmValInt || type == CRStrmValBool ? intValue : GetIntOther(); }
    double GetDouble() const { return type == CRStrmValDouble ? realValue : GetDoubleOther(); }
    // Ident, String and Raw
    const CString& GetText() const
    {
        return type == CRStrmValIdent || type == CRStrmValString || type == CRStrmValRaw ? text : NoText();
    }
    const CString& GetRaw() const { return type == CRStrmValRaw ? text : NoText(); } // Raw only
    // The empty text given for a value without one.
    static const CString& NoText();

    int type = CRStrmValNone;
    int32_t intValue = 0;
    double realValue = 0.0;
    CString text;

private:
    // GetInt and GetDouble of the types that are converted.
    int32_t GetIntOther() const;
    double GetDoubleOther() const;
};

// Longest name or label of an item, in bytes; longer ones are cut to this length.
constexpr int CRSTRM_MAX_NAME = 31;

class CRStrmIn {
public:
    virtual ~CRStrmIn();

    // The current position as text (empty in the base class).
    virtual void GetContext(CString& out);
    // 1 when an item was read; 0 at the end of an object, of the input, or after a fatal error.
    virtual int NextItem() = 0;

    // Typed getters for the current item (see CRStrmVal); each returns its default after a
    // fatal error, and reports "Data requested for Object" (not fatal) for an object item.
    // Texts stay valid until the next item is read.
    int GetBool();
    int32_t GetInt() { return CanGet() ? value.GetInt() : 0; }
    double GetDouble() { return CanGet() ? value.GetDouble() : 0.0; }
    const CString& GetString() { return CanGet() ? value.GetText() : CRStrmVal::NoText(); }
    const CString& GetIdent();
    const char* GetIdentOrNull();
    const CString& GetRaw();

    // Keyword value of the value's text (String, Ident or Raw) or of the Ident; -2 and the
    // non-fatal "Keyword search failed" when the table lacks it; -1 after a fatal error or
    // for an object item.
    int MatchString(const CRKeyword* table, int* index = nullptr);
    int MatchIdent(const CRKeyword* table, int* index = nullptr);
    // Keyword value of the item's name; -2 when absent (no error); -1 after a fatal error.
    int MatchName(const CRKeyword* table, int* index = nullptr)
    {
        // The usual case, a table in static storage looked up in just before, inline.
        if (!aborted && keyCache[0].table == table && table && keyCache[0].index->firstName == table[0].name) {
            const CRKeywordIndex* x = keyCache[0].index;
            const int at = x->Find(table, NameText());
            if (index)
                *index = at < 0 ? x->count : at;
            return at < 0 ? -2 : table[at].value;
        }
        return MatchNameSlow(table, index);
    }

    void ReportError(int code, const char* message, int fatal);
    int GetErrorCount() const;
    const char* GetErrorMessage(int index) const;
    int GetErrorCode(int index) const;
    const char* GetErrorContext(int index) const;
    // Reads items until depth is not above level (a negative level counts back from the
    // current depth: -1 skips the rest of the object just opened); returns the NextItem calls.
    int SkipObject(int level);
    // Deletes the error set; the reader then counts no errors.
    void DeleteErrors();

    int GetDepth() const { return depth; }
    bool IsObject() const { return isObject; }
    bool IsAborted() const { return aborted; }
    const CString& GetLabel() const { return label; }
    const CString& GetName() const
    {
        if (namePending)
            KeepName();
        return name;
    }
    const CRStrmVal& GetValue() const { return value; }
    CRErrorSet* GetErrors() const { return errors.get(); }

protected:
    CRStrmIn();
    CRStrmIn(const CRStrmIn& other);
    CRStrmIn& operator=(const CRStrmIn& other);

    // false (after reporting when due) when a getter must give its default
    bool CanGet() { return (!aborted && !isObject) || CanGetSlow(); }
    bool CanGetSlow();
    // Makes text (cut to CRSTRM_MAX_NAME bytes) the item's name. The name is kept as a view of
    // text until it is asked for (GetName copies it then), so text must stay in place until
    // the next item is read or KeepName is called; a reader calls KeepName before its source
    // moves on under the current item (a new line read, a new text set).
    void SetName(std::string_view text)
    {
        nameView = text.substr(0, CRSTRM_MAX_NAME);
        namePending = true;
    }
    void ClearName()
    {
        namePending = false;
        name.Empty();
    }
    // The name as it stands, copied or not.
    std::string_view NameText() const { return namePending ? nameView : std::string_view(name.str()); }
    void KeepName() const;
    // FindKeywordByText through the indexes of the last two tables looked up in.
    const CRKeyword* Lookup(const CRKeyword* table, std::string_view text, int* index)
    {
        const CRKeywordIndex* x = keyCache[0].table == table && table && keyCache[0].index->firstName == table[0].name
                                      ? keyCache[0].index
                                      : IndexFor(table);
        if (!x)
            return FindKeywordByText(table, text, index);
        const int at = x->Find(table, text);
        if (index)
            *index = at < 0 ? x->count : at;
        return at < 0 ? nullptr : &table[at];
    }
    // The index of a table (null for none), made the first of the two kept.
    const CRKeywordIndex* IndexFor(const CRKeyword* table);
    int MatchNameSlow(const CRKeyword* table, int* index);

    int depth = 0;
    bool isObject = false;
    bool aborted = false;
    CString label;
    mutable CString name;
    mutable bool namePending = false;
    std::string_view nameView;
    struct KeyCache {
        const CRKeyword* table = nullptr;
        const CRKeywordIndex* index = nullptr;
    };
    KeyCache keyCache[2];
    CRStrmVal value;
    std::unique_ptr<CRErrorSet> errors;
};

class CRStrmChrIn : public CRStrmIn {
public:
    ~CRStrmChrIn() override;
    // ParseItem; the items taken straight from a line without a further call.
    int NextItem() override
    {
        if (!aborted && lexer.Ahead() == 0) {
            const int r = DirectItem();
            return r >= 0 ? r : ParseTokens();
        }
        return ParseItem();
    }

protected:
    CRStrmChrIn();
    CRStrmChrIn(const CRStrmChrIn& other);

    // Parses one item from the tokens of GetToken.
    virtual int ParseItem();
    // The next token, or null when the source is exhausted or failed (the failure reported).
    // Asked only when the tokenizer holds no unread token (those are taken straight from it),
    // so a reader that changes its source resets the tokenizer.
    virtual CRTxtTok* GetToken() = 0;
    // Reports the tokenizer's recorded error as a fatal stream error.
    void ReportLexerError();
    // The next line whose items can be read straight from it, which the reader takes as its
    // current one, with directEnd set to its end and directChecked telling whether it is
    // known to be clean (see CRTxtRaw::IsClean); or null when the source has none to give that
    // way (GetToken is then asked as before). Asked only while the tokenizer holds no token,
    // read or open; a reader that changes its source sets direct to null.
    virtual const char* DirectLine() { return nullptr; }
    // The line DirectLine gave holds a byte the tokenizer refuses (and nothing was taken from
    // it): GetToken is to scan it whole, which reports the byte.
    virtual void RefuseDirectLine() {}

    CRTxtRaw lexer;
    const char* direct = nullptr;    // the rest of the current line, not yet tokenized
    const char* directEnd = nullptr; // its end (a zero byte)
    // The rest of the line is clean. Until it is known, an item is taken only when it takes
    // the line whole (only blanks or a comment after it: every byte then made a token, so
    // that none was refused); anything else checks the line first.
    bool directChecked = false;

private:
    int SyntaxError();
    // The value from its only token (a number, string, character, name or lone punctuation),
    // negated when minus. lineEnd, when given, is the zero byte ending the line the token
    // lies in (an escaped string is then unescaped in blocks that may reach up to it).
    void SetValueFromTok(const CRTxtTok& first, bool minus, const char* lineEnd = nullptr);
    // Starts an item (no label, no name, not an object) and, while the tokenizer holds no
    // token, takes it straight from the current line or the next (see DirectLine) when it is
    // a property, an object or a closing bracket. -1 for anything else, with what remains of
    // the line tokenized up to where the item can end (or nothing when no line is at hand):
    // ParseTokens takes the item from the tokens.
    int DirectItem();
    // Parses one item from the tokens (the item started).
    int ParseTokens();

    const CRTxtTok* firstTok = nullptr; // the value's first token: the tokenizer's, or firstHeld
    CRTxtTok firstHeld; // a copy of it, made before a new line is scanned (which reuses tokens)
    CRTxtItem directItem; // the item read straight from the line
    CString rawText;  // a value of several tokens, being collected
    bool rawMinus = false; // the value began with a minus
};

class CRStrmStrIn : public CRStrmChrIn {
public:
    CRStrmStrIn();
    explicit CRStrmStrIn(const char* text);
    CRStrmStrIn(const CRStrmStrIn&) = delete;
    CRStrmStrIn& operator=(const CRStrmStrIn&) = delete;
    ~CRStrmStrIn() override;

    // Keeps the pointer (the text must outlive the reading) and marks it not yet scanned;
    // keeps the errors, the depth and the abort state.
    CRStrmIn* SetText(const char* text);
    // Starts over on a new text as a new reader would: no errors, depth 0, nothing aborted;
    // the tokenizer's buffers are kept, so a reader used for one text after another
    // allocates nothing once they have grown.
    CRStrmIn* Restart(const char* text);
    void GetContext(CString& out) override;

protected:
    CRTxtTok* GetToken() override;
    const char* DirectLine() override;
    void RefuseDirectLine() override;

    const char* text = nullptr;
    bool scanned = false;
};
