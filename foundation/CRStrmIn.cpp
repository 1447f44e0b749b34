// CRStrmIn.cpp: item values, the abstract reader, the token parser and the one-line reader.
#include "foundation/CRStrmIn.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "foundation/CRTxtScan.h"

namespace {

// Turns text into a sequence of items, each with an optional label and name and either a value or
// the start of an object, and converts values on request. ParseItem reads straight from the line
// through DirectItem where it can and otherwise lets ParseTokens work on lexer tokens. The two
// share the position direct and the lexer's queue, and queued tokens must be used up before raw
// reading resumes. A fatal error sets aborted, after which ParseItem reads nothing more and just
// lowers depth.
inline bool IsPunct(const CRTxtTok* t, char ch)
{
    return t->type == CRTxtTokPunct && t->punct == ch;
}

} // namespace

// ---- CRStrmVal ----

CRStrmVal::CRStrmVal(const CRStrmVal& other)
{
    *this = other;
}

// Copies just the member that belongs to the type; the others keep what they held before and mean
// nothing under the new type.
CRStrmVal& CRStrmVal::operator=(const CRStrmVal& other)
{
    if (this == &other)
        return *this;
    type = other.type;
    switch (type) {
    case CRStrmValBool:
    case CRStrmValInt:
        intValue = other.intValue;
        break;
    case CRStrmValDouble:
        realValue = other.realValue;
        break;
    case CRStrmValIdent:
    case CRStrmValString:
    case CRStrmValRaw:
        text.str().assign(other.text.str());
        break;
    default:
        break;
    }
    return *this;
}

// Clears the member that goes with the new type, so that no leftover from an earlier value shows
// through.
void CRStrmVal::SetType(int t)
{
    type = t;
    switch (type) {
    case CRStrmValBool:
    case CRStrmValInt:
        intValue = 0;
        break;
    case CRStrmValDouble:
        realValue = 0.0;
        break;
    case CRStrmValIdent:
    case CRStrmValString:
    case CRStrmValRaw:
        text.Empty();
        break;
    default:
        break;
    }
}

// Numbers are tested against zero; text gives 0 whatever it says, so an Ident or String "true" is
// 0 as well.
int CRStrmVal::GetBool() const
{
    switch (type) {
    case CRStrmValBool:
    case CRStrmValInt:
        return intValue != 0;
    case CRStrmValDouble:
        return realValue != 0.0;
    default:
        return 0;
    }
}

// One shared empty string, so that getters returning a reference have something that outlives the
// call.
const CString& CRStrmVal::NoText()
{
    static const CString empty;
    return empty;
}

int32_t CRStrmVal::GetIntOther() const
{
    switch (type) {
    case CRStrmValDouble: {
        // Truncated toward zero; a value outside the 32-bit range is held at its limit.
        if (std::isnan(realValue))
            return 0;
        // The limits are tested before the cast because converting an out-of-range double to an
        // integer is undefined. NaN had to go first, as it fails both comparisons. 3e9 gives
        // 2147483647 and -2.7 gives -2.
        if (realValue >= 2147483647.0)
            return std::numeric_limits<int32_t>::max();
        if (realValue <= -2147483648.0)
            return std::numeric_limits<int32_t>::min();
        return static_cast<int32_t>(realValue);
    }
    case CRStrmValString:
        // The C library's atoi: strtol cut to 32 bits.
        return static_cast<int32_t>(std::strtol(text.GetString(), nullptr, 10));
    // Raw text ends here too, unlike in GetDoubleOther: Raw "12" gives 0 here and 12.0 there.
    default:
        return 0;
    }
}

double CRStrmVal::GetDoubleOther() const
{
    switch (type) {
    case CRStrmValBool:
    case CRStrmValInt:
        return intValue;
    case CRStrmValString:
    case CRStrmValRaw:
        return std::strtod(text.GetString(), nullptr);
    default:
        return 0.0;
    }
}

// ---- CRStrmIn ----

