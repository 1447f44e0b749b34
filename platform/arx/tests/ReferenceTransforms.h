// ReferenceTransforms.h: the matrices the geometry tests move entities by, the same as
// ezdxf_geometry.py's TRANSFORMS (move, turn, uniform scale, mirror; a turn out of the plane and a
// non-uniform scale), by their names there.
#pragma once

#include "platform/arx/AcDbBlockTableRecord.h"
#include "platform/arx/AcDbDatabase.h"
#include "platform/arx/AcDbEntity.h"
#include "platform/arx/AcDbObject.h"
#include "platform/arx/AcGeMatrix3d.h"

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

namespace vt::arx::testing {

struct ReferenceTransform {
    const char* name;
    AcGeMatrix3d m;
};

// A mirror in the line x = 1.
inline AcGeMatrix3d MirrorInX1()
{
    AcGeMatrix3d m;
    m.entry[0][0] = -1;
    m.entry[0][3] = 2;
    return m;
}

// A scale by 2, 0.75 and 1.5 along x, y and z.
inline AcGeMatrix3d Stretch()
{
    AcGeMatrix3d m;
    m.entry[0][0] = 2;
    m.entry[1][1] = 0.75;
    m.entry[2][2] = 1.5;
    return m;
}

inline const ReferenceTransform kReferenceTransforms[] = {
    {"move", AcGeMatrix3d::translation(AcGeVector3d(3, -2, 0))},
    {"turn", AcGeMatrix3d::rotation(M_PI / 6, AcGeVector3d::kZAxis, AcGePoint3d(1, 2, 0))},
    {"scale", AcGeMatrix3d::scaling(2.5)},
    {"mirror", MirrorInX1()},
};

// Matrices out of the drawing's plane and of its shapes: a quarter turn about the line y = 2 in
// the xy plane (the xy plane stood upright), and a non-uniform scale.
inline const ReferenceTransform kFurtherTransforms[] = {
    {"turnx", AcGeMatrix3d::rotation(M_PI / 2, AcGeVector3d::kXAxis, AcGePoint3d(0, 2, 0))},
    {"stretch", Stretch()},
};

// An object's handle as the file writes it (hexadecimal), for reports naming an entity.
inline std::string HandleOf(const AcDbObject* o)
{
    AcDbHandle h;
    o->getAcDbHandle(h);
    char buf[32];
    h.getIntoAsciiBuffer(buf, sizeof buf);
    return buf;
}

// The entities of a drawing's model space in their order (none where it cannot be opened).
inline std::vector<AcDbObjectId> ModelSpace(AcDbDatabase& db)
{
    AcDbBlockTableRecord* ms = nullptr;
    if (acdbOpenObject(ms, db.modelSpaceId(), AcDb::kForRead) != Acad::eOk) return {};
    std::vector<AcDbObjectId> ids = ms->vtEntities();
    ms->close();
    return ids;
}

// Writes " minx miny minz maxx maxy maxz" of an entity's extents where it has them, as the lines
// the ezdxf reference check reads end.
inline void WriteExtents(std::ostream& out, const AcDbEntity* e)
{
    AcDbExtents ext;
    if (e->getGeomExtents(ext) == Acad::eOk)
        for (const AcGePoint3d& p : {ext.minPoint(), ext.maxPoint()}) out << " " << p.x << " " << p.y << " " << p.z;
}
} // namespace vt::arx::testing
