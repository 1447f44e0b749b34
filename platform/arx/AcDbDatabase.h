// AcDbDatabase.h: the drawing database: its objects by handle, the symbol tables and
// dictionaries of a drawing, the header values the system reads, reactors, deep cloning, and
// reading and saving the drawing file (ASCII DXF in files named ".dwg").
//
// A new database with buildDefaultDrawing holds: the nine symbol tables (block table with
// "*Model_Space" and "*Paper_Space", layer "0", line types "ByBlock", "ByLayer", "Continuous",
// text style "Standard", dimension style "Standard", registered application "ACAD", viewport
// "*Active"), the named-object dictionary with "ACAD_GROUP", "ACAD_LAYOUT" (layouts "Model" and
// "Layout1") and "ACAD_TABLESTYLE" (table style "Standard"). Handles start at 1 and come from
// the drawing's seed ($HANDSEED), which never goes back.
//
// File errors: readDwgFile answers eFileNotFound, eFileAccessErr, eDwgNotSupported (a binary
// DWG or binary DXF file: not supported), eDwgNeedsRecovery (a damaged file; nothing of it is
// kept) or eAlreadyInDb (the database holds a drawing already). saveAs answers eFileAccessErr
// when the file cannot be written (a read-only drawing among them); the previous file is then
// untouched. Both answer eUserBreak when their caller stops them part-way (DrawingStop.h).
// vtLastFileError gives the reason of the last failure, naming the line of a damaged
// file but never the file itself: the caller names the file, as its user knows it.
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <memory_resource>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/arx/AcDbObject.h"
#include "platform/arx/AcGeMatrix3d.h"

class AcDbDictionary;
class AcDbSymbolTable;
class AcDbBlockTable;
class AcDbLayerTable;
class AcDbTextStyleTable;
class AcDbLinetypeTable;
class AcDbViewTable;
class AcDbUCSTable;
class AcDbViewportTable;
class AcDbRegAppTable;
class AcDbDimStyleTable;
class AcDbBlockTableRecord;
class AcDbEntity;
namespace vt::arx::dxf {
class Writer;
}

#define ACDB_MODEL_SPACE "*Model_Space"
#define ACDB_PAPER_SPACE "*Paper_Space"
#define ACDB_NAMED_OBJECTS_DICTIONARY_NAME "NamedObjects"

class AcDbDatabaseReactor : public AcRxObject {
public:
    virtual void objectAppended(const AcDbDatabase* dwg, const AcDbObject* dbObj) { (void)dwg; (void)dbObj; }
    virtual void objectUnAppended(const AcDbDatabase* dwg, const AcDbObject* dbObj) { (void)dwg; (void)dbObj; }
    virtual void objectReAppended(const AcDbDatabase* dwg, const AcDbObject* dbObj) { (void)dwg; (void)dbObj; }
    virtual void objectOpenedForModify(const AcDbDatabase* dwg, const AcDbObject* dbObj) { (void)dwg; (void)dbObj; }
    virtual void objectModified(const AcDbDatabase* dwg, const AcDbObject* dbObj) { (void)dwg; (void)dbObj; }
    virtual void objectErased(const AcDbDatabase* dwg, const AcDbObject* dbObj, bool erased = true)
    {
        (void)dwg; (void)dbObj; (void)erased;
    }
    virtual void headerSysVarWillChange(const AcDbDatabase* dwg, const ACHAR* name) { (void)dwg; (void)name; }
    virtual void headerSysVarChanged(const AcDbDatabase* dwg, const ACHAR* name, bool success)
    {
        (void)dwg; (void)name; (void)success;
    }
    virtual void goodbye(const AcDbDatabase* dwg) { (void)dwg; }
};

class AcDbDatabase : public AcRxObject {
    ACRX_DECLARE_MEMBERS(AcDbDatabase)
public:
    explicit AcDbDatabase(bool buildDefaultDrawing = true, bool noDocument = false);
    ~AcDbDatabase() override;
    AcDbDatabase(const AcDbDatabase&) = delete;
    AcDbDatabase& operator=(const AcDbDatabase&) = delete;

