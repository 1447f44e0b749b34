// registry_hive.cpp: the in-memory registry hive and its REGEDIT4 text reader and writer.
#include "platform/win32/registry_hive.h"

#include <cstdio>

namespace vt::win32 {

namespace {

// These are the numbers of REG_SZ, REG_BINARY and REG_DWORD in registry.h, repeated because this
// file does not include that header; both sets must agree.
constexpr uint32_t kRegSz = 1;
constexpr uint32_t kRegBinary = 3;
constexpr uint32_t kRegDword = 4;

// Folding never changes a length, so differing sizes settle the answer before two folded copies
// are built.
bool SameName(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && RegFoldCase(a) == RegFoldCase(b);
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Reads a quoted string starting at s[pos] == '"'; on success `pos` is just past the
// closing quote. Only \\ and \" are escapes; a backslash before anything else is kept.
bool ReadQuoted(const std::string& s, size_t& pos, std::string& out)
{
    // On failure `pos` stays where it was, but `out` may already hold part of the text when the
    // closing quote is absent.
    if (pos >= s.size() || s[pos] != '"')
        return false;
    out.clear();
    for (size_t i = pos + 1; i < s.size(); ++i) {
        char c = s[i];
        if (c == '"') {
            pos = i + 1;
            return true;
        }
        // Both escaped characters are taken in one step, so an escaped quote does not end the
        // string: "a\"b" gives a"b, while the backslash in "C:\dir" is kept because d is no
        // escape.
        if (c == '\\' && i + 1 < s.size() && (s[i + 1] == '\\' || s[i + 1] == '"')) {
            out += s[++i];
            continue;
        }
        out += c;
    }
    return false;
}

// Escapes exactly the two characters that ReadQuoted unescapes. A line break would go out raw and
// split the line, so FormatValue tests the data for one first, and names must arrive without any.
void WriteQuoted(const std::string& s, std::string& out)
{
    out += '"';
    for (char c : s) {
        if (c == '\\' || c == '"')
            out += '\\';
        out += c;
    }
    out += '"';
}

// Reads "01,02,ff" (spaces allowed around the bytes) into bytes.
bool ReadHexBytes(const std::string& s, std::string& out)
{
    out.clear();
    size_t i = 0;
    auto skipSpace = [&] {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
            ++i;
    };
    skipSpace();
    if (i == s.size())
        return true;
    // Each pass starts with i below the size, which makes s[i] valid; the end tests below keep it
    // so. An empty byte as in "01,,02" fails here, because the second comma is no hex digit.
    for (;;) {
        int hi = HexDigit(s[i]);
        int lo = i + 1 < s.size() ? HexDigit(s[i + 1]) : -1;
        if (hi < 0)
            return false;
        if (lo < 0) { // a single digit byte
            out += static_cast<char>(hi);
            i += 1;
        } else {
            out += static_cast<char>(hi * 16 + lo);
            i += 2;
        }
        skipSpace();
        if (i == s.size())
            return true;
        if (s[i] != ',')
            return false;
        ++i;
        skipSpace();
        if (i == s.size())
            return true; // a trailing comma
    }
}

void WriteHexBytes(const std::string& prefix, const std::string& data, std::string& out)
{
    static const char digits[] = "0123456789abcdef";
    size_t column = prefix.size();
    out += prefix;
    for (size_t i = 0; i < data.size(); ++i) {
        // Without the unsigned cast a byte of 0x80 or more could be negative, and the shift would
        // index outside the digits.
        auto b = static_cast<unsigned char>(data[i]);
        out += digits[b >> 4];
        out += digits[b & 15];
        column += 2;
        if (i + 1 < data.size()) {
            out += ',';
            ++column;
            if (column > 75) {
                out += "\\\n  ";
                column = 2;
            }
        }
    }
}

// The start of the text picks the form. `type` and `data` may be changed even when this returns
// false, so callers use them only on true.
bool ParseValueData(const std::string& text, uint32_t& type, std::string& data)
{
    if (!text.empty() && text[0] == '"') {
        size_t pos = 0;
        if (!ReadQuoted(text, pos, data))
            return false;
        // Quoted text has no terminating zero, but a stored REG_SZ counts one: "ab" becomes three
        // bytes.
        data += '\0';
        type = kRegSz;
        return true;
    }
    std::string lower = RegFoldCase(text.substr(0, 8));
    if (lower.rfind("dword:", 0) == 0) {
        std::string digits = text.substr(6);
        while (!digits.empty() && (digits.back() == ' ' || digits.back() == '\t'))
            digits.pop_back();
        // Eight hex digits fill 32 bits exactly, so this limit keeps the sum below from
        // overflowing.
        if (digits.empty() || digits.size() > 8)
            return false;
        uint32_t v = 0;
        for (char c : digits) {
            int d = HexDigit(c);
            if (d < 0)
                return false;
            v = v * 16 + static_cast<uint32_t>(d);
        }
        // The bytes are stored lowest first whatever the machine's own order: dword:00000102
        // becomes 02 01 00 00.
        data.assign(4, '\0');
        for (int i = 0; i < 4; ++i)
            data[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
        type = kRegDword;
        return true;
    }
    if (lower.rfind("hex:", 0) == 0) {
        type = kRegBinary;
        return ReadHexBytes(text.substr(4), data);
    }
    if (lower.rfind("hex(", 0) == 0) {
        size_t close = text.find("):");
        // The type number sits between index 4 and `close`: for "hex(7):" close is 5 and the type
        // is 7. A close of 4 means no digits, and one above 12 means more than the eight that fit
        // a uint32_t.
        if (close == std::string::npos || close == 4 || close > 12)
            return false;
        uint32_t t = 0;
        for (size_t i = 4; i < close; ++i) {
            int d = HexDigit(text[i]);
            if (d < 0)
                return false;
            t = t * 16 + static_cast<uint32_t>(d);
        }
        type = t;
        return ReadHexBytes(text.substr(close + 2), data);
    }
    return false;
}

// Where the data of a value line (`"name"=data` or `@=data`) starts, with the name read;
// npos for a line that is no value line. The name is read as a quoted string, so an '='
// inside it is part of the name.
size_t ValueDataStart(const std::string& line, std::string& name)
{
    name.clear();
    size_t pos = line.find_first_not_of(" \t");
    if (pos == std::string::npos)
        return std::string::npos;
    if (line[pos] == '@')
        ++pos;
    else if (!ReadQuoted(line, pos, name))
        return std::string::npos;
    while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t'))
        ++pos;
    if (pos >= line.size() || line[pos] != '=')
        return std::string::npos;
    ++pos;
    while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t'))
        ++pos;
    // For a line ending at its '=' this equals the line's size, not npos; the caller's substr then
    // gives an empty text, which ParseValueData rejects.
    return pos;
}

// A hex value continues over the next line while its line ends with '\'.
bool ContinuesOnNextLine(const std::string& line)
{
    // The last character is tested first, so ordinary lines are not parsed twice.
    if (line.empty() || line.back() != '\\')
        return false;
    std::string name;
    size_t data = ValueDataStart(line, name);
    return data != std::string::npos && RegFoldCase(line.substr(data, 3)) == "hex";
}

// Whether a line can be the continuation of a hex value: a blank line, a comment, a section
// or another value cannot, so that a stray '\' at the end of a value does not swallow the
// line after it.
bool CanContinue(const std::string& next)
{
    size_t start = next.find_first_not_of(" \t");
    if (start == std::string::npos)
        return false;
    char c = next[start];
    return c != '"' && c != '@' && c != '[' && c != ';';
}

bool ParseValueLine(const std::string& line, RegKey& key)
{
    std::string name;
    size_t pos = ValueDataStart(line, name);
    if (pos == std::string::npos)
        return false;
    uint32_t type = 0;
    std::string data;
    if (!ParseValueData(line.substr(pos), type, data))
        return false;
    // The key is touched only after name and data were both read, so a bad line changes nothing. A
    // name that appears twice in a section ends with the later data.
    key.setValue(name, type, std::move(data));
    return true;
}

void FormatValue(const RegValue& v, std::string& out)
{
    if (v.name.empty())
        out += '@';
    else
        WriteQuoted(v.name, out);
    out += '=';
    // Reading a quoted string adds one zero, so only data ending in a zero comes back the same.
    // The bytes 61 62 without a zero are written as hex(1):61,62, as is text with an inner zero or
    // a line break.
    bool quotable = v.type == kRegSz && !v.data.empty() && v.data.back() == '\0';
    if (quotable) {
        for (size_t i = 0; i + 1 < v.data.size(); ++i) {
            char c = v.data[i];
            if (c == '\0' || c == '\n' || c == '\r') {
                quotable = false;
                break;
            }
        }
    }
    if (quotable) {
        WriteQuoted(v.data.substr(0, v.data.size() - 1), out);
    } else if (v.type == kRegDword && v.data.size() == 4) {
        // Undoes the byte order of ParseValueData, highest byte first: 02 01 00 00 gives
        // dword:00000102. A REG_DWORD of another size goes to the hex(4) form below.
        uint32_t d = 0;
        for (int i = 3; i >= 0; --i)
            d = (d << 8) | static_cast<unsigned char>(v.data[static_cast<size_t>(i)]);
        char buf[16];
        std::snprintf(buf, sizeof buf, "dword:%08x", d);
        out += buf;
    } else if (v.type == kRegBinary) {
        WriteHexBytes("hex:", v.data, out);
    } else {
        char buf[24];
        std::snprintf(buf, sizeof buf, "hex(%x):", v.type);
        WriteHexBytes(buf, v.data, out);
    }
    out += '\n';
}

void FormatKey(const RegKey& key, const std::string& path, bool isRoot, std::string& out)
{
    // A key without values still gets its section, or it would be gone after the next read. The
    // root needs none when empty, since the reader is handed it ready-made.
    if (!isRoot || !key.values().empty()) {
        out += '[';
        out += path;
        out += "]\n";
        for (const RegValue& v : key.values())
            FormatValue(v, out);
        out += '\n';
    }
    for (size_t i = 0; i < key.childCount(); ++i) {
        const RegKey* c = key.childAt(i);
        FormatKey(*c, path + "\\" + c->name(), false, out);
    }
}

} // namespace

// Works on plain byte ranges, so the result does not depend on the locale. The child map is keyed
// by this result, so a change here changes both lookup and the order of keys.
std::string RegFoldCase(const std::string& s)
{
    std::string r = s;
    for (char& c : r)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return r;
}

// The map owns the child; the pointer stays valid while other children are added or removed, until
// this child or a key above it is removed.
RegKey* RegKey::child(const std::string& name)
{
    auto it = m_children.find(RegFoldCase(name));
    return it == m_children.end() ? nullptr : it->second.get();
}

const RegKey* RegKey::child(const std::string& name) const
{
    auto it = m_children.find(RegFoldCase(name));
    return it == m_children.end() ? nullptr : it->second.get();
}

RegKey* RegKey::addChild(const std::string& name, bool* created)
{
    // Indexing the map makes an empty slot for a missing name, so a null slot means new. `created`
    // has to be set before the slot is filled. A child that exists keeps the case of its first
    // name.
    auto& slot = m_children[RegFoldCase(name)];
    if (created)
        *created = !slot;
    if (!slot)
        slot = std::make_unique<RegKey>(name);
    return slot.get();
}

// Destroys the child with everything below it; pointers to those keys are dead afterwards.
bool RegKey::removeChild(const std::string& name)
{
    return m_children.erase(RegFoldCase(name)) > 0;
}

const RegKey* RegKey::childAt(size_t index) const
{
    if (index >= m_children.size())
        return nullptr;
    auto it = m_children.begin();
    // Map iterators move one step at a time, so the cost grows with the index. Adding or removing
    // a child can shift the indexes of those after it.
    std::advance(it, static_cast<std::ptrdiff_t>(index));
    return it->second.get();
}

// The pointer leads into a vector: adding or removing a value of this key can make it invalid.
RegValue* RegKey::value(const std::string& name)
{
    for (RegValue& v : m_values)
        if (SameName(v.name, name))
            return &v;
    return nullptr;
}

const RegValue* RegKey::value(const std::string& name) const
{
    for (const RegValue& v : m_values)
        if (SameName(v.name, name))
            return &v;
    return nullptr;
}

// Replacing keeps the value's place and the case of its name. Looking it up first is also what
// keeps names unique, which removeValue relies on when it stops at the first match.
void RegKey::setValue(const std::string& name, uint32_t type, std::string data)
{
    if (RegValue* v = value(name)) {
        v->type = type;
        v->data = std::move(data);
        return;
    }
    m_values.push_back(RegValue{name, type, std::move(data)});
}

bool RegKey::removeValue(const std::string& name)
{
    for (auto it = m_values.begin(); it != m_values.end(); ++it) {
        if (SameName(it->name, name)) {
            m_values.erase(it);
            return true;
        }
    }
    return false;
}

// An empty path gives this key itself.
RegKey* RegKey::find(const std::vector<std::string>& path)
{
    RegKey* k = this;
    for (const std::string& n : path) {
        k = k->child(n);
        if (!k)
            return nullptr;
    }
    return k;
}

const RegKey* RegKey::find(const std::vector<std::string>& path) const
{
    return const_cast<RegKey*>(this)->find(path);
}

std::vector<std::string> RegSplitPath(const char* path)
{
    std::vector<std::string> parts;
    if (!path)
        return parts;
    std::string cur;
    for (const char* p = path; *p; ++p) {
        if (*p == '\\') {
            if (!cur.empty())
                parts.push_back(std::move(cur));
            // A moved-from string has unspecified contents, so it is cleared before the next name
            // is collected.
            cur.clear();
        } else {
            cur += *p;
        }
    }
    if (!cur.empty())
        parts.push_back(std::move(cur));
    return parts;
}

void ParseRegText(const std::string& text, const std::string& hiveName, RegKey& root, RegReadReport* report)
{
    // `current` is the key that value lines go to. When it is null, `inSection` tells a value
    // under a left-out section from one before any section.
    RegKey* current = nullptr;
    bool inSection = false; // a section line was seen (read or left out)
    bool sawHeader = false;
    size_t pos = 0;
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0)
        pos = 3;
    int lineNo = 0;
    auto drop = [&](int at, const std::string& line) {
        if (report)
            report->dropped.emplace_back(at, line);
    };
    while (pos < text.size()) {
        size_t nl = text.find('\n', pos);
        std::string line = text.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
        pos = nl == std::string::npos ? text.size() : nl + 1;
        // Kept apart from lineNo, which the joining loop below advances, so that a report names
        // the first line of a continued value.
        const int at = ++lineNo;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        while (ContinuesOnNextLine(line) && pos < text.size()) {
            size_t nl2 = text.find('\n', pos);
            std::string next = text.substr(pos, nl2 == std::string::npos ? std::string::npos : nl2 - pos);
            if (!next.empty() && next.back() == '\r')
                next.pop_back();
            if (!CanContinue(next))
                break; // the value ends with its '\', which makes it unreadable; the next line is read
            line.pop_back();
            pos = nl2 == std::string::npos ? text.size() : nl2 + 1;
            ++lineNo;
            size_t start = next.find_first_not_of(" \t");
            line += start == std::string::npos ? "" : next.substr(start);
        }
        size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos)
            continue;
        line.erase(0, start);
        if (!sawHeader) {
            // Only the first non-blank line can be the header, matched exactly. Any other first
            // line falls through and is read like the rest.
            sawHeader = true;
            if (line == "REGEDIT4") {
                if (report)
                    report->header = true;
                continue;
            }
        }
        if (line[0] == ';')
            continue;
        if (line[0] == '[') {
            current = nullptr;
            inSection = true;
            size_t close = line.rfind(']');
            // A section line that lost its closing ']' (a slip of a hand edit) still names its
            // key up to the line's end: it is read so, and told, so that the values under it
            // are not lost with it.
            const bool unclosed = close == std::string::npos;
            // One past the last non-blank character stands where the ']' would be: "[ab" and
            // "[ab]" both give 3, so the same substr yields "ab".
            if (unclosed)
                close = line.find_last_not_of(" \t") + 1;
            // Below 2 there is no name between the brackets; testing that first also makes line[1]
            // valid. A leading '-' marks a key to delete in REGEDIT4 text, and such a section is
            // left out.
            if (close < 2 || line[1] == '-') {
                drop(at, line);
                continue;
            }
            std::vector<std::string> parts = RegSplitPath(line.substr(1, close - 1).c_str());
            if (parts.empty() || !SameName(parts[0], hiveName)) {
                drop(at, line);
                continue;
            }
            // The hive name alone means the root. Missing parents are created on the way, and a
            // section that appears again adds to the same key.
            current = &root;
            for (size_t i = 1; i < parts.size(); ++i)
                current = current->addChild(parts[i]);
            if (unclosed && report)
                report->unclosed.emplace_back(at, line);
            continue;
        }
        // A value under a section that was left out is told with that section; one before any
        // section belongs to no key and is told itself.
        if ((line[0] == '"' || line[0] == '@') && current) {
            if (!ParseValueLine(line, *current))
                drop(at, line);
        } else if (current || !inSection || (line[0] != '"' && line[0] != '@')) {
            // Takes stray text anywhere and values before the first section.
            drop(at, line);
        } else if (report) {
            // The left-out section line is already in `dropped`, so its values only set this flag.
            report->skipped = true;
        }
    }
}

std::string FormatRegText(const RegKey& root, const std::string& hiveName)
{
    // The root's own name is not written; `hiveName` heads each path, and ParseRegText must be
    // given the same name to read the sections back.
    std::string out = "REGEDIT4\n\n";
    FormatKey(root, hiveName, true, out);
    return out;
}

} // namespace vt::win32
