// CRStrmOut.cpp: the abstract writer, typed value texts and the one-line writer.
#include "foundation/CRStrmOut.h"

#include <cmath>
#include <cstring>
#include <string>

#include "foundation/CRStrmIn.h"
#include "foundation/CRTxtRaw.h"

namespace {

inline const char* Safe(const char* s) { return s ? s : ""; }

// What the reader would make of a free text (an identifier or raw text) as a value.
struct ValueShape {
    bool whole = false;       // one line of tokens, nothing dropped (no comment), no brace
    bool paired = true;       // parentheses pair up in order
    bool semicolon = false;   // holds a ';', which ends a keyword=value; item
    bool nameFirst = false;   // starts with an identifier: without a keyword it would be a name
};

// ShapeOf applies this to both sides of its comparison, so that differences in spacing alone do
// not count: "a + b" and "a+b" both become "a+b". Line breaks need no handling here, since ShapeOf
// turns them away first.
std::string WithoutBlanks(const std::string& s)
{
    std::string out;
    out.reserve(s.size());
    for (char c : s)
        if (c != ' ' && c != '\t')
            out += c;
    return out;
}

// Tokenizes the text as the reader would and notes what decides its layout. Each early return
// leaves whole false, and Put then refuses the value.
ValueShape ShapeOf(const char* text)
{
    ValueShape shape;
    if (!*text || std::strpbrk(text, "\r\n"))
        return shape;
    CRTxtRaw raw;
    // Scan fails on text the tokenizer refuses, Finish on something still open at the end, such as
    // a string without its closing quote.
    if (raw.Scan(text) != 0 || raw.Finish() != 0)
        return shape;
    CString joined;
    int depth = 0, index = 0;
    bool minusFirst = false;
    for (CRTxtTok* t = raw.NextToken(); t; t = raw.NextToken(), ++index) {
        t->AppendTo(joined);
        if (t->type == CRTxtTokPunct) {
            if (t->punct == '{' || t->punct == '}')
                return shape;
            // The running depth catches a wrong order as well as a wrong count: in ")(" the first
            // token takes depth to -1 and clears paired, though the total ends at 0. An unclosed
            // "(a" ends at 1 and is caught after the loop.
            if (t->punct == '(')
                ++depth;
            else if (t->punct == ')' && --depth < 0)
                shape.paired = false;
            else if (t->punct == ';')
                shape.semicolon = true;
        }
        // After a leading '-' only a number or a punctuation character other than '-' reads.
        if (index == 0)
            minusFirst = t->type == CRTxtTokPunct && t->punct == '-';
        else if (index == 1 && minusFirst && (t->type != CRTxtTokNumber && (t->type != CRTxtTokPunct || t->punct == '-')))
            return shape;
        if (index == 0)
            shape.nameFirst = t->type == CRTxtTokIdent;
    }
    // No token at all (blanks only, for instance) or a lone '-' makes no value.
    if (index == 0 || (minusFirst && index == 1))
        return shape;
    if (depth != 0)
        shape.paired = false;
    // A comment yields no token, so its characters are missing from joined and the comparison
    // fails. Without this check the value would read back shorter than it was written.
    shape.whole = WithoutBlanks(joined.str()) == WithoutBlanks(text);
    return shape;
}

} // namespace

// ---- CRStrmOut ----

CRStrmOut::CRStrmOut() : errors(std::make_unique<CRErrorSet>()) {}
CRStrmOut::~CRStrmOut() = default;

int CRStrmOut::Close()
{
    // Reported only when nothing else is recorded, so a second Close adds no duplicate. The new
    // error is counted by the return below, which then gives 0.
    if (GetErrorCount() == 0 && openObjects > 0)
        ReportError(1, "Not all objects closed");
    return GetErrorCount() == 0 ? 1 : 0;
}

void CRStrmOut::GetContext(CString& out)
{
    out.Empty();
}

void CRStrmOut::ReportError(int code, const char* message)
{
    CString context;
    GetContext(context);
    // After DeleteErrors there is no set to add to, and the error is dropped.
    if (errors)
        errors->Add(code, message, 1, context);
}

int CRStrmOut::GetErrorCount() const
{
    return errors ? errors->GetCount() : 0;
}

const char* CRStrmOut::GetErrorMessage(int index) const
{
    const char* m = errors ? errors->GetMessage(index) : nullptr;
    return m ? m : "";
}

int CRStrmOut::GetErrorCode(int index) const
{
    return errors ? errors->GetCode(index) : 0;
}

