// AcDbCurve.cpp: curve entities, their DXF groups and their extents.
#include "platform/arx/AcDbCurve.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

#include "platform/arx/AcDbDatabase.h"
#include "platform/arx/AcDbFiler.h"
#include "platform/arx/DrawingLinks.h"
#include "platform/arx/EntityGeometry.h"

VT_ARX_DEFINE_MEMBERS(AcDbCurve, AcDbEntity, "", nullptr)
VT_ARX_DEFINE_MEMBERS(AcDbLine, AcDbCurve, "LINE", new AcDbLine())
VT_ARX_DEFINE_MEMBERS(AcDbCircle, AcDbCurve, "CIRCLE", new AcDbCircle())
VT_ARX_DEFINE_MEMBERS(AcDbEllipse, AcDbCurve, "ELLIPSE", new AcDbEllipse())
VT_ARX_DEFINE_MEMBERS(AcDbPolyline, AcDbCurve, "LWPOLYLINE", new AcDbPolyline())
VT_ARX_DEFINE_MEMBERS(AcDbLeader, AcDbCurve, "LEADER", new AcDbLeader())

using vt::arx::KeptRule;
using vt::arx::PartRule;

static AcGePoint3d pointOf(const resbuf& rb) { return AcGePoint3d(rb.resval.rpoint[0], rb.resval.rpoint[1], rb.resval.rpoint[2]); }
static bool isDefaultNormal(const AcGeVector3d& n) { return n.x == 0 && n.y == 0 && n.z == 1; }

// ---- line ----------------------------------------------------------------------------------

Acad::ErrorStatus AcDbLine::setStartPoint(const AcGePoint3d& p)
{
    if (!vtBeginWrite()) return Acad::eNotOpenForWrite;
    m_start = p;
    return Acad::eOk;
}
Acad::ErrorStatus AcDbLine::setEndPoint(const AcGePoint3d& p)
{
    if (!vtBeginWrite()) return Acad::eNotOpenForWrite;
    m_end = p;
    return Acad::eOk;
}
Acad::ErrorStatus AcDbLine::getGeomExtents(AcDbExtents& e) const
{
    e = AcDbExtents();
    e.addPoint(m_start);
    e.addPoint(m_end);
    return Acad::eOk;
}
Acad::ErrorStatus AcDbLine::dxfOutFields(AcDbDxfFiler* filer) const
{
    AcDbEntity::dxfOutFields(filer);
    filer->writeString(100, "AcDbLine");
    filer->writePoint3d(10, m_start);
    filer->writePoint3d(11, m_end);
    return filer->filerStatus();
}
KeptRule AcDbLine::vtKeptRule(const std::string& subclass, int code) const
{
    KeptRule r = PartRule(subclass, "AcDbLine", code, {10, 11});
    return r != KeptRule::kKeep ? r : AcDbEntity::vtKeptRule(subclass, code);
}

bool AcDbLine::vtCopyFiledFields(const AcDbObject* src)
{
    // Lines only: a class derived from AcDbLine may file more than these fields.
    if (!src || typeid(*this) != typeid(AcDbLine) || typeid(*src) != typeid(AcDbLine)) return false;
    const auto* line = static_cast<const AcDbLine*>(src);
    vtCopyEntityFields(*line);
    m_start = line->m_start;
    m_end = line->m_end;
    return true;
}
void AcDbLine::vtReadGroup(const resbuf& rb)
{
    if (rb.restype == 10) m_start = pointOf(rb);
    else if (rb.restype == 11) m_end = pointOf(rb);
}

// ---- circle --------------------------------------------------------------------------------