    // Objects and handles.
    Acad::ErrorStatus addAcDbObject(AcDbObject* obj);
    Acad::ErrorStatus addAcDbObject(AcDbObjectId& id, AcDbObject* obj);
    Acad::ErrorStatus getAcDbObjectId(AcDbObjectId& id, bool createIfNotFound, const AcDbHandle& handle,
                                      uint32_t xRefId = 0);
    AcDbHandle handseed() const { return AcDbHandle(m_handseed); }
    int approxNumObjects() const { return static_cast<int>(m_stubs.size()); }

    // Symbol tables and dictionaries.
    AcDbObjectId blockTableId() const { return m_blockTable; }
    AcDbObjectId layerTableId() const { return m_layerTable; }
    AcDbObjectId textStyleTableId() const { return m_textStyleTable; }
    AcDbObjectId linetypeTableId() const { return m_linetypeTable; }
    AcDbObjectId viewTableId() const { return m_viewTable; }
    AcDbObjectId UCSTableId() const { return m_ucsTable; }
    AcDbObjectId viewportTableId() const { return m_viewportTable; }
    AcDbObjectId regAppTableId() const { return m_regAppTable; }
    AcDbObjectId dimStyleTableId() const { return m_dimStyleTable; }
    AcDbObjectId namedObjectsDictionaryId() const { return m_nod; }
    AcDbObjectId tableStyleDictionaryId() const;
    Acad::ErrorStatus getBlockTable(AcDbBlockTable*& table, AcDb::OpenMode mode);
    Acad::ErrorStatus getLayerTable(AcDbLayerTable*& table, AcDb::OpenMode mode);
    Acad::ErrorStatus getTextStyleTable(AcDbTextStyleTable*& table, AcDb::OpenMode mode);
    Acad::ErrorStatus getLinetypeTable(AcDbLinetypeTable*& table, AcDb::OpenMode mode);
    Acad::ErrorStatus getViewportTable(AcDbViewportTable*& table, AcDb::OpenMode mode);
    Acad::ErrorStatus getRegAppTable(AcDbRegAppTable*& table, AcDb::OpenMode mode);
    Acad::ErrorStatus getDimStyleTable(AcDbDimStyleTable*& table, AcDb::OpenMode mode);
    Acad::ErrorStatus getSymbolTable(AcDbBlockTable*& table, AcDb::OpenMode mode) { return getBlockTable(table, mode); }
    Acad::ErrorStatus getSymbolTable(AcDbRegAppTable*& table, AcDb::OpenMode mode) { return getRegAppTable(table, mode); }
    Acad::ErrorStatus getSymbolTable(AcDbTextStyleTable*& table, AcDb::OpenMode mode) { return getTextStyleTable(table, mode); }
    Acad::ErrorStatus getSymbolTable(AcDbViewportTable*& table, AcDb::OpenMode mode) { return getViewportTable(table, mode); }
    Acad::ErrorStatus getSymbolTable(AcDbLayerTable*& table, AcDb::OpenMode mode) { return getLayerTable(table, mode); }
    Acad::ErrorStatus getNamedObjectsDictionary(AcDbDictionary*& dict, AcDb::OpenMode mode);
    Acad::ErrorStatus getTableStyleDictionary(AcDbDictionary*& dict, AcDb::OpenMode mode);
    // Model space and paper space records of the block table.
    AcDbObjectId modelSpaceId() const { return m_modelSpace; }
    AcDbObjectId paperSpaceId() const { return m_paperSpace; }
    // Model space while TILEMODE is 1 or a floating viewport of the layout is current (CVPORT
    // 2), paper space while the layout's paper space is (TILEMODE 0, CVPORT 1).
    AcDbObjectId currentSpaceId() const;
    // The viewport entity of paper space as a whole: this stand-in keeps none (null id).
    AcDbObjectId paperSpaceVportId() const { return AcDbObjectId::kNull; }

