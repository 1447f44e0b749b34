// EntityGeometry.h: the geometry of every entity kind of a drawing file, read from the groups of
// its record, for the kinds the model does not hold (they are kept as their groups, see
// AcDbProxyObject.h).
//
// Each kind's groups are described once (EntityGeometry.cpp): which are points in world
// coordinates, which points in the entity's own coordinates (its extrusion, 210, and an
// elevation), which are vectors, unit directions, angles in its plane, lengths and thicknesses,
// and how its sub-records are read (an old-style polyline's VERTEX records, a hatch's boundary
// paths and pattern, a spline's control and fit points, a multi-line's vertices, a multi-leader's
// context, leaders and leader lines, a dimension's definition points and its block). From that
// description:
//   - a transformation writes the moved values into the groups, as the entity's kind keeps them:
//     points in object coordinates go to the plane of the moved extrusion (which a mirror turns
//     over, as the modelled entities do, so that arcs and bulges keep their sense), angles turn
//     with the plane, lengths stretch; everything else stays as read. What a matrix cannot carry
//     exactly is refused whole, the groups unchanged (see Refusal);
//   - extents are the box of the entity's geometry in world coordinates (a dimension's by its
//     block, a hatch's by its boundary, a spline's by its curve);
//   - an outline gives what a view draws: paths in world coordinates, construction lines, the
//     block a dimension shows.
#pragma once

#include <string>
#include <vector>

#include "platform/arx/AcDbEntity.h"

class AcDbProxyEntity;

namespace vt::arx {

// Why a kind cannot be moved by a matrix; kNone when it can.
enum class Refusal {
    kNone,
    kNoBodyGeometry,   // an ACIS body (3DSOLID, REGION, BODY, surfaces): its geometry is not read
    kProxy,            // another application's object: its geometry is that application's
    kUnknownKind,      // a kind whose groups are not described
    kNonUniformScale,  // arcs, angles, lengths or widths that a non-uniform scale would distort
    kUprightFrame,     // a viewport's or embedded object's frame, which stays upright and unscaled
    kNotFinite,        // a matrix that would put a value beyond what a number holds (or is not finite)
    kInPlaneOnly,      // a table, laid out at its sizes in the world's xy plane: it only moves and turns there
};

// The words that follow the kind's name in a report: "(no body geometry)", "under a non-uniform
// scale", ...
const char* RefusalText(Refusal r);
// The status transformBy answers for the refusal.
Acad::ErrorStatus RefusalStatus(Refusal r);

// Whether every value the matrix gives the entity stays finite: the matrix's entries are finite
// and the images of the entity's extents (and the lengths it stretches) stay well inside what a
// number holds, with room for the squares a length is measured by. Every transformBy refuses
// (kNotFinite) a matrix that fails it, the entity unchanged.
bool FiniteUnder(const AcDbEntity* e, const AcGeMatrix3d& m);

// Whether the matrix keeps shapes (a move, turn, mirror and the same scale along every axis).
bool IsUniform(const AcGeMatrix3d& m);

// The kind of an entity as its file names it ("ARC", "LINE", "ACAD_PROXY_ENTITY").
std::string KindOf(const AcDbEntity* e);

// Whether the kind is described here (its groups are read as geometry).
bool IsDescribedKind(const std::string& kind);

// Whether the matrix can carry the entity (kept as its groups) and why not.
Refusal RefusalFor(const AcDbProxyEntity& e, const AcGeMatrix3d& m);
// Why transformBy refused the entity with status `es` under the matrix (kNone when it did not).
Refusal RefusalOf(const AcDbEntity* e, const AcGeMatrix3d& m, Acad::ErrorStatus es);

// Moves the entity's groups (and its sequence's: an old-style polyline's vertices) by the matrix;
// a dimension's block moves with it. The entity is open for write.
Acad::ErrorStatus TransformKept(AcDbProxyEntity& e, const AcGeMatrix3d& m);
Acad::ErrorStatus ExtentsOfKept(const AcDbProxyEntity& e, AcDbExtents& extents);

// Copies the entities of a block into a new block of the database (its flags and origin the
// block's), named as `name` with the first number free ("*D12", "*T3"): its name ("" when none
// could be made) and, in `made`, its id. The block may be another database's.
std::string CopyOfBlock(AcDbDatabase* db, AcDbObjectId block, const std::string& name, AcDbObjectId* made = nullptr);

// What a view draws of an entity kept as its groups, in world coordinates.
struct Outline {
    std::vector<std::vector<AcGePoint3d>> paths;
    struct Endless {
        AcGePoint3d from;
        AcGeVector3d direction;
        bool bothWays = true; // a construction line; false: a ray
    };
    std::vector<Endless> endless;
    std::vector<AcGePoint3d> marks; // points, and where a kind with no outline stands
    // A dimension's block (null when none) and the offset it is shown at.
    AcDbObjectId block;
    AcGeVector3d blockOffset;
};
Outline OutlineOfKept(const AcDbProxyEntity& e);

} // namespace vt::arx