CRStrmIn::CRStrmIn() : errors(std::make_unique<CRErrorSet>()) {}

// The name is taken through GetName because the other reader may still hold it as a view into its
// own text. The errors are duplicated, so the two readers report separately from then on.
CRStrmIn::CRStrmIn(const CRStrmIn& other)
    : depth(other.depth), isObject(other.isObject), aborted(other.aborted), label(other.label),
      name(other.GetName()), value(other.value),
      errors(other.errors ? std::make_unique<CRErrorSet>(*other.errors) : nullptr)
{
}

CRStrmIn& CRStrmIn::operator=(const CRStrmIn& other)
{
    if (this == &other)
        return *this;
    depth = other.depth;
    isObject = other.isObject;
    aborted = other.aborted;
    label = other.label;
    name = other.GetName();
    // The name is now own text; a view still pending from before would overwrite it at the next
    // KeepName.
    namePending = false;
    value = other.value;
    errors = other.errors ? std::make_unique<CRErrorSet>(*other.errors) : nullptr;
    return *this;
}

CRStrmIn::~CRStrmIn() = default;

void CRStrmIn::GetContext(CString& out)
{
    out.Empty();
}

// Turns the viewed name into own text. It has to run before the characters behind nameView are
// reused or left behind; it is const because just the way the name is held changes.
void CRStrmIn::KeepName() const
{
    name.str().assign(nameView.data(), nameView.size());
    namePending = false;
}

// An item that opens an object has no value, so asking for one records a non-fatal error and
// parsing can go on. After an abort the refusal is silent.
bool CRStrmIn::CanGetSlow()
{
    if (aborted)
        return false;
    if (isObject) {
        ReportError(CRStrmErrObjectData, "Data requested for Object", 0);
        return false;
    }
    return true;
}

int CRStrmIn::GetBool()
{
    return CanGet() ? value.GetBool() : 0;
}

const CString& CRStrmIn::GetIdent()
{
    if (!CanGet() || value.type != CRStrmValIdent)
        return CRStrmVal::NoText();
    return value.text;
}

// Null tells a missing identifier from an empty one, which GetIdent cannot. The pointer refers to
// value.text and holds until the value changes.
const char* CRStrmIn::GetIdentOrNull()
{
    if (!CanGet() || value.type != CRStrmValIdent)
        return nullptr;
    return value.text;
}

const CString& CRStrmIn::GetRaw()
{
    return CanGet() ? value.GetRaw() : CRStrmVal::NoText();
}

// A two-entry cache with the latest table in front. Here the second entry is tested: a hit swaps
// the two, a miss moves the front entry back and drops the older one. The first keyword's name is
// compared along with the address, so that another table at the same address is not served the old
// index.
const CRKeywordIndex* CRStrmIn::IndexFor(const CRKeyword* table)
{
    if (!table)
        return nullptr;
    const KeyCache other = keyCache[1];
    if (other.table == table && other.index->firstName == table[0].name) {
        keyCache[1] = keyCache[0];
        keyCache[0] = other;
        return other.index;
    }
    const CRKeywordIndex* x = KeywordIndexOf(table);
    if (x) {
        keyCache[1] = keyCache[0];
        keyCache[0] = KeyCache{table, x};
    }
    return x;
}

// Gives -1 when no value can be had and -2, with a non-fatal error, when the text is not in the
// table. Keyword values are returned as they are, so a table that uses -1 or -2 itself makes the
// results ambiguous.
int CRStrmIn::MatchString(const CRKeyword* table, int* index)
{
    if (!CanGet())
        return -1;
    const CRKeyword* k = Lookup(table, value.GetText().str(), index);
    if (!k) {
        ReportError(CRStrmErrKeyword, "Keyword search failed", 0);
        return -2;
    }
    return k->value;
}

int CRStrmIn::MatchIdent(const CRKeyword* table, int* index)
{
    if (!CanGet())
        return -1;
    // A value that is no Ident is looked up as an empty name, so a String "abc" does not match the
    // keyword abc.
    const CRKeyword* k = Lookup(table, value.type == CRStrmValIdent ? std::string_view(value.text.str()) : std::string_view(), index);
    if (!k) {
        ReportError(CRStrmErrKeyword, "Keyword search failed", 0);
        return -2;
    }
    return k->value;
}