Acad::ErrorStatus AcDbCircle::setCenter(const AcGePoint3d& p)
{
    if (!vtBeginWrite()) return Acad::eNotOpenForWrite;
    m_center = p;
    return Acad::eOk;
}
Acad::ErrorStatus AcDbCircle::setRadius(double r)
{
    if (r <= 0) return Acad::eInvalidInput;
    if (!vtBeginWrite()) return Acad::eNotOpenForWrite;
    m_radius = r;
    return Acad::eOk;
}
AcGePoint3d AcDbCircle::vtWorldCenter() const { return AcGeMatrix3d::planeToWorld(m_normal) * m_center; }
Acad::ErrorStatus AcDbCircle::getGeomExtents(AcDbExtents& e) const
{
    // A circle in the plane of normal n reaches r * sqrt(1 - n_i^2) along each world axis i.
    e = AcDbExtents();
    const AcGePoint3d c = vtWorldCenter();
    const AcGeVector3d n = m_normal.normal();
    const AcGeVector3d r(m_radius * std::sqrt(std::max(0.0, 1 - n.x * n.x)), m_radius * std::sqrt(std::max(0.0, 1 - n.y * n.y)),
                         m_radius * std::sqrt(std::max(0.0, 1 - n.z * n.z)));
    e.addPoint(c - r);
    e.addPoint(c + r);
    return Acad::eOk;
}
Acad::ErrorStatus AcDbCircle::dxfOutFields(AcDbDxfFiler* filer) const
{
    AcDbEntity::dxfOutFields(filer);
    filer->writeString(100, "AcDbCircle");
    filer->writePoint3d(10, m_center);
    filer->writeDouble(40, m_radius);
    if (!isDefaultNormal(m_normal)) filer->writeVector3d(210, m_normal);
    return filer->filerStatus();
}
KeptRule AcDbCircle::vtKeptRule(const std::string& subclass, int code) const
{
    KeptRule r = PartRule(subclass, "AcDbCircle", code, {10, 40, 210});
    return r != KeptRule::kKeep ? r : AcDbEntity::vtKeptRule(subclass, code);
}
void AcDbCircle::vtReadGroup(const resbuf& rb)
{
    if (rb.restype == 10) m_center = pointOf(rb);
    else if (rb.restype == 40) m_radius = rb.resval.rreal;
    else if (rb.restype == 210) m_normal = pointOf(rb).asVector();
}

// ---- ellipse -------------------------------------------------------------------------------

AcGeVector3d AcDbEllipse::minorAxis() const { return m_normal.normal().crossProduct(m_major) * m_ratio; }

Acad::ErrorStatus AcDbEllipse::set(const AcGePoint3d& center, const AcGeVector3d& unitNormal,
                                   const AcGeVector3d& majorAxis, double radiusRatio, double startAngle,
                                   double endAngle)
{
    if (radiusRatio <= 0 || radiusRatio > 1 || majorAxis.isZeroLength()) return Acad::eInvalidInput;
    if (!vtBeginWrite()) return Acad::eNotOpenForWrite;
    m_center = center;
    m_normal = unitNormal;
    m_major = majorAxis;
    m_ratio = radiusRatio;
    m_start = startAngle;
    m_end = endAngle;
    return Acad::eOk;
}

// Adds to the extents the elliptic arc c + a cos t + b sin t, t from `start` over `span` radians:
// its ends and, within it, the points furthest along each axis (where the axis's coordinate
// a_i cos t + b_i sin t turns, at atan2(b_i, a_i) + k pi), which make its box exact.
static void addEllipticArc(AcDbExtents& e, const AcGePoint3d& c, const AcGeVector3d& a, const AcGeVector3d& b,
                           double start, double span)
{
    auto at = [&](double t) { return c + a * std::cos(t) + b * std::sin(t); };
    e.addPoint(at(start));
    e.addPoint(at(start + span));
    const double as[3] = {a.x, a.y, a.z}, bs[3] = {b.x, b.y, b.z};
    for (int i = 0; i < 3; ++i) {
        const double base = std::atan2(bs[i], as[i]);
        for (int k = -6; k <= 6; ++k) {
            const double t = base + k * M_PI;
            if (t > start && t < start + span) e.addPoint(at(t));
        }
    }
}

