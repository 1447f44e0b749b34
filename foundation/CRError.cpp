// CRError.cpp: recorded errors and error sets with a context stack.
#include "foundation/CRError.h"

#include <cstdarg>

void CRErrorFormatV(CString& text, const char* format, va_list args)
{
    text.FormatV(format, args);
    if (text.GetLength() > CRERROR_MAX_FORMATTED) {
        int cut = CRERROR_MAX_FORMATTED;
        // Never leave half a UTF-8 sequence at the end: step back over continuation bytes
        // to the lead byte of the character that would be split, and drop it.
        const std::string& s = text.str();
        // s[cut] is the first byte to be dropped, so a character is split only if that byte is a
        // continuation byte. For a three-byte character starting at cut - 1, back moves one step
        // to its lead byte and cut drops by one. If the walk ends on no lead byte, the text is cut
        // at the limit.
        int back = cut;
        while (back > 0 && (static_cast<unsigned char>(s[back]) & 0xC0) == 0x80)
            --back;
        if (back < cut && back >= 0 && (static_cast<unsigned char>(s[back]) & 0xC0) == 0xC0)
            cut = back;
        text.Truncate(cut);
    }
}

// ---- CRError ----

CRError::CRError() = default;

CRError::CRError(int code_, const char* message_, int fatal, const char* context_)
    : code(code_), flags((fatal ? CRERR_FATAL : 0) | CRERR_NEW), message(message_), context(context_)
{
}

// The message goes through CRErrorFormatV and so has its length limit; the constructor that takes
// a finished message stores it without one.
CRError::CRError(int code_, int fatal, const char* context_, const char* format, ...)
    : code(code_), flags((fatal ? CRERR_FATAL : 0) | CRERR_NEW), context(context_)
{
    va_list ap;
    va_start(ap, format);
    CRErrorFormatV(message, format, ap);
    va_end(ap);
}

// A copy is marked new whatever the source's flags say, while assignment takes the flags over
// unchanged. Errors copied into a set, by Add or with the whole set, are therefore new again.
CRError::CRError(const CRError& other)
    : code(other.code), flags(other.flags | CRERR_NEW), message(other.message), context(other.context)
{
}

CRError& CRError::operator=(const CRError& other)
{
    code = other.code;
    flags = other.flags;
    message = other.message;
    context = other.context;
    return *this;
}

CRError::~CRError() = default;

void CRError::SetMessage(const char* text)
{
    message = text;
}

void CRError::Format(const char* format, ...)
{
    va_list ap;
    va_start(ap, format);
    CRErrorFormatV(message, format, ap);
    va_end(ap);
}

void CRError::FormatV(const char* format, va_list args)
{
    CRErrorFormatV(message, format, args);
}

// ---- CRErrorSet ----

CRErrorSet::CRErrorSet() = default;

CRErrorSet::CRErrorSet(const CRErrorSet& other)
{
    CopyFrom(other);
}

CRErrorSet& CRErrorSet::operator=(const CRErrorSet& other)
{
    // Without this test, assigning a set to itself would remove its errors before they could be
    // copied.
    if (this != &other) {
        RemoveAll();
        CopyFrom(other);
    }
    return *this;
}

CRErrorSet::~CRErrorSet() = default;

void CRErrorSet::CopyFrom(const CRErrorSet& other)
{
    errors.reserve(errors.size() + other.errors.size());
    for (const auto& e : other.errors)
        errors.push_back(std::make_unique<CRError>(*e)); // each copy is new
    contexts = other.contexts;
}

void CRErrorSet::RemoveAll()
{
    errors.clear();
    contexts.clear();
}

int CRErrorSet::Add(const CRError& error)
{
    // The stored copy keeps the error's own context; the context stack is not joined in, unlike in
    // the other ways to add. The set holds each error through its own pointer, so one obtained
    // from GetAt stays valid while further errors are added.
    errors.push_back(std::make_unique<CRError>(error));
    return GetCount() - 1;
}

int CRErrorSet::Add(int code, const char* message, int fatal, const char* context)
{
    CString joined;
    // The context text is put together now, so a later PopContext does not change errors already
    // recorded.
    JoinContext(joined, context);
    errors.push_back(std::make_unique<CRError>(code, message, fatal, joined));
    return GetCount() - 1;
}

