// AcGeMatrix3d.h: 4x4 affine transformation matrices acting on points and vectors
// (column vectors: p' = M p). Inversion uses Gauss-Jordan with partial pivoting and reports a
// singular matrix instead of producing one.
#pragma once

#include "platform/arx/AcGePoint3d.h"

class AcGeMatrix3d {
public:
    double entry[4][4];

    AcGeMatrix3d(); // identity
    static const AcGeMatrix3d kIdentity;

    AcGeMatrix3d& setToIdentity();
    AcGeMatrix3d operator*(const AcGeMatrix3d& m) const;
    AcGeMatrix3d& preMultBy(const AcGeMatrix3d& left);
    AcGeMatrix3d& postMultBy(const AcGeMatrix3d& right);
    // The inverse; a singular matrix gives the identity (and isSingular() says so).
    AcGeMatrix3d inverse() const;
    // Inverts in place; false (matrix unchanged) when it is singular.
    bool invert();
    bool isSingular() const;
    bool isEqualTo(const AcGeMatrix3d& m, double tol = 1e-10) const;
    bool operator==(const AcGeMatrix3d& m) const { return isEqualTo(m); }

    AcGeMatrix3d& setToTranslation(const AcGeVector3d& v);
    AcGeMatrix3d& setToRotation(double angle, const AcGeVector3d& axis,
                                const AcGePoint3d& center = AcGePoint3d::kOrigin);
    AcGeMatrix3d& setToScaling(double scale, const AcGePoint3d& center = AcGePoint3d::kOrigin);
    // Maps world coordinates to the system (origin, x, y, z): the system's coordinates become
    // world ones; the inverse maps world points into that system.
    AcGeMatrix3d& setCoordSystem(const AcGePoint3d& origin, const AcGeVector3d& xAxis,
                                 const AcGeVector3d& yAxis, const AcGeVector3d& zAxis);
    void getCoordSystem(AcGePoint3d& origin, AcGeVector3d& xAxis, AcGeVector3d& yAxis,
                        AcGeVector3d& zAxis) const;
    AcGeVector3d translation() const { return AcGeVector3d(entry[0][3], entry[1][3], entry[2][3]); }

    static AcGeMatrix3d translation(const AcGeVector3d& v);
    static AcGeMatrix3d rotation(double angle, const AcGeVector3d& axis,
                                 const AcGePoint3d& center = AcGePoint3d::kOrigin);
    static AcGeMatrix3d scaling(double scale, const AcGePoint3d& center = AcGePoint3d::kOrigin);
    // Object coordinates of an entity of extrusion `normal` to world coordinates (the arbitrary
    // axis algorithm of DXF: the x axis is world y x normal, or world z x normal when the normal
    // is within 1/64 of the z axis ... ). The identity for (0,0,1).
    static AcGeMatrix3d planeToWorld(const AcGeVector3d& normal);
};

AcGePoint3d operator*(const AcGeMatrix3d& m, const AcGePoint3d& p);
AcGeVector3d operator*(const AcGeMatrix3d& m, const AcGeVector3d& v);
