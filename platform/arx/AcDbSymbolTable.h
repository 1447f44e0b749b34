// AcDbSymbolTable.h: symbol tables and their records: layers, line types, text styles, views,
// user coordinate systems, viewports, registered applications, dimension styles (the block
// table is in AcDbBlockTableRecord.h).
//
// Record names are compared without regard to case, as the host does; a table keeps its
// records in the order they were added, and finds a record by name through an index of the
// names folded to lower case (built on the first look-up, kept up as records join or are
// renamed), so that reading a table of n records costs n look-ups, not n * n comparisons. add() needs the table open for write, puts a new record
// into the database (owned by the table) and refuses an empty name (eInvalidInput) or a name
// the table has already (eDuplicateRecordName). Erased records are found only when asked for.
//
// A record read from a file keeps every group of its record as read (after the object's own
// header), in order, and writes it back: the groups the database does not interpret (a line
// type's pattern, a layer's line weight, a dimension style's values ...) come back as they were.
// The groups the database does interpret (name, flags, a layer's colour ...) are written from
// the database in the places the file had them; groups the database writes only as a stand-in
// when it knows no value (a line type's pattern length, a viewport's corners ...) are written
// only where the file gave none.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/arx/AcDbFiler.h"
#include "platform/arx/AcDbObject.h"

class AcDbDxfFiler;
class AcDbSymbolTableIterator;
class CString;

class AcDbSymbolTableRecord : public AcDbObject {
    ACRX_DECLARE_MEMBERS(AcDbSymbolTableRecord)
public:
    Acad::ErrorStatus getName(const ACHAR*& name) const;
    Acad::ErrorStatus getName(ACHAR*& name) const; // heap copy (acutDelString)
    Acad::ErrorStatus getName(CString& name) const;
    Acad::ErrorStatus setName(const ACHAR* name);
    const std::string& vtName() const { return m_name; }

    Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
    Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;
    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;

protected:
    // The DXF subclass marker of the record kind and its own groups after name and flags.
    virtual const char* vtSubclass() const { return ""; }
    virtual void vtWriteDxf(AcDbDxfFiler* filer) const { (void)filer; }
    virtual void vtReadDxf(const resbuf& rb) { (void)rb; }
    // While vtReadDxf reads an item: its text whole (a resbuf's string stops at a zero byte).
    const std::string& vtItemText() const { return *m_itemText; }
    // Writes a string group whole, a zero byte in it too.
    static void vtWriteText(AcDbDxfFiler* filer, int code, const std::string& text);
    // Whether vtWriteDxf writes groups of this code only as a stand-in for a value the record
    // does not hold: the groups of that code the file gave are written back instead.
    virtual bool vtStandsIn(int code) const { (void)code; return false; }
    // Whether group 70 holds the record's flags (the block record's holds its insertion units,
    // which it keeps as read).
    virtual bool vtFlagsInGroup70() const { return true; }
    // Forgets the groups of a code kept from the file (a value set here makes them wrong).
    void vtForgetKept(int code);
    int m_flags = 0;

private:
    const std::string* m_itemText = nullptr; // see vtItemText
    // Tells the owning table, when there is one, that the name was `old` until now.
    void vtNameChanged(const std::string& old);
    std::string m_name;
    // The groups of the record as read, after the object header (none for a new record).
    std::vector<vt::arx::DxfGroup> m_kept;
    // The object header as read (handle, reactors, extension dictionary, owner, in the file's
    // order), written as read while it holds the model's values.
    std::vector<vt::arx::DxfGroup> m_keptHead;
    // The groups the record wrote of its own when it was read: one the file did not have is
    // written only once its value changed.
    std::vector<vt::arx::DxfGroup> m_readOwn;
    // The record's own groups after the object header, as dxfOutFields merges them.
    void ownGroups(AcDbDxfFiler* filer) const;

public:
    // Remembers the groups the record writes now as those it wrote when it was read.
    void vtRememberRead();
};