    // Header values.
    bool tilemode() const { return m_tilemode; }
    // Setting TILEMODE 0 makes the layout's paper space current, 1 the model viewport.
    Acad::ErrorStatus setTilemode(bool mode);
    // The current viewport's number: 1 paper space, 2 a viewport's model space. Not saved.
    int cvport() const { return m_cvport; }
    // eInvalidInput for a number below 1, and for 1 while TILEMODE is 1.
    Acad::ErrorStatus setCvport(int number);
    double dimtxt() const { return m_dimtxt; }
    Acad::ErrorStatus setDimtxt(double v);
    double dimscale() const { return m_dimscale; }
    Acad::ErrorStatus setDimscale(double v);
    double textsize() const { return m_textsize; }
    Acad::ErrorStatus setTextsize(double v);
    AcDbObjectId textstyle() const { return m_textstyle; }
    Acad::ErrorStatus setTextstyle(AcDbObjectId id);
    int lunits() const { return m_lunits; }
    Acad::ErrorStatus setLunits(int v);
    int luprec() const { return m_luprec; }
    Acad::ErrorStatus setLuprec(int v);
    // Running object snap modes; kept with the drawing ($OSMODE).
    int osmode() const { return m_osmode; }
    Acad::ErrorStatus setOsmode(int v);
    // The screen size in pixels the host reports as SCREENSIZE (a fixed value here: 1024 x 768).
    AcGePoint2d screenSize() const { return AcGePoint2d(1024, 768); }
    // The user coordinate system of the current space.
    AcGePoint3d ucsorg() const { return m_ucsorg; }
    AcGeVector3d ucsxdir() const { return m_ucsx; }
    AcGeVector3d ucsydir() const { return m_ucsy; }
    Acad::ErrorStatus setUcs(const AcGePoint3d& origin, const AcGeVector3d& xAxis, const AcGeVector3d& yAxis);
    // Where the drawing lands when it is inserted into another ($INSBASE).
    AcGePoint3d insbase() const { return m_insbase; }
    Acad::ErrorStatus setInsbase(const AcGePoint3d& p);
    // Extents of model space ($EXTMIN/$EXTMAX); updateExt recomputes them from the entities.
    AcGePoint3d extmin() const { return m_extmin; }
    AcGePoint3d extmax() const { return m_extmax; }
    Acad::ErrorStatus updateExt(bool doBestFit = false);

    // Reactors (not owned).
    void addReactor(AcDbDatabaseReactor* reactor);
    void removeReactor(AcDbDatabaseReactor* reactor);
    const std::vector<AcDbDatabaseReactor*>& vtReactors() const { return m_reactors; }

    // Copies the objects (with their owned objects, extended data, extension dictionaries and
    // persistent reactors) into this database under the owner (a block table record takes
    // entities; another owner takes the copies as owner only). The copies are closed. The
    // objects are all of one database: this one (the reactors are told `copied`) or another
    // drawing. From another drawing, the blocks that copied references insert (with their
    // entities), the layers and the registered applications the copies name come along unless
    // this database has records of those names, which are kept; pointers to anything else of
    // the other drawing, persistent reactors among them, are dropped. Every handle a copy holds
    // to an object copied with it names that object's copy (DrawingLinks.h). Objects of two
    // databases answer eWrongDatabase.
    Acad::ErrorStatus deepCloneObjects(const AcDbObjectIdArray& objectIds, AcDbObjectId& owner,
                                       AcDbIdMapping& idMap, bool deferXlation = false);
    // The same within this database, asking `stop` before each object it copies: once it answers
    // true no more are copied, and eUserBreak is answered with the copies made so far whole, as
    // those of a selection of just those objects.
    Acad::ErrorStatus vtDeepCloneObjects(const AcDbObjectIdArray& objectIds, AcDbObjectId& owner,
                                         AcDbIdMapping& idMap, bool (*stop)());