const char* CRStrmOut::GetErrorContext(int index) const
{
    const char* c = errors ? errors->GetContext(index) : nullptr;
    return c ? c : "";
}

void CRStrmOut::DeleteErrors()
{
    errors.reset();
}

// Ends at the first 0 from NextItem outside any object begun here. For a reader giving a{ b(1) }
// c(2): a raises level to 1, the first 0 closes a and brings it back to 0, c is written, and the
// next 0 ends the loop. After a fatal read error the reader returns one 0 per open object, so the
// objects begun here are still closed.
void CRStrmOut::Copy(CRStrmIn* reader)
{
    if (!reader)
        return;
    // Nested objects are followed with a counter rather than by recursion, so that a deeply
    // nested input cannot exhaust the stack; the text written is the same.
    int level = 0;
    for (;;) {
        if (!reader->NextItem()) {
            if (level == 0)
                break;
            EndObject(); // the end of a nested object (or its unwinding after a fatal error)
            --level;
            continue;
        }
        const char* name = reader->GetName();
        if (reader->IsObject()) {
            BeginObject(name, nullptr);
            ++level;
            continue;
        }
        switch (reader->GetValue().type) {
        case CRStrmValBool:
            WriteBool(name, reader->GetBool());
            break;
        case CRStrmValInt:
            WriteInt(name, reader->GetInt());
            break;
        case CRStrmValDouble:
            // Six decimals are fixed here, so finer digits are rounded away: 1.23456789 is written
            // as 1.234568.
            WriteDouble(name, reader->GetDouble(), 6);
            break;
        case CRStrmValIdent:
            WriteIdent(name, reader->GetIdent());
            break;
        case CRStrmValString:
            WriteString(name, reader->GetString());
            break;
        case CRStrmValRaw:
            WriteRaw(name, reader->GetRaw());
            break;
        default:
            break; // no value yet: nothing to write
        }
    }
}

// ---- CRStrmChrOut ----

CRStrmChrOut::CRStrmChrOut() = default;

void CRStrmChrOut::Put(const char* keyword, const char* valueText, bool freeText)
{
    const bool named = keyword && *keyword;
    // These need no token check: quoting keeps any ';' or parenthesis inside a single token.
    if (!freeText) { // a number or a quoted string
        if (named)
            WriteProperty(keyword, valueText);
        else
            WriteTerminated("", valueText);
        return;
    }
    // Handled before ShapeOf, which reports an empty text as not whole and would have it refused.
    // Without a keyword an empty text does go on and is refused.
    if (named && !*valueText) { // keyword() reads back as an empty string, as it always has
        WriteProperty(keyword, valueText);
        return;
    }
    const ValueShape shape = ShapeOf(valueText);
    // With keyword k, "a;b" becomes k(a;b) because its parentheses pair up, and "a)" becomes k=a);
    // because it holds no ';'. A text with both troubles, such as "a;b)", fits neither layout.
    // Without a keyword only the second layout is left, and a text starting with an identifier is
    // refused, as it would be read as a name.
    if (shape.whole && named && shape.paired)
        WriteProperty(keyword, valueText);
    else if (shape.whole && !shape.semicolon && (named || !shape.nameFirst))
        WriteTerminated(named ? keyword : "", valueText);
    else
        ReportError(CRStrmErrSyntax, "a value that would not read back cannot be written");
}

void CRStrmChrOut::WriteBool(const char* keyword, int flag)
{
    Put(keyword, flag ? "1" : "0", false);
}

void CRStrmChrOut::WriteDouble(const char* keyword, double value, int decimals)
{
    if (!std::isfinite(value)) {
        ReportError(CRStrmErrSyntax, "a number that is not finite cannot be written");
        return;
    }
    // printf takes a negative precision as omitted and would write six decimals.
    if (decimals < 0)
        decimals = 0;
    // The same text as the format "%<decimals+1>.<decimals>lf".
    scratch.Format("%*.*f", decimals + 1, decimals, value);
    Put(keyword, scratch, false);
}

void CRStrmChrOut::WriteIdent(const char* keyword, const char* text)
{
    Put(keyword, Safe(text), true);
}

void CRStrmChrOut::WriteInt(const char* keyword, int value)
{
    scratch.Format("%d", value);
    Put(keyword, scratch, false);
}

void CRStrmChrOut::WriteRaw(const char* keyword, const char* text)
{
    Put(keyword, Safe(text), true);
}

