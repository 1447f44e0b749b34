// DxfFile.h: what reading and saving drawings as ASCII DXF (in files named ".dwg") share.
//
// A drawing is read in DxfRead.cpp; a save writes its sections in DxfWrite.cpp, and each record
// in DxfMerge.cpp, from the groups its object kept at the read merged with the model's (see
// DxfKept.h). The declarations here are internal to those files.
#pragma once

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "platform/arx/AcDbFiler.h"
#include "platform/arx/AcDbObject.h"
#include "platform/arx/DrawingCodePage.h"

class AcDbDatabase;
class AcRxClass;

namespace vt::arx::dxf {

// Makes sure the built-in classes are registered (by naming their descriptions).
void registerBuiltins();
bool isBuiltin(const AcRxClass* c);
// The POSIX path of a Windows or POSIX path; "" where it names no folder of this machine.
std::string mapPath(const char* path);
inline bool live(const AcDbObjectId& id) { return id.isValid() && !id.isErased(); }

// A value's text without the blanks and tabs around it, and a number read whole from it (false
// where the text is none), as the reader takes a group's value.
std::string_view trimView(std::string_view s);
bool parseInt(std::string_view s, long long& v);
bool parseReal(std::string_view s, double& v);

// Whether a group's raw lines (DxfGroup::raw) still read as its code and value: a save writes
// them in place of the group only then.
bool RawReadsAs(const DxfGroupView& g, const vt::arx::DrawingText* strings);

// The objects a save wrote so far. Those of the sections before OBJECTS (every entity) are
// listed, and the list sorted once when it is first asked; the few written after are held in a
// set: no allocation an object for a drawing of a million entities.
class WrittenObjects {
public:
    void add(const AcDbObject* o)
    {
        if (m_sorted) m_late.insert(o);
        else m_early.push_back(o);
    }
    bool has(const AcDbObject* o) const
    {
        if (!m_sorted) {
            std::sort(m_early.begin(), m_early.end());
            m_sorted = true;
        }
        return std::binary_search(m_early.begin(), m_early.end(), o) || m_late.count(o);
    }

private:
    mutable std::vector<const AcDbObject*> m_early;
    mutable bool m_sorted = false;
    std::unordered_set<const AcDbObject*> m_late;
};

// Writes a drawing's lines as they are made: each group's code and value formatted in place
// (numbers by std::to_chars, strings encoded for the drawing's file as they are written), a piece
// at a time to a sink (the drawing's file) once a megabyte is held, so that a save never holds
// the whole file's text. Without a sink the text is kept (text()).
class Writer {
public:
    // Where the text goes, a piece at a time; false when the piece could not be written (a full
    // disk, a stop): nothing more is written then.
    using Sink = std::function<bool(std::string_view)>;
    // Strings are written as `strings` holds them (the form of the drawing's file: its code
    // page, escapes, carets); without it, in UTF-8 with carets. `ascii`: in ASCII alone
    // (DrawingText::encodeAscii), which reads the same whichever form a reader takes the file
    // in. Lines are written in `form`.
    explicit Writer(const vt::arx::DrawingText* strings = nullptr, LineForm form = {}, bool ascii = false, Sink sink = {})
        : m_strings(strings), m_form(form), m_ascii(ascii && strings), m_sink(std::move(sink))
    {
    }