// Works on the name, so it serves objects too. An unknown name gives -2 without an error, unlike
// in MatchString and MatchIdent, which lets a caller pass over it.
int CRStrmIn::MatchNameSlow(const CRKeyword* table, int* index)
{
    if (aborted)
        return -1;
    const CRKeyword* k = Lookup(table, NameText(), index);
    return k ? k->value : -2;
}

// The context comes from the virtual GetContext, so the reader at hand describes its own position.
// After DeleteErrors the message is dropped, but a fatal error still aborts.
void CRStrmIn::ReportError(int code, const char* message, int fatal)
{
    CString context;
    GetContext(context);
    if (errors)
        errors->Add(code, message, fatal ? 1 : 0, context);
    // A fatal error stops the parse for good; a later non-fatal one does not resume it.
    if (fatal)
        aborted = true;
}

int CRStrmIn::GetErrorCount() const
{
    return errors ? errors->GetCount() : 0;
}

const char* CRStrmIn::GetErrorMessage(int index) const
{
    const char* m = errors ? errors->GetMessage(index) : nullptr;
    return m ? m : "";
}

int CRStrmIn::GetErrorCode(int index) const
{
    return errors ? errors->GetCode(index) : 0;
}

const char* CRStrmIn::GetErrorContext(int index) const
{
    const char* c = errors ? errors->GetContext(index) : nullptr;
    return c ? c : "";
}

// Reads on until depth is down to level, passing over nested objects as well, and returns the
// number of items asked for. A negative level counts from the current depth: -1 at depth 3 becomes
// 2, which leaves the innermost object.
int CRStrmIn::SkipObject(int level)
{
    if (level < 0)
        level += depth;
    int calls = 0;
    while (depth > level) {
        const int before = depth;
        ++calls;
        // An aborted reader stays in the loop, because ParseItem then takes one off depth at each
        // call and so brings it down to level.
        if (!NextItem() && depth >= before && !aborted)
            break; // the input ended without closing the object (already reported)
    }
    return calls;
}

void CRStrmIn::DeleteErrors()
{
    errors.reset();
}

// ---- CRStrmChrIn ----

CRStrmChrIn::CRStrmChrIn() = default;
// Copies the item state of the base; the lexer is a new one without the other reader's queued
// tokens.
CRStrmChrIn::CRStrmChrIn(const CRStrmChrIn& other) : CRStrmIn(other) {}
CRStrmChrIn::~CRStrmChrIn() = default;

void CRStrmChrIn::ReportLexerError()
{
    ReportError(lexer.GetError(), lexer.GetErrorText(), 1);
}

// Returns 0 so that a parser state can report the fatal error and leave in one statement.
int CRStrmChrIn::SyntaxError()
{
    ReportError(CRStrmErrSyntax, "invalid syntax", 1);
    return 0;
}