class AcDbSymbolTable : public AcDbObject {
    ACRX_DECLARE_MEMBERS(AcDbSymbolTable)
public:
    Acad::ErrorStatus getAt(const ACHAR* name, AcDbSymbolTableRecord*& rec, AcDb::OpenMode mode,
                            bool openErasedRec = false) const;
    Acad::ErrorStatus getAt(const ACHAR* name, AcDbObjectId& recordId, bool getErasedRecord = false) const;
    bool has(const ACHAR* name) const;
    bool has(AcDbObjectId id) const;
    Acad::ErrorStatus add(AcDbSymbolTableRecord* rec);
    Acad::ErrorStatus add(AcDbObjectId& recordId, AcDbSymbolTableRecord* rec);
    Acad::ErrorStatus newIterator(AcDbSymbolTableIterator*& iterator, bool atBeginning = true,
                                  bool skipDeleted = true) const;

    Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
    Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;
    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;
    void vtOwnedIds(std::vector<AcDbObjectId>& out) const override;
    // The table's name in DXF ("LAYER", "BLOCK_RECORD" ...).
    virtual const char* vtTableName() const { return ""; }
    const std::vector<AcDbObjectId>& vtRecords() const { return m_records; }
    void vtAdopt(AcDbObjectId id) { m_records.push_back(id); }
    // A record of this table was renamed from `old` (kept in the name index, and in the list of
    // renames: see vtRenamedFrom).
    void vtRenamed(const AcDbSymbolTableRecord* rec, const std::string& old);
    // The live record that held `name` after the first `since` renames of the table (0: when it
    // was read or made) and has been renamed since, followed through every rename it had in
    // their order: a group another object kept from its file names its record by the name the
    // record had then (an entity's layer, a reference's block), whatever names records took
    // since (two records that swap names, a record renamed and another made under its old
    // name). Null where `name` named no record then, or its record holds it still.
    const AcDbSymbolTableRecord* vtRenamedFrom(const std::string& name, size_t since = 0) const;
    bool vtAnyRenamed() const { return !m_renames.empty(); }
    size_t vtRenames() const { return m_renames.size(); }
    // `name`, as it named a record of `table` after its first `since` renames, as that record is
    // named now (vtRenamedFrom), else `name` itself.
    static const std::string& vtNameNow(const AcDbObjectId& table, const std::string& name, size_t since = 0);
    // The renames of the table so far (0 for no table).
    static size_t vtRenamesOf(const AcDbObjectId& table);
    // A table head read from a file keeps its groups as every object does (extension
    // dictionary, extended data, a dimension style table's 71 and 340 groups) and what its
    // model wrote at the end of the read (vtKeptBase, taken by vtRememberRead): a save writes
    // anew only what changed since (the count of its records). The group naming the table (2)
    // stands before the head's handle and is kept apart, as read.
    const vt::arx::KeptGroups* vtKeptBase() const { return m_readHead.empty() ? nullptr : &m_readHead; }
    void vtRememberRead();
    const vt::arx::DxfGroup& vtNameGroup() const { return m_nameGroup; }
    void vtSetNameGroup(vt::arx::DxfGroup g) { m_nameGroup = std::move(g); }

protected:
    template <class R>
    Acad::ErrorStatus getTyped(const ACHAR* name, R*& rec, AcDb::OpenMode mode, bool openErased) const
    {
        AcDbObjectId id;
        Acad::ErrorStatus es = getAt(name, id, openErased);
        if (es != Acad::eOk) return es;
        return acdbOpenObject(rec, id, mode, openErased);
    }

private:
    // Brings the name index up to m_records: the records added since the last look-up join it.
    void vtIndexNew() const;
    void vtResetIndex();
    // getAt without the open check: the record of that name (erased ones where asked).
    Acad::ErrorStatus vtFind(const ACHAR* name, AcDbObjectId& recordId, bool getErasedRecord) const;

    std::vector<AcDbObjectId> m_records;
    vt::arx::KeptGroups m_readHead;
    vt::arx::DxfGroup m_nameGroup; // code 0 for a table made here
    // Positions in m_records by name folded to lower case, each list in ascending order. A
    // position may stay under a name its record no longer has (a look-up checks the record's
    // name); positions whose record was not in memory when they were indexed wait in m_unnamed.
    mutable std::unordered_map<std::string, std::vector<uint32_t>> m_byName;
    mutable std::vector<uint32_t> m_unnamed;
    mutable size_t m_indexed = 0;
    // The renames in their order: the record, its name before and after (folded to lower case).
    struct Rename {
        AcDbObjectId record;
        std::string from, to;
    };
    std::vector<Rename> m_renames;
    // Names of the file (as of no rename) already followed through the renames, while no rename
    // came since.
    mutable std::unordered_map<std::string, AcDbObjectId> m_followed;
    mutable size_t m_followedAt = 0;
};