    // Files.
    Acad::ErrorStatus readDwgFile(const ACHAR* fileName, int shareMode = 0x40, bool allowCPConversion = false,
                                  const ACHAR* password = nullptr);
    Acad::ErrorStatus saveAs(const ACHAR* fileName, const void* securityParams = nullptr);
    Acad::ErrorStatus getFilename(const ACHAR*& fileName) const;
    const ACHAR* originalFileName() const { return m_originalFileName.c_str(); }
    // The file the database stands for (getFilename) when that is not the file it was read from
    // or last written to: a drawing opened from a copy is the drawing, and stays so through the
    // copies the host writes of it; originalFileName still names the file read.
    void vtSetFileName(const std::string& fileName) { m_fileName = fileName; }
    const ACHAR* vtLastFileError() const { return m_lastFileError.c_str(); }
    // The same reason whole: the bytes of a damaged file it quotes may hold a NUL.
    const std::string& vtLastFileErrorText() const { return m_lastFileError; }
    // What the user is to be told of the last file read, though it was read ("" when nothing):
    // the code page it names is not known and its texts were read as ANSI_1252.
    const ACHAR* vtLastFileNote() const { return m_lastFileNote.c_str(); }
    // Marks the database as the drawing of an external reference read from `posixPath`:
    // saveAs refuses that file (the host never writes an external reference's drawing back).
    void vtSetXrefSource(const std::string& posixPath) { m_xrefSource = posixPath; }
    const std::string& vtXrefSource() const { return m_xrefSource; }