    void group(int code, std::string_view value)
    {
        codeLine(code);
        if (acdbGroupCodeToType(code) == RTSTR) {
            string(value);
        } else {
            // A carriage return ending a value (a handle read from a line that ended in two)
            // would end the line with the line feed after it in a file of LF line ends, and
            // read back without it: the value is written as it reads back.
            while (m_form.lfOnly && !value.empty() && value.back() == '\r') value.remove_suffix(1);
            m_out += value;
        }
        endLine();
        if (sectionComments && (code == 0 || code == 2)) commentsAfter(code, value);
    }
    void str(int code, std::string_view v) { group(code, v); }
    void num(int code, long long v)
    {
        codeLine(code);
        char buf[24];
        m_out.append(buf, static_cast<size_t>(std::to_chars(buf, buf + sizeof buf, v).ptr - buf));
        endLine();
    }
    void real(int code, double v)
    {
        codeLine(code);
        char buf[32];
        const char* end = std::to_chars(buf, buf + sizeof buf, v).ptr;
        m_out.append(buf, static_cast<size_t>(end - buf));
        // The shortest form that reads back as the value, with ".0" where it would read as an
        // integer (AcDbDxfFiler::vtFormatDouble).
        if (std::string_view(buf, static_cast<size_t>(end - buf)).find_first_of(".eEn") == std::string_view::npos) m_out += ".0";
        endLine();
    }
    void point(int code, const AcGePoint3d& p)
    {
        real(code, p.x);
        real(code + 10, p.y);
        real(code + 20, p.z);
    }
    void handle(int code, uint64_t h)
    {
        char buf[32];
        AcDbHandle(h).getIntoAsciiBuffer(buf, sizeof buf);
        group(code, buf);
    }
    void one(const DxfGroupView& g)
    {
        if (!g.raw.empty() && RawReadsAs(g, m_strings)) { // the group as its file wrote it
            if (m_ascii) rawAscii(g.raw);
            else m_out += g.raw;
            endLine();
        } else if (g.dim > 0) { // the coordinates the point has (a file may give x alone)
            real(g.code, g.pt[0]);
            if (g.dim > 1) real(g.code + 10, g.pt[1]);
            if (g.dim > 2) real(g.code + 20, g.pt[2]);
        } else {
            group(g.code, g.text);
        }
    }
    void groups(const std::vector<DxfGroup>& gs)
    {
        for (const DxfGroup& g : gs) one(g);
    }
    // The text not yet given to the sink (all of it without one).
    std::string& text() { return m_out; }
    const LineForm& form() const { return m_form; }
    // Gives the text held to the sink; false when the sink refused it (then or before).
    bool flush();
    // Whether the whole text written is well-formed UTF-8 holding a character beyond ASCII
    // (IsUtf8BeyondAscii), told as it is written.
    bool utf8BeyondAscii() const { return m_utf8.valid && m_utf8.beyond && m_utf8.need == 0; }
    // What the filers of the objects written from now on are told about the objects that
    // references name (see AcDbDxfFiler::vtWritesObject).
    std::function<bool(const AcDbObjectId&)> writes;
    // Objects already written: an object of the OBJECTS section is written only when its
    // owner is, so that what is written reads back the same.
    WrittenObjects& written() { return m_written; }
    // Room for a record's kept groups read in place and for its model's header, reused from
    // record to record (writeObjectGroups), so that a record written as kept costs no allocation.
    std::vector<DxfGroupView> keptViews;
    std::vector<DxfGroup> headerGroups;
    // Whether a table of the drawing renamed a record (followRenames), asked at the first record
    // written: -1 before.
    int renamed = -1;
    // The caller asked the save to stop (DrawingStop.h), or the sink refused a piece: nothing
    // more is written, the text is thrown away.
    bool stopped = false;
    // The comments the drawing's file held at sections' starts and ends (by the section's name,
    // and "/" and its name; AcDbDatabase::vtSectionComments): written after a section's name and
    // after its ENDSEC.
    const std::map<std::string, std::vector<DxfGroup>>* sectionComments = nullptr;

private:
    void commentsAfter(int code, std::string_view value)
    {
        const bool name = code == 2 && m_sectionOpened;
        m_sectionOpened = code == 0 && value == std::string_view("SECTION");
        std::string key;
        if (name) key = m_section = std::string(value);
        else if (code == 0 && value == std::string_view("ENDSEC")) key = "/" + m_section;
        else return;
        const auto it = sectionComments->find(key);
        if (it != sectionComments->end()) groups(it->second);
    }
    bool m_sectionOpened = false;
    std::string m_section;
    static constexpr size_t kPiece = size_t(1) << 20;
    void codeLine(int code)
    {
        char digits[16];
        const char* end = std::to_chars(digits, digits + sizeof digits, code).ptr;
        const size_t n = static_cast<size_t>(end - digits);
        if (!m_form.codesAlone && n < 3) m_out.append(3 - n, ' ');
        m_out.append(digits, n);
        m_out += m_form.end();
    }
    void endLine()
    {
        m_out += m_form.end();
        if (m_out.size() >= kPiece && m_sink) flush();
    }
    // A string value encoded for the file as it is written: a value of printable ASCII
    // without a caret or backslash is itself in every code page that reads ASCII as itself.
    void string(std::string_view value);
    // The lines of a group as its file wrote them, its string values in ASCII alone.
    void rawAscii(std::string_view raw);
    // A UTF-8 check of the text as it goes to the sink.
    struct Utf8State {
        bool valid = true, beyond = false;
        int need = 0;                         // continuation bytes still expected
        unsigned char low = 0x80, high = 0xBF; // the range of the next continuation byte
        void feed(std::string_view bytes);
    };

    const vt::arx::DrawingText* m_strings;
    LineForm m_form;
    bool m_ascii;
    Sink m_sink;
    std::string m_out;
    Utf8State m_utf8;
    WrittenObjects m_written;
};

// An object's record: its groups merged with those it kept (DxfKept.h), then its extended data.
// Nothing once the caller asked the save to stop (asked here, once an object: Writer::stopped).
// Answers whether the record written says a sequence follows it (66 = 1).
bool writeObject(Writer& w, const AcDbObject* obj, AcDbDatabase* db);
// The same without its first line (0 and its type): a table head's follows the table's name.
bool writeObjectGroups(Writer& w, const AcDbObject* obj, AcDbDatabase* db);
// The groups of a record of `type` (LINE, INSERT, LAYER ...; `entity`, an entity's) that name
// another record by its name (an entity's layer and line type, a reference's or a dimension's
// block, a text's style, a dimension's or leader's style, a layer's line type) name a record
// renamed since by its name of now, not one it had (AcDbSymbolTable::vtRenamedFrom): a group
// kept from the file, or written by a model that holds the name as text, is written while it
// still names its record, and that record's name follows a rename. Applied to the groups an
// object kept from its file before they are merged with its model's (which names records by
// their names of now already), and to a table record's merged groups (its model holds names as
// its file gave them).
void followRenames(const AcDbDatabase* db, const std::string& type, bool entity, std::vector<DxfGroup>& gs);
// The type of an object's record ("LINE", "LAYER", a kept kind's own name).
std::string typeName(const AcDbObject* obj);
// A block's BLOCK or ENDBLK record: the groups the block holds (`own`) merged into those its
// file gave (`kept`, none for a block made here), as every object's are (DxfKept.h). The layer
// and whatever else the block does not hold are the file's; extended data follows as read.
void writeBlockRecord(Writer& w, const char* type, const std::vector<DxfGroup>& kept, std::vector<DxfGroup> own,
                      const AcDbDatabase* db);
// An entity with the records that follow it and belong to it (a polyline's VERTEX records and
// SEQEND, a reference's ATTRIBs and SEQEND); nothing for an erased one.
void writeEntity(Writer& w, const AcDbObjectId& id, AcDbDatabase* db);

} // namespace vt::arx::dxf