class AcDbSymbolTableIterator {
public:
    AcDbSymbolTableIterator(std::vector<AcDbObjectId> ids, bool atBeginning, bool skipDeleted);
    virtual ~AcDbSymbolTableIterator() = default;
    void start(bool atBeginning = true, bool skipDeleted = true);
    bool done() const { return m_pos < 0 || m_pos >= static_cast<int>(m_ids.size()); }
    void step(bool forward = true, bool skipDeleted = true);
    Acad::ErrorStatus getRecordId(AcDbObjectId& id) const;
    Acad::ErrorStatus getRecord(AcDbSymbolTableRecord*& rec, AcDb::OpenMode mode, bool openErasedRec = false) const;
    template <class R>
    Acad::ErrorStatus getRecord(R*& rec, AcDb::OpenMode mode, bool openErasedRec = false) const
    {
        if (done()) return Acad::eInvalidIndex;
        return acdbOpenObject(rec, m_ids[static_cast<size_t>(m_pos)], mode, openErasedRec);
    }

private:
    void skip(bool forward, bool skipDeleted);
    std::vector<AcDbObjectId> m_ids;
    int m_pos = 0;
};

#define VT_SYMBOL_TABLE(TABLE, RECORD, NAME)                                                      \
    class RECORD;                                                                                 \
    class TABLE : public AcDbSymbolTable {                                                        \
        ACRX_DECLARE_MEMBERS(TABLE)                                                               \
    public:                                                                                       \
        using AcDbSymbolTable::getAt;                                                             \
        Acad::ErrorStatus getAt(const ACHAR* name, RECORD*& rec, AcDb::OpenMode mode,              \
                                bool openErasedRec = false) const                                 \
        {                                                                                         \
            return getTyped(name, rec, mode, openErasedRec);                                      \
        }                                                                                         \
        const char* vtTableName() const override { return NAME; }                                 \
    };

VT_SYMBOL_TABLE(AcDbLayerTable, AcDbLayerTableRecord, "LAYER")
VT_SYMBOL_TABLE(AcDbLinetypeTable, AcDbLinetypeTableRecord, "LTYPE")
VT_SYMBOL_TABLE(AcDbTextStyleTable, AcDbTextStyleTableRecord, "STYLE")
VT_SYMBOL_TABLE(AcDbViewTable, AcDbViewTableRecord, "VIEW")
VT_SYMBOL_TABLE(AcDbUCSTable, AcDbUCSTableRecord, "UCS")
VT_SYMBOL_TABLE(AcDbViewportTable, AcDbViewportTableRecord, "VPORT")
VT_SYMBOL_TABLE(AcDbRegAppTable, AcDbRegAppTableRecord, "APPID")
VT_SYMBOL_TABLE(AcDbDimStyleTable, AcDbDimStyleTableRecord, "DIMSTYLE")

class AcDbLayerTableRecord : public AcDbSymbolTableRecord {
    ACRX_DECLARE_MEMBERS(AcDbLayerTableRecord)
public:
    int colorIndex() const { return m_color; }
    // The colour by index; a true colour or colour name the file gave goes with the old colour.
    void setColorIndex(int c);
    // The layer's flags (group 70): frozen (1), locked (4).
    bool isFrozen() const { return (m_flags & 1) != 0; }
    bool isLocked() const { return (m_flags & 4) != 0; }

protected:
    const char* vtSubclass() const override { return "AcDbLayerTableRecord"; }
    void vtWriteDxf(AcDbDxfFiler* filer) const override;
    void vtReadDxf(const resbuf& rb) override;

private:
    int m_color = 7;
    std::string m_linetype = "Continuous";
};