    // Stand-in internals used by the file reader and writer.
    vt::arx::Stub* vtStub(uint64_t handle, bool create);
    const std::pmr::map<uint64_t, vt::arx::Stub*>& vtStubs() const { return m_stubs; }
    Acad::ErrorStatus vtAddWithHandle(AcDbObject* obj, uint64_t handle);
    // A new handle is the seed, which stays above every handle, until the seed reaches the top
    // of the range (FFFFFFFFFFFFFFFF, never a handle): then the lowest handle nothing holds.
    // Handles from vtHandlesNearTop up are registered (an empty stub) as they are given or
    // reserved, and a drawing holding one registers every handle it gives a record, so that
    // the search below finds none of them free.
    static constexpr uint64_t vtHandlesNearTop = UINT64_MAX - (uint64_t{1} << 32);
    // A handle no object, reference or record holds (0 when none is left).
    uint64_t vtNewHandle();
    void vtSetHandseed(uint64_t seed) { if (seed > m_handseed) m_handseed = seed; }
    // The seed put back where it was before objects that are no part of the drawing's file were
    // given handles (an external reference's copies, made again at each open): a save writes
    // the seed without them, and the next handles given skip those they hold.
    void vtSetHandseedBack(uint64_t seed) { if (seed < m_handseed && m_handseed != UINT64_MAX) m_handseed = seed; }
    void vtNotifyErased(const AcDbObject* obj, bool erasing);
    void vtNotifyAppended(const AcDbObject* obj);
    void vtNotifyModified(const AcDbObject* obj);
    // Counts every object appended, changed, erased or unerased since the database was made
    // (reading a file counts nothing): a caller that remembers it can tell whether the
    // database was changed since.
    uint64_t vtChangeCount() const { return m_changeCount; }
    void vtSetTableIds(AcDbObjectId bt, AcDbObjectId layer, AcDbObjectId style, AcDbObjectId ltype,
                       AcDbObjectId view, AcDbObjectId ucs, AcDbObjectId vport, AcDbObjectId appid,
                       AcDbObjectId dimstyle, AcDbObjectId nod);
    // Gives a drawing read without them (one of R12) the dictionaries a drawing of the current
    // format holds: groups, layouts (model space, then a layout for each paper space block) and
    // table styles.
    void vtAddStandardObjects();
    void vtSetSpaces(AcDbObjectId model, AcDbObjectId paper) { m_modelSpace = model; m_paperSpace = paper; }
    // The CLASS entries of a read file, written back as read (see saveAs).
    std::vector<std::vector<std::pair<int, std::string>>>& vtProxyClasses() { return m_proxyClasses; }
    // Whether the drawing read had a CLASSES section: a save in its format writes none where it
    // had none and no class needs declaring.
    bool vtReadClasses() const { return m_readClasses; }
    void vtSetReadClasses() { m_readClasses = true; }
    // A header variable the model does not hold, read from a file of a format before AC1015 (or
    // none), written back by a save as it came (name -> groups); a later one's stand in
    // vtHeaderRead, where vtIndexHeader finds them. Each is found by name in constant time.
    void vtSetHeader(const std::string& name, const std::vector<std::pair<int, std::string>>& groups);
    // Names the header variable whose name group is vtHeaderRead()[at] as one the model does not
    // hold (the latest of a name given twice).
    void vtIndexHeader(const std::string& name, size_t at) { m_headerAt[name] = at; }
    // The format ($ACADVER) the drawing was read in, from AC1015 (R2000) on, which a save
    // keeps (but see vtSavedVersion), its strings in the form they were read in (the code page
    // of one before AC1021); "" for a new drawing and one of an older format, which a save
    // converts to the current format (AC1021, UTF-8).
    const std::string& vtFileVersion() const { return m_fileVersion; }
    // Whether the drawing read named no version ($ACADVER): a save writes the current one.
    bool vtNamedNoVersion() const { return m_namedNoVersion; }
    // Whether the drawing was read from a binary DXF file: a save writes it so again.
    bool vtReadBinary() const { return m_readBinary; }
    // The format a save writes: vtFileVersion, or the current one (AC1021) for a new drawing;
    // where the drawing holds an object made since the read that its format cannot hold (a
    // table or a table style, from AC1018 on), the first format that holds every such object.
    std::string vtSavedVersion() const;
    // What a save in a later format than the drawing was read in is for ("a table", "a table
    // style"): "" where the save keeps the format read (or converts an older one).
    std::string vtUpgradedFor() const;
    // The handle seed when the drawing was read (0 for a new one): an object of that handle or
    // above was made since.
    uint64_t vtSeedAtRead() const { return m_seedAtRead; }
    // The format of a drawing read that a save converts to the current one (an R12 drawing,
    // "AC1009"); "" when a save keeps the format read, and for a new drawing.
    const std::string& vtConvertedFrom() const { return m_convertedFrom; }
    // Sections of a read file that the system does not read (ACDSDATA, THUMBNAILIMAGE ...),
    // written back as they came: each after the section named first ("" at the start).
    struct KeptSection {
        std::string after;
        std::vector<std::pair<int, std::string>> groups; // from the section's name on
    };
    std::vector<KeptSection>& vtKeptSections() { return m_keptSections; }
    // How the file read writes its lines (a save writes them so too); CR LF for a new drawing.
    const vt::arx::LineForm& vtLineForm() const { return m_lineForm; }
    // The HEADER section of a drawing read in AC1015 or later, every group as read (each
    // variable's 9 group, then its values), in the file's order: a save writes it so, with a
    // variable the model holds written anew only where its value changed since the read.
    std::vector<vt::arx::DxfGroup>& vtHeaderRead() { return m_headerRead; }
    // The OBJECTS section's objects in the order read: a save writes them in that order, then
    // those made since by handle.
    std::vector<AcDbObjectId>& vtObjectOrder() { return m_objectOrder; }
    // The objects of the OBJECTS section that no owner held at the end of the read: a save
    // writes each back, in its place, while it still has none.
    std::vector<AcDbObjectId>& vtOwnerlessRead() { return m_ownerlessRead; }
    // The records whose file named an owner other than the one the reader placed them in (a
    // record of another table, a block record that does not hold them) or none, each (by
    // handle) with the owner it was placed in. While a record has that owner, a save in the
    // format read writes its owner group as the file had it: read again, here or by another
    // reader, the record lands where it did (see KeepFileOwner).
    std::map<uint64_t, AcDbObjectId>& vtPlacedOwners() { return m_placedOwners; }
    const std::map<uint64_t, AcDbObjectId>& vtPlacedOwners() const { return m_placedOwners; }
    // The comments (999) a drawing read in AC1015 or later opens with, written back before it.
    std::vector<vt::arx::DxfGroup>& vtComments() { return m_comments; }
    // What each object an associative hatch links (the hatch and its boundary objects) moved by
    // since they were last in step, where they were moved one at a time: see DrawingLinks.h.
    std::map<AcDbObjectId, AcGeMatrix3d>& vtMovedApart() { return m_movedApart; }
    // The comments a drawing holds at a section's start (by its name, before its first record)
    // and after its end (by "/" and its name), written back there (Writer::sectionComments).
    using SectionComments = std::map<std::string, std::vector<vt::arx::DxfGroup>>;
    SectionComments& vtSectionComments() { return m_sectionComments; }
    // The header variables the model writes (name, groups), in the order a new drawing has them.
    using HeaderVariables = std::vector<std::pair<std::string, std::vector<vt::arx::DxfGroup>>>;
    // `allOthers`: with every variable the model does not hold (vtSetHeader's, written so by a
    // drawing that keeps no header as read); else only those that name a record ($CELTYPE,
    // $DIMSTYLE, $DIMTXSTY), whose value follows a rename.
    HeaderVariables vtHeaderVariables(const std::string& version, const std::string& codePage, bool allOthers) const;
    // The code page name the header gives ($DWGCODEPAGE; ANSI_1252 where it gives none).
    std::string vtCodePageName() const;

private:
    void buildDefault();
    void clearAll();

