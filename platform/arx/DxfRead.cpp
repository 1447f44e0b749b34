// DxfRead.cpp: reading a drawing saved as ASCII DXF (in a file named ".dwg").
//
// Reading splits the file into groups on its own bytes, then reads each string value on its own
// (code page, escapes, carets: see DrawingCodePage.h). It takes the form a save writes, and also
// what other DXF writers produce: unknown header variables and classes are kept and written
// back; objects of classes no registered class claims become proxies that are written back
// unchanged; an object whose record names no owner belongs to the dictionary whose entry names
// it (or to the object whose extension dictionary it is). A binary DXF file is read as the same groups (DxfBinary.h), a damaged one repaired where it can be (DxfRecover.h); a binary DWG file is refused (eDwgNotSupported); a damaged file (a
// group code that is not a number, a number that does not read, a missing end) fails with
// eDwgNeedsRecovery and a message naming the line, and the database stays empty. A read its caller
// stops (DrawingStop.h) ends with eUserBreak and the database empty too.
#include "platform/arx/AcDbDatabase.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <map>
#include <set>
#include <span>
#include <unordered_map>
#include <string_view>
#include <vector>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/arx/AcDbBlockReference.h"
#include "platform/arx/AcDbBlockTableRecord.h"
#include "platform/arx/AcDbDictionary.h"
#include "platform/arx/AcDbFiler.h"
#include "platform/arx/AcDbLayout.h"
#include "platform/arx/AcDbProxyObject.h"
#include "platform/arx/AcDbSymbolTable.h"
#include "platform/arx/AcDbText.h"
#include "platform/arx/DrawingCodePage.h"
#include "platform/arx/DrawingStop.h"
#include "platform/arx/DxfBinary.h"
#include "platform/arx/DxfFile.h"
#include "platform/arx/DxfRecover.h"

using vt::arx::DatabaseAccess;
using vt::arx::DxfGroup;
using vt::arx::dxf::isBuiltin;
using vt::arx::dxf::live;
using vt::arx::dxf::mapPath;
using vt::arx::dxf::parseInt;
using vt::arx::dxf::parseReal;
using vt::arx::dxf::trimView;
using vt::arx::dxf::registerBuiltins;

namespace vt::arx::dxf {

std::string_view trimView(std::string_view s)
{
    size_t a = s.find_first_not_of(" \t");
    if (a == std::string_view::npos) return {};
    size_t b = s.find_last_not_of(" \t");
    return s.substr(a, b - a + 1);
}

bool parseInt(std::string_view s, long long& v)
{
    const std::string_view t = trimView(s);
    if (t.empty()) return false;
    // Most numbers read whole by from_chars, without a copy; the rest (a sign '+', a zero byte,
    // a number out of range) as strtoll reads them.
    if (const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v); ec == std::errc() && end == t.data() + t.size())
        return true;
    const std::string c(t);
    char* end = nullptr;
    errno = 0;
    v = std::strtoll(c.c_str(), &end, 10);
    return errno == 0 && end == c.c_str() + c.size(); // all of it, a zero byte included
}

bool parseReal(std::string_view s, double& v)
{
    const std::string_view t = trimView(s);
    if (t.empty()) return false;
    if (const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v); ec == std::errc() && end == t.data() + t.size())
        return true;
    const std::string c(t);
    char* end = nullptr;
    v = std::strtod(c.c_str(), &end);
    return end == c.c_str() + c.size();
}

} // namespace vt::arx::dxf

namespace {

// One group as it stands in the file: its code, and where its value lies in the file's text
// (the value is not copied). Every group takes two lines, so group i starts on line 2i + 1.
struct RawGroup {
    size_t at = 0;
    uint32_t length = 0;
    int code = 0;
};

// What a read that its caller stopped (DrawingStop.h) answers in place of the reason of a failure.
const char kStopped[] = "stopped";

// The line at `pos` (without its end: LF, or CR LF), `pos` moved past it.
std::string_view takeLine(std::string_view text, size_t& pos)
{
    const size_t nl = text.find('\n', pos);
    std::string_view l = text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
    pos = nl == std::string_view::npos ? text.size() : nl + 1;
    if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
    return l;
}

// The group whose code line begins at `pos` (`line` lines before it), `pos` and `line` moved
// past its value line. False at the end of the text (a blank last line ends it too), or where
// the text is damaged or the caller asked the read to stop (`askStop`: every 65,536 lines):
// `error` then names the line, or is "stopped".
bool nextGroup(std::string_view text, size_t& pos, size_t& line, RawGroup& g, std::string& error, bool askStop)
{
    if (pos >= text.size()) return false;
    std::string_view l = takeLine(text, pos);
    ++line;
    if (askStop && line % 65536 == 0 && vt::arx::DrawingStopRequested()) {
        error = kStopped;
        return false;
    }
    if (trimView(l).empty() && pos >= text.size()) return false;
    long long code;
    if (!parseInt(l, code) || code < 0 || code > 1071) {
        error = "line " + std::to_string(line) + ": a group code is expected, found \"" + std::string(l.substr(0, 40)) + "\"";
        return false;
    }
    g.code = static_cast<int>(code);
    if (pos >= text.size()) {
        error = "line " + std::to_string(line + 1) + ": the value of group code " + std::to_string(code) + " is missing";
        return false;
    }
    const size_t at = pos;
    l = takeLine(text, pos);
    ++line;
    if (askStop && line % 65536 == 0 && vt::arx::DrawingStopRequested()) {
        error = kStopped;
        return false;
    }
    if (l.size() > UINT32_MAX) {
        error = "line " + std::to_string(line) + ": the value is too long";
        return false;
    }
    g.at = at;
    g.length = static_cast<uint32_t>(l.size());
    return true;
}

// What the first pass over a drawing's text finds, before any object is read: how many groups
// it holds, the version and code page its header names ("" where it names none), how its first
// code 0 stands, and every handle a record gives itself (see Reader::reserveHandles).
struct TextScan {
    size_t groups = 0;
    size_t headerGroups = 0; // the groups of the first section's variables, when it is the header
    std::string version, codePage;
    bool codesAlone = false;
    uint64_t top = 0;
    std::vector<uint64_t> handles;
    size_t topHandleAt = SIZE_MAX; // the group of a handle that leaves none above it
    std::string topHandle;
};

bool isPointStart(int code)
{
    return (code >= 10 && code <= 18) || (code >= 110 && code <= 112) || code == 210 || (code >= 1010 && code <= 1013);
}

std::string trim(std::string_view s)
{
    return std::string(trimView(s));
}

struct Damaged {
    std::string message;
};

// The lines of a drawing's file against those a save writes for the same values in the file's
// form (LineForm: codes aligned as the file aligns them, each line's end the file's, numbers in
// the shortest digits that read back as them): a group whose lines differ keeps them
// (DxfGroup::raw), so that a save of it untouched gives them back. Every group read is kept so
// through here.
class FileLines {
public:
    FileLines(std::string_view text, vt::arx::LineForm form) : m_text(text), m_form(form) {}

    // Whether a number's text is the one a save writes for its value (AcDbDxfFiler::vtFormatDouble).
    static bool realAsSaved(std::string_view text, double v)
    {
        char buf[64];
        auto r = std::to_chars(buf, buf + sizeof buf, v);
        std::string_view s(buf, static_cast<size_t>(r.ptr - buf));
        if (s.find_first_of(".eEn") != std::string_view::npos) return text == s;
        return text.size() == s.size() + 2 && text.substr(0, s.size()) == s && text.substr(s.size()) == std::string_view(".0");
    }

    // Keeps the file's lines of groups [first, last] (`group(k)` gives each) in g.raw, from the
    // first's code to the last's value, where a save would write others: where the values are
    // not written as a save writes them (`valuesAsSaved`), or a code or a line's end is not.
    template <class Group> void keep(const Group& group, size_t first, size_t last, bool valuesAsSaved, DxfGroup& g) const
    {
        if (valuesAsSaved && inForm(group, first, last)) return;
        const size_t from = codeLine(group(first).at).start;
        g.raw = m_text.substr(from, group(last).at + group(last).length - from);
    }

private:
    // The code line of the group whose value line begins at `valueAt`.
    struct CodeLine {
        size_t start, end; // `end` before its line end
        bool crlf;
    };
    CodeLine codeLine(size_t valueAt) const
    {
        const bool crlf = valueAt >= 2 && m_text[valueAt - 2] == '\r';
        const size_t end = valueAt - 1 - (crlf ? 1 : 0);
        const size_t nl = end == 0 ? std::string_view::npos : m_text.rfind('\n', end - 1);
        return {nl == std::string_view::npos ? 0 : nl + 1, end, crlf};
    }
    // Whether a code's line is the one a save writes for it in the file's form (LineForm::code).
    bool codeAsSaved(std::string_view line, int code) const
    {
        char digits[16];
        const auto r = std::to_chars(digits, digits + sizeof digits, code);
        const size_t n = static_cast<size_t>(r.ptr - digits), pad = m_form.codesAlone || n >= 3 ? 0 : 3 - n;
        if (line.size() != pad + n) return false;
        for (size_t k = 0; k < pad; ++k)
            if (line[k] != ' ') return false;
        return line.substr(pad) == std::string_view(digits, n);
    }
    // Whether the lines of groups [first, last] stand as a save writes them in the file's form,
    // the last value line's end aside.
    template <class Group> bool inForm(const Group& group, size_t first, size_t last) const
    {
        for (size_t k = first; k <= last; ++k) {
            const size_t at = group(k).at;
            if (at < 1) return false;
            const CodeLine c = codeLine(at);
            if (c.crlf == m_form.lfOnly) return false;
            if (!codeAsSaved(m_text.substr(c.start, c.end - c.start), group(k).code)) return false;
            if (k < last) {
                const size_t end = at + group(k).length;
                if (end >= m_text.size() || (m_text[end] == '\r') == m_form.lfOnly) return false;
            }
        }
        return true;
    }