class AcDbLinetypeTableRecord : public AcDbSymbolTableRecord {
    ACRX_DECLARE_MEMBERS(AcDbLinetypeTableRecord)
protected:
    const char* vtSubclass() const override { return "AcDbLinetypeTableRecord"; }
    void vtWriteDxf(AcDbDxfFiler* filer) const override;
    void vtReadDxf(const resbuf& rb) override;
    // The pattern (alignment, element count, length) of a continuous line unless the file's.
    bool vtStandsIn(int code) const override { return code == 72 || code == 73 || code == 40; }

private:
    std::string m_description;
};

class AcDbTextStyleTableRecord : public AcDbSymbolTableRecord {
    ACRX_DECLARE_MEMBERS(AcDbTextStyleTableRecord)
public:
    double textSize() const { return m_size; }
    Acad::ErrorStatus setTextSize(double size);
    double xScale() const { return m_xscale; }
    Acad::ErrorStatus setXScale(double s);
    double obliquingAngle() const { return m_oblique; }
    Acad::ErrorStatus setObliquingAngle(double a);
    Acad::ErrorStatus fileName(const ACHAR*& name) const { name = m_font.c_str(); return Acad::eOk; }
    Acad::ErrorStatus setFileName(const ACHAR* name);
    Acad::ErrorStatus bigFontFileName(const ACHAR*& name) const { name = m_bigFont.c_str(); return Acad::eOk; }
    Acad::ErrorStatus setBigFontFileName(const ACHAR* name);

protected:
    const char* vtSubclass() const override { return "AcDbTextStyleTableRecord"; }
    void vtWriteDxf(AcDbDxfFiler* filer) const override;
    void vtReadDxf(const resbuf& rb) override;
    bool vtStandsIn(int code) const override { return code == 71; } // text generation flags

private:
    double m_size = 0, m_xscale = 1, m_oblique = 0, m_lastHeight = 0.2;
    std::string m_font = "txt", m_bigFont;
};

class AcDbViewTableRecord : public AcDbSymbolTableRecord {
    ACRX_DECLARE_MEMBERS(AcDbViewTableRecord)
protected:
    const char* vtSubclass() const override { return "AcDbViewTableRecord"; }
};

class AcDbUCSTableRecord : public AcDbSymbolTableRecord {
    ACRX_DECLARE_MEMBERS(AcDbUCSTableRecord)
protected:
    const char* vtSubclass() const override { return "AcDbUCSTableRecord"; }
};

class AcDbViewportTableRecord : public AcDbSymbolTableRecord {
    ACRX_DECLARE_MEMBERS(AcDbViewportTableRecord)
public:
    AcGePoint2d centerPoint() const { return m_center; }
    void setCenterPoint(const AcGePoint2d& p) { if (vtBeginWrite()) m_center = p; }
    double height() const { return m_height; }
    void setHeight(double h) { if (h > 0 && vtBeginWrite()) m_height = h; }
    double width() const { return m_width; }
    void setWidth(double w) { if (w > 0 && vtBeginWrite()) m_width = w; }

protected:
    const char* vtSubclass() const override { return "AcDbViewportTableRecord"; }
    void vtWriteDxf(AcDbDxfFiler* filer) const override;
    void vtReadDxf(const resbuf& rb) override;
    // Corners, snap and grid, direction, target and lens: the host's defaults unless the file's.
    bool vtStandsIn(int code) const override { return code == 10 || code == 11 || (code >= 13 && code <= 17) || code == 42; }

private:
    AcGePoint2d m_center{0, 0};
    double m_height = 10, m_width = 13.333333333333334; // kept apart: either may be set first
    // The aspect ratio the file gave (0: none): written again as long as width and height are
    // as read, since width / height need not give back the very number height x ratio came from.
    double m_readAspect = 0;
};

class AcDbRegAppTableRecord : public AcDbSymbolTableRecord {
    ACRX_DECLARE_MEMBERS(AcDbRegAppTableRecord)
protected:
    const char* vtSubclass() const override { return "AcDbRegAppTableRecord"; }
};

class AcDbDimStyleTableRecord : public AcDbSymbolTableRecord {
    ACRX_DECLARE_MEMBERS(AcDbDimStyleTableRecord)
protected:
    const char* vtSubclass() const override { return "AcDbDimStyleTableRecord"; }
};