    // The stubs by handle. A stub lives as long as the database (ids point at it), so stubs are
    // kept side by side in a deque and the map's nodes come from a pool: a walk in handle order
    // (every save) then reads memory in order instead of wherever the heap put each node, which
    // a session of many commands scatters.
    std::deque<vt::arx::Stub> m_stubStore;
    std::pmr::unsynchronized_pool_resource m_stubPool;
    std::pmr::map<uint64_t, vt::arx::Stub*> m_stubs{&m_stubPool};
    uint64_t m_handseed = 1;
    uint64_t m_seedAtRead = 0;
    uint64_t m_freeFrom = 1; // where the search for a free handle goes on, once the seed is at the top
    uint64_t m_changeCount = 0;
    std::vector<AcDbDatabaseReactor*> m_reactors;
    AcDbObjectId m_blockTable, m_layerTable, m_textStyleTable, m_linetypeTable, m_viewTable, m_ucsTable,
        m_viewportTable, m_regAppTable, m_dimStyleTable, m_nod, m_modelSpace, m_paperSpace;
    bool m_tilemode = true;
    int m_cvport = 2;
    double m_dimtxt = 0.18, m_dimscale = 1.0, m_textsize = 0.2;
    AcDbObjectId m_textstyle;
    int m_lunits = 4, m_luprec = 5, m_osmode = 4133;
    AcGePoint3d m_ucsorg, m_insbase, m_extmin{1e20, 1e20, 1e20}, m_extmax{-1e20, -1e20, -1e20};
    AcGeVector3d m_ucsx{1, 0, 0}, m_ucsy{0, 1, 0};
    std::string m_fileName, m_originalFileName, m_lastFileError, m_lastFileNote, m_xrefSource;
    std::vector<std::pair<std::string, std::vector<std::pair<int, std::string>>>> m_extraHeader;
    // The header variables the model does not hold by name: their place in m_extraHeader, or
    // (a drawing read in AC1015 or later) of their name group in m_headerRead.
    std::unordered_map<std::string, size_t> m_headerAt;
    // The groups of such a variable by name (none where the drawing has none).
    std::vector<vt::arx::DxfGroup> otherHeader(const std::string& name) const;
    std::vector<std::vector<std::pair<int, std::string>>> m_proxyClasses;
    std::string m_fileVersion, m_convertedFrom;
    bool m_readsUtf8 = true; // the strings of the drawing read were UTF-8
    bool m_readBinary = false;
    bool m_readClasses = true;     // a new drawing writes its CLASSES section
    bool m_lastLineOpen = false;   // the file's last line had no line end
    bool m_namedNoVersion = false;
    std::vector<KeptSection> m_keptSections;
    vt::arx::LineForm m_lineForm;
    std::vector<vt::arx::DxfGroup> m_headerRead;
    HeaderVariables m_headerBase; // what vtHeaderVariables gave at the end of the read (not all others)
    std::vector<AcDbObjectId> m_objectOrder;
    std::vector<AcDbObjectId> m_ownerlessRead;
    std::map<uint64_t, AcDbObjectId> m_placedOwners;
    std::vector<vt::arx::DxfGroup> m_comments;
    std::map<AcDbObjectId, AcGeMatrix3d> m_movedApart;
    SectionComments m_sectionComments;
    // Writes the HEADER section: the file's, merged with what the model changed, or (a new or
    // converted drawing) the model's.
    void writeHeader(vt::arx::dxf::Writer& w, const std::string& version, const std::string& codePage) const;
    // The steps of a save (DxfWrite.cpp): the handles the file needs given first, then each
    // section; writeDrawing writes them all in their order with the kept sections between them.
    void giveSaveHandles();
    bool writeDrawing(vt::arx::dxf::Writer& w, const std::string& version, const std::string& codePage);
    void writeClasses(vt::arx::dxf::Writer& w, const std::string& version) const;
    void writeTables(vt::arx::dxf::Writer& w);
    void writeBlocks(vt::arx::dxf::Writer& w);
    void writeBlockBegin(vt::arx::dxf::Writer& w, AcDbBlockTableRecord* b);
    void writeBlockEnd(vt::arx::dxf::Writer& w, AcDbBlockTableRecord* b);
    void writeEntities(vt::arx::dxf::Writer& w);
    void writeObjects(vt::arx::dxf::Writer& w);
};