// Makes the item's value from a single token. minus matters for numbers and lone punctuation;
// ParseTokens refuses it before strings, characters and identifiers. lineEnd is the zero byte of
// the line that holds the token, or null when that is not known.
void CRStrmChrIn::SetValueFromTok(const CRTxtTok& first, bool minus, const char* lineEnd)
{
    switch (first.type) {
    case CRTxtTokNumber:
        if (first.IsInteger()) {
            // Negated as unsigned, since negating the smallest int would overflow: 5 becomes
            // 4294967291, which the cast turns into -5.
            uint32_t v = static_cast<uint32_t>(first.GetInt());
            value.SetInt(static_cast<int32_t>(minus ? 0u - v : v));
        } else {
            double d = first.GetDouble();
            value.SetDouble(minus ? -d : d);
        }
        break;
    case CRTxtTokString:
        value.type = CRStrmValString;
        // A plain string is copied as it stands. For the others the size passed to Unescape counts
        // the closing zero byte: a text that starts 4 bytes before lineEnd gives 5.
        if (first.flags & CRTxtTokPlain)
            value.text.str().assign(first.text.data(), first.text.size());
        else // read in blocks up to the line's zero byte when the string lies in the line
            first.Unescape(value.text, lineEnd ? static_cast<size_t>(lineEnd + 1 - first.text.data()) : 0);
        break;
    case CRTxtTokChar:
        value.SetInt(first.GetInt());
        break;
    case CRTxtTokIdent:
        value.type = CRStrmValIdent;
        value.text.str().assign(first.text.data(), first.text.size());
        break;
    default:
        // A lone punctuation character: kept as a Raw of its source form, so that the item
        // never shows the previous item's value.
        rawText.Empty();
        // A minus sign read earlier is held in rawMinus alone, so it has to be put back in front.
        if (minus)
            rawText += '-';
        first.AppendTo(rawText);
        value.type = CRStrmValRaw;
        value.text.str().assign(rawText.str());
        break;
    }
}

// Returns 1 for an item and 0 for a closing brace, the end of the input or an error. Once aborted,
// a call closes one level without reading, so that a caller's nested loops unwind.
int CRStrmChrIn::ParseItem()
{
    if (aborted) {
        if (depth > 0)
            --depth;
        return 0;
    }
    // Queued tokens stand before the text at direct; reading raw while some are left would deliver
    // items out of order.
    if (lexer.Ahead() == 0) {
        const int r = DirectItem();
        // A negative result hands the item to ParseTokens, with the item fields already cleared.
        if (r >= 0)
            return r;
    } else {
        label.Empty();
        ClearName();
        isObject = false;
        rawMinus = false;
    }
    return ParseTokens();
}

// Returns 1 for an item, 0 for a closing brace and -1 when ParseTokens must go on, either because
// no raw line is to be had or because the lexer has just been given the next piece of it.
int CRStrmChrIn::DirectItem()
{
    label.Empty();
    ClearName();
    isObject = false;
    rawMinus = false;
    // The usual items of a clean line are read straight from its bytes; anything else there
    // is tokenized from where the last item ended, as the whole line would have been, a piece
    // at a time (up to the next token that can end an item).
    for (;;) {
        if (!direct && !(direct = DirectLine()))
            return -1;
        const int kind = CRTxtRaw::ScanItem(direct, directEnd, directItem);
        if (kind == CRTxtItemLineEnd) {
            direct = nullptr;
            continue;
        }
        // A closing brace at depth 0 is not taken here, so that ParseTokens meets it and reports
        // the missing opening bracket.
        const bool take = kind != CRTxtItemFallback && !(kind == CRTxtItemClose && depth == 0);
        const char* next = take ? directItem.next : direct;
        // The rest of an unchecked line must prove clean before its first item is given out. If
        // the item reaches the line's end there is no rest to check, and the null next makes the
        // following call ask for a new line.
        if (!directChecked) {
            if (take && CRTxtRaw::IsLineEnd(next)) {
                next = nullptr; // the item takes the line whole
            } else if (CRTxtRaw::IsClean(next, static_cast<size_t>(directEnd - next))) {
                directChecked = true;
            } else {
                direct = nullptr;
                // No item of this line has been given out and depth is unchanged, so handing the
                // line back whole repeats nothing.
                RefuseDirectLine();
                return -1;
            }
        }
        if (!take) {
            // Queues tokens from the start of the item that was not taken and moves direct behind
            // them; ParseTokens scans further pieces from there if the item needs more.
            direct = lexer.ScanSome(direct);
            return -1;
        }
        direct = next;
        switch (kind) {
        case CRTxtItemClose:
            --depth;
            return 0;
        case CRTxtItemObject:
            SetName(directItem.name);
            // The value still holds the previous item's content; isObject is what makes CanGetSlow
            // refuse it.
            isObject = true;
            ++depth;
            return 1;
        case CRTxtItemRaw:
            SetName(directItem.name);
            value.type = CRStrmValRaw;
            value.text.str().assign(directItem.raw.data(), directItem.raw.size());
            return 1;
        case CRTxtItemInt:
            SetName(directItem.name);
            value.SetInt(directItem.number);
            return 1;
        case CRTxtItemReal:
            SetName(directItem.name);
            value.SetDouble(directItem.real);
            return 1;
        default: { // a property
            SetName(directItem.name);
            SetValueFromTok(directItem.value, false, directEnd);
            return 1;
        }
        }
    }
}