// The text must not lie in out, which is cleared before the text is read. Bytes without an escape
// below are copied unchanged.
void CRStrmChrOut::QuoteString(CString& out, const char* text)
{
    std::string& o = out.str();
    o.clear();
    const char* s = Safe(text);
    // The worst case doubles every byte and adds two quotes.
    o.reserve(std::strlen(s) * 2 + 3);
    o.push_back('"');
    for (; *s; ++s) {
        const char c = *s;
        switch (c) {
        case '\b': o += "\\b"; break;
        case '\t': o += "\\t"; break;
        case '\n': o += "\\n"; break;
        case '\f': o += "\\f"; break;
        case '\r': o += "\\r"; break;
        case '"': o += "\\\""; break;
        case '\'': o += "\\'"; break;
        case '\\': o += "\\\\"; break;
        default: o.push_back(c); break;
        }
    }
    o.push_back('"');
}

void CRStrmChrOut::WriteString(const char* keyword, const char* text)
{
    QuoteString(scratch, text);
    Put(keyword, scratch, false);
}

// ---- CRStrmStrOut ----

CRStrmStrOut::CRStrmStrOut()
    : buffer(std::make_unique<char[]>(CRSTRMSTROUT_STEP)), capacity(CRSTRMSTROUT_STEP), length(0)
{
    buffer[0] = '\0';
}

CRStrmStrOut::~CRStrmStrOut() = default;

// Recorded errors and the grown buffer are kept, so Close still returns 0 after an earlier error.
void CRStrmStrOut::Reset()
{
    length = 0;
    buffer[0] = '\0';
    openObjects = 0;
}

// Makes room for extra more bytes and the terminating zero, keeping length + 1 <= capacity. With
// length 2000 and capacity 2048, 47 more bytes fit, while 100 need 2101 and grow it to 4096.
// Growing replaces the buffer, so pointers from GetText go stale.
void CRStrmStrOut::Reserve(int extra)
{
    if (length + extra + 1 <= capacity)
        return;
    int cap = capacity;
    while (length + extra + 1 > cap)
        cap += CRSTRMSTROUT_STEP;
    auto grown = std::make_unique<char[]>(static_cast<size_t>(cap));
    std::memcpy(grown.get(), buffer.get(), static_cast<size_t>(length) + 1);
    buffer = std::move(grown);
    capacity = cap;
}

// The text must not lie in this writer's own buffer, which Reserve may free before the copy.
void CRStrmStrOut::Append(const char* text, int len)
{
    if (!text)
        return;
    if (len < 0)
        len = static_cast<int>(std::strlen(text));
    if (len == 0)
        return;
    Reserve(len);
    std::memcpy(buffer.get() + length, text, static_cast<size_t>(len));
    length += len;
    buffer[length] = '\0';
}

void CRStrmStrOut::WriteProperty(const char* keyword, const char* valueText)
{
    // "%s(%s) "
    const char* k = Safe(keyword);
    const char* v = Safe(valueText);
    const int kl = static_cast<int>(std::strlen(k));
    const int vl = static_cast<int>(std::strlen(v));
    // One reservation covers both texts and the three fixed characters, so the raw writes below
    // need no further check: x and 12 take 1 + 2 + 3 = 6 bytes for "x(12) ". Reserve itself adds
    // the byte for the zero.
    Reserve(kl + vl + 3);
    char* p = buffer.get() + length;
    std::memcpy(p, k, static_cast<size_t>(kl));
    p += kl;
    *p++ = '(';
    std::memcpy(p, v, static_cast<size_t>(vl));
    p += vl;
    *p++ = ')';
    *p++ = ' ';
    *p = '\0';
    length += kl + vl + 3;
}

void CRStrmStrOut::WriteTerminated(const char* keyword, const char* valueText)
{
    // "%s=%s; ", or "%s; " without a keyword
    const char* k = Safe(keyword);
    Append(k);
    if (*k)
        Append("=", 1);
    Append(Safe(valueText));
    Append("; ", 2);
}

void CRStrmStrOut::WriteLabel(const char* label)
{
    Append(Safe(label));
    Append(":", 1);
}

void CRStrmStrOut::BeginObject(const char* keyword, const char* type)
{
    Append(Safe(keyword));
    // A null type leaves out the dot as well: "box{ " against "box.T{ ".
    if (type) {
        Append(".", 1);
        Append(type);
    }
    Append("{ ", 2);
    ++openObjects;
}

void CRStrmStrOut::EndObject()
{
    // Returning before the decrement keeps openObjects from going negative, which would hide a
    // later unclosed object from Close.
    if (openObjects <= 0) {
        ReportError(12, "closing bracket has no opening bracket");
        return;
    }
    --openObjects;
    Append("} ", 2);
}