int CRErrorSet::AddF(int code, int fatal, const char* context, const char* format, ...)
{
    auto e = std::make_unique<CRError>(code, nullptr, fatal, nullptr);
    JoinContext(e->context, context);
    va_list ap;
    va_start(ap, format);
    CRErrorFormatV(e->message, format, ap);
    va_end(ap);
    errors.push_back(std::move(e));
    return GetCount() - 1;
}

CRError* CRErrorSet::GetAt(int index) const
{
    if (index < 0 || index >= GetCount())
        return nullptr;
    return errors[static_cast<size_t>(index)].get();
}

const char* CRErrorSet::Get(int index, int* code, int* flags, CString* context) const
{
    // For a bad index the result is null and the out parameters are left alone. Otherwise the
    // returned text belongs to the stored error, so it must not be used after the message is
    // changed or the error removed.
    CRError* e = GetAt(index);
    if (!e)
        return nullptr;
    if (code)
        *code = e->code;
    if (flags)
        *flags = e->flags;
    if (context)
        *context = e->context;
    return e->message;
}

int CRErrorSet::GetCode(int index) const
{
    CRError* e = GetAt(index);
    return e ? e->code : 0;
}

int CRErrorSet::GetFlags(int index) const
{
    CRError* e = GetAt(index);
    return e ? e->flags : 0;
}

const char* CRErrorSet::GetContext(int index) const
{
    CRError* e = GetAt(index);
    return e ? e->context.GetString() : nullptr;
}

const char* CRErrorSet::GetMessage(int index) const
{
    CRError* e = GetAt(index);
    return e ? e->message.GetString() : nullptr;
}

void CRErrorSet::SetMessage(int index, const char* text)
{
    if (CRError* e = GetAt(index))
        e->SetMessage(text);
}

void CRErrorSet::SetContext(int index, const char* text)
{
    if (CRError* e = GetAt(index))
        e->context = text;
}

void CRErrorSet::FormatMessage(int index, const char* format, ...)
{
    CRError* e = GetAt(index);
    if (!e)
        return;
    va_list ap;
    va_start(ap, format);
    CRErrorFormatV(e->message, format, ap);
    va_end(ap);
}

CRError* CRErrorSet::SetCode(int index, int value)
{
    CRError* e = GetAt(index);
    if (e)
        e->code = value;
    return e;
}

int CRErrorSet::SetFlags(int index, int mask)
{
    CRError* e = GetAt(index);
    if (!e)
        return 0;
    // Adds the mask to the flags, where PutFlags replaces them all, the new and fatal marks
    // included.
    e->flags |= mask;
    return e->flags;
}

int CRErrorSet::ClearFlags(int index, int mask)
{
    CRError* e = GetAt(index);
    if (!e)
        return 0;
    e->flags &= ~mask;
    return e->flags;
}

CRError* CRErrorSet::PutFlags(int index, int value)
{
    CRError* e = GetAt(index);
    if (e)
        e->flags = value;
    return e;
}

CRError* CRErrorSet::FindFirst(int& position, int mask) const
{
    position = -1;
    return FindNext(position, mask);
}

CRError* CRErrorSet::FindNext(int& position, int mask) const
{
    // Searches from the entry after position, and leaves position as it is when nothing matches.
    // With matches at 1 and 3, FindFirst gives 1, FindNext 3, and the next call null with position
    // still 3. A mask of 0 matches nothing.
    for (int i = position < -1 ? 0 : position + 1; i < GetCount(); ++i) {
        if (errors[static_cast<size_t>(i)]->flags & mask) {
            position = i;
            return errors[static_cast<size_t>(i)].get();
        }
    }
    return nullptr;
}

int CRErrorSet::GetFlagsAll() const
{
    int all = 0;
    for (const auto& e : errors)
        all |= e->flags;
    return all;
}

void CRErrorSet::ClearNew()
{
    for (auto& e : errors)
        e->flags &= ~CRERR_NEW;
}

int CRErrorSet::PushContext(const char* text)
{
    contexts.emplace_back(text);
    return static_cast<int>(contexts.size()) - 1;
}

void CRErrorSet::PopContext()
{
    if (!contexts.empty())
        contexts.pop_back();
}

void CRErrorSet::JoinContext(CString& out, const char* extra) const
{
    out.Empty();
    bool first = true;
    for (const CString& c : contexts) {
        if (!first)
            out += ", ";
        out += c;
        first = false;
    }
    if (extra && *extra) {
        if (!first)
            out += ", ";
        out += extra;
    }
}