    std::string_view m_text;
    vt::arx::LineForm m_form;
};

class Reader {
public:
    // `scan`: what the first pass over the text found (scanText), its framing checked whole.
    Reader(AcDbDatabase* db, std::string_view text, const TextScan& scan, const vt::arx::DrawingText& strings,
           vt::arx::LineForm form)
        : m_db(db), m_text(text), m_scan(scan), m_count(scan.groups), m_strings(strings), m_lines(text, form)
    {
        m_zeroBytes = text.find('\0') != std::string_view::npos || text.find("^@") != std::string_view::npos;
    }

    bool run(std::string& error);

private:
    // Group i of the file (below m_count), split from the text when it is first reached: the
    // reader holds the groups from the record it reads on, not the whole file's.
    const RawGroup& grp(size_t i) const
    {
        while (i >= m_base + m_window.size()) {
            RawGroup g;
            std::string error;
            nextGroup(m_text, m_pos, m_line, g, error, false); // checked whole by scanText
            m_window.push_back(g);
        }
        return m_window[i - m_base];
    }
    // Forgets the groups before group i: nothing reads them again.
    void release(size_t i) const
    {
        while (m_base < i && !m_window.empty()) {
            m_window.pop_front();
            ++m_base;
        }
    }
    bool fail(size_t i, const std::string& what, bool valueLine = false)
    {
        size_t line = 2 * std::min(i, m_count) + 1 + (valueLine && i < m_count ? 1 : 0);
        m_error = "line " + std::to_string(line) + ": " + what;
        return false;
    }
    // Groups of one record: from after its "0 TYPE" up to the next code 0.
    std::vector<DxfGroup> record(size_t& i, size_t& firstLine, bool& ok);
    bool toGroups(size_t from, size_t to, std::vector<DxfGroup>& out, bool& ok);
    // The number of points at group i (before `to`) that a very old writer wrote coordinate by
    // coordinate (10 11 20 21 30 31: the x's first, then the y's, then the z's, if any); 0 when
    // the groups there are not so.
    size_t xsFirst(size_t i, size_t to) const;
    AcDbObject* build(const std::string& type, std::vector<DxfGroup> groups, bool entity, size_t line, bool& ok);
    // The class registered for a record's type (vtAcrxClassByDxfName; null for none), looked up
    // once a type for the whole read, not once a record.
    AcRxClass* classOf(const std::string& type)
    {
        const auto [at, added] = m_classes.try_emplace(type, nullptr);
        if (added) at->second = vtAcrxClassByDxfName(type.c_str());
        return at->second;
    }
    std::unordered_map<std::string, AcRxClass*> m_classes;
    // `first`: the header is the file's first section, the one whose version and code page the
    // strings were read in (headerEncoding).
    bool readHeader(size_t& i, bool first);
    bool readClasses(size_t& i);
    bool readTables(size_t& i);
    // A table's head (its TABLE record): the table added with its handle, header and groups.
    bool readTableHead(AcDbSymbolTable* table, std::vector<DxfGroup> gs, size_t line);
    bool readBlocks(size_t& i);
    bool readEntities(size_t& i, AcDbObjectId defaultOwner, const char* endType);
    // Gives a record read the owner that holds it; where its file named another or none, the
    // database remembers where it was placed (vtPlacedOwners).
    void placeIn(AcDbObject* obj, AcDbObjectId owner);
    // Every handle the file gives a record is kept from new objects, those of records that are
    // no objects here too (a block's BLOCK and ENDBLK, VERTEX records, a SEQEND), and those of
    // records read after objects this reader makes (the block records an R12 drawing lacks):
    // the seed goes above them all before anything is read, whatever $HANDSEED says. Where one
    // is near the top of the range, every one is registered with the database, which then
    // finds new handles among them (see AcDbDatabase::vtNewHandle). The top handle itself,
    // above which no seed can be, refuses the drawing by its line.
    bool reserveHandles();
    // Gives a record that is no object of its own an owner and a handle where it lacks them.
    void ownRecord(std::vector<DxfGroup>& groups, const AcDbObjectId& owner);
    // Takes the VERTEX records and the SEQEND that follow an old-style polyline into it.
    bool takeSequence(size_t& i, AcDbProxyEntity* owner);
    bool readObjects(size_t& i);
    // Links the tables and spaces read so far; at the end also makes what is missing.
    void finish(bool final);
    // The symbol table of a name ("BLOCK_RECORD" ...), made when the file has none.
    AcDbObjectId table(const char* name);
    // A new block record of the block table, for a block the file gives no record of.
    AcDbObjectId makeBlockRecord(const std::string& name);
    // The block record that a BLOCK record's owner group (330) names; null when it names none.
    AcDbObjectId blockRecordOwning(const std::vector<DxfGroup>& block) const;
    // Gives each layout whose block record does not exist the record that names the layout
    // (a writer that gave its block records no handles leaves its layouts naming none).
    void linkLayouts(AcDbSymbolTable& blocks);
    // The record of a symbol table by name (null when there is none), the table opened for
    // the look-up as any caller must.
    static AcDbObjectId recordNamed(AcDbObjectId table, const std::string& name);

    AcDbDatabase* m_db;
    std::string_view value(size_t i) const
    {
        const RawGroup& g = grp(i);
        return m_text.substr(g.at, g.length);
    }
    // The value of group i read as a string (see DrawingCodePage.h), whole or trimmed.
    std::string str(size_t i) const { return m_strings.value(value(i)); }
    std::string trimmedStr(size_t i) const { return m_strings.value(trimView(value(i))); }

