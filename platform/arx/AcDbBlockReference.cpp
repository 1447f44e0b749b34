// AcDbBlockReference.cpp: block references, their attributes, DXF groups and extents.
#include "platform/arx/AcDbBlockReference.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/arx/AcDbBlockTableRecord.h"
#include "platform/arx/AcDbDatabase.h"
#include "platform/arx/AcDbFiler.h"
#include "platform/arx/AcDbSymbolTable.h"
#include "platform/arx/AcDbText.h"
#include "platform/arx/DrawingStop.h"
#include "platform/arx/EntityGeometry.h"

VT_ARX_DEFINE_MEMBERS(AcDbBlockReference, AcDbEntity, "INSERT", new AcDbBlockReference())

Acad::ErrorStatus AcDbBlockReference::setBlockTableRecord(AcDbObjectId id)
{
    if (!vtBeginWrite()) return Acad::eNotOpenForWrite;
    m_block = id;
    return Acad::eOk;
}
Acad::ErrorStatus AcDbBlockReference::setPosition(const AcGePoint3d& p)
{
    if (!vtBeginWrite()) return Acad::eNotOpenForWrite;
    m_position = p;
    return Acad::eOk;
}
Acad::ErrorStatus AcDbBlockReference::setScaleFactors(const AcGeScale3d& s)
{
    if (s.sx == 0 || s.sy == 0 || s.sz == 0) return Acad::eInvalidInput;
    if (!vtBeginWrite()) return Acad::eNotOpenForWrite;
    m_scale = s;
    return Acad::eOk;
}
Acad::ErrorStatus AcDbBlockReference::setRotation(double r)
{
    if (!vtBeginWrite()) return Acad::eNotOpenForWrite;
    m_rotation = r;
    return Acad::eOk;
}

AcGeMatrix3d AcDbBlockReference::blockTransform() const
{
    AcGePoint3d origin;
    if (m_block.isValid())
        if (AcDbBlockTableRecord* btr = AcDbBlockTableRecord::cast(m_block.stub()->obj)) origin = btr->origin();
    AcGeMatrix3d scale;
    scale.entry[0][0] = m_scale.sx;
    scale.entry[1][1] = m_scale.sy;
    scale.entry[2][2] = m_scale.sz;
    return AcGeMatrix3d::planeToWorld(m_normal) * AcGeMatrix3d::translation(m_position.asVector()) *
           AcGeMatrix3d::rotation(m_rotation, AcGeVector3d::kZAxis) * scale * AcGeMatrix3d::translation(-origin.asVector());
}

Acad::ErrorStatus AcDbBlockReference::appendAttribute(AcDbObjectId& id, AcDbAttribute* attr)
{
    if (!attr) return Acad::eNullObjectPointer;
    if (!isWriteEnabled()) return Acad::eNotOpenForWrite;
    AcDbDatabase* db = database();
    if (!db) return Acad::eNotInDatabase;
    if (attr->database()) return Acad::eAlreadyInDb;
    Acad::ErrorStatus es = db->addAcDbObject(attr);
    if (es != Acad::eOk) return es;
    vtBeginWrite();
    vt::arx::DatabaseAccess::setOwner(attr, objectId());
    m_attributes.push_back(attr->objectId());
    id = attr->objectId();
    return Acad::eOk;
}

Acad::ErrorStatus AcDbBlockReference::appendAttribute(AcDbAttribute* attr)
{
    AcDbObjectId id;
    return appendAttribute(id, attr);
}

AcDbObjectIterator* AcDbBlockReference::attributeIterator() const { return new AcDbObjectIterator(m_attributes); }

void AcDbBlockReference::vtOwnedIds(std::vector<AcDbObjectId>& out) const
{
    AcDbEntity::vtOwnedIds(out);
    out.insert(out.end(), m_attributes.begin(), m_attributes.end());
}