namespace vt::arx {
// The stand-in's own access to object state that the public calls do not change directly
// (file reading, cloning, containers).
class DatabaseAccess {
public:
    static void clearOwner(AcDbObject* o) { o->m_owner.setNull(); }
    static void setOwner(AcDbObject* o, AcDbObjectId id) { o->m_owner = id; }
    static void setXdict(AcDbObject* o, AcDbObjectId id) { o->m_xdict = id; }
    static void setFilingIn(AcDbObject* o, bool on) { o->m_filingIn = on; }
    static void setFiling(const AcDbObject* o, bool on) { const_cast<AcDbObject*>(o)->m_filing = on; }
    static std::vector<XApp>& xdata(AcDbObject* o) { return o->m_xdata; }
    static KeptGroups& kept(AcDbObject* o) { return o->m_kept; }
    // Marks the model of an object just read or copied as what its kept groups hold (see
    // AcDbObject::vtAsRead).
    static void setAsRead(AcDbObject* o)
    {
        o->m_asRead = !o->m_kept.empty();
        o->m_readBase.reset();
    }
    // The same for a copy that is open for write and may be changed before it is closed: what
    // its model writes now is taken at once.
    static void setCopied(AcDbObject* o)
    {
        setAsRead(o);
        o->keepReadBase();
    }
    static std::vector<AcDbObjectId>& reactorIds(AcDbObject* o) { return o->m_reactors; }
    static void setErasedRaw(AcDbObject* o, bool erased) { o->m_erased = erased; }
    // Ends every open of a freshly read object without notifications.
    static void closeQuietly(AcDbObject* o)
    {
        o->m_writer = false;
        o->m_readers = 0;
        o->m_notify = 0;
        o->m_modified = false;
        o->m_appendPending = false;
    }
};
} // namespace vt::arx

// The host's services: the working database (the one calls without a database act on).
class AcDbHostApplicationServices {
public:
    AcDbDatabase* workingDatabase() const { return m_working; }
    void setWorkingDatabase(AcDbDatabase* db) { m_working = db; }

private:
    AcDbDatabase* m_working = nullptr;
};
AcDbHostApplicationServices* acdbHostApplicationServices();

// Registers an application name for extended data in the working database.
// RTNORM when registered (or registered already), RTERROR without a working database.
int acdbRegApp(const ACHAR* appName);
// The user coordinate system of the database (the working one when null) as a matrix from it to
// world coordinates. True on success.
bool acdbUcsMatrix(AcGeMatrix3d& mat, AcDbDatabase* db = nullptr);
// The host's failure report: writes the text on stderr.
void acdbFail(const ACHAR* text);