Acad::ErrorStatus AcDbEllipse::getGeomExtents(AcDbExtents& e) const
{
    e = AcDbExtents();
    double span = m_end - m_start;
    while (span <= 0) span += 2 * M_PI;
    addEllipticArc(e, m_center, m_major, minorAxis(), m_start, std::min(span, 2 * M_PI));
    return Acad::eOk;
}

Acad::ErrorStatus AcDbEllipse::dxfOutFields(AcDbDxfFiler* filer) const
{
    AcDbEntity::dxfOutFields(filer);
    filer->writeString(100, "AcDbEllipse");
    filer->writePoint3d(10, m_center);
    filer->writeVector3d(11, m_major);
    filer->writeVector3d(210, m_normal);
    filer->writeDouble(40, m_ratio);
    filer->writeDouble(41, m_start);
    filer->writeDouble(42, m_end);
    return filer->filerStatus();
}
KeptRule AcDbEllipse::vtKeptRule(const std::string& subclass, int code) const
{
    KeptRule r = PartRule(subclass, "AcDbEllipse", code, {10, 11, 210, 40, 41, 42});
    return r != KeptRule::kKeep ? r : AcDbEntity::vtKeptRule(subclass, code);
}
void AcDbEllipse::vtReadGroup(const resbuf& rb)
{
    switch (rb.restype) {
    case 10: m_center = pointOf(rb); break;
    case 11: m_major = pointOf(rb).asVector(); break;
    case 210: m_normal = pointOf(rb).asVector(); break;
    case 40: m_ratio = rb.resval.rreal; break;
    case 41: m_start = rb.resval.rreal; break;
    case 42: m_end = rb.resval.rreal; break;
    default: break;
    }
}

// ---- polyline ------------------------------------------------------------------------------

Acad::ErrorStatus AcDbPolyline::addVertexAt(unsigned int index, const AcGePoint2d& pt, double bulge, double sw, double ew)
{
    if (index > m_verts.size()) return Acad::eInvalidIndex;
    if (!vtBeginWrite()) return Acad::eNotOpenForWrite;
    Vertex v;
    v.pt = pt;
    v.bulge = bulge;
    v.startWidth = sw;
    v.endWidth = ew;
    m_verts.insert(m_verts.begin() + index, v);
    return Acad::eOk;
}
Acad::ErrorStatus AcDbPolyline::removeVertexAt(unsigned int index)
{
    if (index >= m_verts.size()) return Acad::eInvalidIndex;
    if (!vtBeginWrite()) return Acad::eNotOpenForWrite;
    m_verts.erase(m_verts.begin() + index);
    return Acad::eOk;
}
Acad::ErrorStatus AcDbPolyline::getPointAt(unsigned int i, AcGePoint2d& pt) const
{
    if (i >= m_verts.size()) return Acad::eInvalidIndex;
    pt = m_verts[i].pt;
    return Acad::eOk;
}
Acad::ErrorStatus AcDbPolyline::getPointAt(unsigned int i, AcGePoint3d& pt) const
{
    if (i >= m_verts.size()) return Acad::eInvalidIndex;
    pt = AcGePoint3d(m_verts[i].pt.x, m_verts[i].pt.y, m_elevation);
    return Acad::eOk;
}
Acad::ErrorStatus AcDbPolyline::getBulgeAt(unsigned int i, double& bulge) const
{
    if (i >= m_verts.size()) return Acad::eInvalidIndex;
    bulge = m_verts[i].bulge;
    return Acad::eOk;
}
Acad::ErrorStatus AcDbPolyline::getWidthsAt(unsigned int i, double& sw, double& ew) const
{
    if (i >= m_verts.size()) return Acad::eInvalidIndex;
    sw = m_verts[i].startWidth < 0 ? m_constWidth : m_verts[i].startWidth;
    ew = m_verts[i].endWidth < 0 ? m_constWidth : m_verts[i].endWidth;
    return Acad::eOk;
}
Acad::ErrorStatus AcDbPolyline::setBulgeAt(unsigned int i, double bulge)
{
    if (i >= m_verts.size()) return Acad::eInvalidIndex;
    if (!vtBeginWrite()) return Acad::eNotOpenForWrite;
    m_verts[i].bulge = bulge;
    return Acad::eOk;
}
Acad::ErrorStatus AcDbPolyline::setWidthsAt(unsigned int i, double sw, double ew)
{
    if (i >= m_verts.size()) return Acad::eInvalidIndex;
    if (!vtBeginWrite()) return Acad::eNotOpenForWrite;
    m_verts[i].startWidth = sw;
    m_verts[i].endWidth = ew;
    return Acad::eOk;
}
void AcDbPolyline::setClosed(bool closed)
{
    if (vtBeginWrite()) m_closed = closed;
}
void AcDbPolyline::setElevation(double e)
{
    if (vtBeginWrite()) m_elevation = e;
}