namespace {

// The blocks whose contents are being measured, outermost first. A reference to one of them
// met again inside is a cycle (a block that inserts itself, directly or through others): it
// adds nothing of its block. Nesting deeper than any drawing needs is treated the same way,
// so that a hostile file cannot exhaust the stack.
thread_local std::vector<AcDbObjectId> t_measuring;
constexpr size_t kMaxBlockNesting = 256;

} // namespace

Acad::ErrorStatus AcDbBlockReference::getGeomExtents(AcDbExtents& e) const
{
    e = AcDbExtents();
    const AcGeMatrix3d m = blockTransform();
    // The copies of a reference repeated in rows and columns are moves of the first: the
    // extents of the four corner copies are those of all.
    std::vector<AcGeMatrix3d> copies{m};
    if (m_cols > 1 || m_rows > 1) {
        const AcGeMatrix3d plane = AcGeMatrix3d::planeToWorld(m_normal) * AcGeMatrix3d::rotation(m_rotation, AcGeVector3d::kZAxis);
        const AcGeVector3d across = plane * AcGeVector3d((m_cols - 1) * m_colSpacing, 0, 0);
        const AcGeVector3d up = plane * AcGeVector3d(0, (m_rows - 1) * m_rowSpacing, 0);
        for (const AcGeVector3d& v : {across, up, across + up}) copies.push_back(AcGeMatrix3d::translation(v) * m);
    }
    AcDbBlockTableRecord* btr = m_block.isValid() ? AcDbBlockTableRecord::cast(m_block.stub()->obj) : nullptr;
    if (btr && (t_measuring.size() >= kMaxBlockNesting ||
                std::find(t_measuring.begin(), t_measuring.end(), m_block) != t_measuring.end()))
        btr = nullptr;
    bool stopped = false;
    if (btr) {
        t_measuring.push_back(m_block);
        for (const AcDbObjectId& id : btr->vtEntities()) {
            // A read or save that measures its drawing may be asked to stop (DrawingStop.h): a
            // block of many entities is asked once each, as the drawing's own entities are.
            if ((stopped = vt::arx::DrawingStopRequested())) break;
            if (!id.isValid() || id.isErased()) continue;
            AcDbEntity* ent = AcDbEntity::cast(id.stub()->obj);
            AcDbExtents sub;
            if (!ent || AcDbAttributeDefinition::cast(ent) || ent->getGeomExtents(sub) != Acad::eOk) continue;
            const AcGePoint3d& a = sub.minPoint();
            const AcGePoint3d& b = sub.maxPoint();
            for (const AcGeMatrix3d& c : copies)
                for (int i = 0; i < 8; ++i)
                    e.addPoint(c * AcGePoint3d(i & 1 ? b.x : a.x, i & 2 ? b.y : a.y, i & 4 ? b.z : a.z));
        }
        t_measuring.pop_back();
    }
    if (stopped) return Acad::eUserBreak;
    for (const AcDbObjectId& id : m_attributes) {
        if (!id.isValid() || id.isErased()) continue;
        AcDbExtents sub;
        if (AcDbEntity* ent = AcDbEntity::cast(id.stub()->obj))
            if (ent->getGeomExtents(sub) == Acad::eOk) e.addExt(sub);
    }
    if (e.isEmpty()) e.addPoint(AcGeMatrix3d::planeToWorld(m_normal) * m_position);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbBlockReference::dxfOutFields(AcDbDxfFiler* filer) const
{
    AcDbEntity::dxfOutFields(filer);
    filer->writeString(100, m_minsert ? "AcDbMInsertBlock" : "AcDbBlockReference");
    bool hasAttribs = false;
    for (const AcDbObjectId& id : m_attributes)
        if (id.isValid() && !id.isErased()) hasAttribs = true;
    if (hasAttribs) filer->writeInt16(66, 1);
    std::string name;
    if (m_block.isValid())
        if (AcDbSymbolTableRecord* r = AcDbSymbolTableRecord::cast(m_block.stub()->obj)) name = r->vtName();
    filer->writeString(2, name.c_str());
    filer->writePoint3d(10, m_position);
    if (m_scale.sx != 1) filer->writeDouble(41, m_scale.sx);
    if (m_scale.sy != 1) filer->writeDouble(42, m_scale.sy);
    if (m_scale.sz != 1) filer->writeDouble(43, m_scale.sz);
    if (m_rotation != 0) filer->writeDouble(50, m_rotation * 180.0 / M_PI);
    if (m_cols > 1 || m_rows > 1) { // an array: its columns and rows with their spacing, which a scaling stretches
        filer->writeInt16(70, static_cast<int16_t>(m_cols));
        filer->writeInt16(71, static_cast<int16_t>(m_rows));
        filer->writeDouble(44, m_colSpacing);
        filer->writeDouble(45, m_rowSpacing);
    }
    if (m_normal.x != 0 || m_normal.y != 0 || m_normal.z != 1) filer->writeVector3d(210, m_normal);
    return filer->filerStatus();
}

vt::arx::KeptRule AcDbBlockReference::vtKeptRule(const std::string& subclass, int code) const
{
    const char* part = m_minsert ? "AcDbMInsertBlock" : "AcDbBlockReference";
    vt::arx::KeptRule r = m_cols > 1 || m_rows > 1 ? vt::arx::PartRule(subclass, part, code, {66, 2, 10, 41, 42, 43, 50, 70, 71, 44, 45, 210})
                                 : vt::arx::PartRule(subclass, part, code, {66, 2, 10, 41, 42, 43, 50, 210});
    return r != vt::arx::KeptRule::kKeep ? r : AcDbEntity::vtKeptRule(subclass, code);
}

void AcDbBlockReference::vtReadGroup(const resbuf& rb)
{
    switch (rb.restype) {
    case 2: m_blockName = rb.resval.rstring ? rb.resval.rstring : ""; break;
    case 10: m_position = AcGePoint3d(rb.resval.rpoint[0], rb.resval.rpoint[1], rb.resval.rpoint[2]); break;
    case 41: m_scale.sx = rb.resval.rreal; break;
    case 42: m_scale.sy = rb.resval.rreal; break;
    case 43: m_scale.sz = rb.resval.rreal; break;
    case 50: m_rotation = rb.resval.rreal * M_PI / 180.0; break;
    case 70: m_cols = std::max(1, static_cast<int>(rb.resval.rint)); break;
    case 71: m_rows = std::max(1, static_cast<int>(rb.resval.rint)); break;
    case 44: m_colSpacing = rb.resval.rreal; break;
    case 45: m_rowSpacing = rb.resval.rreal; break;
    case 210: m_normal = AcGeVector3d(rb.resval.rpoint[0], rb.resval.rpoint[1], rb.resval.rpoint[2]); break;
    default: break;
    }
}

Acad::ErrorStatus AcDbBlockReference::dxfInFields(AcDbDxfFiler* filer)
{
    m_minsert = false;
    for (const vt::arx::DxfGroup& g : filer->groups())
        if (g.code == 100 && g.text == "AcDbMInsertBlock") m_minsert = true;
    Acad::ErrorStatus es = vtReadSubclassGroups(filer);
    AcDbDatabase* db = filer->database();
    if (db && !m_blockName.empty()) {
        AcDbBlockTable* bt = nullptr;
        if (db->getBlockTable(bt, AcDb::kForRead) == Acad::eOk) {
            bt->getAt(m_blockName.c_str(), m_block);
            bt->close();
        }
    }
    return es;
}

void AcDbBlockReference::vtResolveBlock(const AcDbSymbolTable& blockTable)
{
    if (m_block.isNull() && !m_blockName.empty()) blockTable.getAt(m_blockName.c_str(), m_block);
}

// The insertion point moves with the matrix, and so do the reference's attributes. The block's
// axes turn with it: a mirror turns the extrusion over (the block's x and y axes stay as the
// mirror shows them) and its z scale changes sign; a scaling scales the reference. A reference
// places its block along three axes at right angles (scaled each its own way): a matrix that
// would lean them (a non-uniform scale of a turned reference) is refused, as is one an attribute
// cannot follow. The axes' moved lengths along the new ones are the new scales and spacings.
Acad::ErrorStatus AcDbBlockReference::transformBy(const AcGeMatrix3d& xform)
{
    if (!vt::arx::FiniteUnder(this, xform)) return Acad::eNotApplicable;
    // In world coordinates, then back to the object coordinates of the moved extrusion.
    const AcGeMatrix3d toWorld = AcGeMatrix3d::planeToWorld(m_normal);
    const AcGeVector3d normal = vt::arx::MovedNormal(xform, m_normal);
    const AcGeMatrix3d toPlane = AcGeMatrix3d::planeToWorld(normal).inverse();
    const AcGeVector3d ax = toWorld * AcGeVector3d(std::cos(m_rotation), std::sin(m_rotation), 0);
    const AcGeVector3d ay = toWorld * AcGeVector3d(-std::sin(m_rotation), std::cos(m_rotation), 0);
    const AcGeVector3d az = m_normal.isZeroLength() ? AcGeVector3d::kZAxis : m_normal.normal();
    const AcGeVector3d mx = xform * ax, my = xform * ay, mz = xform * az;
    const bool uniform = vt::arx::IsUniform(xform);
    if (!uniform) {
        const double tol = 1e-10;
        if (mx.isZeroLength() || my.isZeroLength() || mz.isZeroLength() ||
            std::fabs(mx.dotProduct(my)) > tol * mx.length() * my.length() ||
            std::fabs(mx.dotProduct(mz)) > tol * mx.length() * mz.length() ||
            std::fabs(my.dotProduct(mz)) > tol * my.length() * mz.length())
            return Acad::eCannotScaleNonUniformly;
        for (const AcDbObjectId& id : m_attributes) {
            AcDbAttribute* att = nullptr;
            if (acdbOpenObject(att, id, AcDb::kForRead) != Acad::eOk) continue;
            const bool follows = att->vtCanTransformBy(xform);
            att->close();
            if (!follows) return Acad::eCannotScaleNonUniformly;
        }
    }
    if (!vtBeginWrite()) return Acad::eNotOpenForWrite;
    if (!vt::arx::IsTranslation(xform)) {
        const AcGeVector3d x = toPlane * mx;
        if (!x.isZeroLength()) m_rotation = std::atan2(x.y, x.x);
        // The moved axes measured along the new ones (a mirror's turned-over y axis is the moved
        // one: the new extrusion is turned over with it).
        const AcGeVector3d newX = mx.normal(), newY = normal.crossProduct(newX).normal();
        const double kx = uniform ? vt::arx::StretchOf(xform, ax) : mx.length();
        const double ky = uniform ? vt::arx::StretchOf(xform, ay) : my.dotProduct(newY);
        // A multiple insert's array stretches with its block.
        m_colSpacing *= kx;
        m_rowSpacing *= ky;
        m_scale.sx *= kx;
        m_scale.sy *= ky;
        const double z = mz.dotProduct(normal);
        if (std::fabs(z - 1) >= 1e-12) m_scale.sz *= z;
    }
    m_position = vt::arx::IsTranslation(xform) ? m_position + vt::arx::ObjectShift(xform, m_normal)
                                               : toPlane * (xform * (toWorld * m_position));
    m_normal = normal;
    for (const AcDbObjectId& id : m_attributes) {
        AcDbAttribute* att = nullptr;
        if (acdbOpenObject(att, id, AcDb::kForWrite) != Acad::eOk) continue;
        att->transformBy(xform);
        att->close();
    }
    return Acad::eOk;
}
