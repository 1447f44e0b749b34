// AcDbBlockReference.h: block references (inserts) with their attributes. The attributes are
// owned by the reference (erased and copied with it). Extents: the block's entities placed by
// the reference's transformation, together with the attributes; a reference met again inside
// its own block (a block that inserts itself, directly or through others) adds nothing of it.
#pragma once

#include <vector>

#include "platform/arx/AcDbEntity.h"
#include "platform/arx/AcGeMatrix3d.h"

class AcDbAttribute;
class AcDbObjectIterator;
class AcDbSymbolTable;

class AcDbBlockReference : public AcDbEntity {
    ACRX_DECLARE_MEMBERS(AcDbBlockReference)
public:
    AcDbBlockReference() = default;
    AcDbBlockReference(const AcGePoint3d& position, AcDbObjectId blockTableRec)
        : m_position(position), m_block(blockTableRec) {}
    AcDbObjectId blockTableRecord() const { return m_block; }
    Acad::ErrorStatus setBlockTableRecord(AcDbObjectId id);
    AcGePoint3d position() const { return m_position; }
    Acad::ErrorStatus setPosition(const AcGePoint3d& p);
    AcGeScale3d scaleFactors() const { return m_scale; }
    Acad::ErrorStatus setScaleFactors(const AcGeScale3d& s);
    double rotation() const { return m_rotation; }
    Acad::ErrorStatus setRotation(double r);
    // The extrusion direction: position and rotation are in its object coordinates.
    AcGeVector3d normal() const { return m_normal; }
    // Block coordinates to world coordinates.
    AcGeMatrix3d blockTransform() const;
    // A reference repeated in rows and columns (MINSERT): its counts and spacings, in the
    // reference's rotated object coordinates. One of each for a plain reference.
    int vtColumns() const { return m_cols; }
    int vtRows() const { return m_rows; }
    double vtColumnSpacing() const { return m_colSpacing; }
    double vtRowSpacing() const { return m_rowSpacing; }

    // Adds an attribute (new, not in a database) owned by this reference; it stays open for
    // write. The reference must be open for write and in a database.
    Acad::ErrorStatus appendAttribute(AcDbAttribute* attr);
    Acad::ErrorStatus appendAttribute(AcDbObjectId& id, AcDbAttribute* attr);
    // A new iterator over the attributes in order; the caller deletes it.
    AcDbObjectIterator* attributeIterator() const;

    Acad::ErrorStatus getGeomExtents(AcDbExtents& extents) const override;
    Acad::ErrorStatus transformBy(const AcGeMatrix3d& xform) override;
    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;
    vt::arx::KeptRule vtKeptRule(const std::string& subclass, int code) const override;
    void vtOwnedIds(std::vector<AcDbObjectId>& out) const override;
    const std::vector<AcDbObjectId>& vtAttributes() const { return m_attributes; }
    void vtAdoptAttribute(AcDbObjectId id) { m_attributes.push_back(id); }
    // After a drawing is read: finds the block named in the file when it was not known yet
    // (a reference inside a block definition is read before the spaces are set up).
    void vtResolveBlock(const AcDbSymbolTable& blockTable);
    // Handle of the SEQEND record that ends the attributes in the file (kept for stable handles).
    uint64_t vtSeqendHandle = 0;
    // The groups of that SEQEND as read (none: a save writes a SEQEND of its own).
    std::vector<vt::arx::DxfGroup> vtSeqendGroups;

protected:
    void vtReadGroup(const resbuf& rb) override;

private:
    AcGePoint3d m_position;
    AcDbObjectId m_block;
    std::string m_blockName; // as read, until resolved
    AcGeScale3d m_scale;
    double m_rotation = 0;
    AcGeVector3d m_normal{0, 0, 1};
    int m_cols = 1, m_rows = 1;
    double m_colSpacing = 0, m_rowSpacing = 0;
    bool m_minsert = false; // its subclass marker is AcDbMInsertBlock
    std::vector<AcDbObjectId> m_attributes;
};

class AcDbObjectIterator {
public:
    explicit AcDbObjectIterator(std::vector<AcDbObjectId> ids) : m_ids(std::move(ids)) { skipErased(); }
    bool done() const { return m_pos >= m_ids.size(); }
    void step() { if (!done()) { ++m_pos; skipErased(); } }
    void start() { m_pos = 0; skipErased(); }
    AcDbObjectId objectId() const { return done() ? AcDbObjectId::kNull : m_ids[m_pos]; }

private:
    void skipErased() { while (!done() && (!m_ids[m_pos].isValid() || m_ids[m_pos].isErased())) ++m_pos; }
    std::vector<AcDbObjectId> m_ids;
    size_t m_pos = 0;
};