Acad::ErrorStatus AcDbPolyline::vtWorldPointAt(unsigned int i, AcGePoint3d& pt) const
{
    if (i >= m_verts.size()) return Acad::eInvalidIndex;
    pt = AcGeMatrix3d::planeToWorld(m_normal) * AcGePoint3d(m_verts[i].pt.x, m_verts[i].pt.y, m_elevation);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::getGeomExtents(AcDbExtents& world) const
{
    // The vertices and each arc's exact box points, in world coordinates.
    AcDbExtents arcs;
    const AcGeMatrix3d toWorld = AcGeMatrix3d::planeToWorld(m_normal);
    size_t n = m_verts.size();
    for (size_t i = 0; i < n; ++i) {
        const Vertex& v = m_verts[i];
        arcs.addPoint(toWorld * AcGePoint3d(v.pt.x, v.pt.y, m_elevation));
        if (v.bulge == 0 || (i + 1 == n && !m_closed)) continue;
        // The arc to the next vertex: included angle 4 atan(bulge).
        AcGePoint2d p0 = v.pt, p1 = m_verts[(i + 1) % n].pt;
        double theta = 4 * std::atan(v.bulge);
        double chord = p0.distanceTo(p1);
        if (chord == 0) continue;
        double r = chord / (2 * std::sin(std::fabs(theta) / 2));
        AcGeVector2d d = p1 - p0;
        double mx = (p0.x + p1.x) / 2, my = (p0.y + p1.y) / 2;
        double h = r * std::cos(theta / 2) * (theta > 0 ? 1 : -1);
        double cx = mx - h * d.y / chord, cy = my + h * d.x / chord;
        double a0 = std::atan2(p0.y - cy, p0.x - cx);
        // The arc's points in world coordinates (its box there, not the plane's, is the exact one).
        const AcGeVector3d ax = toWorld * AcGeVector3d(r, 0, 0), ay = toWorld * AcGeVector3d(0, r, 0);
        const AcGePoint3d c = toWorld * AcGePoint3d(cx, cy, m_elevation);
        if (theta > 0) addEllipticArc(arcs, c, ax, ay, a0, theta);
        else addEllipticArc(arcs, c, ax, ay, a0 + theta, -theta);
    }
    world = arcs;
    return n ? Acad::eOk : Acad::eNotApplicable;
}

Acad::ErrorStatus AcDbPolyline::dxfOutFields(AcDbDxfFiler* filer) const
{
    AcDbEntity::dxfOutFields(filer);
    filer->writeString(100, "AcDbPolyline");
    filer->writeInt32(90, static_cast<int32_t>(m_verts.size()));
    filer->writeInt16(70, static_cast<int16_t>(m_otherFlags | (m_closed ? 1 : 0)));
    if (m_elevation != 0) filer->writeDouble(38, m_elevation);
    if (m_constWidth != 0 || vtWritesDefault(43)) filer->writeDouble(43, m_constWidth);
    for (const Vertex& v : m_verts) {
        filer->writePoint2d(10, v.pt);
        if (v.startWidth >= 0 || v.endWidth >= 0) {
            filer->writeDouble(40, v.startWidth);
            filer->writeDouble(41, v.endWidth);
        }
        if (v.bulge != 0) filer->writeDouble(42, v.bulge);
    }
    if (!isDefaultNormal(m_normal)) filer->writeVector3d(210, m_normal);
    return filer->filerStatus();
}

KeptRule AcDbPolyline::vtKeptRule(const std::string& subclass, int code) const
{
    if (subclass == "AcDbPolyline" && code == 91) return KeptRule::kRunItem; // a vertex's identifier
    KeptRule r = PartRule(subclass, "AcDbPolyline", code, {90, 70, 38, 43, 210}, {10, 40, 41, 42});
    return r != KeptRule::kKeep ? r : AcDbEntity::vtKeptRule(subclass, code);
}

size_t AcDbPolyline::vtReadVertex(size_t index) const
{
    const int32_t at = index < m_verts.size() ? m_verts[index].readAt : -1;
    return at < 0 ? SIZE_MAX : static_cast<size_t>(at);
}

void AcDbPolyline::vtReadGroup(const resbuf& rb)
{
    switch (rb.restype) {
    case 70:
        m_closed = (rb.resval.rint & 1) != 0;
        m_otherFlags = rb.resval.rint & ~1;
        break;
    case 38: m_elevation = rb.resval.rreal; break;
    case 210: m_normal = pointOf(rb).asVector(); break;
    case 43: m_constWidth = rb.resval.rreal; break;
    case 10: {
        Vertex v;
        v.pt = AcGePoint2d(rb.resval.rpoint[0], rb.resval.rpoint[1]);
        v.readAt = static_cast<int32_t>(m_verts.size());
        m_verts.push_back(v);
        break;
    }
    case 40: if (!m_verts.empty()) m_verts.back().startWidth = rb.resval.rreal; break;
    case 41: if (!m_verts.empty()) m_verts.back().endWidth = rb.resval.rreal; break;
    case 42: if (!m_verts.empty()) m_verts.back().bulge = rb.resval.rreal; break;
    default: break;
    }
}

Acad::ErrorStatus AcDbPolyline::dxfInFields(AcDbDxfFiler* filer)
{
    m_verts.clear();
    return vtReadSubclassGroups(filer);
}

// ---- leader --------------------------------------------------------------------------------

bool AcDbLeader::appendVertex(const AcGePoint3d& pt)
{
    if (!vtBeginWrite()) return false;
    m_verts.push_back(pt);
    return true;
}
bool AcDbLeader::setVertexAt(int i, const AcGePoint3d& pt)
{
    if (i < 0 || i >= numVertices() || !vtBeginWrite()) return false;
    m_verts[static_cast<size_t>(i)] = pt;
    return true;
}
Acad::ErrorStatus AcDbLeader::attachAnnotation(const AcDbObjectId& annoId)
{
    if (annoId.isNull()) return Acad::eNullObjectId;
    if (!vtBeginWrite()) return Acad::eNotOpenForWrite;
    m_annotation = annoId;
    return Acad::eOk;
}
Acad::ErrorStatus AcDbLeader::detachAnnotation()
{
    if (!vtBeginWrite()) return Acad::eNotOpenForWrite;
    m_annotation.setNull();
    return Acad::eOk;
}
void AcDbLeader::erased(const AcDbObject* dbObj, bool erasing)
{
    if (!erasing || !dbObj || m_annotation.isNull() || dbObj->objectId() != m_annotation) return;
    bool wasWritable = false;
    if (upgradeFromNotify(wasWritable) != Acad::eOk) return;
    detachAnnotation();
    downgradeToNotify(wasWritable);
}
Acad::ErrorStatus AcDbLeader::evaluateLeader() { return isWriteEnabled() ? Acad::eOk : Acad::eNotOpenForWrite; }

Acad::ErrorStatus AcDbLeader::getGeomExtents(AcDbExtents& e) const
{
    e = AcDbExtents();
    for (const AcGePoint3d& p : m_verts) e.addPoint(p);
    return m_verts.empty() ? Acad::eNotApplicable : Acad::eOk;
}

Acad::ErrorStatus AcDbLeader::dxfInFields(AcDbDxfFiler* filer)
{
    m_verts.clear();
    return vtReadSubclassGroups(filer);
}

KeptRule AcDbLeader::vtKeptRule(const std::string& subclass, int code) const
{
    KeptRule r = PartRule(subclass, "AcDbLeader", code, {3, 73, 76, 340}, {10}, {71, 72, 74, 75, 40, 41});
    return r != KeptRule::kKeep ? r : AcDbEntity::vtKeptRule(subclass, code);
}

Acad::ErrorStatus AcDbLeader::dxfOutFields(AcDbDxfFiler* filer) const
{
    AcDbEntity::dxfOutFields(filer);
    filer->writeString(100, "AcDbLeader");
    filer->writeString(3, m_dimStyle.c_str());
    filer->writeInt16(71, 1);
    filer->writeInt16(72, 0);
    filer->writeInt16(73, m_annotation.isNull() ? 3 : 0);
    filer->writeInt16(74, 0);
    filer->writeInt16(75, 0);
    filer->writeInt16(76, static_cast<int16_t>(m_verts.size()));
    for (const AcGePoint3d& p : m_verts) filer->writePoint3d(10, p);
    if (!m_annotation.isNull()) filer->writeObjectId(340, m_annotation);
    return filer->filerStatus();
}

void AcDbLeader::vtReadGroup(const resbuf& rb)
{
    if (rb.restype == 10) m_verts.push_back(pointOf(rb));
    else if (rb.restype == 340) acdbGetObjectId(m_annotation, rb.resval.rlname);
    else if (rb.restype == 3 && rb.resval.rstring && *rb.resval.rstring) m_dimStyle = rb.resval.rstring;
}

// ---- transforms: points move with the matrix, directions turn with it -------------------------

// Whether the thickness the file gave (kept as read, group 39) stays a thickness along the
// extrusion the matrix gives the entity (see vt::arx::ExtrudesAlong): a record without one has
// nothing to follow.
static bool thicknessFollows(AcDbEntity* e, const AcGeMatrix3d& xform, const AcGeVector3d& normal)
{
    return !vt::arx::DatabaseAccess::kept(e).has(39) || vt::arx::ExtrudesAlong(xform, normal);
}

// A transformation done: noted for the associative hatches the entity bounds (DrawingLinks.h).
static Acad::ErrorStatus noteMoved(AcDbEntity* e, const AcGeMatrix3d& xform)
{
    vt::arx::NoteMoved(*e, xform);
    return Acad::eOk;
}

// A thickness (39) the file gave is extruded along the extrusion direction (210): both are
// kept as read, and turn with the line.
Acad::ErrorStatus AcDbLine::transformBy(const AcGeMatrix3d& xform)
{
    if (!vt::arx::FiniteUnder(this, xform)) return Acad::eNotApplicable;
    if (!vtBeginWrite()) return Acad::eNotOpenForWrite;
    std::vector<vt::arx::DxfGroup> groups = vt::arx::DatabaseAccess::kept(this).groups();
    AcGeVector3d normal = AcGeVector3d::kZAxis;
    for (const vt::arx::DxfGroup& g : groups)
        if (g.code == 210 && g.dim) normal = AcGeVector3d(g.pt[0], g.pt[1], g.pt[2]);
    if (!thicknessFollows(this, xform, normal)) return Acad::eCannotScaleNonUniformly;
    m_start = xform * m_start;
    m_end = xform * m_end;
    vt::arx::KeptGeometry kept;
    kept.normal = 210;
    kept.thickness = 39;
    vtMoveKept(xform, 100, nullptr, kept);
    return noteMoved(this, xform);
}

// The thickness the file gave (kept as read) of an entity extruded along `normal`: it turns over
// with the extrusion direction.
static vt::arx::KeptGeometry thicknessAlong(const AcGeVector3d& normal)
{
    vt::arx::KeptGeometry kept;
    kept.thickness = 39;
    kept.extrusion = normal;
    return kept;
}

// An entity of object coordinates is moved in world coordinates and its points taken to the
// object coordinates of its moved extrusion direction.
Acad::ErrorStatus AcDbCircle::transformBy(const AcGeMatrix3d& xform)
{
    if (!vt::arx::FiniteUnder(this, xform)) return Acad::eNotApplicable;
    // A circle whose plane the matrix does not keep in shape would be an ellipse.
    if (!vt::arx::KeepsShapeIn(xform, m_normal) || !thicknessFollows(this, xform, m_normal))
        return Acad::eCannotScaleNonUniformly;
    if (!vtBeginWrite()) return Acad::eNotOpenForWrite;
    if (vt::arx::IsTranslation(xform)) { // the radius and the plane stay as they are
        m_center += vt::arx::ObjectShift(xform, m_normal);
        return noteMoved(this, xform);
    }
    const AcGeMatrix3d toWorld = AcGeMatrix3d::planeToWorld(m_normal);
    const AcGePoint3d center = xform * (toWorld * m_center);
    const AcGePoint3d edge = xform * (toWorld * (m_center + AcGeVector3d(m_radius, 0, 0)));
    vtMoveKept(xform, 100, nullptr, thicknessAlong(m_normal));
    m_normal = vt::arx::MovedNormal(xform, m_normal);
    m_center = AcGeMatrix3d::planeToWorld(m_normal).inverse() * center;
    m_radius = (edge - center).length();
    return noteMoved(this, xform);
}

// The angle in [0, 2 pi).
static double normalizedRadians(double a)
{
    a = std::fmod(a, 2 * M_PI);
    return a < 0 ? a + 2 * M_PI : a;
}

// The image of an ellipse by a matrix that does not flatten it is an ellipse: the moved major
// and minor axes are two conjugate half-diameters of it, c + a cos t + b sin t. Its principal
// axes are those at the parameter t0 where they are orthogonal (tan 2 t0 = 2 a.b / (a.a - b.b)):
// u = a cos t0 + b sin t0, v = -a sin t0 + b cos t0, and the point of parameter t is the one of
// parameter t - t0 on them (t - t0 - pi/2 where v is the longer, the major axis). The normal is
// a x b (turned over by a mirror), so that the arc runs the same way between the moved ends.
Acad::ErrorStatus AcDbEllipse::transformBy(const AcGeMatrix3d& xform)
{
    if (!vt::arx::FiniteUnder(this, xform)) return Acad::eNotApplicable;
    if (vt::arx::IsTranslation(xform)) { // the axes, ratio and parameters stay as they are
        if (!vtBeginWrite()) return Acad::eNotOpenForWrite;
        m_center = xform * m_center;
        return noteMoved(this, xform);
    }
    const AcGeVector3d a = xform * m_major, b = xform * minorAxis();
    const AcGeVector3d n = a.crossProduct(b);
    if (n.length() <= 1e-12 * a.length() * b.length() || a.isZeroLength() || b.isZeroLength())
        return Acad::eCannotScaleNonUniformly; // flattened into a line
    if (!vtBeginWrite()) return Acad::eNotOpenForWrite;
    const double ab = a.dotProduct(b), aa = a.dotProduct(a), bb = b.dotProduct(b);
    const double t0 = std::fabs(ab) <= 1e-14 * std::sqrt(aa * bb) ? 0.0 : 0.5 * std::atan2(2 * ab, aa - bb);
    AcGeVector3d u = t0 == 0 ? a : a * std::cos(t0) + b * std::sin(t0);
    AcGeVector3d v = t0 == 0 ? b : b * std::cos(t0) - a * std::sin(t0);
    double shift = t0;
    if (v.length() > u.length()) {
        const AcGeVector3d major = v;
        v = -u;
        u = major;
        shift += M_PI / 2;
    }
    const bool whole = std::fabs(m_end - m_start) >= 2 * M_PI - 1e-12;
    const double span = m_end - m_start;
    m_center = xform * m_center;
    m_major = u;
    m_ratio = std::min(1.0, v.length() / u.length());
    m_normal = n.normal();
    if (shift != 0 && !whole) {
        m_start = normalizedRadians(m_start - shift);
        const double end = m_start + span;
        m_end = std::fmod(span, 2 * M_PI) == 0 ? end : normalizedRadians(end);
    }
    return noteMoved(this, xform);
}

// A non-uniform scale in the polyline's plane would make its arcs elliptic and its widths
// uneven: a polyline with bulges or widths is refused under one. Widths stretch as its plane does.
Acad::ErrorStatus AcDbPolyline::transformBy(const AcGeMatrix3d& xform)
{
    if (!vt::arx::FiniteUnder(this, xform)) return Acad::eNotApplicable;
    if (!vt::arx::KeepsShapeIn(xform, m_normal)) {
        bool curvedOrWide = m_constWidth != 0;
        for (const Vertex& v : m_verts) curvedOrWide = curvedOrWide || v.bulge != 0 || v.startWidth > 0 || v.endWidth > 0;
        if (curvedOrWide) return Acad::eCannotScaleNonUniformly;
    }
    if (!thicknessFollows(this, xform, m_normal)) return Acad::eCannotScaleNonUniformly;
    if (!vtBeginWrite()) return Acad::eNotOpenForWrite;
    if (vt::arx::IsTranslation(xform)) { // widths, bulges and the plane stay as they are
        const AcGeVector3d d = vt::arx::ObjectShift(xform, m_normal);
        for (Vertex& v : m_verts) v.pt = AcGePoint2d(v.pt.x + d.x, v.pt.y + d.y);
        m_elevation += d.z;
        return noteMoved(this, xform);
    }
    const AcGeMatrix3d toWorld = AcGeMatrix3d::planeToWorld(m_normal);
    const AcGeVector3d normal = vt::arx::MovedNormal(xform, m_normal);
    const AcGeMatrix3d toPlane = AcGeMatrix3d::planeToWorld(normal).inverse();
    const double stretch = vt::arx::StretchOf(xform, toWorld * AcGeVector3d::kXAxis);
    double elevation = m_elevation;
    for (size_t i = 0; i < m_verts.size(); ++i) {
        Vertex& v = m_verts[i];
        AcGePoint3d p = toPlane * (xform * (toWorld * AcGePoint3d(v.pt.x, v.pt.y, m_elevation)));
        v.pt = AcGePoint2d(p.x, p.y);
        if (i == 0) elevation = p.z;
        if (stretch != 1 && v.startWidth > 0) v.startWidth *= stretch;
        if (stretch != 1 && v.endWidth > 0) v.endWidth *= stretch;
    }
    if (m_verts.empty()) elevation = (toPlane * (xform * (toWorld * AcGePoint3d(0, 0, m_elevation)))).z;
    m_elevation = elevation;
    if (stretch != 1) m_constWidth *= stretch;
    vtMoveKept(xform, 100, nullptr, thicknessAlong(m_normal));
    m_normal = normal;
    return noteMoved(this, xform);
}

// The vertices are in world coordinates; the groups the file gave for the leader's plane (210),
// its horizontal direction (211) and the offsets of its block and annotation (212, 213) are
// kept as read and turn with it; a leader that gave no horizontal direction (world x) gets the
// turned one.
Acad::ErrorStatus AcDbLeader::transformBy(const AcGeMatrix3d& xform)
{
    if (!vt::arx::FiniteUnder(this, xform)) return Acad::eNotApplicable;
    if (!vtBeginWrite()) return Acad::eNotOpenForWrite;
    for (AcGePoint3d& p : m_verts) p = xform * p;
    vt::arx::KeptGeometry kept;
    kept.normal = 210;
    kept.directions = {211};
    kept.xDirection = 211;
    kept.offsets = {212, 213};
    vtMoveKept(xform, 100, nullptr, kept);
    return Acad::eOk;
}
