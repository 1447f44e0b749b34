// AcDbBlockTableRecord.h: the block table and its records: model space, paper space, named
// blocks (their entities, attribute definitions among them) and external-reference blocks.
//
// appendAcDbEntity needs the record open for write and a new entity (not in a database): the
// entity joins the database, owned by the record, and stays open for write. An external
// reference's database is read from its path (relative paths against the folder of the host
// drawing) the first time xrefDatabase is asked, and kept by the record; null when it cannot be
// read. That database remembers its file and refuses to be saved into it. The entities of an
// external reference's block are copies of its drawing's model space, made in memory when it is
// attached or resolved; the host's drawing file keeps the block without them.
#pragma once

#include <memory>
#include <utility>

#include "platform/arx/AcDbSymbolTable.h"

class AcDbEntity;
class AcDbDatabase;
class AcDbBlockTableRecordIterator;

VT_SYMBOL_TABLE(AcDbBlockTable, AcDbBlockTableRecord, "BLOCK_RECORD")

class AcDbBlockTableRecord : public AcDbSymbolTableRecord {
    ACRX_DECLARE_MEMBERS(AcDbBlockTableRecord)
public:
    AcDbBlockTableRecord();
    ~AcDbBlockTableRecord() override;

    Acad::ErrorStatus appendAcDbEntity(AcDbEntity* entity);
    Acad::ErrorStatus appendAcDbEntity(AcDbObjectId& id, AcDbEntity* entity);
    Acad::ErrorStatus newIterator(AcDbBlockTableRecordIterator*& iterator, bool atBeginning = true,
                                  bool skipDeleted = true) const;

    AcGePoint3d origin() const { return m_origin; }
    Acad::ErrorStatus setOrigin(const AcGePoint3d& p);
    bool isLayout() const;
    bool isAnonymous() const { return (m_flags & 1) != 0; }
    bool hasAttributeDefinitions() const;
    // Only the flag (4) makes a block an external reference: a bound one keeps the path it was
    // bound from (group 1) as an ordinary block with its entities.
    bool isFromExternalReference() const { return (m_flags & 4) != 0; }
    Acad::ErrorStatus pathName(const ACHAR*& path) const { path = m_path.c_str(); return Acad::eOk; }
    Acad::ErrorStatus setPathName(const ACHAR* path);
    AcDbDatabase* xrefDatabase(bool includeUnresolved = false) const;
    Acad::ErrorStatus comments(const ACHAR*& text) const { text = m_comments.c_str(); return Acad::eOk; }
    Acad::ErrorStatus setComments(const ACHAR* text);
    AcDbObjectId getLayoutId() const { return m_layout; }
    void vtSetLayoutId(AcDbObjectId id) { m_layout = id; }

    Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
    Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;
    void vtOwnedIds(std::vector<AcDbObjectId>& out) const override;
    const std::vector<AcDbObjectId>& vtEntities() const { return m_entities; }
    void vtAdoptEntity(AcDbObjectId id) { m_entities.push_back(id); }
    // Hands back the entities (they are no longer this block's) and forgets them.
    std::vector<AcDbObjectId> vtReleaseEntities() { return std::exchange(m_entities, {}); }
    // Handles of the BLOCK and ENDBLK records of the file (kept for stable handles).
    uint64_t vtBeginHandle = 0, vtEndHandle = 0;
    // Every group of the block's BLOCK and ENDBLK records as read, extended data included
    // (none for a block made here): a save writes them back with the block's handles, owner,
    // name, flags, origin and path in their places (see DxfKept.h).
    std::vector<vt::arx::DxfGroup> vtBeginGroups, vtEndGroups;
    int vtFlags() const { return m_flags; }
    void vtSetFlags(int f) { m_flags = f; }

protected:
    const char* vtSubclass() const override { return "AcDbBlockTableRecord"; }
    void vtWriteDxf(AcDbDxfFiler* filer) const override;
    void vtReadDxf(const resbuf& rb) override;
    // Group 70 of the record is the block's insertion units (the block's flags are the BLOCK's
    // group 70); units, explodability and scalability are the file's, or the host's defaults.
    bool vtFlagsInGroup70() const override { return false; }
    bool vtStandsIn(int code) const override { return code == 70 || code == 280 || code == 281; }

private:
    std::vector<AcDbObjectId> m_entities;
    AcGePoint3d m_origin;
    std::string m_path, m_comments;
    AcDbObjectId m_layout;
    mutable std::unique_ptr<AcDbDatabase> m_xref;
    mutable bool m_xrefTried = false;
};

// Resolves the external references of a drawing: each external-reference block without entities
// gets copies of its drawing's model space. eFileNotFound when a referenced drawing cannot be
// read (the others are resolved all the same).
Acad::ErrorStatus acdbResolveCurrentXRefs(AcDbDatabase* db);

class AcDbBlockTableRecordIterator {
public:
    AcDbBlockTableRecordIterator(std::vector<AcDbObjectId> ids, bool atBeginning, bool skipDeleted);
    void start(bool atBeginning = true, bool skipDeleted = true);
    bool done() const { return m_pos < 0 || m_pos >= static_cast<int>(m_ids.size()); }
    void step(bool forward = true, bool skipDeleted = true);
    Acad::ErrorStatus getEntityId(AcDbObjectId& id) const;
    Acad::ErrorStatus getEntity(AcDbEntity*& entity, AcDb::OpenMode mode, bool openErased = false) const;

private:
    void skip(bool forward, bool skipDeleted);
    std::vector<AcDbObjectId> m_ids;
    int m_pos = 0;
};