    std::string_view m_text;
    const TextScan& m_scan;
    size_t m_count; // the groups of the file
    mutable std::deque<RawGroup> m_window; // groups m_base on
    mutable size_t m_base = 0, m_pos = 0, m_line = 0; // where the split goes on: text position, lines
    const vt::arx::DrawingText& m_strings;
    FileLines m_lines;
    // Keeps the file's lines of groups [first, last] in g.raw where a save would write others.
    void keepLines(size_t first, size_t last, bool valuesAsSaved, DxfGroup& g) const
    {
        m_lines.keep([this](size_t k) -> const RawGroup& { return grp(k); }, first, last, valuesAsSaved, g);
    }
    // Splits off the extended data (from the first 1001) and reads it into applications; a
    // number whose lines a save would write otherwise keeps them.
    std::vector<vt::arx::XApp> takeXData(std::vector<DxfGroup>& groups) const;
    std::string m_error;
    std::map<std::string, AcDbObjectId> m_tables;
    AcDbObjectId m_nod;
    std::set<std::string> m_knownClassDxf;
    std::string m_textStyleName = "Standard";
    AcDbObjectId m_lastInsert;
    std::vector<AcDbObjectId> m_inserts; // every block reference read
    std::vector<AcDbObjectId> m_records; // every table record read
    std::vector<AcDbObjectId> m_heads;   // every table head read
    // The handles of the records read that are no objects (a block's BLOCK and ENDBLK, VERTEX
    // records, SEQENDs): a save writes each of them, so no other record may give one again.
    std::set<uint64_t> m_recordHandles;
    // Fails the read by `line`: the handle `h` is given twice.
    bool handleTwice(uint64_t h, size_t line);
    // Takes the handle `h` (0: none) of a record that is no object; false (the read failed)
    // where a record read before gave it.
    bool takeRecordHandle(uint64_t h, size_t line);
    // Every object read that names others it holds: dictionaries (their entries), objects of
    // classes not known here (their owner pointers) and objects with an extension dictionary.
    std::vector<AcDbObjectId> m_holders;
    // Gives an object that one of m_holders names, and whose record named no owner the file
    // holds, that holder as its owner.
    void adoptHeldObjects();
    // Fails naming the line where a string value of the record at group `first` (its "0 TYPE")
    // holds a zero byte that `obj`, just read from it, does not write back whole: such a text is
    // refused rather than cut.
    bool keepsZeroBytes(AcDbObject* obj, size_t first, const std::string& type);
    bool m_zeroBytes = false; // whether the file holds a zero byte or "^@" at all
    AcGePoint3d m_ucsorg, m_ucsx{1, 0, 0}, m_ucsy{0, 1, 0};
};

bool Reader::toGroups(size_t from, size_t to, std::vector<DxfGroup>& out, bool& ok)
{
    for (size_t i = from; i < to; ++i) {
        const RawGroup& r = grp(i);
        DxfGroup g;
        g.code = r.code;
        int type = acdbGroupCodeToType(r.code);
        if (size_t n = xsFirst(i, to)) { // points of a very old writer: x's first, then y's, then z's
            size_t dims = i + 3 * n <= to ? 3 : 2;
            for (size_t k = 0; dims == 3 && k < n; ++k)
                if (grp(i + 2 * n + k).code != grp(i + k).code + 20) dims = 2;
            for (size_t k = 0; k < n; ++k) {
                DxfGroup p;
                p.code = grp(i + k).code;
                p.dim = static_cast<int>(dims);
                for (size_t d = 0; d < dims; ++d) {
                    const size_t at = i + d * n + k;
                    if (!parseReal(value(at), p.pt[d])) return ok = fail(at, "a number is expected for group code " + std::to_string(grp(at).code) + ", found \"" + std::string(value(at)) + "\"", true);
                }
                out.push_back(p);
            }
            i += dims * n - 1;
            continue;
        }
        if (isPointStart(r.code)) {
            const size_t first = i;
            g.dim = 1;
            if (!parseReal(value(i), g.pt[0])) return ok = fail(i, "a number is expected for group code " + std::to_string(r.code) + ", found \"" + std::string(value(i)) + "\"", true);
            bool inForm = FileLines::realAsSaved(value(i), g.pt[0]);
            if (i + 1 < to && grp(i + 1).code == r.code + 10) {
                ++i;
                if (!parseReal(value(i), g.pt[1])) return ok = fail(i, "a number is expected for group code " + std::to_string(grp(i).code) + ", found \"" + std::string(value(i)) + "\"", true);
                inForm = inForm && FileLines::realAsSaved(value(i), g.pt[1]);
                g.dim = 2;
                if (i + 1 < to && grp(i + 1).code == r.code + 20) {
                    ++i;
                    if (!parseReal(value(i), g.pt[2])) return ok = fail(i, "a number is expected for group code " + std::to_string(grp(i).code) + ", found \"" + std::string(value(i)) + "\"", true);
                    inForm = inForm && FileLines::realAsSaved(value(i), g.pt[2]);
                    g.dim = 3;
                }
            }
            keepLines(first, i, inForm, g);
            out.push_back(std::move(g));
            continue;
        }
        // Whether the value's line is the one a save writes for the value read.
        bool inForm = true;
        if (type == RTREAL || type == RT3DPOINT) {
            double d;
            if (!parseReal(value(i), d)) return ok = fail(i, "a number is expected for group code " + std::to_string(r.code) + ", found \"" + std::string(value(i)) + "\"", true);
            g.text = trim(value(i));
            // Extended data keeps the number, which a save writes in its own digits.
            inForm = g.text.size() == value(i).size() && (r.code < 1000 || FileLines::realAsSaved(g.text, d));
        } else if (type == RTSHORT || type == RTLONG || vtGroupCodeIsInt64(r.code)) {
            long long v;
            if (!parseInt(value(i), v)) return ok = fail(i, "an integer is expected for group code " + std::to_string(r.code) + ", found \"" + std::string(value(i)) + "\"", true);
            g.text = trim(value(i));
            inForm = g.text.size() == value(i).size() && (r.code < 1000 || g.text == std::to_string(v));
        } else if (type == RTENAME || r.code == 5 || r.code == 105 || (r.code >= 320 && r.code <= 329) || r.code == 1005) {
            // Handles written as text (5, 105, 320-329, 1005) are escaped like every text when
            // saved, so they are unescaped here; otherwise a stray control character in one
            // would grow a caret at every save.
            g.text = type == RTSTR ? trimmedStr(i) : trim(value(i));
            inForm = g.text == value(i);
        } else if (type == RTSTR) {
            g.text = str(i);
            // The file's lines where a save writing the value anew would write others.
            const std::string_view raw = value(i);
            const bool plain = std::all_of(raw.begin(), raw.end(), [](char c) {
                return c >= 0x20 && c < 0x7F && c != '^' && c != '\\';
            });
            inForm = (plain && m_strings.keepsAscii()) || m_strings.encode(g.text) == raw;
        } else {
            g.text = std::string(value(i));
        }
        keepLines(i, i, inForm, g);
        out.push_back(std::move(g));
    }
    return true;
}

size_t Reader::xsFirst(size_t i, size_t to) const
{
    auto x = [](int code) { return code >= 10 && code <= 18; };
    size_t n = 0;
    while (i + n < to && x(grp(i + n).code) && (n == 0 || grp(i + n).code > grp(i + n - 1).code)) ++n;
    if (n < 2 || i + 2 * n > to) return 0;
    for (size_t k = 0; k < n; ++k)
        if (grp(i + n + k).code != grp(i + k).code + 10) return 0;
    return n;
}

std::vector<DxfGroup> Reader::record(size_t& i, size_t& firstLine, bool& ok)
{
    firstLine = i;
    release(i);
    // Every record is read through here: the caller's request to stop is asked once a record.
    if (vt::arx::DrawingStopRequested()) {
        m_error = kStopped;
        ok = false;
        return {};
    }
    size_t start = i + 1;
    size_t end = start;
    while (end < m_count && grp(end).code != 0) ++end;
    std::vector<DxfGroup> out;
    out.reserve(end - start);
    ok = true;
    toGroups(start, end, out, ok);
    i = end;
    return out;
}

std::vector<vt::arx::XApp> Reader::takeXData(std::vector<DxfGroup>& groups) const
{
    std::vector<vt::arx::XApp> apps;
    size_t k = 0;
    while (k < groups.size() && groups[k].code != 1001) ++k;
    for (size_t j = k; j < groups.size(); ++j) {
        const DxfGroup& g = groups[j];
        if (g.code == 1001) {
            apps.push_back({g.text, {}});
            continue;
        }
        if (g.code < 1000 || apps.empty()) continue;
        // A point's second or third coordinate without its first (a lone 1020) is no item:
        // written, it would be a point of three groups that reads back as more.
        if (g.dim == 0 && g.code >= 1020 && g.code <= 1039) continue;
        vt::arx::XItem it;
        it.code = static_cast<short>(g.code);
        int type = acdbGroupCodeToType(g.code);
        if (g.code == 1004) {
            for (size_t p = 0; p + 1 < g.text.size(); p += 2)
                it.text += static_cast<char>(std::strtol(g.text.substr(p, 2).c_str(), nullptr, 16));
        } else if (g.dim > 0) {
            for (int d = 0; d < 3; ++d) it.pt[d] = g.pt[d];
            it.text = g.raw;
        } else if (type == RTSTR) {
            it.text = g.text;
        } else if (type == RTREAL) {
            it.real = std::strtod(g.text.c_str(), nullptr);
            it.text = g.raw;
        } else if (type == RTSHORT) {
            it.shrt = static_cast<short>(std::strtol(g.text.c_str(), nullptr, 10));
            it.text = g.raw;
        } else if (type == RTLONG) {
            it.lng = static_cast<int32_t>(std::strtoll(g.text.c_str(), nullptr, 10));
            it.text = g.raw;
        }
        apps.back().items.push_back(std::move(it));
    }
    groups.resize(k);
    return apps;
}

// The true name of a block record that a writer named as an anonymous block ("*U") while it
// is the model or paper space, as the record's extended data gives it
// (ACDBDYNAMICBLOCKTRUENAME2 "*MODEL_SPACE"); "" for any other record.
std::string trueSpaceName(const std::vector<vt::arx::XApp>& xdata)
{
    for (const vt::arx::XApp& app : xdata) {
        if (app.name != "ACDBDYNAMICBLOCKTRUENAME2") continue;
        for (const vt::arx::XItem& it : app.items) {
            if (it.code != 1000) continue;
            if (strcasecmp(it.text.c_str(), ACDB_MODEL_SPACE) == 0) return ACDB_MODEL_SPACE;
            if (strcasecmp(it.text.c_str(), ACDB_PAPER_SPACE) == 0) return ACDB_PAPER_SPACE;
            return "";
        }
    }
    return "";
}

// Sets the value of every group of the code.
void setGroups(std::vector<DxfGroup>& groups, int code, const std::string& text)
{
    for (DxfGroup& g : groups)
        if (g.code == code) g.text = text;
}


// The handle a record gives itself: its first 5 (105 of a dimension style), wherever it stands
// (a drawing of R12 may name the layer first).
uint64_t handleOf(const std::vector<DxfGroup>& groups)
{
    for (const DxfGroup& g : groups)
        if (g.code == 5 || g.code == 105) return AcDbHandle(g.text.c_str()).value();
    return 0;
}

// Gives a record that is no object of its own (a VERTEX, a SEQEND) of a drawing that left out
// its handle or owner (R12) a handle and its owner's, once, as the current format holds them.
void Reader::ownRecord(std::vector<DxfGroup>& groups, const AcDbObjectId& owner)
{
    char buf[32];
    if (!handleOf(groups)) {
        DxfGroup handle;
        handle.code = 5;
        AcDbHandle(m_db->vtNewHandle()).getIntoAsciiBuffer(buf, sizeof buf);
        handle.text = buf;
        groups.insert(groups.begin(), handle);
    }
    if (std::none_of(groups.begin(), groups.end(), [](const DxfGroup& g) { return g.code == 330; })) {
        DxfGroup ownerGroup;
        ownerGroup.code = 330;
        owner.handle().getIntoAsciiBuffer(buf, sizeof buf);
        ownerGroup.text = buf;
        groups.insert(groups.begin() + 1, ownerGroup);
    }
}

// Moves an entity's handle (group 5) to the front of its record, where the record's header
// begins: a writer that put the layer (or a marker) before it left it among the entity's own
// groups, from where a save would write it a second time after the header's.
void handleFirst(std::vector<DxfGroup>& groups)
{
    auto handle = std::find_if(groups.begin(), groups.end(), [](const DxfGroup& g) { return g.code == 5; });
    if (handle != groups.end() && handle != groups.begin()) std::rotate(groups.begin(), handle, handle + 1);
}

AcDbObject* Reader::build(const std::string& type, std::vector<DxfGroup> groups, bool entity, size_t line, bool& ok)
{
    if (entity) handleFirst(groups);
    std::vector<vt::arx::XApp> xdata = takeXData(groups);
    AcRxClass* cls = classOf(type);
    if (cls && (cls->isDerivedFrom(AcDbSymbolTable::desc()) || cls->isDerivedFrom(AcDbSymbolTableRecord::desc()))) cls = nullptr;
    if (cls && entity != cls->isDerivedFrom(AcDbEntity::desc())) cls = nullptr;
    AcDbObject* obj = cls ? AcDbObject::cast(cls->create()) : nullptr;
    if (!obj) obj = entity ? static_cast<AcDbObject*>(new AcDbProxyEntity()) : new AcDbProxyObject();
    // An object of a class not known here is of the record's type; it takes its groups as it
    // reads them.
    if (AcDbProxyEntity* p = AcDbProxyEntity::cast(obj)) p->vtSetRaw(type, {});
    else if (AcDbProxyObject* p = AcDbProxyObject::cast(obj)) p->vtSetRaw(type, {});
    uint64_t h = handleOf(groups);
    Acad::ErrorStatus es = h && m_recordHandles.count(h) ? Acad::eHandleInUse
                           : h                           ? m_db->vtAddWithHandle(obj, h)
                                                         : m_db->addAcDbObject(obj);
    if (es == Acad::eHandleInUse) {
        delete obj;
        ok = handleTwice(h, line);
        return nullptr;
    }
    if (es != Acad::eOk) {
        delete obj;
        ok = fail(line, std::string("the object cannot be added: ") + acadErrorStatusText(es));
        return nullptr;
    }
    AcDbDxfFiler filer(m_db);
    filer.groups() = std::move(groups);
    DatabaseAccess::setFilingIn(obj, true);
    obj->dxfInFields(&filer);
    DatabaseAccess::setFilingIn(obj, false);
    if (!filer.vtRefusal().empty()) {
        DatabaseAccess::closeQuietly(obj);
        ok = fail(line, type + ": " + filer.vtRefusal());
        return nullptr;
    }
    if (AcDbBlockReference::cast(obj)) m_inserts.push_back(obj->objectId());
    // An entity of a kind not modelled holds what its hard-owner groups name (an image its
    // definition's reactor), as a dictionary holds its entries.
    const AcDbProxyEntity* proxyEntity = AcDbProxyEntity::cast(obj);
    const bool holdsOwned = proxyEntity && std::any_of(proxyEntity->vtRaw().begin(), proxyEntity->vtRaw().end(),
                                                       [](const DxfGroup& g) { return g.code == 360; });
    if (AcDbDictionary::cast(obj) || AcDbProxyObject::cast(obj) || !obj->extensionDictionary().isNull() || holdsOwned)
        m_holders.push_back(obj->objectId());
    // An object of a class not known here took its record's groups from the filer as it read
    // them (AcDbProxyObject.cpp). A built-in object keeps its record's groups, to be written back
    // with the model's values merged in (DxfKept.h); a custom class files itself.
    if (!AcDbProxyObject::cast(obj) && !proxyEntity && isBuiltin(obj->isA())) {
        DatabaseAccess::kept(obj) = std::move(filer.groups());
        DatabaseAccess::setAsRead(obj);
    }
    DatabaseAccess::xdata(obj) = std::move(xdata);
    ok = keepsZeroBytes(obj, line, type);
    DatabaseAccess::closeQuietly(obj);
    return ok ? obj : nullptr;
}

bool Reader::handleTwice(uint64_t h, size_t line)
{
    char buf[32];
    AcDbHandle(h).getIntoAsciiBuffer(buf, sizeof buf);
    return fail(line, std::string("the handle ") + buf + " is used twice");
}

bool Reader::takeRecordHandle(uint64_t h, size_t line)
{
    if (!h) return true;
    const vt::arx::Stub* stub = m_db->vtStub(h, false);
    if ((stub && stub->obj) || !m_recordHandles.insert(h).second) return handleTwice(h, line);
    return true;
}

bool Reader::keepsZeroBytes(AcDbObject* obj, size_t first, const std::string& type)
{
    if (!m_zeroBytes) return true;
    std::vector<std::pair<size_t, std::string>> held; // group, text
    for (size_t k = first + 1; k < m_count && grp(k).code != 0; ++k) {
        // Extended data is kept as read, whole.
        if (grp(k).code >= 1000 || acdbGroupCodeToType(grp(k).code) != RTSTR) continue;
        std::string t = str(k);
        if (t.find('\0') != std::string::npos) held.emplace_back(k, std::move(t));
    }
    if (held.empty()) return true;
    AcDbDxfFiler f(m_db);
    DatabaseAccess::setFiling(obj, true);
    obj->dxfOutFields(&f);
    DatabaseAccess::setFiling(obj, false);
    for (const auto& [k, t] : held) {
        const int code = grp(k).code;
        const std::string& text = t; // clang before 16 lets no lambda capture a structured binding
        if (std::none_of(f.groups().begin(), f.groups().end(), [&](const DxfGroup& g) { return g.code == code && g.text == text; }))
            return fail(k, "the text of group code " + std::to_string(code) + " holds a zero byte, which a " + type + " cannot keep", true);
    }
    return true;
}

bool Reader::readHeader(size_t& i, bool first)
{
    // i at "0 SECTION 2 HEADER" + 2
    static const std::set<std::string> handled = {"$ACADVER", "$HANDSEED", "$INSBASE", "$EXTMIN",
                                                  "$EXTMAX", "$TEXTSIZE", "$TEXTSTYLE", "$DIMSCALE",
                                                  "$DIMTXT", "$LUNITS", "$LUPREC", "$OSMODE", "$TILEMODE",
                                                  "$UCSORG", "$UCSXDIR", "$UCSYDIR"};
    // A drawing of AC1015 or later keeps its header as read, to be written back so; the
    // variables the model holds are read from there, the others found there by name.
    const bool keeps = !m_db->vtFileVersion().empty();
    std::vector<DxfGroup>& kept = m_db->vtHeaderRead();
    // Held as many as the header has, not as a vector grows (up to twice that, and the former
    // block beside the new one while it grows).
    if (keeps && first) kept.reserve(kept.size() + m_scan.headerGroups);
    std::vector<DxfGroup> values;
    for (size_t count = 1; i < m_count && grp(i).code != 0; ++count) {
        if (grp(i).code != 9) return fail(i, "a header variable name (group 9) is expected");
        // A header of very many variables is still one the caller can stop.
        if (count % 4096 == 0 && vt::arx::DrawingStopRequested()) {
            m_error = kStopped;
            return false;
        }
        release(i);
        std::string name = trimmedStr(i); // written escaped, as every text
        size_t from = i + 1, to = from;
        while (to < m_count && grp(to).code != 9 && grp(to).code != 0) ++to;
        bool ok = true;
        const size_t nameAt = kept.size();
        values.clear();
        if (!toGroups(keeps ? i : from, to, keeps ? kept : values, ok)) return false;
        const std::span<const DxfGroup> gs = keeps ? std::span<const DxfGroup>(kept).subspan(nameAt + 1) : std::span<const DxfGroup>(values);
        auto real = [&](double& out) { if (!gs.empty()) out = gs[0].dim ? gs[0].pt[0] : std::strtod(gs[0].text.c_str(), nullptr); };
        auto pt = [&]() { return gs.empty() ? AcGePoint3d() : AcGePoint3d(gs[0].pt[0], gs[0].pt[1], gs[0].pt[2]); };
        auto integer = [&]() { return gs.empty() ? 0 : static_cast<int>(std::strtol(gs[0].text.c_str(), nullptr, 10)); };
        if (name == "$DWGCODEPAGE" && (!first || from == to || grp(from).code != 3)) {
            // Not the code page the strings were read in (its group is 3, in the first
            // section): a save writes them in the one they were read in, which the file names
            // elsewhere or is ANSI_1252 (a file of AC1015 or later keeps the variable as read).
        } else if (!handled.count(name) && keeps) {
            m_db->vtIndexHeader(name, nameAt);
        } else if (!handled.count(name)) {
            std::vector<std::pair<int, std::string>> raw;
            for (size_t k = from; k < to; ++k) raw.emplace_back(grp(k).code, grp(k).code < 10 || acdbGroupCodeToType(grp(k).code) == RTSTR ? str(k) : trim(value(k)));
            m_db->vtSetHeader(name, raw);
        } else if (name == "$HANDSEED" && !gs.empty()) {
            // A seed near the top of the range is left for the one above every handle the file
            // gives (reserveHandles): taken, it would send new objects among the file's handles.
            const uint64_t seed = AcDbHandle(gs[0].text.c_str()).value();
            if (seed < AcDbDatabase::vtHandlesNearTop) m_db->vtSetHandseed(seed);
        } else if (name == "$TEXTSIZE") {
            double v = 0.2;
            real(v);
            if (v > 0) m_db->setTextsize(v);
        } else if (name == "$TEXTSTYLE" && !gs.empty()) {
            m_textStyleName = gs[0].text;
        } else if (name == "$DIMSCALE") {
            double v = 1;
            real(v);
            m_db->setDimscale(v);
        } else if (name == "$DIMTXT") {
            double v = 0.18;
            real(v);
            if (v > 0) m_db->setDimtxt(v);
        } else if (name == "$LUNITS") {
            m_db->setLunits(integer());
        } else if (name == "$LUPREC") {
            m_db->setLuprec(integer());
        } else if (name == "$OSMODE") {
            m_db->setOsmode(integer());
        } else if (name == "$TILEMODE") {
            m_db->setTilemode(integer() != 0);
        } else if (name == "$INSBASE") {
            m_db->setInsbase(pt());
        } else if (name == "$UCSORG") {
            m_ucsorg = pt();
        } else if (name == "$UCSXDIR") {
            m_ucsx = pt();
        } else if (name == "$UCSYDIR") {
            m_ucsy = pt();
        }
        i = to;
    }
    return true;
}

bool Reader::readClasses(size_t& i)
{
    m_db->vtSetReadClasses();
    while (i < m_count && grp(i).code == 0 && trim(value(i)) == "CLASS") {
        size_t line;
        bool ok;
        size_t start = i;
        std::vector<DxfGroup> gs = record(i, line, ok);
        if (!ok) return false;
        std::string dxf;
        for (const DxfGroup& g : gs)
            if (g.code == 1) dxf = g.text;
        std::vector<std::pair<int, std::string>> raw;
        for (size_t k = start + 1; k < i; ++k) raw.emplace_back(grp(k).code, acdbGroupCodeToType(grp(k).code) == RTSTR ? str(k) : std::string(value(k)));
        m_db->vtProxyClasses().push_back(raw);
    }
    return true;
}

bool Reader::readTableHead(AcDbSymbolTable* table, std::vector<DxfGroup> gs, size_t line)
{
    // The group naming the table stands before the head's handle: kept apart, as read.
    auto name = std::find_if(gs.begin(), gs.end(), [](const DxfGroup& g) { return g.code == 2; });
    if (name != gs.end()) {
        table->vtSetNameGroup(*name);
        gs.erase(name);
    }
    std::vector<vt::arx::XApp> xdata = takeXData(gs);
    const uint64_t h = handleOf(gs);
    if (h && m_recordHandles.count(h)) {
        delete table;
        return handleTwice(h, line);
    }
    if ((h ? m_db->vtAddWithHandle(table, h) : m_db->addAcDbObject(table)) != Acad::eOk) {
        const std::string name = table->vtTableName();
        delete table;
        return fail(line, "the table " + name + " cannot be added");
    }
    // A head is an object as every other: its header read, its groups kept (a drawing saved in
    // the format read writes them back).
    AcDbDxfFiler filer(m_db);
    filer.groups() = std::move(gs);
    DatabaseAccess::setFilingIn(table, true);
    table->dxfInFields(&filer);
    DatabaseAccess::setFilingIn(table, false);
    if (!m_db->vtFileVersion().empty()) {
        DatabaseAccess::kept(table) = std::move(filer.groups());
        DatabaseAccess::setAsRead(table);
    }
    // Its extended data is kept whatever the version, as every object's is (a conversion too
    // writes it).
    DatabaseAccess::xdata(table) = std::move(xdata);
    if (!table->extensionDictionary().isNull()) m_holders.push_back(table->objectId());
    // A head names no owner, or 0: written as the file had it.
    if (table->ownerId().isNull()) m_db->vtPlacedOwners()[table->objectId().handle().value()] = AcDbObjectId();
    DatabaseAccess::closeQuietly(table);
    m_heads.push_back(table->objectId());
    return true;
}

bool Reader::readTables(size_t& i)
{
    while (i < m_count && grp(i).code == 0 && trim(value(i)) == "TABLE") {
        size_t line;
        bool ok;
        std::vector<DxfGroup> gs = record(i, line, ok);
        if (!ok) return false;
        std::string name;
        for (const DxfGroup& g : gs)
            if (g.code == 2) {
                name = g.text;
                break;
            }
        AcDbSymbolTable* table = nullptr;
        if (name == "BLOCK_RECORD") table = new AcDbBlockTable();
        else if (name == "LAYER") table = new AcDbLayerTable();
        else if (name == "STYLE") table = new AcDbTextStyleTable();
        else if (name == "LTYPE") table = new AcDbLinetypeTable();
        else if (name == "VIEW") table = new AcDbViewTable();
        else if (name == "UCS") table = new AcDbUCSTable();
        else if (name == "VPORT") table = new AcDbViewportTable();
        else if (name == "APPID") table = new AcDbRegAppTable();
        else if (name == "DIMSTYLE") table = new AcDbDimStyleTable();
        if (table) {
            if (!readTableHead(table, std::move(gs), line)) return false;
            m_tables[name] = table->objectId();
        }
        while (i < m_count && grp(i).code == 0 && trim(value(i)) != "ENDTAB") {
            std::string type = trimmedStr(i);
            if (type == "ENDSEC" || type == "EOF" || type == "TABLE") return fail(i, "ENDTAB is missing before " + type);
            std::vector<DxfGroup> rg = record(i, line, ok);
            if (!ok) return false;
            // A table holds records of its own kind only (a record of another table's kind in it
            // would be found by name where that kind is not expected), as unknown records are left.
            if (!table || type != name) continue;
            AcDbSymbolTableRecord* rec = nullptr;
            if (type == "BLOCK_RECORD") rec = new AcDbBlockTableRecord();
            else if (type == "LAYER") rec = new AcDbLayerTableRecord();
            else if (type == "STYLE") rec = new AcDbTextStyleTableRecord();
            else if (type == "LTYPE") rec = new AcDbLinetypeTableRecord();
            else if (type == "VIEW") rec = new AcDbViewTableRecord();
            else if (type == "UCS") rec = new AcDbUCSTableRecord();
            else if (type == "VPORT") rec = new AcDbViewportTableRecord();
            else if (type == "APPID") rec = new AcDbRegAppTableRecord();
            else if (type == "DIMSTYLE") rec = new AcDbDimStyleTableRecord();
            if (!rec) continue;
            std::vector<vt::arx::XApp> xdata = takeXData(rg);
            // A space's record named as an anonymous block is read by its true name, so that
            // the space is found and saved as that space.
            if (type == "BLOCK_RECORD") {
                const std::string space = trueSpaceName(xdata);
                if (!space.empty() && recordNamed(table->objectId(), space).isNull()) setGroups(rg, 2, space);
            }
            uint64_t h = handleOf(rg);
            if ((h && m_recordHandles.count(h)) || (h ? m_db->vtAddWithHandle(rec, h) : m_db->addAcDbObject(rec)) != Acad::eOk) {
                delete rec;
                return fail(line, "the handle of a " + type + " record is used twice");
            }
            int flags = 0;
            for (const DxfGroup& g : rg)
                if (g.code == 70) flags = static_cast<int>(std::strtol(g.text.c_str(), nullptr, 10));
            AcDbDxfFiler filer(m_db);
            filer.groups() = std::move(rg);
            DatabaseAccess::setFilingIn(rec, true);
            rec->dxfInFields(&filer);
            DatabaseAccess::setFilingIn(rec, false);
            if (!keepsZeroBytes(rec, line, type)) {
                DatabaseAccess::closeQuietly(rec);
                return false;
            }
            // Records are found by name (a block's definition joins its record that way): a
            // name given twice, the empty name too, would leave one of them unreachable. A text
            // style of a shape file (flag 1) without a name is the exception: a drawing holds
            // one for each shape file its line types load, told apart by the file (group 3),
            // and the line types name it by handle.
            const bool shapeFile = type == "STYLE" && (flags & 1) && rec->vtName().empty();
            if (!shapeFile && !recordNamed(table->objectId(), rec->vtName()).isNull()) {
                DatabaseAccess::closeQuietly(rec);
                return fail(line, "the " + type + " name \"" + rec->vtName() + "\" is given twice");
            }
            placeIn(rec, table->objectId());
            m_records.push_back(rec->objectId());
            if (!rec->extensionDictionary().isNull()) m_holders.push_back(rec->objectId());
            DatabaseAccess::xdata(rec) = std::move(xdata);
            DatabaseAccess::closeQuietly(rec);
            table->vtAdopt(rec->objectId());
        }
        if (i >= m_count) return fail(i, "ENDTAB is missing");
        ++i; // ENDTAB
        while (i < m_count && grp(i).code != 0) ++i;
    }
    return true;
}

void Reader::placeIn(AcDbObject* obj, AcDbObjectId owner)
{
    if (obj->ownerId() != owner) m_db->vtPlacedOwners()[obj->objectId().handle().value()] = owner;
    DatabaseAccess::setOwner(obj, owner);
}

bool Reader::readEntities(size_t& i, AcDbObjectId defaultOwner, const char* endType)
{
    // An ATTRIB or SEQEND belongs to the INSERT just before it in the same block or section,
    // and only to one that says attributes follow (66 = 1), as a save writes them: otherwise
    // an ATTRIB standing alone would be taken by whichever INSERT a save happens to write
    // before it (the last one of a block before, or of an ENTITIES section before).
    m_lastInsert.setNull();
    while (i < m_count && grp(i).code == 0) {
        std::string type = trimmedStr(i);
        if (type == endType || type == "ENDSEC") return true;
        if (type == "EOF" || type == "SECTION") return fail(i, std::string(endType) + " is missing before " + type);
        size_t line;
        bool ok;
        std::vector<DxfGroup> gs = record(i, line, ok);
        if (!ok) return false;
        // A line in space of the oldest drawings is a line.
        if (type == "3DLINE") type = "LINE";
        if (type == "SEQEND") {
            if (m_lastInsert.isValid())
                if (AcDbBlockReference* br = AcDbBlockReference::cast(m_lastInsert.stub()->obj)) {
                    ownRecord(gs, m_lastInsert);
                    if (!takeRecordHandle(handleOf(gs), line)) return false;
                    br->vtSeqendHandle = handleOf(gs);
                    br->vtSeqendGroups = std::move(gs);
                }
            m_lastInsert.setNull();
            continue;
        }
        bool attributesFollow = false, inPaper = false;
        for (const DxfGroup& g : gs) {
            if (g.code == 66) attributesFollow = std::strtol(g.text.c_str(), nullptr, 10) == 1;
            else if (g.code == 67) inPaper = std::strtol(g.text.c_str(), nullptr, 10) == 1;
        }
        AcDbObject* obj = build(type, std::move(gs), true, line, ok);
        if (!ok) return false;
        if (!obj) continue;
        if (AcDbProxyEntity* p = AcDbProxyEntity::cast(obj); p && type == "POLYLINE" && !takeSequence(i, p)) return false;
        AcDbEntity* ent = AcDbEntity::cast(obj);
        if (AcDbAttribute::cast(obj) && m_lastInsert.isValid()) {
            DatabaseAccess::setOwner(obj, m_lastInsert);
            AcDbBlockReference::cast(m_lastInsert.stub()->obj)->vtAdoptAttribute(obj->objectId());
            continue;
        }
        AcDbObjectId owner = obj->ownerId();
        AcDbBlockTableRecord* btr = owner.isValid() ? AcDbBlockTableRecord::cast(owner.stub()->obj) : nullptr;
        if (!btr) {
            owner = defaultOwner;
            // Entities of paper space in the ENTITIES section carry group 67 = 1 (the only
            // sign of it in a file that names no owners).
            if (ent && inPaper && !defaultOwner.isNull() && defaultOwner == m_db->modelSpaceId()) owner = m_db->paperSpaceId();
            btr = owner.isValid() ? AcDbBlockTableRecord::cast(owner.stub()->obj) : nullptr;
            placeIn(obj, owner);
        }
        if (btr) btr->vtAdoptEntity(obj->objectId());
        m_lastInsert = AcDbBlockReference::cast(obj) && attributesFollow ? obj->objectId() : AcDbObjectId::kNull;
    }
    return true;
}

bool Reader::takeSequence(size_t& i, AcDbProxyEntity* owner)
{
    std::vector<DxfGroup> seq;
    bool ended = false;
    while (!ended && i < m_count && grp(i).code == 0) {
        std::string type = trimmedStr(i);
        if (type != "VERTEX" && type != "SEQEND") break;
        ended = type == "SEQEND";
        size_t line;
        bool ok;
        std::vector<DxfGroup> rg = record(i, line, ok);
        if (!ok) return false;
        // Handles the sequence holds are never given to new objects.
        if (uint64_t h = handleOf(rg)) m_db->vtSetHandseed(h + 1);
        ownRecord(rg, owner->objectId());
        if (!takeRecordHandle(handleOf(rg), line)) return false;
        DxfGroup head;
        head.text = type;
        seq.push_back(std::move(head));
        for (DxfGroup& g : rg) seq.push_back(std::move(g));
    }
    if (!ended) { // a file that left it out: the sequence is ended as every reader expects
        char buf[32];
        AcDbHandle(m_db->vtNewHandle()).getIntoAsciiBuffer(buf, sizeof buf);
        AcDbHandle own;
        owner->getAcDbHandle(own);
        char ownBuf[32];
        own.getIntoAsciiBuffer(ownBuf, sizeof ownBuf);
        for (auto [code, text] : {std::pair<int, std::string>{0, "SEQEND"}, {5, buf}, {330, ownBuf}, {100, "AcDbEntity"}, {8, owner->layer()}}) {
            DxfGroup g;
            g.code = code;
            g.text = text;
            seq.push_back(std::move(g));
        }
    }
    owner->vtSetSequence(std::move(seq));
    return true;
}

bool Reader::readBlocks(size_t& i)
{
    while (i < m_count && grp(i).code == 0 && trim(value(i)) == "BLOCK") {
        size_t line;
        bool ok;
        std::vector<DxfGroup> gs = record(i, line, ok);
        if (!ok) return false;
        std::string name, path;
        AcGePoint3d origin;
        int flags = 0;
        for (const DxfGroup& g : gs) {
            if (g.code == 2) name = g.text;
            else if (g.code == 1) path = g.text;
            else if (g.code == 70) flags = static_cast<int>(std::strtol(g.text.c_str(), nullptr, 10));
            else if (g.code == 10) origin = AcGePoint3d(g.pt[0], g.pt[1], g.pt[2]);
        }
        // The block's name and path are held as C strings: one with a zero byte is refused.
        for (size_t k = line + 1; k < i; ++k)
            if ((grp(k).code == 1 || grp(k).code == 2) && str(k).find('\0') != std::string::npos)
                return fail(k, "the text of group code " + std::to_string(grp(k).code) + " holds a zero byte, which a BLOCK cannot keep", true);
        // Drawings of R12 have no block records and name the spaces' blocks $MODEL_SPACE and
        // $PAPER_SPACE: each block gets a record made for it, so that its entities are kept
        // and the references to it find it. A block of a record of its own name is that
        // record's, whatever its name (a later drawing may name a block $Model_Space).
        AcDbObjectId btrId;
        if (m_tables.count("BLOCK_RECORD")) btrId = recordNamed(m_tables["BLOCK_RECORD"], name);
        if (btrId.isNull()) {
            if (strcasecmp(name.c_str(), "$Model_Space") == 0) name = ACDB_MODEL_SPACE;
            else if (strcasecmp(name.c_str(), "$Paper_Space") == 0) name = ACDB_PAPER_SPACE;
            if (m_tables.count("BLOCK_RECORD")) btrId = recordNamed(m_tables["BLOCK_RECORD"], name);
        }
        // A block whose record was read by another name (a space's record named as an
        // anonymous block) is found by the record its owner group names, and takes its name.
        if (btrId.isNull() && (btrId = blockRecordOwning(gs)).isValid()) {
            name = AcDbBlockTableRecord::cast(btrId.stub()->obj)->vtName();
            setGroups(gs, 2, name);
            setGroups(gs, 3, name);
        }
        if (btrId.isNull() && !name.empty()) btrId = makeBlockRecord(name);
        AcDbBlockTableRecord* btr = btrId.isValid() ? AcDbBlockTableRecord::cast(btrId.stub()->obj) : nullptr;
        if (!takeRecordHandle(handleOf(gs), line)) return false;
        if (btr) {
            btr->vtBeginHandle = handleOf(gs);
            btr->vtBeginGroups = gs;
            DatabaseAccess::setFilingIn(btr, true);
            btr->setOrigin(origin);
            if (!path.empty()) btr->setPathName(path.c_str());
            btr->vtSetFlags(flags);
            DatabaseAccess::setFilingIn(btr, false);
        }
        if (!readEntities(i, btrId, "ENDBLK")) return false;
        if (i >= m_count || trim(value(i)) != "ENDBLK") return fail(i, "ENDBLK is missing for block " + name);
        std::vector<DxfGroup> eg = record(i, line, ok);
        if (!ok) return false;
        if (!takeRecordHandle(handleOf(eg), line)) return false;
        if (btr) {
            btr->vtEndHandle = handleOf(eg);
            btr->vtEndGroups = std::move(eg);
        }
    }
    return true;
}

bool Reader::readObjects(size_t& i)
{
    bool first = true;
    while (i < m_count && grp(i).code == 0) {
        std::string type = trimmedStr(i);
        if (type == "ENDSEC") return true;
        if (type == "EOF" || type == "SECTION") return fail(i, "ENDSEC is missing before " + type);
        size_t line;
        bool ok;
        std::vector<DxfGroup> gs = record(i, line, ok);
        if (!ok) return false;
        AcDbObject* obj = build(type, std::move(gs), false, line, ok);
        if (!ok) return false;
        if (obj) m_db->vtObjectOrder().push_back(obj->objectId()); // a save writes them in this order
        if (first && AcDbDictionary::cast(obj)) m_nod = obj->objectId();
        first = false;
    }
    return true;
}

AcDbObjectId Reader::recordNamed(AcDbObjectId table, const std::string& name)
{
    AcDbObjectId id;
    AcDbSymbolTable* t = nullptr;
    if (acdbOpenObject(t, table, AcDb::kForRead) == Acad::eOk) {
        t->getAt(name.c_str(), id);
        t->close();
    }
    return id;
}

void Reader::adoptHeldObjects()
{
    auto adopt = [&](const AcDbObjectId& holder, const AcDbObjectId& held) {
        AcDbObject* o = held.isValid() ? held.stub()->obj : nullptr;
        if (!o || held == holder || held == m_nod || live(o->ownerId())) return;
        // Entities, tables and their records are placed by their blocks and tables.
        if (AcDbEntity::cast(o) || AcDbSymbolTable::cast(o) || AcDbSymbolTableRecord::cast(o)) return;
        // An object never becomes the owner of its own owner (two dictionaries that name each
        // other and nothing else names): the one that would close the ring stays with the root
        // dictionary, and the ring is kept with it.
        std::set<const AcDbObject*> up;
        for (AcDbObjectId at = holder; live(at) && up.insert(at.stub()->obj).second; at = at.stub()->obj->ownerId())
            if (at == held) {
                if (live(m_nod)) DatabaseAccess::setOwner(o, m_nod);
                return;
            }
        DatabaseAccess::setOwner(o, holder);
        // Its owner group is written as the file had it (none, 0, or an object that is no
        // more) while it stays with the object that holds it.
        m_db->vtPlacedOwners()[held.handle().value()] = holder;
    };
    for (const AcDbObjectId& id : m_holders) {
        AcDbObject* holder = id.stub()->obj;
        adopt(id, holder->extensionDictionary());
        if (AcDbDictionary* dict = AcDbDictionary::cast(holder)) {
            DatabaseAccess::setFiling(dict, true); // read-enabled for its iterator, nothing told
            AcDbDictionaryIterator* it = dict->newIterator();
            DatabaseAccess::setFiling(dict, false);
            for (; !it->done(); it->next()) adopt(id, it->objectId());
            delete it;
        }
        // An object of a class not known here (a dictionary with a default) holds the objects
        // its owner pointers (350, 360) name.
        if (AcDbProxyObject* proxy = AcDbProxyObject::cast(holder))
            for (const DxfGroup& g : proxy->vtRaw()) {
                AcDbObjectId held;
                if ((g.code == 350 || g.code == 360) && m_db->getAcDbObjectId(held, false, AcDbHandle(g.text.c_str())) == Acad::eOk)
                    adopt(id, held);
            }
        // So does an entity of a kind not modelled, through its hard-owner groups (an image whose
        // reactor names no owner).
        if (AcDbProxyEntity* proxy = AcDbProxyEntity::cast(holder))
            for (size_t i = vt::arx::ReadObjectHeader(proxy->vtRaw()).end; i < proxy->vtRaw().size(); ++i) {
                const DxfGroup& g = proxy->vtRaw()[i];
                AcDbObjectId held;
                if (g.code == 360 && m_db->getAcDbObjectId(held, false, AcDbHandle(g.text.c_str())) == Acad::eOk) adopt(id, held);
            }
    }
}

AcDbObjectId Reader::table(const char* name)
{
    auto it = m_tables.find(name);
    if (it != m_tables.end()) return it->second;
    AcDbSymbolTable* t = nullptr;
    std::string n = name;
    if (n == "BLOCK_RECORD") t = new AcDbBlockTable();
    else if (n == "LAYER") t = new AcDbLayerTable();
    else if (n == "STYLE") t = new AcDbTextStyleTable();
    else if (n == "LTYPE") t = new AcDbLinetypeTable();
    else if (n == "VIEW") t = new AcDbViewTable();
    else if (n == "UCS") t = new AcDbUCSTable();
    else if (n == "VPORT") t = new AcDbViewportTable();
    else if (n == "APPID") t = new AcDbRegAppTable();
    else t = new AcDbDimStyleTable();
    m_db->addAcDbObject(t);
    DatabaseAccess::closeQuietly(t);
    return m_tables[name] = t->objectId();
}

AcDbObjectId Reader::makeBlockRecord(const std::string& name)
{
    AcDbObjectId bt = table("BLOCK_RECORD");
    AcDbBlockTableRecord* r = new AcDbBlockTableRecord();
    DatabaseAccess::setFilingIn(r, true);
    r->setName(name.c_str());
    DatabaseAccess::setFilingIn(r, false);
    m_db->addAcDbObject(r);
    DatabaseAccess::setOwner(r, bt);
    DatabaseAccess::closeQuietly(r);
    AcDbSymbolTable::cast(bt.stub()->obj)->vtAdopt(r->objectId());
    return r->objectId();
}

AcDbObjectId Reader::blockRecordOwning(const std::vector<DxfGroup>& block) const
{
    for (const DxfGroup& g : block) {
        if (g.code != 330) continue;
        AcDbObjectId id;
        if (m_db->getAcDbObjectId(id, false, AcDbHandle(g.text.c_str())) != Acad::eOk || !live(id)) return {};
        return AcDbBlockTableRecord::cast(id.stub()->obj) ? id : AcDbObjectId();
    }
    return {};
}

void Reader::linkLayouts(AcDbSymbolTable& blocks)
{
    for (const AcDbObjectId& rid : blocks.vtRecords()) {
        AcDbBlockTableRecord* b = live(rid) ? AcDbBlockTableRecord::cast(rid.stub()->obj) : nullptr;
        const AcDbObjectId lid = b ? b->getLayoutId() : AcDbObjectId();
        AcDbLayout* layout = live(lid) ? AcDbLayout::cast(lid.stub()->obj) : nullptr;
        if (!layout) continue;
        const AcDbObjectId named = layout->getBlockTableRecordId();
        if (live(named) && AcDbBlockTableRecord::cast(named.stub()->obj)) continue;
        DatabaseAccess::setCopied(layout); // what it read stays the base: the record is new
        layout->vtSetBlock(rid);
    }
}

void Reader::finish(bool final)
{
    const bool noObjects = m_nod.isNull() && final; // a drawing of R12
    if (noObjects) {
        AcDbDictionary* d = new AcDbDictionary();
        m_db->addAcDbObject(d);
        DatabaseAccess::closeQuietly(d);
        m_nod = d->objectId();
    }
    m_db->vtSetTableIds(table("BLOCK_RECORD"), table("LAYER"), table("STYLE"), table("LTYPE"), table("VIEW"),
                        table("UCS"), table("VPORT"), table("APPID"), table("DIMSTYLE"), m_nod);
    AcDbSymbolTable* bt = AcDbSymbolTable::cast(m_db->blockTableId().stub()->obj);
    AcDbObjectId ms, ps;
    auto space = [&](const char* name) {
        AcDbObjectId id = recordNamed(bt->objectId(), name);
        return id.isNull() ? makeBlockRecord(name) : id;
    };
    ms = space(ACDB_MODEL_SPACE);
    ps = space(ACDB_PAPER_SPACE);
    m_db->vtSetSpaces(ms, ps);
    AcDbObjectId style = vt::arx::TextStyleByName(m_db, m_textStyleName);
    if (style.isNull()) style = vt::arx::TextStyleByName(m_db, "Standard");
    m_db->setTextstyle(style);
    AcGeVector3d x(m_ucsx.x, m_ucsx.y, m_ucsx.z), y(m_ucsy.x, m_ucsy.y, m_ucsy.z);
    if (m_db->setUcs(m_ucsorg, x, y) != Acad::eOk) m_db->setUcs(m_ucsorg, AcGeVector3d::kXAxis, AcGeVector3d::kYAxis);
    // Saved in the current format, the drawing holds what a drawing of that format holds.
    if (noObjects) m_db->vtAddStandardObjects();
}

bool Reader::reserveHandles()
{
    if (m_scan.topHandleAt != SIZE_MAX)
        return fail(m_scan.topHandleAt, "the handle " + m_scan.topHandle + " leaves no handle above it for new objects", true);
    m_db->vtSetHandseed(m_scan.top + 1);
    if (m_scan.top >= AcDbDatabase::vtHandlesNearTop)
        for (uint64_t h : m_scan.handles) m_db->vtStub(h, true);
    return true;
}

bool Reader::run(std::string& error)
{
    if (!reserveHandles()) {
        error = m_error;
        return false;
    }
    size_t i = 0;
    bool sawEof = false;
    std::string lastSection;
    while (i < m_count) {
        if (grp(i).code == 999) {
            // A comment before the first section is kept, to be written back there; one after
            // a section, to be written after it.
            bool ok = true;
            if (lastSection.empty() && !m_db->vtFileVersion().empty() && !toGroups(i, i + 1, m_db->vtComments(), ok)) break;
            if (!lastSection.empty() && !toGroups(i, i + 1, m_db->vtSectionComments()["/" + lastSection], ok)) break;
            ++i;
            continue;
        }
        if (grp(i).code != 0) {
            fail(i, "group code 0 is expected, found " + std::to_string(grp(i).code));
            break;
        }
        std::string v = trim(value(i));
        if (v == "EOF") {
            sawEof = true;
            break;
        }
        if (v != "SECTION") {
            fail(i, "SECTION is expected, found \"" + v + "\"");
            break;
        }
        // Comments may stand wherever a group may: those before a section's name are written
        // after it, those after it before the section's first record, where a reader of the
        // section's records does not look for them.
        size_t comments = i + 1;
        while (comments < m_count && grp(comments).code == 999) ++comments;
        if (comments >= m_count || grp(comments).code != 2) {
            fail(comments, "a section name (group 2) is expected");
            break;
        }
        std::string name = trim(value(comments));
        bool ok = true;
        const bool known = name == "HEADER" || name == "CLASSES" || name == "TABLES" || name == "BLOCKS" ||
                           name == "ENTITIES" || name == "OBJECTS";
        if (known || comments > i + 1) {
            std::vector<DxfGroup>& start = m_db->vtSectionComments()[name];
            if (!toGroups(i + 1, comments, start, ok)) break;
            i = comments + 1;
            while (known && i < m_count && grp(i).code == 999)
                if (!toGroups(i, i + 1, start, ok)) break;
                else ++i;
            if (!ok) break;
        } else {
            i = comments + 1;
        }
        if (name == "HEADER") ok = readHeader(i, lastSection.empty());
        else if (name == "CLASSES") ok = readClasses(i);
        else if (name == "TABLES") ok = readTables(i);
        else if (name == "BLOCKS") ok = readBlocks(i);
        else if (name == "ENTITIES") {
            finish(false); // spaces and tables are known by now
            ok = readEntities(i, m_db->modelSpaceId(), "ENDSEC");
        } else if (name == "OBJECTS") ok = readObjects(i);
        else { // kept as read, to be written back after the section before it
            AcDbDatabase::KeptSection kept;
            kept.after = lastSection;
            for (size_t k = i - 1; k < m_count && !(grp(k).code == 0 && trim(value(k)) == "ENDSEC"); ++k)
                kept.groups.emplace_back(grp(k).code, acdbGroupCodeToType(grp(k).code) == RTSTR ? str(k) : std::string(value(k)));
            while (i < m_count && !(grp(i).code == 0 && trim(value(i)) == "ENDSEC")) ++i;
            m_db->vtKeptSections().push_back(std::move(kept));
        }
        lastSection = name;
        if (!ok) break;
        if (i >= m_count || grp(i).code != 0 || trim(value(i)) != "ENDSEC") {
            fail(i, "ENDSEC is missing for section " + name);
            break;
        }
        ++i;
    }
    if (m_error.empty() && !sawEof) fail(m_count, "EOF is missing");
    if (!m_error.empty()) {
        error = m_error;
        return false;
    }
    finish(true);
    // A record without its owner group (other writers leave it out) is still held by the
    // dictionary whose entry names it, or by the object whose extension dictionary it is: the
    // drawing's id and every named value are such entries, and a save writes only what an owner
    // holds.
    adoptHeldObjects();
    for (const AcDbObjectId& id : m_db->vtObjectOrder())
        if (id.isValid() && id.stub()->obj && id.stub()->obj->ownerId().isNull()) {
            m_db->vtOwnerlessRead().push_back(id);
            // Its owner group is written as the file had it (none, or 0) while it has none.
            m_db->vtPlacedOwners()[id.handle().value()] = AcDbObjectId();
        }
    // What each table record writes, now that its block and layout are known, is what it
    // wrote when it was read.
    for (const AcDbObjectId& id : m_records)
        if (AcDbSymbolTableRecord* rec = AcDbSymbolTableRecord::cast(id.stub()->obj)) rec->vtRememberRead();
    for (const AcDbObjectId& id : m_heads)
        if (AcDbSymbolTable* head = AcDbSymbolTable::cast(id.stub()->obj)) head->vtRememberRead();
    // References read before the block table was set up (those inside block definitions)
    // find their blocks now that every block is known.
    AcDbSymbolTable* blocks = nullptr;
    if (acdbOpenObject(blocks, m_db->blockTableId(), AcDb::kForRead) == Acad::eOk) {
        for (const AcDbObjectId& id : m_inserts)
            if (AcDbBlockReference* br = AcDbBlockReference::cast(id.stub()->obj)) br->vtResolveBlock(*blocks);
        linkLayouts(*blocks);
        // An external reference's entities are its drawing's: a save never writes them, so the
        // ones a file holds are not kept (the drawing read back, and the extents of every
        // reference to the block, would differ from the drawing read now).
        for (const AcDbObjectId& rid : blocks->vtRecords()) {
            AcDbBlockTableRecord* b = rid.isValid() ? AcDbBlockTableRecord::cast(rid.stub()->obj) : nullptr;
            if (!b || !b->isFromExternalReference()) continue;
            for (const AcDbObjectId& eid : b->vtReleaseEntities())
                if (eid.isValid() && eid.stub()->obj) DatabaseAccess::clearOwner(eid.stub()->obj);
        }
        blocks->close();
    }
    return true;
}

// Checks the whole text's framing (lines: CR LF or LF; a lone CR at the end of a line is
// dropped) and gathers what TextScan holds, asking the stop every 65,536 lines. Answers "" or
// what is wrong, naming the line. No group is kept: the reader splits them again as it reaches
// them.
std::string scanText(std::string_view text, TextScan& out)
{
    size_t pos = 0, line = 0;
    std::string error;
    RawGroup g;
    enum { kStart, kSection, kHeader, kAfter } header = kStart; // where the header's variables are
    std::string variable; // the header variable the group before named
    bool head = false;    // in a record, before its handle
    bool codeZeroSeen = false;
    for (size_t i = 0;; ++i) {
        size_t codeStart = pos;
        if (!nextGroup(text, pos, line, g, error, true)) break;
        ++out.groups;
        const std::string_view v = text.substr(g.at, g.length);
        if (g.code == 0 && !codeZeroSeen) {
            codeZeroSeen = true;
            out.codesAlone = text.substr(codeStart, 1) == std::string_view("0");
        }
        // The version and code page: the first section (after the comments that may open the
        // file) is the header, whose variables end at its first code 0.
        if (header == kStart && g.code != 999) header = g.code == 0 && trimView(v) == std::string_view("SECTION") ? kSection : kAfter;
        else if (header == kSection) header = g.code == 2 && trimView(v) == std::string_view("HEADER") ? kHeader : kAfter;
        else if (header == kHeader) {
            ++out.headerGroups;
            if (g.code == 0) header = kAfter;
            else if (g.code == 1 && variable == "$ACADVER") out.version = std::string(trimView(v));
            else if (g.code == 3 && variable == "$DWGCODEPAGE") out.codePage = std::string(trimView(v));
            variable = g.code == 9 ? std::string(trimView(v)) : std::string();
        }
        // Every handle a record gives itself: its first 5 or 105 after its code 0.
        if (g.code == 0 || g.code == 9) { // a record begins; a header variable is none
            head = g.code == 0;
            continue;
        }
        if (!head || (g.code != 5 && g.code != 105)) continue;
        head = false;
        const std::string_view hv = trimView(v);
        uint64_t h = 0;
        auto [end, ec] = std::from_chars(hv.data(), hv.data() + hv.size(), h, 16);
        if (ec != std::errc() || end != hv.data() + hv.size() || h == 0) continue; // no handle: the record gets a new one
        if (h == UINT64_MAX && out.topHandleAt == SIZE_MAX) {
            out.topHandleAt = i;
            out.topHandle = std::string(hv);
        }
        out.handles.push_back(h);
        out.top = std::max(out.top, h);
    }
    return error;
}

} // namespace