// A state machine over tokens: Name takes the name, AfterName picks the form, ValueStart sees the
// first value token, and OneToken waits to learn whether that token is the whole value. For
// a(f(x),2) the count goes 1, 2 and back to 1 around x, so the last ")" ends the item, and the
// tokens between the outer parentheses become one Raw value. For a(5) the single token gives Int
// 5.
int CRStrmChrIn::ParseTokens()
{
    enum { Name = 0, AfterName = 1, ValueStart = 3, OneToken = 4, SeveralTokens = 5 };
    int st = Name;
    int count = 0;          // parenthesis level inside Name(...)
    bool parenForm = false; // the value ends at the matching ")" (else only ";" ends it)

    // The usual shapes, Name(value), Name=value;, Name{ and the closing }, when their tokens
    // are at hand, are taken at once; the states below take everything else alike. A line is
    // read first when none is at hand (the file reader has one item a line).
    CRTxtTok* taken = nullptr; // a token the source gave that could not be put back
    if (lexer.Ahead() == 0) {
        taken = GetToken();
        if (!taken)
            return 0; // the end of the input, or a failure already reported
        // Put back so that the shape tests below can peek at it together with its followers. If
        // the lexer refuses it, taken keeps it and the loop starts with it.
        if (lexer.Unread(taken))
            taken = nullptr;
    }
    if (const int ahead = lexer.Ahead(); ahead > 0) {
        const CRTxtTok* t0 = lexer.Peek(0);
        // An unmatched brace at depth 0 is left to the states below, which report it.
        if (t0->type == CRTxtTokPunct && t0->punct == '}' && depth > 0) {
            lexer.Skip(1);
            --depth;
            return 0;
        }
        if (ahead >= 2 && t0->type == CRTxtTokIdent && lexer.Peek(1)->type == CRTxtTokPunct) {
            const char open = lexer.Peek(1)->punct;
            if (open == '{') {
                lexer.Skip(2);
                SetName(t0->text);
                ++depth;
                isObject = true;
                return 1;
            }
            if ((open == '(' || open == '=') && ahead >= 4) {
                const CRTxtTok* t2 = lexer.Peek(2);
                const CRTxtTok* t3 = lexer.Peek(3);
                // The middle token must not be punctuation, so a(5) and a=5; are taken here, while
                // a(-5) and a() go through the states.
                if (t2->type != CRTxtTokPunct && t3->type == CRTxtTokPunct && t3->punct == (open == '(' ? ')' : ';')) {
                    // Skip just moves past the tokens; t0 and t2 remain readable because nothing
                    // is scanned before they are used.
                    lexer.Skip(4);
                    SetName(t0->text);
                    firstTok = t2;
                    SetValueFromTok(*firstTok, rawMinus);
                    return 1;
                }
            }
        }
    }

    for (;;) {
        CRTxtTok* tok = taken ? taken : lexer.NextToken();
        taken = nullptr;
        // A piece of the line may yield no token, so scanning repeats until one appears or the
        // line is used up and direct is null.
        while (!tok && direct) {
            // More of the line is tokenized, reusing the token objects (and moving them when
            // they grow): the name and the first token's text are kept.
            if (namePending)
                KeepName();
            // Earlier states have no first token yet, and in SeveralTokens its text is already in
            // rawText. The test against firstHeld avoids copying the held token onto itself.
            if (st == OneToken && firstTok != &firstHeld) {
                firstHeld = *firstTok;
                firstTok = &firstHeld;
            }
            direct = lexer.ScanSome(direct);
            tok = lexer.NextToken();
        }
        if (!tok) {
            // The next token comes from a line not yet scanned, which reuses the token objects
            // and may replace the line: the name and the first token's text are kept.
            if (namePending)
                KeepName();
            if (st == OneToken && firstTok != &firstHeld) {
                firstHeld = *firstTok;
                firstTok = &firstHeld;
            }
            tok = GetToken();
        }
        if (!tok) {
            // In state Name no property has been begun, so the end of the input is no error here.
            // After an abort the cause is already on record.
            if (st != Name && !aborted)
                ReportError(CRStrmErrIncomplete, "last property incomplete", 1);
            return 0;
        }
        // Set when a state passes its token on: the switch then runs again in the new state with
        // the same token.
        bool reuse;
        do {
            reuse = false;
            const bool isPunct = tok->type == CRTxtTokPunct;
            // Tested before count is lowered, so the matching ")" is the one met at level 1. In
            // a(b;c) the ";" belongs to the value, and in a=f(x); the ")" does.
            const bool ends = isPunct && ((tok->punct == ';' && !parenForm) || (tok->punct == ')' && parenForm && count == 1));
            switch (st) {
            case Name:
                if (tok->type == CRTxtTokIdent) {
                    if (!NameText().empty())
                        return SyntaxError();
                    SetName(tok->text);
                    st = AfterName;
                } else if (IsPunct(tok, '}')) {
                    if (depth == 0)
                        ReportError(CRStrmErrClosing, "closing bracket has no opening bracket", 1);
                    else
                        --depth;
                    return 0;
                } else {
                    // An item may lack a name: 5; gives an unnamed Int 5, "{" opens an unnamed
                    // object, and a lone ";" gives an empty String.
                    st = ValueStart;
                    reuse = true;
                }
                break;
            case AfterName:
                if (IsPunct(tok, '=')) {
                    st = ValueStart;
                } else if (IsPunct(tok, '(')) {
                    count = 1;
                    parenForm = true;
                    st = ValueStart;
                } else if (IsPunct(tok, '{')) {
                    // Left for ValueStart, so that named and unnamed objects are opened in one
                    // place; a={ arrives there as well.
                    st = ValueStart;
                    reuse = true;
                } else if (IsPunct(tok, ':')) {
                    // What was read as a name turns out to be a label, and the real name follows:
                    // x: a(1) has label x and name a. The label is copied before the name is
                    // cleared; in x: y: a(1) the later label y replaces x.
                    label = GetName();
                    ClearName();
                    st = Name;
                } else {
                    return SyntaxError();
                }
                break;
            case ValueStart:
                if (IsPunct(tok, '{')) {
                    ++depth;
                    isObject = true;
                    return 1;
                }
                if (ends) {
                    // An empty value, as in a() or a=;, counts as a String without text, so the
                    // previous item's value does not show.
                    value.type = CRStrmValString;
                    value.text.Empty();
                    return aborted ? 0 : 1;
                }
                if (IsPunct(tok, '-')) {
                    // The sign is held back instead of becoming the first token, so that -5 ends
                    // as the number -5. A second sign, or one before a name or string, is a syntax
                    // error.
                    if (rawMinus)
                        return SyntaxError();
                    rawMinus = true;
                    break;
                }
                if (tok->type == CRTxtTokNumber) {
                    firstTok = tok;
                } else if (!isPunct) {
                    if (rawMinus)
                        return SyntaxError();
                    firstTok = tok;
                } else {
                    // An opening parenthesis can itself be the first token: in a((1)) it raises
                    // count to 2, so the inner ")" stays in the value and the outer one ends it.
                    if (parenForm) {
                        if (tok->punct == '(')
                            ++count;
                        else if (tok->punct == ')')
                            --count;
                    }
                    firstTok = tok;
                }
                st = OneToken;
                break;
            case OneToken:
            case SeveralTokens:
                if (ends) {
                    if (st == OneToken) {
                        SetValueFromTok(*firstTok, rawMinus);
                    } else {
                        value.type = CRStrmValRaw;
                        value.text.str().assign(rawText.str());
                    }
                    return aborted ? 0 : 1;
                }
                // Braces cannot be part of a value, so a forgotten ";" as in a=1 } is caught here
                // instead of closing the object.
                if (IsPunct(tok, '{') || IsPunct(tok, '}'))
                    return SyntaxError();
                if (parenForm && isPunct) {
                    if (tok->punct == '(')
                        ++count;
                    else if (tok->punct == ')')
                        --count;
                }
                // A second token shows that the value is more than one token. The first one, with
                // its minus sign if any, opens rawText and the later ones are appended, so a=1,2;
                // becomes Raw.
                if (st == OneToken) {
                    rawText.Empty();
                    if (rawMinus)
                        rawText += '-';
                    firstTok->AppendTo(rawText);
                    st = SeveralTokens;
                }
                tok->AppendTo(rawText);
                break;
            }
        } while (reuse);
    }
}

