// CRTxtRaw.h: the tokenizer of the object text format. Scans one line at a time into a
// reusable list of tokens, carries a string, character literal, identifier or block comment
// left open at the end of a line over to the next line, and records the first error.
//
// Token objects belong to the tokenizer and are reused from line to line (no allocation per
// token once the list has grown); a token handed out by NextToken stays valid until the next
// Scan. A token's text views the line it was scanned from, so the line must stay while its
// tokens are used; a token continued from an earlier line, and a token still unread when the
// next line is scanned, hold their text themselves. Error codes: 9 illegal character; from Finish 5 (open string), 6 (open identifier),
// 7 (open block comment), 8 (any other open token).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "foundation/CRTxtTok.h"
#include "platform/mfc/CObject.h"

// Scan states.
enum CRTxtRawState {
    CRTxtRawBetween = 0,
    CRTxtRawString = 1,
    CRTxtRawChar = 2,
    CRTxtRawNumber = 3,
    CRTxtRawIdent = 4,
    CRTxtRawBlockComment = 5,
    CRTxtRawLineComment = 6,
    CRTxtRawDone = 7,
};

// An item read straight from a line by CRTxtRaw::ScanItem. Its kind: Fallback (the line holds
// something else there: tokenize it), LineEnd (only blanks or a line comment are left),
// Close ("}"), Object (Name{), Property (Name(value) or Name=value; with a value of one
// number, identifier or string closed on the line) or Raw (Name(value) with a value of
// several tokens, or of one punctuation character, whose raw text is their source as it
// stands: no comment, character literal, brace or string left open among them, and no more
// than one space between two of them). Int and Real are a Property whose value is a decimal
// number as numbers are mostly written, converted as it was scanned: Int, digits not starting
// with 0 (no point, exponent or suffix), in number, wrapped to 32 bits as CRTxtTok::GetInt
// gives it; Real, digits with a point (15 digits at most, no exponent), in real, as
// CRTxtTok::GetDouble gives it.
enum CRTxtItemKind {
    CRTxtItemFallback = 0,
    CRTxtItemLineEnd = 1,
    CRTxtItemClose = 2,
    CRTxtItemObject = 3,
    CRTxtItemProperty = 4,
    CRTxtItemRaw = 5,
    CRTxtItemInt = 6,
    CRTxtItemReal = 7,
};

struct CRTxtItem {
    std::string_view name; // Object, Property, Int and Real: a view into the line
    CRTxtTok value;        // Property, Int and Real: the value's token, viewing the line
    int32_t number = 0;    // Int: the value
    double real = 0.0;     // Real: the value
    std::string_view raw;  // Raw: the value's raw text, a view into the line
    const char* next = nullptr; // the first byte after the item
};

class CRTxtRaw : public CObject {
public:
    CRTxtRaw();
    CRTxtRaw(const CRTxtRaw&) = delete;
    CRTxtRaw& operator=(const CRTxtRaw&) = delete;
    ~CRTxtRaw() override;

    // Empties the token list and clears the error and the open token.
    void Reset();
    // Tokenizes one zero-terminated line (it must not hold its line break). Returns 0 when the
    // line is done, 1 when it ended inside an open token, 2 on an illegal character.
    int Scan(const char* line);
    // The next unread token, or null when all were handed out.
    CRTxtTok* NextToken() { return readPos < count ? &tokens[static_cast<size_t>(readPos++)] : nullptr; }
    // 0 when the input may end here, else the recorded error or the open token's code.
    int Finish();

    // True when Scan can not meet an illegal character in the n bytes at line (or before the
    // first zero byte among them): none of them is refused outside a literal or comment.
    static bool IsClean(const char* line, size_t n);
    // IsClean of the whole zero-terminated line, found in the same pass as its length, which
    // goes to length when the line is clean.
    static bool IsCleanLine(const char* line, size_t& length);
    // Reads the item that starts at p (after the last item taken from a clean line, with no
    // token open) without making tokens, when it has one of the usual shapes (see
    // CRTxtItemKind); the tokens Scan would make of the same bytes are the same. Fallback
    // changes nothing: Scan(p) then tokenizes the rest of the line as it would have. lineEnd
    // is the line's end, a zero byte (the line may hold one before it).
    // Defined inline in CRTxtScan.h, which a caller includes.
    static inline int ScanItem(const char* p, const char* lineEnd, CRTxtItem& item);
    // True when only blanks, or blanks and a line comment, are left of the line at p.
    static bool IsLineEnd(const char* p);
    // Tokenizes a clean line (see IsClean) from `line` as Scan does, but only up to and
    // including the first ")", ";", "{" or "}" token: where it stopped, or null when the line
    // is done (its end reached, or a token left open at it).
    const char* ScanSome(const char* line);

    int GetError() const { return error; }
    const CString& GetErrorText() const { return errorText; }
    bool IsPending() const { return pending; }
    int GetCount() const { return count; }
    // True while NextToken has a token to hand out (the next Scan then reuses no token).
    bool HasToken() const { return readPos < count; }
    // The number of tokens not yet handed out; the one i places ahead (i below Ahead()); and
    // handing out n of them at once (n at most Ahead()).
    int Ahead() const { return count - readPos; }
    const CRTxtTok* Peek(int i) const { return &tokens[static_cast<size_t>(readPos + i)]; }
    void Skip(int n) { readPos += n; }
    // Puts back the token NextToken handed out last; false (nothing done) for any other token.
    bool Unread(const CRTxtTok* t)
    {
        if (readPos == 0 || t != &tokens[static_cast<size_t>(readPos - 1)])
            return false;
        --readPos;
        return true;
    }

protected:
    // Scan, or with Some ScanSome (which sets *rest where it stopped).
    template <bool Some>
    int ScanLine(const char* line, const char** rest);
    // Makes room for more tokens after the first `used` (the tokens move: a moved token holds
    // its text itself, so that it stays valid).
    void Grow(int used);
    void SetError(int code, const char* text);

    int state = CRTxtRawBetween;
    int resumeState = CRTxtRawBetween;
    bool pending = false;
    bool escapePending = false; // the open literal's line ended in an unpartnered backslash
    CRTxtTok partial;
    std::vector<CRTxtTok> tokens; // the first count are this line's (and unread earlier ones)
    int count = 0;
    int readPos = 0;
    int error = 0;
    CString errorText;
};
