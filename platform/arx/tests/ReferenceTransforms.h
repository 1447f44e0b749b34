// ReferenceTransforms.h: the matrices the geometry tests move entities by, the same as
// ezdxf_geometry.py's TRANSFORMS (move, turn, uniform scale, mirror), by their names there.
#pragma once

#include "platform/arx/AcDbObject.h"
#include "platform/arx/AcGeMatrix3d.h"

#include <cmath>
#include <string>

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

inline const ReferenceTransform kReferenceTransforms[] = {
    {"move", AcGeMatrix3d::translation(AcGeVector3d(3, -2, 0))},
    {"turn", AcGeMatrix3d::rotation(M_PI / 6, AcGeVector3d::kZAxis, AcGePoint3d(1, 2, 0))},
    {"scale", AcGeMatrix3d::scaling(2.5)},
    {"mirror", MirrorInX1()},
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
} // namespace vt::arx::testing
