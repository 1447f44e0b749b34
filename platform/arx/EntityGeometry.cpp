// EntityGeometry.cpp: the description of each entity kind's groups and the transformation,
// extents and outline made from it (see EntityGeometry.h).
#include "platform/arx/EntityGeometry.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>

#include "platform/arx/AcDbBlockTableRecord.h"
#include "platform/arx/AcDbDatabase.h"
#include "platform/arx/AcDbFiler.h"
#include "platform/arx/AcDbProxyObject.h"
#include "platform/arx/AcDbSymbolTable.h"
#include "platform/arx/AcDbTable.h"
#include "platform/arx/DrawingStop.h"

namespace vt::arx {

namespace {

// What a group of a record holds.
enum class Role : char {
    kNone,
    kWorldPoint,     // a point in world coordinates
    kObjectPoint,    // a point in the entity's own coordinates (a 2D one at the elevation)
    kElevationPoint, // (0, 0, elevation) in the entity's own coordinates
    kVector,         // a vector in world coordinates (stretched and turned)
    kObjectVector,   // a vector in the entity's own plane
    kDirection,      // a direction in world coordinates (turned, its length kept)
    kNormal,         // the extrusion of the entity's own coordinates
    kAngle,          // an angle in degrees in the entity's plane, from its x axis
    kAngleEnd,       // the angle that ends the arc begun by the kAngle before it
    kAngleCw,        // an angle of a clockwise arc (measured the other way)
    kAngleCwEnd,
    kAngleRadians,   // an angle in radians in the entity's plane
    kLength,         // a length, a radius, a width, a size
    kThickness,      // a thickness along the extrusion
    kPointX,         // x then y of a point in the entity's plane given as two real groups
    kVectorX,        // x then y of a vector in the entity's plane given as two real groups
};

struct CodeRole {
    int code;
    Role role;
};

// How a kind's record is read.
enum class Reader { kFlat, kHatch, kPolyline, kHelix, kMultiLeader, kRefused };

struct Kind {
    const char* name;
    Reader reader;
    // The roles of the codes, for the flat kinds (the whole record after the entity part).
    std::vector<CodeRole> roles;
    // Whether a non-uniform scale is refused (arcs, angles, lengths), or any turn or scale.
    bool uniformOnly = false, moveOnly = false;
    Refusal refusal = Refusal::kNone;
    // A frame of text along an x axis (group 11, world x when none) in the plane of its
    // extrusion: a matrix that does not keep that plane in shape would distort it.
    bool textFrame = false;
};

const std::vector<Kind>& Kinds()
{
    using R = Role;
    static const std::vector<Kind> kinds = {
        {"POINT", Reader::kFlat, {{10, R::kWorldPoint}, {39, R::kThickness}, {210, R::kNormal}, {50, R::kAngle}}, true},
        {"ARC", Reader::kFlat,
         {{10, R::kObjectPoint}, {40, R::kLength}, {39, R::kThickness}, {210, R::kNormal}, {50, R::kAngle}, {51, R::kAngleEnd}},
         true},
        {"SOLID", Reader::kFlat,
         {{10, R::kObjectPoint}, {11, R::kObjectPoint}, {12, R::kObjectPoint}, {13, R::kObjectPoint}, {39, R::kThickness},
          {210, R::kNormal}}},
        {"TRACE", Reader::kFlat,
         {{10, R::kObjectPoint}, {11, R::kObjectPoint}, {12, R::kObjectPoint}, {13, R::kObjectPoint}, {39, R::kThickness},
          {210, R::kNormal}}},
        {"3DFACE", Reader::kFlat, {{10, R::kWorldPoint}, {11, R::kWorldPoint}, {12, R::kWorldPoint}, {13, R::kWorldPoint}}},
        {"XLINE", Reader::kFlat, {{10, R::kWorldPoint}, {11, R::kDirection}}},
        {"RAY", Reader::kFlat, {{10, R::kWorldPoint}, {11, R::kDirection}}},
        {"SPLINE", Reader::kFlat,
         {{10, R::kWorldPoint}, {11, R::kWorldPoint}, {12, R::kVector}, {13, R::kVector}, {210, R::kDirection}}},
        {"HELIX", Reader::kHelix, {}, true},
        {"IMAGE", Reader::kFlat, {{10, R::kWorldPoint}, {11, R::kVector}, {12, R::kVector}}},
        {"WIPEOUT", Reader::kFlat, {{10, R::kWorldPoint}, {11, R::kVector}, {12, R::kVector}}},
        {"MESH", Reader::kFlat, {{10, R::kWorldPoint}}},
        {"LIGHT", Reader::kFlat, {{10, R::kWorldPoint}, {11, R::kWorldPoint}}},
        // Its extrusion turns over with a mirror, as ezdxf turns it: its text reads along the
        // mirrored x axis seen from the other side.
        {"TOLERANCE", Reader::kFlat, {{10, R::kWorldPoint}, {11, R::kVector}, {210, R::kNormal}}, true, false,
         Refusal::kNone, true},
        // A shape's insertion point is in world coordinates, its turn in its plane.
        {"SHAPE", Reader::kFlat,
         {{10, R::kWorldPoint}, {40, R::kLength}, {50, R::kAngle}, {39, R::kThickness}, {210, R::kNormal}}, true},
        {"MLINE", Reader::kFlat,
         {{10, R::kWorldPoint}, {11, R::kWorldPoint}, {12, R::kDirection}, {13, R::kDirection}, {40, R::kLength},
          {41, R::kLength}, {42, R::kLength}, {210, R::kDirection}},
         true},
        // Definition points in world coordinates; the text's place and a clone's insertion point
        // in the dimension's own; the text's turn and the horizontal direction in its plane.
        {"DIMENSION", Reader::kFlat,
         {{10, R::kWorldPoint}, {11, R::kObjectPoint}, {12, R::kObjectPoint}, {13, R::kWorldPoint}, {14, R::kWorldPoint},
          {15, R::kWorldPoint}, {16, R::kObjectPoint}, {40, R::kLength}, {50, R::kAngle}, {51, R::kAngle}, {53, R::kAngle},
          {210, R::kNormal}},
         true},
        {"ARC_DIMENSION", Reader::kFlat,
         {{10, R::kWorldPoint}, {11, R::kObjectPoint}, {12, R::kObjectPoint}, {13, R::kWorldPoint}, {14, R::kWorldPoint},
          {15, R::kWorldPoint}, {16, R::kWorldPoint}, {17, R::kWorldPoint}, {51, R::kAngle}, {53, R::kAngle},
          {210, R::kNormal}},
         true},
        {"LARGE_RADIAL_DIMENSION", Reader::kFlat,
         {{10, R::kWorldPoint}, {11, R::kObjectPoint}, {12, R::kObjectPoint}, {13, R::kWorldPoint}, {14, R::kWorldPoint},
          {15, R::kWorldPoint}, {51, R::kAngle}, {53, R::kAngle}, {210, R::kNormal}},
         true},
        {"PDFUNDERLAY", Reader::kFlat,
         {{10, R::kWorldPoint}, {41, R::kLength}, {42, R::kLength}, {43, R::kLength}, {50, R::kAngle}, {210, R::kNormal}},
         true},
        {"DWFUNDERLAY", Reader::kFlat,
         {{10, R::kWorldPoint}, {41, R::kLength}, {42, R::kLength}, {43, R::kLength}, {50, R::kAngle}, {210, R::kNormal}},
         true},
        {"DGNUNDERLAY", Reader::kFlat,
         {{10, R::kWorldPoint}, {41, R::kLength}, {42, R::kLength}, {43, R::kLength}, {50, R::kAngle}, {210, R::kNormal}},
         true},
        {"HATCH", Reader::kHatch, {}, true},
        {"MPOLYGON", Reader::kHatch, {}, true},
        {"POLYLINE", Reader::kPolyline, {}},
        {"MULTILEADER", Reader::kMultiLeader, {}, true},
        {"MLEADER", Reader::kMultiLeader, {}, true},
        {"VIEWPORT", Reader::kFlat, {{10, R::kWorldPoint}}, false, true},
        {"OLE2FRAME", Reader::kFlat, {{10, R::kWorldPoint}, {11, R::kWorldPoint}}, false, true},
        {"OLEFRAME", Reader::kRefused, {}, false, false, Refusal::kUnknownKind}, // its place is in its binary data
        {"3DSOLID", Reader::kRefused, {}, false, false, Refusal::kNoBodyGeometry},
        {"REGION", Reader::kRefused, {}, false, false, Refusal::kNoBodyGeometry},
        {"BODY", Reader::kRefused, {}, false, false, Refusal::kNoBodyGeometry},
        {"SURFACE", Reader::kRefused, {}, false, false, Refusal::kNoBodyGeometry},
        {"EXTRUDEDSURFACE", Reader::kRefused, {}, false, false, Refusal::kNoBodyGeometry},
        {"LOFTEDSURFACE", Reader::kRefused, {}, false, false, Refusal::kNoBodyGeometry},
        {"REVOLVEDSURFACE", Reader::kRefused, {}, false, false, Refusal::kNoBodyGeometry},
        {"SWEPTSURFACE", Reader::kRefused, {}, false, false, Refusal::kNoBodyGeometry},
        {"PLANESURFACE", Reader::kRefused, {}, false, false, Refusal::kNoBodyGeometry},
        {"NURBSURFACE", Reader::kRefused, {}, false, false, Refusal::kNoBodyGeometry},
        {"ACAD_PROXY_ENTITY", Reader::kRefused, {}, false, false, Refusal::kProxy},
    };
    return kinds;
}

const Kind* FindKind(const std::string& name)
{
    for (const Kind& k : Kinds())
        if (name == k.name) return &k;
    return nullptr;
}

double Real(const DxfGroup& g) { return std::strtod(g.text.c_str(), nullptr); }
long Int(const DxfGroup& g) { return std::strtol(g.text.c_str(), nullptr, 10); }
void SetReal(DxfGroup& g, double v) { g.text = AcDbDxfFiler::vtFormatDouble(v); }
AcGePoint3d PointOf(const DxfGroup& g) { return AcGePoint3d(g.pt[0], g.pt[1], g.dim == 3 ? g.pt[2] : 0); }
AcGeVector3d VectorOf(const DxfGroup& g) { return AcGeVector3d(g.pt[0], g.pt[1], g.dim == 3 ? g.pt[2] : 0); }
// Sets a point's coordinates. A coordinate its file left out (a 2D writer gives no z, a few give
// x alone) reads as 0: where `grows` and the new value is not 0, the point gains it, so that a
// save writes it; one that stays 0 stays left out, as read. A point that is 2D by its record's
// layout (a hatch's boundary, a flat polyline's vertex at its elevation) never grows.
void SetPoint(DxfGroup& g, double x, double y, double z, bool grows = true)
{
    g.pt[0] = x;
    g.pt[1] = y;
    if (g.dim == 3) g.pt[2] = z;
    if (!grows || g.dim == 0) return;
    if (g.dim < 3 && z != 0) {
        g.pt[2] = z;
        g.dim = 3;
    } else if (g.dim < 2 && y != 0) {
        g.dim = 2;
    }
}

// Where the entity's own groups begin: after the object header and the AcDbEntity part (or, in
// a record without subclass markers, after the header's groups and the entity's common ones).
size_t OwnGroupsFrom(const std::vector<DxfGroup>& g)
{
    for (size_t i = 0; i < g.size(); ++i)
        if (g[i].code == 100 && g[i].text != "AcDbEntity") return i;
    // No marker past the entity part: the geometry codes never meet the common codes (5, 102,
    // 330, 8, 6, 62, 67, 370, 420 ...), so the whole record is read.
    return 0;
}

// The end of the groups read as geometry: an embedded object (101) is its own.
size_t OwnGroupsTo(const std::vector<DxfGroup>& g)
{
    size_t end = 0;
    while (end < g.size() && g[end].code != 101) ++end;
    return end;
}

// The roles of a flat kind's groups.
void FlatRoles(const Kind& kind, const std::vector<DxfGroup>& g, std::vector<Role>& roles)
{
    const size_t from = OwnGroupsFrom(g), to = OwnGroupsTo(g);
    for (size_t i = from; i < to; ++i)
        for (const CodeRole& cr : kind.roles)
            if (cr.code == g[i].code) roles[i] = cr.role;
}

// A helix: its spline part as a spline's, its own part (axis base, start point, axis vector,
// radius, turn height).
void HelixRoles(const std::vector<DxfGroup>& g, std::vector<Role>& roles)
{
    const Kind* spline = FindKind("SPLINE");
    bool own = false;
    for (size_t i = OwnGroupsFrom(g); i < OwnGroupsTo(g); ++i) {
        if (g[i].code == 100) own = g[i].text == "AcDbHelix";
        if (own) {
            switch (g[i].code) {
            case 10: case 11: roles[i] = Role::kWorldPoint; break;
            case 12: roles[i] = Role::kVector; break;
            case 40: case 42: roles[i] = Role::kLength; break;
            default: break;
            }
        } else {
            for (const CodeRole& cr : spline->roles)
                if (cr.code == g[i].code) roles[i] = cr.role;
        }
    }
}

// A hatch (or a multi-line polygon, which shares its layout): the elevation point, the boundary
// paths (polylines with bulges; lines, arcs, elliptic arcs and splines), the pattern lines and
// the seed points, all in the hatch's own coordinates.
void HatchRoles(const std::vector<DxfGroup>& g, std::vector<Role>& roles)
{
    const size_t from = OwnGroupsFrom(g), to = OwnGroupsTo(g);
    enum { kHead, kPaths, kPattern } at = kHead;
    bool polylinePath = false;
    long edge = 0;
    size_t startAngle = SIZE_MAX; // an arc edge's start angle, until its sense (73) is read
    for (size_t i = from; i < to; ++i) {
        const int c = g[i].code;
        if (at == kHead) {
            if (c == 10 && g[i].dim) roles[i] = Role::kElevationPoint;
            else if (c == 210) roles[i] = Role::kNormal;
            else if (c == 91) at = kPaths;
            else if (c == 11 && g[i].dim) roles[i] = Role::kObjectVector; // a polygon's offset
            continue;
        }
        if (at == kPaths) {
            switch (c) {
            case 92: polylinePath = (Int(g[i]) & 2) != 0; edge = 0; continue;
            case 72: if (!polylinePath) edge = Int(g[i]); continue;
            case 10: roles[i] = Role::kObjectPoint; continue;
            case 11: roles[i] = polylinePath || edge != 3 ? Role::kObjectPoint : Role::kObjectVector; continue;
            case 12: case 13: roles[i] = Role::kObjectVector; continue;
            case 40: if (!polylinePath && edge == 2) roles[i] = Role::kLength; continue;
            case 50: if (!polylinePath && edge == 2) { roles[i] = Role::kAngle; startAngle = i; } continue;
            case 51: if (!polylinePath && edge == 2) roles[i] = Role::kAngleEnd; continue;
            case 73:
                // A clockwise arc edge gives its angles measured the other way round.
                if (!polylinePath && edge == 2 && startAngle != SIZE_MAX && Int(g[i]) == 0)
                    for (size_t k = startAngle; k < i; ++k) {
                        if (roles[k] == Role::kAngle) roles[k] = Role::kAngleCw;
                        else if (roles[k] == Role::kAngleEnd) roles[k] = Role::kAngleCwEnd;
                    }
                startAngle = SIZE_MAX;
                continue;
            case 75: case 76: case 52: case 41: case 98: case 450: case 460: at = kPattern; break;
            default: continue;
            }
        }
        switch (c) {
        case 52: case 53: roles[i] = Role::kAngle; break;
        case 41: case 49: case 47: roles[i] = Role::kLength; break;
        case 43: roles[i] = Role::kPointX; break;
        case 45: roles[i] = Role::kVectorX; break;
        case 10: roles[i] = Role::kObjectPoint; break;
        case 460: roles[i] = Role::kAngleRadians; break;
        case 210: roles[i] = Role::kNormal; break;
        default: break;
        }
    }
}

// A multi-leader: its context (the content's base point, scale, text and block places and
// directions, the plane), each leader (its last point and dogleg) and each leader line (its
// vertices and breaks), all in world coordinates; sizes outside the context stretch too.
void MultiLeaderRoles(const std::vector<DxfGroup>& g, std::vector<Role>& roles)
{
    enum { kOuter, kContext, kLeader, kLine } at = kOuter;
    for (size_t i = OwnGroupsFrom(g); i < OwnGroupsTo(g); ++i) {
        const int c = g[i].code;
        const std::string& t = g[i].text;
        if (c == 300 && t == "CONTEXT_DATA{") at = kContext;
        else if (c == 302 && t == "LEADER{") at = kLeader;
        else if (c == 304 && t == "LEADER_LINE{") at = kLine;
        else if (c == 305) at = kLeader;
        else if (c == 303) at = kContext;
        else if (c == 301) at = kOuter;
        if (at == kLine) {
            if ((c == 10 || c == 11 || c == 12) && g[i].dim) roles[i] = Role::kWorldPoint;
        } else if (at == kLeader) {
            if ((c == 10 || c == 12 || c == 13) && g[i].dim) roles[i] = Role::kWorldPoint;
            else if (c == 11 && g[i].dim) roles[i] = Role::kDirection;
            else if (c == 40) roles[i] = Role::kLength;
        } else if (at == kContext) {
            switch (c) {
            case 10: case 12: case 15: case 110: if (g[i].dim) roles[i] = Role::kWorldPoint; break;
            case 11: case 13: case 14: case 111: case 112: if (g[i].dim) roles[i] = Role::kDirection; break;
            case 40: case 41: case 140: case 145: case 43: case 44: roles[i] = Role::kLength; break;
            default: break;
            }
        } else if (c == 41 || c == 42 || c == 45) {
            roles[i] = Role::kLength;
        }
    }
}

bool IsPolyline3d(const std::vector<DxfGroup>& g)
{
    for (size_t i = OwnGroupsFrom(g); i < OwnGroupsTo(g); ++i)
        if (g[i].code == 70) return (Int(g[i]) & (8 | 16 | 64)) != 0;
    return false;
}

// An old-style polyline's own record: its elevation point, widths, thickness and extrusion (a
// 3D polyline, mesh or polyface mesh has none in its own coordinates).
void PolylineRoles(const std::vector<DxfGroup>& g, std::vector<Role>& roles)
{
    const bool flat = !IsPolyline3d(g);
    for (size_t i = OwnGroupsFrom(g); i < OwnGroupsTo(g); ++i) switch (g[i].code) {
        case 10: if (flat && g[i].dim) roles[i] = Role::kElevationPoint; break;
        case 39: roles[i] = Role::kThickness; break;
        case 40: case 41: roles[i] = Role::kLength; break;
        case 210: roles[i] = Role::kNormal; break;
        default: break;
        }
}

// The groups [from, to) of one VERTEX record of the polyline's sequence.
void VertexRoles(const std::vector<DxfGroup>& g, size_t from, size_t to, bool flat, std::vector<Role>& roles)
{
    long flags = 0;
    for (size_t i = from; i < to; ++i)
        if (g[i].code == 70) flags = Int(g[i]);
    // A polyface mesh's face record holds vertex numbers, not a place.
    const bool face = (flags & 128) && !(flags & 64);
    for (size_t i = from; i < to; ++i) switch (g[i].code) {
        case 10: if (!face && g[i].dim) roles[i] = flat ? Role::kObjectPoint : Role::kWorldPoint; break;
        case 40: case 41: if (flat) roles[i] = Role::kLength; break;
        case 50: if (flat) roles[i] = Role::kAngle; break;
        default: break;
        }
}

std::vector<Role> RolesOf(const Kind& kind, const std::vector<DxfGroup>& g)
{
    std::vector<Role> roles(g.size(), Role::kNone);
    switch (kind.reader) {
    case Reader::kFlat: FlatRoles(kind, g, roles); break;
    case Reader::kHatch: HatchRoles(g, roles); break;
    case Reader::kPolyline: PolylineRoles(g, roles); break;
    case Reader::kHelix: HelixRoles(g, roles); break;
    case Reader::kMultiLeader: MultiLeaderRoles(g, roles); break;
    case Reader::kRefused: break;
    }
    return roles;
}

// The sequence's records: [from, to) of each (after its "0 VERTEX" head).
std::vector<std::pair<size_t, size_t>> SequenceRecords(const std::vector<DxfGroup>& seq)
{
    std::vector<std::pair<size_t, size_t>> out;
    for (size_t i = 0; i < seq.size(); ++i) {
        if (seq[i].code != 0) continue;
        size_t end = i + 1;
        while (end < seq.size() && seq[end].code != 0) ++end;
        if (seq[i].text == "VERTEX") out.emplace_back(i + 1, end);
        i = end - 1;
    }
    return out;
}

std::vector<Role> SequenceRoles(const std::vector<DxfGroup>& record, const std::vector<DxfGroup>& seq)
{
    std::vector<Role> roles(seq.size(), Role::kNone);
    const bool flat = !IsPolyline3d(record);
    for (auto [from, to] : SequenceRecords(seq)) VertexRoles(seq, from, to, flat, roles);
    return roles;
}

AcGeVector3d NormalOf(const std::vector<DxfGroup>& g, const std::vector<Role>& roles)
{
    for (size_t i = 0; i < g.size(); ++i)
        if (roles[i] == Role::kNormal && g[i].dim) {
            const AcGeVector3d n = VectorOf(g[i]);
            return n.isZeroLength() ? AcGeVector3d::kZAxis : n.normal();
        }
    return AcGeVector3d::kZAxis;
}

double ElevationOf(const std::vector<DxfGroup>& g, const std::vector<Role>& roles)
{
    for (size_t i = 0; i < g.size(); ++i)
        if (roles[i] == Role::kElevationPoint) return g[i].dim == 3 ? g[i].pt[2] : 0;
    return 0;
}

double NormalizedDegrees(double a)
{
    a = std::fmod(a, 360.0);
    if (a < 0) a += 360.0;
    return a;
}

// One transformation of one entity's groups: the plane it leaves and the plane it comes to.
struct Move {
    AcGeMatrix3d m;
    AcGeVector3d normal, moved; // the extrusion before and after
    AcGeMatrix3d toWorld, toPlane;
    double elevation = 0;
    double turn = 0;       // how far the plane's x axis turns, in radians, seen in the new plane
    double scale = 1;      // how far lengths in the plane stretch
    double thickness = 1;  // how far a thickness along the extrusion stretches (negative: turned over)

