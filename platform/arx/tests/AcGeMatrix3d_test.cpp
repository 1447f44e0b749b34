// AcGeMatrix3d_test.cpp: transformations, products, inversion, and the point utilities.
#include "platform/arx/AcGeMatrix3d.h"
#include "platform/arx/resbuf.h"

#include <gtest/gtest.h>

#include <cmath>

// Each case is checked three ways: the mapped point, the way back through the inverse, and the
// product of matrix and inverse against identity. In "combined" the right-hand factor acts first:
// (1,1,0) scales to (3,3,0), then shifts to (8,3,0); the other order would give (18,3,0).
TEST(AcGeMatrix3d, TransformsPointsAndInverts)
{
    struct Case {
        const char* name;
        AcGeMatrix3d m;
        AcGePoint3d in, out;
    } cases[] = {
        {"translate", AcGeMatrix3d::translation(AcGeVector3d(1, 2, 3)), {1, 1, 1}, {2, 3, 4}},
        {"rotate 90 about z", AcGeMatrix3d::rotation(M_PI / 2, AcGeVector3d::kZAxis), {1, 0, 0}, {0, 1, 0}},
        {"rotate about centre", AcGeMatrix3d::rotation(M_PI, AcGeVector3d::kZAxis, {1, 1, 0}), {2, 1, 0}, {0, 1, 0}},
        {"scale about centre", AcGeMatrix3d::scaling(2, {1, 1, 1}), {2, 2, 2}, {3, 3, 3}},
        {"combined", AcGeMatrix3d::translation(AcGeVector3d(5, 0, 0)) * AcGeMatrix3d::scaling(3), {1, 1, 0}, {8, 3, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AcGePoint3d p = c.m * c.in;
        EXPECT_TRUE(p.isEqualTo(c.out, 1e-9)) << p.x << "," << p.y << "," << p.z;
        AcGeMatrix3d inv = c.m.inverse();
        EXPECT_TRUE((inv * p).isEqualTo(c.in, 1e-9));
        EXPECT_TRUE((c.m * inv).isEqualTo(AcGeMatrix3d::kIdentity, 1e-9));
    }
}

TEST(AcGeMatrix3d, SingularMatrixIsNotInverted)
{
    AcGeMatrix3d m = AcGeMatrix3d::scaling(0);
    EXPECT_TRUE(m.isSingular());
    // invert() works in place, so m stays as the reference for showing that a failed inversion
    // leaves the matrix unchanged.
    AcGeMatrix3d copy = m;
    EXPECT_FALSE(copy.invert());
    EXPECT_TRUE(copy.isEqualTo(m));
}

TEST(AcGeMatrix3d, CoordinateSystemMapsAxes)
{
    AcGeMatrix3d ucsToWcs;
    // The axes stay right-handed, as Y cross -X is Z. One unit along the system's x is one along
    // world Y from the origin, hence (10,1,0).
    ucsToWcs.setCoordSystem({10, 0, 0}, AcGeVector3d::kYAxis, -AcGeVector3d::kXAxis, AcGeVector3d::kZAxis);
    AcGePoint3d w = ucsToWcs * AcGePoint3d(1, 0, 0);
    EXPECT_TRUE(w.isEqualTo({10, 1, 0}));
    AcGePoint3d u = ucsToWcs.inverse() * w;
    EXPECT_TRUE(u.isEqualTo({1, 0, 0}));
}

TEST(AcGeMatrix3d, PolarDistanceAngle)
{
    ads_point a = {1, 1, 0}, b;
    acutPolar(a, M_PI / 2, 2, b);
    // A tolerance is needed because the cosine of the rounded M_PI / 2 is not exactly zero.
    EXPECT_NEAR(1, b[0], 1e-12);
    EXPECT_NEAR(3, b[1], 1e-12);
    EXPECT_DOUBLE_EQ(2, acutDistance(a, b));
    EXPECT_DOUBLE_EQ(M_PI / 2, acutAngle(a, b));
    ads_point c = {0, 0, 0};
    // The direction (-1,-1) is -0.75 pi as atan2 gives it, and a full turn added makes 1.25 pi.
    EXPECT_NEAR(1.25 * M_PI, acutAngle(a, c), 1e-12); // angles are 0 to 2 pi
}
