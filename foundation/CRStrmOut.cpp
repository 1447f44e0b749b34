// CRStrmOut.cpp: the abstract writer, typed value texts and the one-line writer.
#include "foundation/CRStrmOut.h"

#include <cstring>

#include "foundation/CRStrmIn.h"

namespace {

inline const char* Safe(const char* s) { return s ? s : ""; }

} // namespace

// ---- CRStrmOut ----

CRStrmOut::CRStrmOut() : errors(std::make_unique<CRErrorSet>()) {}
CRStrmOut::~CRStrmOut() = default;

int CRStrmOut::Close()
{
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

void CRStrmChrOut::WriteBool(const char* keyword, int flag)
{
    WriteProperty(keyword, flag ? "1" : "0");
}

void CRStrmChrOut::WriteDouble(const char* keyword, double value, int decimals)
{
    if (decimals < 0)
        decimals = 0;
    // The same text as the format "%<decimals+1>.<decimals>lf".
    scratch.Format("%*.*f", decimals + 1, decimals, value);
    WriteProperty(keyword, scratch);
}

void CRStrmChrOut::WriteIdent(const char* keyword, const char* text)
{
    WriteProperty(keyword, Safe(text));
}

void CRStrmChrOut::WriteInt(const char* keyword, int value)
{
    scratch.Format("%d", value);
    WriteProperty(keyword, scratch);
}

void CRStrmChrOut::WriteRaw(const char* keyword, const char* text)
{
    WriteProperty(keyword, Safe(text));
}

void CRStrmChrOut::QuoteString(CString& out, const char* text)
{
    std::string& o = out.str();
    o.clear();
    const char* s = Safe(text);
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
    WriteProperty(keyword, scratch);
}

// ---- CRStrmStrOut ----

CRStrmStrOut::CRStrmStrOut()
    : buffer(std::make_unique<char[]>(CRSTRMSTROUT_STEP)), capacity(CRSTRMSTROUT_STEP), length(0)
{
    buffer[0] = '\0';
}

CRStrmStrOut::~CRStrmStrOut() = default;

void CRStrmStrOut::Reset()
{
    length = 0;
    buffer[0] = '\0';
    openObjects = 0;
}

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

void CRStrmStrOut::WriteLabel(const char* label)
{
    Append(Safe(label));
    Append(":", 1);
}

void CRStrmStrOut::BeginObject(const char* keyword, const char* type)
{
    Append(Safe(keyword));
    if (type) {
        Append(".", 1);
        Append(type);
    }
    Append("{ ", 2);
    ++openObjects;
}

void CRStrmStrOut::EndObject()
{
    if (openObjects <= 0) {
        ReportError(12, "closing bracket has no opening bracket");
        return;
    }
    --openObjects;
    Append("} ", 2);
}