Acad::ErrorStatus AcDbDatabase::readDwgFile(const ACHAR* fileName, int, bool, const ACHAR*)
{
    const vt::arx::DrawingWork work(this); // whose stop the read asks (DrawingStop.h)
    registerBuiltins();
    m_lastFileError.clear();
    m_lastFileNote.clear();
    std::string posix = mapPath(fileName);
    std::string shown = fileName ? fileName : "";
    if (posix.empty()) {
        m_lastFileError = "the path names no folder of this machine";
        return Acad::eFileNotFound;
    }
    // The file is read once into one text; the groups point into it.
    std::string data;
    {
        int fd = ::open(posix.c_str(), O_RDONLY | O_CLOEXEC);
        struct stat st;
        if (fd < 0 || ::fstat(fd, &st) != 0) {
            int e = errno;
            if (fd >= 0) ::close(fd);
            m_lastFileError = std::strerror(e);
            return e == ENOENT ? Acad::eFileNotFound : Acad::eFileAccessErr;
        }
        data.resize(static_cast<size_t>(st.st_size));
        size_t got = 0;
        while (got < data.size()) {
            ssize_t n = ::read(fd, data.data() + got, data.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += static_cast<size_t>(n);
        }
        int e = errno;
        ::close(fd);
        if (got < data.size()) {
            m_lastFileError = std::strerror(got == 0 && e ? e : EIO);
            return Acad::eFileAccessErr;
        }
    }
    if (data.compare(0, 4, "AC10") == 0 || data.compare(0, 4, "AC1.") == 0 || data.compare(0, 2, "MC") == 0) {
        m_lastFileError = "the file is a binary DWG drawing; only DXF drawings can be read";
        return Acad::eDwgNotSupported;
    }
    // A binary DXF file becomes the same groups as ASCII DXF text, which is all that is read
    // from here on (DxfBinary.h).
    const bool binary = vt::arx::dxf::IsBinaryDxf(data);
    if (binary) {
        std::string text, why;
        if (!vt::arx::dxf::BinaryDxfToText(data, text, why)) {
            m_lastFileError = why;
            return Acad::eDwgNeedsRecovery;
        }
        data.swap(text);
    }
    // A damaged drawing is repaired where it can be, each repair told (DxfRecover.h).
    const size_t bom = data.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    const std::vector<std::string> repairs = vt::arx::dxf::RecoverText(data, bom);
    std::string_view text(data);
    text.remove_prefix(bom);
    // A first pass checks the file's framing and finds its version, code page and handles; the
    // reader then splits the groups again as it reads them, holding a record's at a time.
    TextScan scan;
    std::string error = scanText(text, scan);
    // Each string value is read on its own after the split, in the code page of an older
    // drawing (see DrawingCodePage.h).
    vt::arx::DrawingText strings;
    if (error.empty()) {
        if (!strings.open(text, scan.version, scan.codePage, error)) {
            m_lastFileError = error;
            return Acad::eDwgNotSupported;
        }
    }
    clearAll();
    // The ids of the former tables and spaces point at objects just deleted.
    vtSetTableIds({}, {}, {}, {}, {}, {}, {}, {}, {}, {});
    m_modelSpace.setNull();
    m_paperSpace.setNull();
    m_extraHeader.clear();
    m_headerAt.clear();
    m_proxyClasses.clear();
    m_keptSections.clear();
    m_fileVersion.clear();
    m_convertedFrom.clear();
    m_readsUtf8 = true;
    m_readBinary = false;
    m_namedNoVersion = false;
    m_readClasses = false;
    m_lastLineOpen = false;
    m_handseed = 1;
    m_headerRead.clear();
    m_headerBase.clear();
    m_objectOrder.clear();
    m_ownerlessRead.clear();
    m_placedOwners.clear();
    m_comments.clear();
    m_sectionComments.clear();
    m_lineForm = vt::arx::LineForm();
    if (error.empty()) {
        // The form of the file's lines: the end of its first line, and how its first code 0
        // stands (after the comments that may open it).
        const size_t nl = text.find('\n');
        m_lineForm.lfOnly = nl != std::string_view::npos && (nl == 0 || text[nl - 1] != '\r');
        m_lineForm.codesAlone = scan.codesAlone;
    }
    if (error.empty()) {
        // A drawing of AC1015 (R2000) or later is saved in its format, and its strings in the
        // form they were read in; an older one (R12) is converted to the current format.
        const std::string& version = scan.version;
        if (version.size() == 6 && version.compare(0, 2, "AC") == 0 && version >= "AC1015") m_fileVersion = version;
        else if (!version.empty()) m_convertedFrom = version;
        m_namedNoVersion = version.empty();
        m_readsUtf8 = strings.readsUtf8();
    }
    if (error.empty()) {
        Reader r(this, text, scan, strings, m_lineForm);
        if (!r.run(error)) error = error.empty() ? "damaged drawing" : error;
        else error.clear();
    }
    // The extents of what was read, whatever the file's header said: work on every entity (a
    // curve through many points among them), which the caller may stop as the rest of the read.
    if (error.empty() && updateExt() == Acad::eUserBreak) error = kStopped;
    if (!error.empty()) {
        clearAll();
        m_handseed = 1;
        vtSetTableIds({}, {}, {}, {}, {}, {}, {}, {}, {}, {});
        m_modelSpace.setNull();
        m_paperSpace.setNull();
        m_keptSections.clear();
        m_fileVersion.clear();
        m_convertedFrom.clear();
        m_namedNoVersion = false;
        m_readsUtf8 = true;
        m_extraHeader.clear();
        m_headerAt.clear();
        m_headerRead.clear();
        m_objectOrder.clear();
        m_ownerlessRead.clear();
        m_placedOwners.clear();
        m_comments.clear();
        m_sectionComments.clear();
        m_lineForm = vt::arx::LineForm();
        m_lastFileError = error;
        return error == kStopped ? Acad::eUserBreak : Acad::eDwgNeedsRecovery;
    }
    m_lastFileNote = strings.note();
    if (!repairs.empty()) {
        std::string told = "The drawing was damaged and is repaired (a save writes it so):";
        for (const std::string& r : repairs) told += "\n  " + r;
        m_lastFileNote = m_lastFileNote.empty() ? told : m_lastFileNote + "\n" + told;
    }
    m_readBinary = binary;
    // The last line as the file ended it: without a line end where it had none.
    m_lastLineOpen = !text.empty() && text.back() != '\n';
    m_fileName = shown;
    m_originalFileName = shown;
    m_seedAtRead = m_handseed;
    if (!m_headerRead.empty()) m_headerBase = vtHeaderVariables(vtSavedVersion(), vtCodePageName(), false);
    return Acad::eOk;
}