// ---- CRStrmStrIn ----

CRStrmStrIn::CRStrmStrIn() = default;

// Keeps the pointer, not a copy: the caller's text must stay in place while items are read.
CRStrmStrIn::CRStrmStrIn(const char* t) : text(t) {}

CRStrmStrIn::~CRStrmStrIn() = default;

// Goes on with another text in the same parse: depth, errors and an abort carry over, unlike in
// Restart.
CRStrmIn* CRStrmStrIn::SetText(const char* t)
{
    if (namePending)
        KeepName(); // the current item's name may view the text being left
    text = t;
    scanned = false;
    direct = nullptr;
    lexer.Reset(); // no token of the previous text is handed out
    return this;
}

// Makes a used reader start over, with depth, abort and errors cleared; the error set is created
// again if DeleteErrors removed it. The current name needs no keeping, as the item is dropped.
CRStrmIn* CRStrmStrIn::Restart(const char* t)
{
    text = t;
    scanned = false;
    direct = nullptr;
    lexer.Reset();
    depth = 0;
    isObject = false;
    aborted = false;
    label.Empty();
    ClearName();
    value.SetType(CRStrmValNone);
    if (errors)
        errors->RemoveAll();
    else
        errors = std::make_unique<CRErrorSet>();
    return this;
}

