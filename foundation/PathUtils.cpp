// PathUtils.cpp: path components and the path-text functions (no disk; see PathDisk.cpp).
#include "foundation/PathUtils.h"

#include <cstring>

// Takes path text apart into typed components and builds the other path functions on that. Next
// reads forward from a cursor and Prev backward from a position; the caller owns both and passes
// them back in for the following step. Comparing, trimming and relative-path functions walk the
// components this way, while extension and separator handling scan the characters directly. Both
// slashes are accepted on input, but AppendTo writes backslashes, so a path rebuilt from
// components is also normalized.
const char kPathSeparator = '\\';

namespace {

bool IsSep(char c) { return c == '\\' || c == '/'; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

} // namespace

void CRPathPart::Set(int t, const char* s)
{
    // Only drives and names carry text; clearing it otherwise keeps an earlier component's text
    // from lingering when the object is reused.
    type = t;
    if (t == Drive || t == Name)
        text = s ? s : "";
    else
        text.Empty();
}

// Reads one component and moves the cursor behind it; at the end the cursor stays put and End is
// reported again. Example: "C:\a" gives Drive "C", Separator, Name "a", End. The double separator
// must be tested before the single one, and the dot forms before the name, which would otherwise
// swallow them. A "." or ".." without a separator behind it is a Name.
void CRPathPart::Next(const char*& cursor)
{
    const char* p = cursor;
    if (*p == '\0') {
        Set(End, nullptr);
        return;
    }
    if (IsLetter(p[0]) && p[1] == ':') {
        Set(Drive, CString(p, 1));
        cursor = p + 2;
    } else if (IsSep(p[0]) && IsSep(p[1])) {
        Set(DoubleSep, nullptr);
        cursor = p + 2;
    } else if (IsSep(p[0])) {
        Set(Separator, nullptr);
        cursor = p + 1;
    } else if (p[0] == '.' && IsSep(p[1])) {
        Set(CurrentDir, nullptr);
        cursor = p + 2;
    } else if (p[0] == '.' && p[1] == '.' && IsSep(p[2])) {
        Set(ParentDir, nullptr);
        cursor = p + 3;
    } else {
        const char* e = p;
        while (*e && !IsSep(*e))
            ++e;
        Set(Name, CString(p, static_cast<int>(e - p)));
        cursor = e;
    }
}

// Reads the component that ends at pos and moves pos to its start; a negative pos means the end of
// the text. Characters from pos onward are ignored, so callers can step back without cutting the
// string.
void CRPathPart::Prev(const char* path, int& pos)
{
    if (pos < 0)
        pos = static_cast<int>(std::strlen(path));
    int e = pos;
    if (e <= 0) {
        Set(End, nullptr);
        pos = 0;
        return;
    }
    char c = path[e - 1];
    if (IsSep(c)) {
        // Dots form a component only when they begin one: in "a..\" they belong to the name, so
        // just the separator is taken.
        auto componentStart = [&](int i) { return i == 0 || IsSep(path[i - 1]) || path[i - 1] == ':'; };
        if (e >= 2 && IsSep(path[e - 2])) {
            Set(DoubleSep, nullptr);
            pos = e - 2;
        } else if (e >= 2 && path[e - 2] == '.' && e >= 3 && path[e - 3] == '.' && componentStart(e - 3)) {
            Set(ParentDir, nullptr);
            pos = e - 3;
        } else if (e >= 2 && path[e - 2] == '.' && componentStart(e - 2)) {
            Set(CurrentDir, nullptr);
            pos = e - 2;
        } else {
            Set(Separator, nullptr);
            pos = e - 1;
        }
        return;
    }
    if (c == ':' && e >= 2 && IsLetter(path[e - 2])) {
        // As pos does not move, a caller looping on Prev has to stop at a Drive itself.
        Set(Drive, CString(path + e - 2, 1)); // reported, not stepped over
        return;
    }
    int s = e - 1; // a name: back to a separator, a ":" or the start
    while (s > 0 && !IsSep(path[s - 1]) && path[s - 1] != ':')
        --s;
    Set(Name, CString(path + s, e - s));
    pos = s;
}

void CRPathPart::AppendTo(CString& out) const
{
    switch (type) {
    case Drive: out += text; out += ':'; break;
    case DoubleSep: out += "\\\\"; break;
    case Separator: out += '\\'; break;
    case CurrentDir: out += ".\\"; break;
    case ParentDir: out += "..\\"; break;
    case Name: out += text; break;
    default: break;
    }
}

const char* CRPathPart::GetName() const
{
    return type == Name ? text.GetString() : nullptr;
}

const char* CRPathPart::GetExtension() const
{
    if (type != Name)
        return nullptr;
    // Returns the text behind the last dot, without the dot, and "" for a name ending in one. The
    // pointer refers to text and is valid only until the component changes.
    int dot = text.ReverseFind('.');
    return dot < 0 ? nullptr : text.GetString() + dot + 1;
}

BOOL CRPathPart::IsEqual(const CRPathPart& other) const
{
    if (type != other.type)
        return FALSE;
    // Names and drives compare without regard to case; the other types have no text, so "/" equals
    // "\".
    if (type == Drive || type == Name)
        return text.CompareNoCase(other.text) == 0 ? TRUE : FALSE;
    return TRUE;
}

const char* FindPathExtension(const char* path)
{
    if (!path)
        return nullptr;
    for (const char* p = path + std::strlen(path); p > path;) {
        --p;
        // A dot in a folder name must not count: "a.b\c" has no extension.
        if (*p == ':' || IsSep(*p))
            return nullptr;
        if (*p == '.')
            return p;
    }
    return nullptr;
}

int RemovePathExtension(CString& path)
{
    const char* dot = FindPathExtension(path);
    if (dot)
        path.Truncate(static_cast<int>(dot - path.GetString()));
    return path.GetLength();
}

void AppendPath(CString& path, const char* name)
{
    int n = path.GetLength();
    // An empty path gets no separator, so the result stays relative; "C:" does get one.
    if (n >= 2 && !IsSep(path.GetAt(n - 1)))
        path += kPathSeparator;
    path += name;
}

const char* GetPathFileName(const char* path)
{
    if (!path)
        return "";
    int pos = -1;
    CRPathPart part;
    part.Prev(path, pos);
    // A name found from the end runs to the terminator, so the returned pointer into path needs no
    // copy. A path ending in a separator gives "".
    return part.type == CRPathPart::Name ? path + pos : "";
}

void RemovePathFileName(CString& path)
{
    int pos = -1;
    CRPathPart part;
    part.Prev(path, pos);
    if (part.type == CRPathPart::Name) {
        // After the cut pos equals the new length, so the second Prev sees the separator before
        // the name: "C:\dir\a.txt" becomes "C:\dir". A double separator is kept.
        path.Truncate(pos);
        part.Prev(path, pos);
    }
    if (part.type == CRPathPart::Separator)
        path.Truncate(pos);
}

void RemoveTrailingSeparator(CString& path)
{
    int n = path.GetLength();
    // A path that is just one separator is left alone, since removing it would leave nothing.
    if (n > 1 && IsSep(path.GetAt(n - 1)))
        path.Truncate(n - 1);
}

void SetPathSeparators(CString& path, BOOL backslash)
{
    std::string& s = path.str();
    for (size_t i = 0; i < s.size(); ++i) {
        if (!IsSep(s[i]))
            continue;
        if (i + 1 < s.size() && IsSep(s[i + 1])) {
            ++i; // a double separator stays as it is
            continue;
        }
        s[i] = backslash ? '\\' : '/';
    }
}

BOOL PathsEqual(const char* a, const char* b)
{
    const char* pa = a ? a : "";
    const char* pb = b ? b : "";
    CRPathPart x, y;
    for (;;) {
        x.Next(pa);
        y.Next(pb);
        if (x.IsDifferent(y))
            return FALSE;
        if (x.type == CRPathPart::End)
            return TRUE;
    }
}

int CommonPathPrefixLength(const char* a, const char* b)
{
    const char* pa = a ? a : "";
    const char* pb = b ? b : "";
    int i = 0;
    while (pa[i] && pa[i] == pb[i])
        ++i;
    if (i == 0)
        return 0;
    // The texts may part in the middle of a name, so the length is taken back to that name's
    // start: "C:\abc" and "C:\abd" share 5 characters, but the result is 3.
    int pos = i;
    CRPathPart part;
    part.Prev(pa, pos);
    return part.type == CRPathPart::Separator ? i : pos;
}

BOOL IsPlainRelativePath(const char* path)
{
    const char* p = path ? path : "";
    CRPathPart part;
    part.Next(p);
    if (part.type == CRPathPart::Separator)
        return FALSE;
    // A component read as a drive, double separator, ".\" or "..\" fails the path; an empty path
    // passes.
    for (; part.type != CRPathPart::End; part.Next(p)) {
        if (part.type != CRPathPart::Name && part.type != CRPathPart::Separator)
            return FALSE;
    }
    return TRUE;
}

// Treats base as a folder, and each leading "..\" of rel takes one name and its separator off its
// end. Example: "C:\a\b" with "..\c" shortens base to "C:\a" and gives "C:\a\c". Fails, leaving
// out unchanged, when base has no such name left, as with "C:\".
BOOL ResolveRelativePath(const char* base, const char* rel, CString& out)
{
    const char* b = base ? base : "";
    int pos = static_cast<int>(std::strlen(b));
    CRPathPart part;
    {
        int p = pos;
        part.Prev(b, p);
        if (part.type == CRPathPart::Separator)
            pos = p; // the trailing separator is dropped
    }
    const char* r = rel ? rel : "";
    CRPathPart comp;
    comp.Next(r);
    while (comp.type == CRPathPart::ParentDir) {
        part.Prev(b, pos);
        if (part.type != CRPathPart::Name)
            return FALSE;
        part.Prev(b, pos);
        if (part.type != CRPathPart::Separator)
            return FALSE;
        comp.Next(r);
    }
    CString result(b, pos);
    result += kPathSeparator;
    if (comp.type == CRPathPart::CurrentDir)
        comp.Next(r);
    for (; comp.type != CRPathPart::End; comp.Next(r))
        comp.AppendTo(result);
    out = result;
    return TRUE;
}

// Treats from as a folder, skips what both paths share, then writes one "..\" for each name left
// in from, followed by the rest of to. Example: "C:\a\b" to "C:\a\c\d" gives "..\c\d", which
// ResolveRelativePath turns back into the full path.
BOOL MakeRelativePath(const char* from, const char* to, CString& out)
{
    const char* f = from ? from : "";
    const char* t = to ? to : "";
    CRPathPart a, b;
    a.Next(f);
    b.Next(t);
    if ((a.type != CRPathPart::Drive && a.type != CRPathPart::DoubleSep) || a.IsDifferent(b))
        return FALSE;
    // A shared drive is already a common root; after a leading double separator, at least one
    // shared name is needed as well.
    bool commonRoot = a.type == CRPathPart::Drive;
    for (;;) {
        a.Next(f);
        b.Next(t);
        if (a.IsDifferent(b))
            break;
        if (a.type != CRPathPart::Name && a.type != CRPathPart::Separator)
            return FALSE; // the same path
        if (a.type == CRPathPart::Name)
            commonRoot = true;
    }
    // When from ends where to goes on, as with "C:\a" and "C:\a\x", the separator is skipped
    // because ".\" already supplies it.
    if (b.type == CRPathPart::Separator)
        b.Next(t);
    // Nothing left in to means it is a parent of from, which is refused.
    if (!commonRoot || b.type == CRPathPart::End)
        return FALSE;
    CString result;
    if (a.type == CRPathPart::End) {
        result = ".\\";
    } else {
        for (; a.type != CRPathPart::End; a.Next(f)) {
            if (a.type == CRPathPart::Name)
                result += "..\\";
        }
    }
    for (; b.type != CRPathPart::End; b.Next(t))
        b.AppendTo(result);
    out = result;
    return TRUE;
}

BOOL IsValidFileNameChar(char c)
{
    // strchr also matches the terminator of its list, hence the separate test for '\0'.
    return std::strchr("\"*/:<>?\\|", c) && c != '\0' ? FALSE : TRUE;
}

BOOL IsValidFileName(const char* name, int* badIndex)
{
    const char* p = name ? name : "";
    for (int i = 0; p[i]; ++i) {
        if (!IsValidFileNameChar(p[i])) {
            // Receives the first bad position and is not written when the name passes; an empty
            // name passes.
            if (badIndex)
                *badIndex = i;
            return FALSE;
        }
    }
    return TRUE;
}
