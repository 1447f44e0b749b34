// DxfFile.h: what reading and saving drawings as ASCII DXF (in files named ".dwg") share.
//
// A drawing is read in DxfRead.cpp; a save writes its sections in DxfWrite.cpp, and each record
// in DxfMerge.cpp, from the groups its object kept at the read merged with the model's (see
// DxfKept.h). The declarations here are internal to those files.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <string_view>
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
bool RawReadsAs(const DxfGroup& g, const vt::arx::DrawingText* strings);

class Writer {
public:
    // Strings are written as `strings` holds them (the form of the drawing's file: its code
    // page, escapes, carets); without it, in UTF-8 with carets. Lines are written in `form`.
    explicit Writer(const vt::arx::DrawingText* strings = nullptr, LineForm form = {}) : m_strings(strings), m_form(form) {}

    void group(int code, const std::string& value)
    {
        m_out += m_form.code(code);
        m_out += m_form.end();
        if (acdbGroupCodeToType(code) == RTSTR) {
            m_out += m_strings ? m_strings->encode(value) : vt::arx::EncodeCarets(value);
        } else {
            // A carriage return ending a value (a handle read from a line that ended in two)
            // would end the line with the line feed after it in a file of LF line ends, and
            // read back without it: the value is written as it reads back.
            std::string_view v = value;
            while (m_form.lfOnly && !v.empty() && v.back() == '\r') v.remove_suffix(1);
            m_out += v;
        }
        m_out += m_form.end();
    }
    void str(int code, const std::string& v) { group(code, v); }
    void num(int code, long long v) { group(code, std::to_string(v)); }
    void real(int code, double v) { group(code, AcDbDxfFiler::vtFormatDouble(v)); }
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
    void one(const DxfGroup& g)
    {
        if (!g.raw.empty() && RawReadsAs(g, m_strings)) { // the group as its file wrote it
            m_out += g.raw;
            m_out += m_form.end();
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
    std::string& text() { return m_out; }
    const LineForm& form() const { return m_form; }
    // What the filers of the objects written from now on are told about the objects that
    // references name (see AcDbDxfFiler::vtWritesObject).
    std::function<bool(const AcDbObjectId&)> writes;
    // Objects already written: an object of the OBJECTS section is written only when its
    // owner is, so that what is written reads back the same.
    std::set<const AcDbObject*>& written() { return m_written; }
    // The caller asked the save to stop (DrawingStop.h): nothing more is written, the text is
    // thrown away.
    bool stopped = false;

private:
    const vt::arx::DrawingText* m_strings;
    LineForm m_form;
    std::string m_out;
    std::set<const AcDbObject*> m_written;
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
// still names its record, and that record's name follows a rename.
void followRenames(const AcDbDatabase* db, const std::string& type, bool entity, std::vector<DxfGroup>& gs);
// A block's BLOCK or ENDBLK record: the groups the block holds (`own`) merged into those its
// file gave (`kept`, none for a block made here), as every object's are (DxfKept.h). The layer
// and whatever else the block does not hold are the file's; extended data follows as read.
void writeBlockRecord(Writer& w, const char* type, const std::vector<DxfGroup>& kept, std::vector<DxfGroup> own,
                      const AcDbDatabase* db);
// An entity with the records that follow it and belong to it (a polyline's VERTEX records and
// SEQEND, a reference's ATTRIBs and SEQEND); nothing for an erased one.
void writeEntity(Writer& w, const AcDbObjectId& id, AcDbDatabase* db);

} // namespace vt::arx::dxf