void CRStrmStrIn::GetContext(CString& out)
{
    out.Empty();
}

// Gives the text out as one raw line, once. Since scanned is then set, GetToken does not tokenize
// it again afterwards and goes on to the checks at the end.
const char* CRStrmStrIn::DirectLine()
{
    // A text with a character the tokenizer refuses is scanned whole first (GetToken), so that
    // the error comes before any of its items.
    if (scanned || !text)
        return nullptr;
    size_t n;
    if (!CRTxtRaw::IsCleanLine(text, n))
        return nullptr;
    scanned = true;
    directEnd = text + n;
    directChecked = true;
    return text;
}

// Clearing scanned lets GetToken tokenize the text from its beginning.
void CRStrmStrIn::RefuseDirectLine()
{
    scanned = false;
}

CRTxtTok* CRStrmStrIn::GetToken()
{
    if (!text) {
        ReportError(CRStrmErrNoSource, "no text source", 1);
        return nullptr;
    }
    if (!scanned) {
        // Set before the scan, so that a text the lexer refused is not tried again.
        scanned = true;
        if (lexer.Scan(text) == 2) {
            ReportLexerError();
            return nullptr;
        }
    }
    if (CRTxtTok* tok = lexer.NextToken())
        return tok;
    // The tokens are used up. A lexer failure takes precedence over an open bracket, so one error
    // is reported; either is fatal, which keeps ParseTokens from adding its incomplete-property
    // error.
    if (lexer.Finish() != 0)
        ReportLexerError();
    else if (depth != 0)
        ReportError(CRStrmErrOpen, "open bracket has no closing bracket", 1);
    return nullptr;
}