    bool shift = false;     // a translation: it moves points and changes nothing else
    AcGeVector3d delta;     // its move in the entity's own coordinates

    Move(const AcGeMatrix3d& xform, const AcGeVector3d& n, double elev) : m(xform), normal(n), elevation(elev)
    {
        moved = MovedNormal(m, normal);
        if (IsTranslation(m)) {
            shift = true;
            delta = ObjectShift(m, normal);
            return;
        }
        toWorld = AcGeMatrix3d::planeToWorld(normal);
        toPlane = AcGeMatrix3d::planeToWorld(moved).inverse();
        const AcGeVector3d x = toPlane * (m * (toWorld * AcGeVector3d::kXAxis));
        turn = std::atan2(x.y, x.x);
        scale = StretchOf(m, toWorld * AcGeVector3d::kXAxis);
        const double k = (m * normal).dotProduct(moved);
        thickness = std::fabs(k - 1) < 1e-12 ? 1 : k;
    }
    AcGePoint3d objectPoint(const AcGePoint3d& p) const { return shift ? p + delta : toPlane * (m * (toWorld * p)); }
    AcGeVector3d objectVector(const AcGeVector3d& v) const { return shift ? v : toPlane * (m * (toWorld * v)); }
};

// Moves the groups by their roles. `objectZ`: points and vectors in the entity's own coordinates
// gain a z the file left out where it is no longer 0 (no hatch path or flat polyline vertex,
// whose z is the elevation).
void Apply(std::vector<DxfGroup>& g, const std::vector<Role>& roles, const Move& mv, bool objectZ)
{
    const double turnDegrees = mv.turn * 180 / M_PI;
    double startBefore = 0, startAfter = 0;
    for (size_t i = 0; i < g.size(); ++i) {
        DxfGroup& d = g[i];
        // A translation moves points alone: vectors, directions, angles and lengths keep their
        // values and their digits.
        const bool point = roles[i] == Role::kWorldPoint || roles[i] == Role::kObjectPoint ||
                           roles[i] == Role::kElevationPoint || roles[i] == Role::kPointX;
        if (mv.shift && !point) continue;
        switch (roles[i]) {
        case Role::kNone: break;
        case Role::kWorldPoint: {
            if (!d.dim) break;
            const AcGePoint3d p = mv.m * PointOf(d);
            SetPoint(d, p.x, p.y, p.z);
            break;
        }
        case Role::kObjectPoint: {
            if (!d.dim) break;
            const AcGePoint3d p = mv.objectPoint(AcGePoint3d(d.pt[0], d.pt[1], d.dim == 3 ? d.pt[2] : mv.elevation));
            SetPoint(d, p.x, p.y, p.z, objectZ);
            break;
        }
        case Role::kElevationPoint: {
            if (!d.dim) break;
            const AcGePoint3d p = mv.objectPoint(AcGePoint3d(0, 0, mv.elevation));
            SetPoint(d, 0, 0, p.z);
            break;
        }
        case Role::kVector: {
            if (!d.dim) break;
            const AcGeVector3d v = mv.m * VectorOf(d);
            SetPoint(d, v.x, v.y, v.z);
            break;
        }
        case Role::kObjectVector: {
            if (!d.dim) break;
            const AcGeVector3d v = mv.objectVector(VectorOf(d));
            SetPoint(d, v.x, v.y, v.z, objectZ);
            break;
        }
        case Role::kDirection: {
            if (!d.dim) break;
            const AcGeVector3d v = mv.m * VectorOf(d);
            if (v.isZeroLength()) break;
            const AcGeVector3d u = v.normal() * VectorOf(d).length();
            SetPoint(d, u.x, u.y, u.z);
            break;
        }
        case Role::kNormal:
            if (d.dim) SetPoint(d, mv.moved.x, mv.moved.y, mv.moved.z);
            break;
        case Role::kAngle:
        case Role::kAngleCw: {
            startBefore = Real(d);
            startAfter = NormalizedDegrees(startBefore + (roles[i] == Role::kAngle ? turnDegrees : -turnDegrees));
            SetReal(d, startAfter);
            break;
        }
        case Role::kAngleEnd:
        case Role::kAngleCwEnd: {
            // The arc keeps its span (a whole circle stays whole).
            const double span = Real(d) - startBefore;
            const double end = startAfter + span;
            SetReal(d, std::fmod(span, 360.0) == 0 && span != 0 ? end : NormalizedDegrees(end));
            break;
        }
        case Role::kAngleRadians: SetReal(d, Real(d) + mv.turn); break;
        case Role::kLength: if (mv.scale != 1) SetReal(d, Real(d) * mv.scale); break;
        case Role::kThickness: if (mv.thickness != 1) SetReal(d, Real(d) * mv.thickness); break;
        case Role::kPointX:
        case Role::kVectorX: {
            if (i + 1 >= g.size()) break;
            const AcGeVector3d v(Real(d), Real(g[i + 1]), 0);
            const bool point = roles[i] == Role::kPointX;
            const AcGeVector3d w = point ? mv.objectPoint(AcGePoint3d(v.x, v.y, mv.elevation)).asVector() : mv.objectVector(v);
            SetReal(d, w.x);
            SetReal(g[i + 1], w.y);
            ++i;
            break;
        }
        }
    }
}

// Whether the groups hold what the (non-uniform) matrix cannot carry: angles and lengths, and a
// thickness the matrix shears off the moved extrusion.
bool NeedsUniform(const std::vector<DxfGroup>& g, const std::vector<Role>& roles, const AcGeMatrix3d& m)
{
    for (size_t i = 0; i < g.size(); ++i) switch (roles[i]) {
        case Role::kAngle: case Role::kAngleEnd: case Role::kAngleCw: case Role::kAngleCwEnd: case Role::kAngleRadians:
        case Role::kLength:
            if (Real(g[i]) != 0) return true;
            break;
        case Role::kThickness:
            if (Real(g[i]) != 0 && !ExtrudesAlong(m, NormalOf(g, roles))) return true;
            break;
        default: break;
        }
    return false;
}

// Whether an old-style polyline holds arcs or widths (bulges, widths or tangents not zero).
bool SequenceNeedsUniform(const std::vector<DxfGroup>& seq, const std::vector<Role>& roles)
{
    for (size_t i = 0; i < seq.size(); ++i)
        if ((seq[i].code == 42 && Real(seq[i]) != 0) || (roles[i] != Role::kNone && roles[i] != Role::kObjectPoint &&
                                                         roles[i] != Role::kWorldPoint && Real(seq[i]) != 0))
            return true;
    return false;
}

// The name of the block a dimension shows (group 2), and its offset (a clone's insertion point,
// group 12, in the dimension's own coordinates).
std::string DimensionBlock(const std::vector<DxfGroup>& g, AcGeVector3d* offset)
{
    std::string name;
    const size_t from = OwnGroupsFrom(g), to = OwnGroupsTo(g);
    AcGeVector3d normal = AcGeVector3d::kZAxis;
    AcGePoint3d insert;
    bool hasInsert = false;
    for (size_t i = from; i < to; ++i) {
        if (g[i].code == 2 && name.empty()) name = g[i].text;
        if (g[i].code == 210 && g[i].dim) normal = VectorOf(g[i]);
        if (g[i].code == 12 && g[i].dim) {
            insert = PointOf(g[i]);
            hasInsert = true;
        }
    }
    if (offset) *offset = hasInsert ? (AcGeMatrix3d::planeToWorld(normal) * insert).asVector() : AcGeVector3d();
    return name;
}

bool IsDimension(const std::string& kind)
{
    return kind == "DIMENSION" || kind == "ARC_DIMENSION" || kind == "LARGE_RADIAL_DIMENSION";
}

AcDbObjectId BlockNamed(AcDbDatabase* db, const std::string& name)
{
    AcDbObjectId id;
    AcDbBlockTable* table = nullptr;
    if (!db || name.empty() || db->getBlockTable(table, AcDb::kForRead) != Acad::eOk) return id;
    table->getAt(name.c_str(), id);
    table->close();
    return id;
}

// ---- what a view draws and what extents hold ------------------------------------------------

// Points of a curve are taken about every 5 degrees (at least 8 to a curve); the points where a
// circle or an ellipse reaches furthest along each world axis are added, so that extents made
// from them are exact.
int Steps(double span) { return std::max(8, static_cast<int>(std::ceil(std::fabs(span) / (M_PI / 36)))); }

// The elliptic arc c + a cos t + b sin t for t from `start` over `span` (radians; negative runs
// the other way).
void EllipticArc(const AcGePoint3d& c, const AcGeVector3d& a, const AcGeVector3d& b, double start, double span,
                 std::vector<AcGePoint3d>& out)
{
    std::vector<double> ts;
    const int n = Steps(span);
    for (int i = 0; i <= n; ++i) ts.push_back(start + span * i / n);
    for (int k = 0; k < 3; ++k) {
        const double base = std::atan2(k == 0 ? b.x : k == 1 ? b.y : b.z, k == 0 ? a.x : k == 1 ? a.y : a.z);
        for (int j = -4; j <= 4; ++j) {
            const double t = base + j * M_PI;
            const double rel = span >= 0 ? t - start : start - t;
            if (rel > 0 && rel < std::fabs(span)) ts.push_back(t);
        }
    }
    std::sort(ts.begin(), ts.end());
    if (span < 0) std::reverse(ts.begin(), ts.end());
    for (double t : ts) out.push_back(c + a * std::cos(t) + b * std::sin(t));
}

// The arc of a bulge from a to b (in the plane of `toWorld`, at their z), world points after a.
void BulgeArc(const AcGePoint3d& a, const AcGePoint3d& b, double bulge, const AcGeMatrix3d& toWorld, std::vector<AcGePoint3d>& out)
{
    const double chord = std::hypot(b.x - a.x, b.y - a.y);
    if (bulge == 0 || chord == 0) {
        out.push_back(toWorld * b);
        return;
    }
    const double theta = 4 * std::atan(bulge);
    const double r = chord / (2 * std::sin(std::fabs(theta) / 2));
    const double dx = (b.x - a.x) / chord, dy = (b.y - a.y) / chord;
    const double h = r * std::cos(theta / 2);
    const double sideways = bulge > 0 ? h : -h;
    const AcGePoint3d centre((a.x + b.x) / 2 - dy * sideways, (a.y + b.y) / 2 + dx * sideways, a.z);
    const double start = std::atan2(a.y - centre.y, a.x - centre.x);
    std::vector<AcGePoint3d> arc;
    EllipticArc(toWorld * centre, toWorld * AcGeVector3d(r, 0, 0), toWorld * AcGeVector3d(0, r, 0), start, theta, arc);
    out.insert(out.end(), arc.begin() + 1, arc.end());
}

// Splines up to this degree are sampled and their turning points found; one of a higher degree
// (whose every point costs the square of its degree) is given by its control points, which hold
// the whole curve between them (a B-spline lies in their convex hull): its extents are theirs.
constexpr size_t kSampledDegree = 12;

// A curve of very many spans or fit points is work a read or save may be asked to stop
// (DrawingStop.h) while it measures the drawing: its sampling asks every so many spans, its
// fitting every so many points, and a stopped one gives up (what it would have given is of no
// use, the work being abandoned).
constexpr size_t kSpansAsked = 16;
constexpr size_t kPointsAsked = 256;
// The box of a shape's points asks every so many points.
constexpr size_t kPointsBoxed = 65536;

// A B-spline of `degree` through its control points (weights when rational), sampled over each
// of its knot spans; empty when the groups do not make one. The work is in proportion to the
// number of control points: each span is sampled a fixed number of times, each point costs the
// square of a degree no higher than kSampledDegree, and a search is made only where a coordinate
// turns.
std::vector<AcGePoint3d> SplinePoints(int degree, const std::vector<double>& knots, const std::vector<AcGePoint3d>& cps,
                                      std::vector<double> weights)
{
    const size_t n = cps.size();
    std::vector<AcGePoint3d> out;
    if (degree < 1 || n <= static_cast<size_t>(degree) || knots.size() != n + degree + 1) return out;
    if (weights.size() != n) weights.assign(n, 1.0);
    const size_t p = static_cast<size_t>(degree);
    const bool positive = std::all_of(weights.begin(), weights.end(), [](double w) { return w > 0; });
    if (p > kSampledDegree || !positive) return cps;
    // The span of t: the last span (from p to n - 1) whose first knot is not after t.
    auto spanOf = [&](double t) {
        const auto first = knots.begin() + static_cast<std::ptrdiff_t>(p + 1);
        const auto last = knots.begin() + static_cast<std::ptrdiff_t>(n);
        size_t span = static_cast<size_t>(std::upper_bound(first, last, t) - knots.begin()) - 1;
        while (span > p && knots[span + 1] <= knots[span]) --span; // t at the end of the last span
        return span;
    };
    auto at = [&](size_t span, double t) {
        // de Boor's algorithm in homogeneous coordinates.
        double x[kSampledDegree + 1], y[kSampledDegree + 1], z[kSampledDegree + 1], w[kSampledDegree + 1];
        for (size_t j = 0; j <= p; ++j) {
            const size_t i = span - p + j;
            w[j] = weights[i];
            x[j] = cps[i].x * w[j], y[j] = cps[i].y * w[j], z[j] = cps[i].z * w[j];
        }
        for (size_t r = 1; r <= p; ++r)
            for (size_t j = p; j >= r; --j) {
                const size_t i = span - p + j;
                const double den = knots[i + p + 1 - r] - knots[i];
                const double a = den == 0 ? 0 : (t - knots[i]) / den;
                x[j] = (1 - a) * x[j - 1] + a * x[j];
                y[j] = (1 - a) * y[j - 1] + a * y[j];
                z[j] = (1 - a) * z[j - 1] + a * z[j];
                w[j] = (1 - a) * w[j - 1] + a * w[j];
            }
        return w[p] == 0 ? cps[span] : AcGePoint3d(x[p] / w[p], y[p] / w[p], z[p] / w[p]);
    };
    // Each span at 24 points; where a coordinate turns (at a sample higher or lower than its
    // neighbours) the point where it turns, found by golden-section search between the
    // neighbours, goes among them: the box of the points is the curve's. The points are made in
    // the order of their parameters, each turning point placed among the last few made.
    auto coord = [](const AcGePoint3d& q, int axis) { return axis == 0 ? q.x : axis == 1 ? q.y : q.z; };
    auto turning = [&](double lo, double hi, int axis, double sense) {
        const double g = (std::sqrt(5.0) - 1) / 2;
        auto value = [&](double t) { return sense * coord(at(spanOf(t), t), axis); };
        double a = lo, b = hi, c = b - g * (b - a), d = a + g * (b - a);
        double fc = value(c), fd = value(d);
        for (int it = 0; it < 80 && b - a > 1e-15 * (std::fabs(a) + std::fabs(b) + 1); ++it) {
            if (fc > fd) {
                b = d, d = c, fd = fc;
                c = b - g * (b - a);
                fc = value(c);
            } else {
                a = c, c = d, fc = fd;
                d = a + g * (b - a);
                fd = value(d);
            }
        }
        return (a + b) / 2;
    };
    const int perSpan = 24;
    std::vector<double> ts;
    // The samples before the newest, by parameter, and where each stands in `out`.
    double t0s[2] = {0, 0};
    AcGePoint3d p0s[2];
    size_t made = 0;
    auto place = [&](double t) {
        const AcGePoint3d q = at(spanOf(t), t);
        size_t i = ts.size();
        while (i > 0 && ts[i - 1] > t) --i;
        ts.insert(ts.begin() + static_cast<std::ptrdiff_t>(i), t);
        out.insert(out.begin() + static_cast<std::ptrdiff_t>(i), q);
    };
    auto sample = [&](double t, const AcGePoint3d& q) {
        if (made >= 2)
            for (int axis = 0; axis < 3; ++axis) {
                const double before = coord(p0s[0], axis), here = coord(p0s[1], axis), after = coord(q, axis);
                if (here >= before && here >= after && (here > before || here > after)) place(turning(t0s[0], t, axis, 1));
                if (here <= before && here <= after && (here < before || here < after)) place(turning(t0s[0], t, axis, -1));
            }
        ts.push_back(t);
        out.push_back(q);
        t0s[0] = t0s[1], p0s[0] = p0s[1];
        t0s[1] = t, p0s[1] = q;
        ++made;
    };
    // Room for every sample and a turning point in every other span of each axis.
    const size_t samples = (n - p) * perSpan + 1;
    ts.reserve(samples + 3 * (n - p) / 2 + 8);
    out.reserve(ts.capacity());
    for (size_t span = p; span < n; ++span) {
        if ((span - p + 1) % kSpansAsked == 0 && DrawingStopRequested()) return {};
        const double t0 = knots[span], t1 = knots[span + 1];
        if (t1 <= t0) continue;
        for (int k = made ? 1 : 0; k <= perSpan; ++k) {
            const double t = k == perSpan ? t1 : t0 + (t1 - t0) * k / perSpan;
            sample(t, at(span, t));
        }
    }
    return out;
}

// The B-spline basis functions of degree p (at most kSampledDegree... any) over the knots u at t,
// of the `count` control points: the p + 1 that are not zero go to `b`; the answer is the number
// of the first of them.
size_t BasisAt(const std::vector<double>& u, size_t p, size_t count, double t, std::vector<double>& b)
{
    b.assign(p + 1, 0.0);
    if (t >= u[count]) {
        b[p] = 1;
        return count - 1 - p;
    }
    const auto first = u.begin() + static_cast<std::ptrdiff_t>(p + 1);
    const auto last = u.begin() + static_cast<std::ptrdiff_t>(count);
    const size_t span = static_cast<size_t>(std::upper_bound(first, last, t) - u.begin()) - 1;
    std::vector<double> left(p + 1), right(p + 1);
    b[0] = 1;
    for (size_t j = 1; j <= p; ++j) {
        left[j] = t - u[span + 1 - j];
        right[j] = u[span + j] - t;
        double saved = 0;
        for (size_t r = 0; r < j; ++r) {
            const double den = right[r + 1] + left[j - r];
            const double temp = den == 0 ? 0 : b[r] / den;
            b[r] = saved + right[r + 1] * temp;
            saved = left[j - r] * temp;
        }
        b[j] = saved;
    }
    return span - p;
}

// A banded linear system: each row holds its values from its first column on. Rows are given in
// the order of their first columns, so that elimination with partial pivoting only ever meets the
// few rows that begin at the column it clears: time and memory in proportion to the rows.
struct BandRow {
    size_t first = 0;
    std::vector<double> values;
    AcGeVector3d rhs;
    double at(size_t c) const { return c >= first && c - first < values.size() ? values[c - first] : 0.0; }
};

// Solves the system in place; false when it is singular.
bool SolveBanded(std::vector<BandRow>& rows, std::vector<AcGeVector3d>& x)
{
    const size_t count = rows.size();
    for (size_t c = 0; c < count; ++c) {
        if ((c + 1) % kPointsAsked == 0 && DrawingStopRequested()) return false;
        size_t pivot = c;
        size_t end = c;
        while (end < count && rows[end].first <= c) ++end;
        for (size_t r = c + 1; r < end; ++r)
            if (std::fabs(rows[r].at(c)) > std::fabs(rows[pivot].at(c))) pivot = r;
        if (end == c || rows[pivot].at(c) == 0) return false;
        std::swap(rows[c], rows[pivot]);
        BandRow& top = rows[c];
        // The pivot row from column c on.
        if (top.first < c) {
            top.values.erase(top.values.begin(), top.values.begin() + static_cast<std::ptrdiff_t>(c - top.first));
            top.first = c;
        }
        for (size_t r = c + 1; r < end; ++r) {
            BandRow& row = rows[r];
            const double f = row.at(c) / top.values[0];
            std::vector<double> values(std::max(top.values.size(), row.first + row.values.size() - c) - 1, 0.0);
            for (size_t k = 1; k < std::max(top.values.size(), row.first + row.values.size() - c); ++k)
                values[k - 1] = row.at(c + k) - (k < top.values.size() ? f * top.values[k] : 0.0);
            row.values = std::move(values);
            row.first = c + 1;
            row.rhs = row.rhs - top.rhs * f;
        }
    }
    x.assign(count, AcGeVector3d());
    for (size_t c = count; c-- > 0;) {
        const BandRow& row = rows[c];
        AcGeVector3d sum = row.rhs;
        for (size_t k = 1; k < row.values.size() && c + k < count; ++k) sum = sum - x[c + k] * row.values[k];
        x[c] = sum / row.values[0];
    }
    return true;
}

// The cubic curve through fit points as drawing programs make it: global interpolation with
// the end tangents (given, or along the first and last chords) as long as the whole chord
// length, the fit points parametrized by chord length, the knots at their parameters. The
// system is banded (each point's row holds four basis functions): it is solved in time and
// memory in proportion to the points.
std::vector<AcGePoint3d> ThroughFitPoints(const std::vector<AcGePoint3d>& fit, AcGeVector3d start, AcGeVector3d end)
{
    const size_t n = fit.size() - 1, count = n + 3, p = 3;
    std::vector<double> t(n + 1, 0.0);
    double total = 0;
    for (size_t i = 1; i <= n; ++i) t[i] = total += fit[i].distanceTo(fit[i - 1]);
    if (n < 1 || total == 0) return fit;
    for (double& v : t) v /= total;
    if (start.isZeroLength()) start = fit[1] - fit[0];
    if (end.isZeroLength()) end = fit[n] - fit[n - 1];
    start = start.normal() * total;
    end = end.normal() * total;
    std::vector<double> knots(p + 1, 0.0);
    for (size_t i = 1; i < n; ++i) knots.push_back(t[i]);
    knots.insert(knots.end(), p + 1, 1.0);
    // Rows: the first point, the start tangent, the inner points, the end tangent, the last.
    std::vector<BandRow> rows;
    rows.reserve(count);
    std::vector<double> basis;
    for (size_t i = 0; i <= n; ++i) {
        if ((i + 1) % kPointsAsked == 0 && DrawingStopRequested()) return {};
        if (i == n) rows.push_back({count - 2, {-1, 1}, end * ((1.0 - knots[knots.size() - p - 2]) / p)});
        const size_t first = BasisAt(knots, p, count, t[i], basis);
        rows.push_back({first, basis, fit[i].asVector()});
        if (i == 0) rows.push_back({0, {-1, 1}, start * (knots[p + 1] / p)});
    }
    // The rows in the order of their first columns (they are, but for points at one place).
    std::stable_sort(rows.begin(), rows.end(), [](const BandRow& a, const BandRow& b) { return a.first < b.first; });
    std::vector<AcGeVector3d> x;
    if (!SolveBanded(rows, x)) return fit;
    std::vector<AcGePoint3d> cps;
    cps.reserve(count);
    for (const AcGeVector3d& v : x) cps.push_back(AcGePoint3d::kOrigin + v);
    return SplinePoints(3, knots, cps, {});
}

// A spline's (or a helix's) curve from its groups: control points and knots, or else the curve
// through its fit points.
std::vector<AcGePoint3d> SplineOf(const std::vector<DxfGroup>& g, size_t from, size_t to)
{
    int degree = 0;
    std::vector<double> knots, weights;
    std::vector<AcGePoint3d> cps, fit;
    AcGeVector3d start, end;
    for (size_t i = from; i < to; ++i) switch (g[i].code) {
        case 71: degree = static_cast<int>(Int(g[i])); break;
        case 40: knots.push_back(Real(g[i])); break;
        case 41: weights.push_back(Real(g[i])); break;
        case 10: if (g[i].dim) cps.push_back(PointOf(g[i])); break;
        case 11: if (g[i].dim) fit.push_back(PointOf(g[i])); break;
        case 12: if (g[i].dim) start = VectorOf(g[i]); break;
        case 13: if (g[i].dim) end = VectorOf(g[i]); break;
        default: break;
        }
    std::vector<AcGePoint3d> curve = SplinePoints(degree, knots, cps, weights);
    if (curve.empty() && fit.size() >= 2) curve = ThroughFitPoints(fit, start, end);
    if (curve.empty()) curve = std::move(cps);
    return curve; // moved, not copied: a curve of many spans holds hundreds of thousands of points
}

// Whether a spline's groups give fit points and no control points.
bool ByFitPointsAlone(const std::vector<DxfGroup>& g)
{
    bool fit = false;
    for (size_t i = OwnGroupsFrom(g); i < OwnGroupsTo(g); ++i) {
        if (g[i].code == 10 && g[i].dim) return false;
        fit = fit || (g[i].code == 11 && g[i].dim);
    }
    return fit;
}

struct Shape {
    Outline outline;
    bool measured = true; // false: no extents (an endless line alone, a body)
};

// A hatch's boundary paths, in world coordinates.
void HatchPaths(const std::vector<DxfGroup>& g, Outline& out)
{
    const size_t from = OwnGroupsFrom(g), to = OwnGroupsTo(g);
    const std::vector<Role> roles = RolesOf(*FindKind("HATCH"), g);
    const AcGeVector3d normal = NormalOf(g, roles);
    const double elevation = ElevationOf(g, roles);
    const AcGeMatrix3d toWorld = AcGeMatrix3d::planeToWorld(normal);
    auto plane = [&](const DxfGroup& d) { return AcGePoint3d(d.pt[0], d.pt[1], elevation); };
    size_t i = from;
    while (i < to && g[i].code != 91) ++i;
    if (i >= to) return;
    const long paths = Int(g[i++]);
    for (long p = 0; p < paths && i < to; ++p) {
        while (i < to && g[i].code != 92) ++i;
        if (i >= to) return;
        const long flags = Int(g[i++]);
        std::vector<AcGePoint3d> path;
        if (flags & 2) { // a polyline: vertices with bulges
            bool closed = false;
            std::vector<std::pair<AcGePoint3d, double>> vs;
            for (; i < to && g[i].code != 97 && g[i].code != 92; ++i) {
                if (g[i].code == 73) closed = Int(g[i]) != 0;
                else if (g[i].code == 10 && g[i].dim) vs.emplace_back(plane(g[i]), 0.0);
                else if (g[i].code == 42 && !vs.empty()) vs.back().second = Real(g[i]);
            }
            if (vs.empty()) continue;
            path.push_back(toWorld * vs[0].first);
            const size_t segs = closed ? vs.size() : vs.size() - 1;
            for (size_t k = 0; k < segs; ++k) BulgeArc(vs[k].first, vs[(k + 1) % vs.size()].first, vs[k].second, toWorld, path);
            out.paths.push_back(std::move(path));
            continue;
        }
        // Edges: each begins with 72 (1 line, 2 arc, 3 elliptic arc, 4 spline).
        while (i < to && g[i].code != 93) ++i;
        if (i >= to) return;
        const long edges = Int(g[i++]);
        for (long k = 0; k < edges && i < to; ++k) {
            while (i < to && g[i].code != 72) ++i;
            if (i >= to) break;
            const long type = Int(g[i]);
            size_t end = i + 1;
            while (end < to && g[end].code != 72 && g[end].code != 97 && g[end].code != 92) ++end;
            std::vector<AcGePoint3d> piece;
            if (type == 1) {
                for (size_t j = i + 1; j < end; ++j)
                    if ((g[j].code == 10 || g[j].code == 11) && g[j].dim) piece.push_back(toWorld * plane(g[j]));
            } else if (type == 2 || type == 3) {
                AcGePoint3d c;
                AcGeVector3d major;
                double r = 0, a0 = 0, a1 = 0, ratio = 1;
                bool ccw = true;
                for (size_t j = i + 1; j < end; ++j) switch (g[j].code) {
                    case 10: c = plane(g[j]); break;
                    case 11: major = AcGeVector3d(g[j].pt[0], g[j].pt[1], 0); break;
                    case 40: (type == 2 ? r : ratio) = Real(g[j]); break;
                    case 50: a0 = Real(g[j]) * M_PI / 180; break;
                    case 51: a1 = Real(g[j]) * M_PI / 180; break;
                    case 73: ccw = Int(g[j]) != 0; break;
                    default: break;
                    }
                if (type == 2) major = AcGeVector3d(r, 0, 0);
                const AcGeVector3d minor = AcGeVector3d(-major.y, major.x, 0) * ratio;
                double span = a1 - a0;
                while (span <= 0) span += 2 * M_PI;
                if (a1 - a0 >= 2 * M_PI) span = 2 * M_PI;
                // A clockwise edge gives its angles measured clockwise: it runs from -a0 back to -a1.
                EllipticArc(toWorld * c, toWorld * major, toWorld * minor, ccw ? a0 : -a0, ccw ? span : -span, piece);
            } else if (type == 4) {
                int degree = 0;
                std::vector<double> knots, weights;
                std::vector<AcGePoint3d> cps;
                for (size_t j = i + 1; j < end; ++j) switch (g[j].code) {
                    case 94: degree = static_cast<int>(Int(g[j])); break;
                    case 40: knots.push_back(Real(g[j])); break;
                    case 42: weights.push_back(Real(g[j])); break;
                    case 10: if (g[j].dim) cps.push_back(plane(g[j])); break;
                    default: break;
                    }
                for (const AcGePoint3d& q : SplinePoints(degree, knots, cps, weights)) piece.push_back(toWorld * q);
            }
            path.insert(path.end(), piece.begin(), piece.end());
            i = end;
        }
        out.paths.push_back(std::move(path));
    }
}

// An old-style polyline: a flat one's vertices with bulges in its plane, a 3D one's and a mesh's
// in world coordinates (a mesh drawn as its grid, a polyface mesh as its faces' edges).
void PolylinePaths(const std::vector<DxfGroup>& g, const std::vector<DxfGroup>& seq, Outline& out)
{
    long flags = 0, m = 0, n = 0;
    for (size_t i = OwnGroupsFrom(g); i < OwnGroupsTo(g); ++i) {
        if (g[i].code == 70) flags = Int(g[i]);
        else if (g[i].code == 71) m = Int(g[i]);
        else if (g[i].code == 72) n = Int(g[i]);
    }
    const std::vector<Role> roles = RolesOf(*FindKind("POLYLINE"), g);
    const AcGeMatrix3d toWorld = (flags & (8 | 16 | 64)) ? AcGeMatrix3d() : AcGeMatrix3d::planeToWorld(NormalOf(g, roles));
    const double elevation = ElevationOf(g, roles);
    struct V {
        AcGePoint3d p;
        double bulge = 0;
        long flags = 0;
        long index[4] = {0, 0, 0, 0};
    };
    std::vector<V> vs;
    for (auto [from, to] : SequenceRecords(seq)) {
        V v;
        for (size_t i = from; i < to; ++i) switch (seq[i].code) {
            case 10: v.p = AcGePoint3d(seq[i].pt[0], seq[i].pt[1], seq[i].dim == 3 ? seq[i].pt[2] : 0); break;
            case 42: v.bulge = Real(seq[i]); break;
            case 70: v.flags = Int(seq[i]); break;
            case 71: case 72: case 73: case 74: v.index[seq[i].code - 71] = Int(seq[i]); break;
            default: break;
            }
        vs.push_back(v);
    }
    if (flags & 64) { // polyface: vertices, then faces naming them (negative: an invisible edge)
        std::vector<AcGePoint3d> places;
        for (const V& v : vs)
            if (v.flags & 64) places.push_back(v.p);
        // A vertex no face names is not drawn (nor measured); a mesh without faces shows them all.
        std::vector<bool> named(places.size(), false);
        bool faces = false;
        for (const V& v : vs) {
            if (!(v.flags & 128) || (v.flags & 64)) continue;
            faces = true;
            std::vector<long> idx;
            for (long k : v.index)
                if (k != 0) idx.push_back(k);
            for (size_t k = 0; k < idx.size(); ++k) {
                const size_t a = static_cast<size_t>(std::labs(idx[k])) - 1, b = static_cast<size_t>(std::labs(idx[(k + 1) % idx.size()])) - 1;
                if (a < places.size()) named[a] = true;
                if (idx[k] < 0) continue;
                if (a < places.size() && b < places.size()) out.paths.push_back({places[a], places[b]});
            }
        }
        for (size_t k = 0; k < places.size(); ++k)
            if (named[k] || !faces) out.marks.push_back(places[k]);
        return;
    }
    if (flags & 16) { // a mesh of m x n vertices
        auto at = [&](long i, long j) { return vs[static_cast<size_t>(i * n + j)].p; };
        if (m * n > static_cast<long>(vs.size()) || m <= 0 || n <= 0) return;
        for (long i = 0; i < m; ++i) {
            std::vector<AcGePoint3d> row;
            for (long j = 0; j < n; ++j) row.push_back(at(i, j));
            if (flags & 32) row.push_back(at(i, 0));
            out.paths.push_back(std::move(row));
        }
        for (long j = 0; j < n; ++j) {
            std::vector<AcGePoint3d> col;
            for (long i = 0; i < m; ++i) col.push_back(at(i, j));
            if (flags & 1) col.push_back(at(0, j));
            out.paths.push_back(std::move(col));
        }
        return;
    }
    if (vs.empty()) return;
    const bool flat = !(flags & 8);
    for (V& v : vs)
        if (flat) v.p.z = elevation;
    std::vector<AcGePoint3d> path{toWorld * vs[0].p};
    const size_t segs = (flags & 1) ? vs.size() : vs.size() - 1;
    for (size_t k = 0; k < segs; ++k) {
        const V& a = vs[k];
        const V& b = vs[(k + 1) % vs.size()];
        if (flat) BulgeArc(a.p, b.p, a.bulge, toWorld, path);
        else path.push_back(b.p);
    }
    out.paths.push_back(std::move(path));
}

// A multi-line: each element's line, at its offset along each vertex's miter.
void MlinePaths(const std::vector<DxfGroup>& g, Outline& out)
{
    std::vector<std::vector<AcGePoint3d>> elements;
    AcGePoint3d at;
    AcGeVector3d miter;
    size_t element = 0;
    long flags = 0;
    for (size_t i = OwnGroupsFrom(g); i < OwnGroupsTo(g); ++i) switch (g[i].code) {
        case 71: flags = Int(g[i]); break;
        case 11: at = PointOf(g[i]); element = 0; break;
        case 13: miter = VectorOf(g[i]); break;
        case 74: {
            // The first parameter of an element is its offset along the miter.
            const double offset = i + 1 < g.size() && g[i + 1].code == 41 && Int(g[i]) > 0 ? Real(g[i + 1]) : 0;
            if (elements.size() <= element) elements.resize(element + 1);
            elements[element++].push_back(at + miter * offset);
            break;
        }
        default: break;
        }
    for (auto& e : elements) {
        if ((flags & 2) && !e.empty()) e.push_back(e.front()); // closed
        out.paths.push_back(std::move(e));
    }
}

// An image's or a wipeout's frame: its clipping boundary (pixel coordinates from the image's top
// left) or the whole image.
void ImageFrame(const std::vector<DxfGroup>& g, Outline& out)
{
    AcGePoint3d insert;
    AcGeVector3d u, v;
    double width = 0, height = 0;
    std::vector<AcGePoint3d> clip;
    for (size_t i = OwnGroupsFrom(g); i < OwnGroupsTo(g); ++i) switch (g[i].code) {
        case 10: insert = PointOf(g[i]); break;
        case 11: u = VectorOf(g[i]); break;
        case 12: v = VectorOf(g[i]); break;
        case 13: width = g[i].pt[0], height = g[i].pt[1]; break;
        case 14: clip.push_back(PointOf(g[i])); break;
        default: break;
        }
    if (clip.size() == 2)
        clip = {clip[0], AcGePoint3d(clip[1].x, clip[0].y, 0), clip[1], AcGePoint3d(clip[0].x, clip[1].y, 0)};
    if (clip.size() < 3)
        clip = {AcGePoint3d(-0.5, -0.5, 0), AcGePoint3d(width - 0.5, -0.5, 0), AcGePoint3d(width - 0.5, height - 0.5, 0),
                AcGePoint3d(-0.5, height - 0.5, 0)};
    const AcGePoint3d origin = insert + u * 0.5 - v * 0.5;
    std::vector<AcGePoint3d> path;
    for (const AcGePoint3d& p : clip) path.push_back(origin + u * p.x + v * (height - p.y));
    if (path.front().distanceTo(path.back()) > 0) path.push_back(path.front());
    out.paths.push_back(std::move(path));
}

// A multi-leader: each leader line through its vertices to its leader's last point, then the
// dogleg; a mark where its content stands.
void MultiLeaderPaths(const std::vector<DxfGroup>& g, Outline& out)
{
    enum { kOuter, kContext, kLeader, kLine } at = kOuter;
    AcGePoint3d last;
    AcGeVector3d dogleg;
    double length = 0;
    std::vector<std::vector<AcGePoint3d>> lines;
    auto endLeader = [&] {
        for (auto& l : lines) {
            l.push_back(last);
            out.paths.push_back(std::move(l));
        }
        lines.clear();
        if (!dogleg.isZeroLength() && length != 0) out.paths.push_back({last, last + dogleg.normal() * length});
    };
    for (size_t i = OwnGroupsFrom(g); i < OwnGroupsTo(g); ++i) {
        const int c = g[i].code;
        const std::string& t = g[i].text;
        if (c == 300 && t == "CONTEXT_DATA{") { at = kContext; continue; }
        if (c == 302 && t == "LEADER{") { at = kLeader; dogleg = AcGeVector3d(); length = 0; continue; }
        if (c == 304 && t == "LEADER_LINE{") { at = kLine; lines.emplace_back(); continue; }
        if (c == 305) { at = kLeader; continue; }
        if (c == 303) { endLeader(); at = kContext; continue; }
        if (c == 301) { at = kOuter; continue; }
        if (at == kLine && c == 10 && g[i].dim) lines.back().push_back(PointOf(g[i]));
        else if (at == kLeader && c == 10 && g[i].dim) last = PointOf(g[i]);
        else if (at == kLeader && c == 11 && g[i].dim) dogleg = VectorOf(g[i]);
        else if (at == kLeader && c == 40) length = Real(g[i]);
        else if (at == kContext && (c == 12 || c == 15) && g[i].dim) out.marks.push_back(PointOf(g[i]));
    }
}

void MeshPaths(const std::vector<DxfGroup>& g, Outline& out)
{
    std::vector<AcGePoint3d> vs;
    size_t i = OwnGroupsFrom(g);
    const size_t to = OwnGroupsTo(g);
    for (; i < to && g[i].code != 93; ++i)
        if (g[i].code == 10 && g[i].dim) vs.push_back(PointOf(g[i]));
    for (const AcGePoint3d& p : vs) out.marks.push_back(p);
    // The face list: each face its vertex count, then its vertices' numbers.
    if (i >= to) return;
    const long size = Int(g[i++]);
    std::vector<long> list;
    for (; i < to && g[i].code == 90 && static_cast<long>(list.size()) < size; ++i) list.push_back(Int(g[i]));
    for (size_t k = 0; k < list.size();) {
        const size_t count = static_cast<size_t>(std::max(0L, list[k]));
        std::vector<AcGePoint3d> face;
        for (size_t j = 1; j <= count && k + j < list.size(); ++j)
            if (list[k + j] >= 0 && static_cast<size_t>(list[k + j]) < vs.size()) face.push_back(vs[static_cast<size_t>(list[k + j])]);
        if (!face.empty()) face.push_back(face.front());
        out.paths.push_back(std::move(face));
        k += count + 1;
    }
}

Shape ShapeOf(const AcDbProxyEntity& e)
{
    Shape s;
    const std::string& name = e.originalDxfName();
    const Kind* kind = FindKind(name);
    if (!kind || kind->refusal != Refusal::kNone) {
        s.measured = false;
        return s;
    }
    const std::vector<DxfGroup>& g = e.vtRaw();
    const std::vector<Role> roles = RolesOf(*kind, g);
    const AcGeVector3d normal = NormalOf(g, roles);
    const AcGeMatrix3d toWorld = AcGeMatrix3d::planeToWorld(normal);
    const size_t from = OwnGroupsFrom(g), to = OwnGroupsTo(g);
    auto first = [&](int code) -> const DxfGroup* {
        for (size_t i = from; i < to; ++i)
            if (g[i].code == code) return &g[i];
        return nullptr;
    };
    auto point = [&](int code) { const DxfGroup* d = first(code); return d && d->dim ? PointOf(*d) : AcGePoint3d(); };
    auto real = [&](int code) { const DxfGroup* d = first(code); return d ? Real(*d) : 0.0; };
    Outline& o = s.outline;
    if (name == "POINT" || name == "LIGHT" || name == "TOLERANCE" || name == "PDFUNDERLAY" || name == "DWFUNDERLAY" ||
        name == "DGNUNDERLAY" || name == "SHAPE") {
        o.marks.push_back(point(10));
    } else if (name == "ARC") {
        const double r = real(40), a0 = real(50) * M_PI / 180;
        double span = (real(51) - real(50)) * M_PI / 180;
        while (span <= 0) span += 2 * M_PI;
        std::vector<AcGePoint3d> arc;
        EllipticArc(toWorld * point(10), toWorld * AcGeVector3d(r, 0, 0), toWorld * AcGeVector3d(0, r, 0), a0, span, arc);
        o.paths.push_back(std::move(arc));
    } else if (name == "SOLID" || name == "TRACE") {
        const AcGePoint3d p0 = toWorld * point(10), p1 = toWorld * point(11), p2 = toWorld * point(12);
        const AcGePoint3d p3 = first(13) ? toWorld * point(13) : p2;
        o.paths.push_back({p0, p1, p3, p2, p0});
    } else if (name == "3DFACE") {
        const AcGePoint3d p[4] = {point(10), point(11), point(12), first(13) ? point(13) : point(12)};
        const long hidden = first(70) ? Int(*first(70)) : 0;
        for (int k = 0; k < 4; ++k)
            if (!(hidden & (1 << k))) o.paths.push_back({p[k], p[(k + 1) % 4]});
        for (const AcGePoint3d& q : p) o.marks.push_back(q);
    } else if (name == "XLINE" || name == "RAY") {
        const DxfGroup* d = first(11);
        o.endless.push_back({point(10), d ? VectorOf(*d) : AcGeVector3d::kXAxis, name == "XLINE"});
        s.measured = false;
    } else if (name == "SPLINE") {
        o.paths.push_back(SplineOf(g, from, to));
    } else if (name == "HELIX") {
        size_t own = to;
        for (size_t i = from; i < to; ++i)
            if (g[i].code == 100 && g[i].text == "AcDbHelix") own = i;
        o.paths.push_back(SplineOf(g, from, own));
    } else if (name == "IMAGE" || name == "WIPEOUT") {
        ImageFrame(g, o);
    } else if (name == "MESH") {
        MeshPaths(g, o);
    } else if (name == "MLINE") {
        MlinePaths(g, o);
    } else if (IsDimension(name)) {
        AcGeVector3d offset;
        o.block = BlockNamed(e.database(), DimensionBlock(g, &offset));
        o.blockOffset = offset;
        if (o.block.isNull())
            for (int code : {10, 13, 14, 15})
                if (first(code)) o.marks.push_back(point(code));
    } else if (kind->reader == Reader::kHatch) {
        HatchPaths(g, o);
    } else if (name == "POLYLINE") {
        PolylinePaths(g, e.vtSequence(), o);
    } else if (kind->reader == Reader::kMultiLeader) {
        MultiLeaderPaths(g, o);
    } else if (name == "VIEWPORT") {
        const AcGePoint3d c = point(10);
        const double w = real(40) / 2, h = real(41) / 2;
        o.paths.push_back({c + AcGeVector3d(-w, -h, 0), c + AcGeVector3d(w, -h, 0), c + AcGeVector3d(w, h, 0),
                           c + AcGeVector3d(-w, h, 0), c + AcGeVector3d(-w, -h, 0)});
    } else if (name == "OLE2FRAME") {
        const AcGePoint3d a = point(10), b = point(11);
        o.paths.push_back({a, AcGePoint3d(b.x, a.y, a.z), b, AcGePoint3d(a.x, b.y, a.z), a});
    } else {
        s.measured = false;
    }
    return s;
}

// A record of a kind in its own coordinates that gave no extrusion is extruded along +z; where
// a matrix turns that, the moved extrusion is written into the part that holds it (the first
// part after the entity's: after the elevation point where there is one).
void GiveNormal(const Kind& kind, std::vector<DxfGroup>& g, const std::vector<Role>& roles, const AcGeVector3d& moved)
{
    bool described = kind.reader == Reader::kHatch || kind.reader == Reader::kPolyline;
    for (const CodeRole& cr : kind.roles) described = described || cr.role == Role::kNormal;
    if (!described || moved.isEqualTo(AcGeVector3d::kZAxis)) return;
    for (size_t i = 0; i < g.size(); ++i)
        if (roles[i] == Role::kNormal && g[i].dim) return;
    if (kind.reader == Reader::kPolyline && IsPolyline3d(g)) return;
    size_t at = OwnGroupsFrom(g);
    const size_t to = OwnGroupsTo(g);
    if (at < to && g[at].code == 100) ++at;
    while (at < to && g[at].code != 100) ++at;
    for (size_t i = OwnGroupsFrom(g); i < to; ++i)
        if (roles[i] == Role::kElevationPoint) {
            at = i + 1;
            break;
        }
    DxfGroup n;
    n.code = 210;
    n.dim = 3;
    n.pt[0] = moved.x, n.pt[1] = moved.y, n.pt[2] = moved.z;
    g.insert(g.begin() + static_cast<std::ptrdiff_t>(at), n);
}

// A text frame that gave no x axis reads along world x: where the matrix turns that, the moved
// axis is written after the frame's other groups (and its extrusion, when given one).
void GiveAxis(const Kind& kind, std::vector<DxfGroup>& g, const AcGeMatrix3d& m)
{
    if (!kind.textFrame) return;
    const size_t to = OwnGroupsTo(g);
    for (size_t i = OwnGroupsFrom(g); i < to; ++i)
        if (g[i].code == 11 && g[i].dim) return;
    const AcGeVector3d x = m * AcGeVector3d::kXAxis;
    if (x.isEqualTo(AcGeVector3d::kXAxis)) return;
    size_t at = OwnGroupsFrom(g);
    if (at < to && g[at].code == 100) ++at;
    while (at < to && g[at].code != 100) ++at;
    DxfGroup d;
    d.code = 11;
    d.dim = 3;
    d.pt[0] = x.x, d.pt[1] = x.y, d.pt[2] = x.z;
    g.insert(g.begin() + static_cast<std::ptrdiff_t>(at), d);
}

} // namespace

std::string CopyOfBlock(AcDbDatabase* db, AcDbObjectId block, const std::string& name, AcDbObjectId* made)
{
    AcDbBlockTableRecord* record = nullptr;
    if (!db || acdbOpenObject(record, block, AcDb::kForRead) != Acad::eOk) return "";
    AcDbObjectIdArray parts;
    for (const AcDbObjectId& id : record->vtEntities())
        if (id.isValid() && !id.isErased()) parts.append(id);
    const int flags = record->vtFlags() & 1; // anonymous, as the original is
    const AcGePoint3d origin = record->origin();
    record->close();
    AcDbBlockTable* table = nullptr;
    if (db->getBlockTable(table, AcDb::kForWrite) != Acad::eOk) return "";
    // The name's letters, then the first number free ("*D12").
    std::string stem = name;
    while (!stem.empty() && std::isdigit(static_cast<unsigned char>(stem.back()))) stem.pop_back();
    std::string copyName;
    for (int n = 1;; ++n) {
        copyName = stem + std::to_string(n);
        AcDbObjectId taken;
        if (table->getAt(copyName.c_str(), taken, true) != Acad::eOk) break;
    }
    AcDbBlockTableRecord* copy = new AcDbBlockTableRecord();
    copy->setName(copyName.c_str());
    copy->vtSetFlags(flags);
    copy->setOrigin(origin);
    AcDbObjectId copyId;
    const Acad::ErrorStatus es = table->add(copyId, copy);
    table->close();
    if (es != Acad::eOk) {
        delete copy;
        return "";
    }
    copy->close();
    AcDbIdMapping map;
    if (parts.length() && db->deepCloneObjects(parts, copyId, map) != Acad::eOk) return "";
    if (made) *made = copyId;
    return copyName;
}

Outline OutlineOfKept(const AcDbProxyEntity& e) { return ShapeOf(e).outline; }

Acad::ErrorStatus ExtentsOfKept(const AcDbProxyEntity& e, AcDbExtents& extents)
{
    const Shape s = ShapeOf(e);
    if (DrawingStopped()) return Acad::eUserBreak; // its curve was not worked out whole
    AcDbExtents box;
    size_t boxed = 0;
    for (const auto& path : s.outline.paths)
        for (const AcGePoint3d& p : path) {
            if (++boxed % kPointsBoxed == 0 && DrawingStopRequested()) return Acad::eUserBreak;
            box.addPoint(p);
        }
    for (const AcGePoint3d& p : s.outline.marks) box.addPoint(p);
    AcDbBlockTableRecord* record = nullptr;
    if (s.outline.block.isValid() && acdbOpenObject(record, s.outline.block, AcDb::kForRead) == Acad::eOk) {
        const std::vector<AcDbObjectId> ids = record->vtEntities();
        record->close();
        const AcGeMatrix3d shift = AcGeMatrix3d::translation(s.outline.blockOffset);
        for (const AcDbObjectId& id : ids) {
            if (DrawingStopRequested()) return Acad::eUserBreak;
            AcDbEntity* part = nullptr;
            if (!id.isValid() || id.isErased() || acdbOpenObject(part, id, AcDb::kForRead) != Acad::eOk) continue;
            AcDbExtents pe;
            if (part->getGeomExtents(pe) == Acad::eOk) {
                box.addPoint(shift * pe.minPoint());
                box.addPoint(shift * pe.maxPoint());
            }
            part->close();
        }
    }
    if (box.isEmpty()) return Acad::eNotApplicable;
    extents = box;
    return Acad::eOk;
}

const char* RefusalText(Refusal r)
{
    switch (r) {
    case Refusal::kNone: return "";
    case Refusal::kNoBodyGeometry: return "(no body geometry)";
    case Refusal::kProxy: return "(another application's object)";
    case Refusal::kUnknownKind: return "(geometry not known)";
    case Refusal::kNonUniformScale: return "under a non-uniform scale";
    case Refusal::kUprightFrame: return "(its frame only moves)";
    case Refusal::kNotFinite: return "(its place would not be finite)";
    case Refusal::kInPlaneOnly: return "(it only moves and turns in its plane)";
    }
    return "";
}

Acad::ErrorStatus RefusalStatus(Refusal r)
{
    switch (r) {
    case Refusal::kNone: return Acad::eOk;
    case Refusal::kNonUniformScale: return Acad::eCannotScaleNonUniformly;
    default: return Acad::eNotApplicable;
    }
}

bool FiniteUnder(const AcDbEntity* e, const AcGeMatrix3d& m)
{
    // Beyond this a length's square would overflow.
    constexpr double kLimit = 1e150;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (!std::isfinite(m.entry[r][c])) return false;
    // A move adds a finite vector to finite coordinates and changes nothing else: the entity's
    // extents (which cost a reference its block's) need not be measured.
    if (IsTranslation(m)) return std::fabs(m.entry[0][3]) < kLimit && std::fabs(m.entry[1][3]) < kLimit &&
                                 std::fabs(m.entry[2][3]) < kLimit;
    double reach = 1;
    AcDbExtents box;
    if (e && e->getGeomExtents(box) == Acad::eOk)
        for (const AcGePoint3d& p : {box.minPoint(), box.maxPoint()})
            for (int k = 0; k < 3; ++k) reach = std::max(reach, std::fabs(p[k]));
    if (!std::isfinite(reach)) return false;
    for (int r = 0; r < 3; ++r) {
        double bound = std::fabs(m.entry[r][3]);
        for (int c = 0; c < 3; ++c) bound += std::fabs(m.entry[r][c]) * reach;
        if (!(bound < kLimit)) return false;
    }
    return true;
}

bool IsUniform(const AcGeMatrix3d& m)
{
    const AcGeVector3d x = m * AcGeVector3d::kXAxis, y = m * AcGeVector3d::kYAxis, z = m * AcGeVector3d::kZAxis;
    const double s = x.length();
    if (s == 0) return false;
    const double tol = 1e-10 * s * s;
    return std::fabs(y.length() * y.length() - s * s) <= tol && std::fabs(z.length() * z.length() - s * s) <= tol &&
           std::fabs(x.dotProduct(y)) <= tol && std::fabs(y.dotProduct(z)) <= tol && std::fabs(x.dotProduct(z)) <= tol;
}

std::string KindOf(const AcDbEntity* e)
{
    if (!e) return "";
    if (const AcDbProxyEntity* p = AcDbProxyEntity::cast(e)) return p->originalDxfName();
    const char* name = e->isA() ? e->isA()->dxfName() : nullptr;
    return name && *name ? name : e->isA() ? e->isA()->name() : "";
}

bool IsDescribedKind(const std::string& kind)
{
    const Kind* k = FindKind(kind);
    return k && k->refusal == Refusal::kNone;
}

Refusal RefusalFor(const AcDbProxyEntity& e, const AcGeMatrix3d& m)
{
    const Kind* kind = FindKind(e.originalDxfName());
    if (!kind) return Refusal::kUnknownKind;
    if (kind->refusal != Refusal::kNone) return kind->refusal;
    if (!FiniteUnder(&e, m)) return Refusal::kNotFinite;
    if (kind->moveOnly && !IsTranslation(m)) return Refusal::kUprightFrame;
    if (IsUniform(m)) return Refusal::kNone;
    if (kind->reader == Reader::kHatch || IsDimension(kind->name)) return Refusal::kNonUniformScale;
    const std::vector<DxfGroup>& g = e.vtRaw();
    if (kind->textFrame && !KeepsShapeIn(m, NormalOf(g, RolesOf(*kind, g)))) return Refusal::kNonUniformScale;
    // A curve given by fit points alone is drawn through them with their spacing as parameters,
    // which a matrix that does not keep shapes changes: the moved points would make another curve.
    if (kind->name == std::string("SPLINE") && ByFitPointsAlone(g)) return Refusal::kNonUniformScale;
    if (NeedsUniform(g, RolesOf(*kind, g), m)) return Refusal::kNonUniformScale;
    if (kind->reader == Reader::kPolyline &&
        SequenceNeedsUniform(e.vtSequence(), SequenceRoles(g, e.vtSequence())))
        return Refusal::kNonUniformScale;
    return Refusal::kNone;
}

Refusal RefusalOf(const AcDbEntity* e, const AcGeMatrix3d& m, Acad::ErrorStatus es)
{
    if (es == Acad::eOk || !e) return Refusal::kNone;
    if (!FiniteUnder(e, m)) return Refusal::kNotFinite;
    if (const AcDbProxyEntity* p = AcDbProxyEntity::cast(e)) {
        const Refusal r = RefusalFor(*p, m);
        if (r != Refusal::kNone) return r;
    }
    if (es == Acad::eCannotScaleNonUniformly) return Refusal::kNonUniformScale;
    if (AcDbTable::cast(e) && !AcDbTable::vtCarries(m)) return Refusal::kInPlaneOnly;
    return Refusal::kUnknownKind;
}

Acad::ErrorStatus TransformKept(AcDbProxyEntity& e, const AcGeMatrix3d& m)
{
    const Refusal r = RefusalFor(e, m);
    if (r != Refusal::kNone) return RefusalStatus(r);
    const Kind& kind = *FindKind(e.originalDxfName());
    std::vector<DxfGroup> g = e.vtRaw();
    const std::vector<Role> roles = RolesOf(kind, g);
    const Move mv(m, NormalOf(g, roles), ElevationOf(g, roles));
    Apply(g, roles, mv, kind.reader == Reader::kFlat);
    GiveNormal(kind, g, roles, mv.moved);
    GiveAxis(kind, g, m);
    std::vector<DxfGroup> seq = e.vtSequence();
    if (kind.reader == Reader::kPolyline && !seq.empty()) Apply(seq, SequenceRoles(e.vtRaw(), seq), mv, false);
    // A dimension's picture is its block: it moves with the dimension unless a clone's
    // insertion point places it.
    if (IsDimension(kind.name)) {
        AcGeVector3d offset;
        const std::string name = DimensionBlock(g, &offset);
        bool placed = false;
        for (const DxfGroup& d : g)
            placed = placed || (d.code == 12 && d.dim);
        AcDbObjectId block = placed ? AcDbObjectId() : BlockNamed(e.database(), name);
        // A copy shows its original's block until it moves: then it takes a block of its own.
        if (block.isValid() && e.vtBlockOfOriginal) {
            const std::string own = CopyOfBlock(e.database(), block, name);
            block = own.empty() ? AcDbObjectId() : BlockNamed(e.database(), own);
            for (size_t i = OwnGroupsFrom(g); !own.empty() && i < OwnGroupsTo(g); ++i)
                if (g[i].code == 2) {
                    g[i].text = own;
                    break;
                }
            if (!own.empty()) e.vtBlockOfOriginal = false;
        }
        AcDbBlockTableRecord* record = nullptr;
        if (block.isValid() && acdbOpenObject(record, block, AcDb::kForRead) == Acad::eOk) {
            const std::vector<AcDbObjectId> ids = record->vtEntities();
            record->close();
            for (const AcDbObjectId& id : ids) {
                AcDbEntity* part = nullptr;
                if (!id.isValid() || acdbOpenObject(part, id, AcDb::kForWrite) != Acad::eOk) continue;
                part->transformBy(m); // a part the matrix cannot carry stays: the dimension's points moved
                part->close();
            }
        }
    }
    e.vtSetRaw(e.originalDxfName(), std::move(g));
    e.vtSetSequence(std::move(seq));
    return Acad::eOk;
}

} // namespace vt::arx
