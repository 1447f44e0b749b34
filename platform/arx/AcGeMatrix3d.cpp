// AcGeMatrix3d.cpp: matrix products, inversion and the standard transformations.
#include "platform/arx/AcGeMatrix3d.h"

#include <cmath>
#include <utility>

// Builds, multiplies and inverts 4x4 matrices and applies them to points and vectors. Entries are
// indexed row first, with the translation in the last column, so in a product the right-hand
// matrix acts first. The setTo functions overwrite the whole matrix, and the static functions of
// the same kinds wrap them for use in expressions. The three inversion methods share one
// elimination helper and differ only in what they do when it fails. Entity planes go through
// planeToWorld, which picks the axes and hands them to setCoordSystem.
const AcGeVector3d AcGeVector3d::kIdentity(0, 0, 0);
const AcGeVector3d AcGeVector3d::kXAxis(1, 0, 0);
const AcGeVector3d AcGeVector3d::kYAxis(0, 1, 0);
const AcGeVector3d AcGeVector3d::kZAxis(0, 0, 1);
const AcGePoint3d AcGePoint3d::kOrigin(0, 0, 0);
const AcGePoint2d AcGePoint2d::kOrigin(0, 0);
const AcGeMatrix3d AcGeMatrix3d::kIdentity;

AcGeMatrix3d::AcGeMatrix3d() { setToIdentity(); }

AcGeMatrix3d& AcGeMatrix3d::setToIdentity()
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) entry[r][c] = r == c ? 1.0 : 0.0;
    return *this;
}

// Order matters: translation (1,0,0) * scaling 2 takes x = 3 to 2 * 3 + 1 = 7, while the reverse
// order gives 2 * (3 + 1) = 8.
AcGeMatrix3d AcGeMatrix3d::operator*(const AcGeMatrix3d& m) const
{
    AcGeMatrix3d out;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            double s = 0;
            for (int k = 0; k < 4; ++k) s += entry[r][k] * m.entry[k][c];
            out.entry[r][c] = s;
        }
    return out;
}

// The left factor acts after the transformation already held, the right factor of postMultBy
// before it. The product is built in a separate matrix, so passing the matrix itself as the
// argument works.
AcGeMatrix3d& AcGeMatrix3d::preMultBy(const AcGeMatrix3d& left) { *this = left * *this; return *this; }
AcGeMatrix3d& AcGeMatrix3d::postMultBy(const AcGeMatrix3d& right) { *this = *this * right; return *this; }

// Reduces the 4x8 array [in | identity] until its left half is the identity; the right half is
// then the inverse. out is written only on success.
static bool invertInto(const AcGeMatrix3d& in, AcGeMatrix3d& out)
{
    double a[4][8];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            a[r][c] = in.entry[r][c];
            a[r][c + 4] = r == c ? 1.0 : 0.0;
        }
    for (int col = 0; col < 4; ++col) {
        // Takes the largest entry on or below the diagonal. This limits rounding error and gets
        // past a zero on the diagonal, as in a matrix that swaps x and y, which is invertible
        // although entry[0][0] is 0.
        int pivot = col;
        for (int r = col + 1; r < 4; ++r)
            if (std::fabs(a[r][col]) > std::fabs(a[pivot][col])) pivot = r;
        // The limit is absolute, not relative to the matrix's size: a uniform scaling by 1e-15
        // counts as singular.
        if (std::fabs(a[pivot][col]) < 1e-14) return false;
        if (pivot != col)
            for (int c = 0; c < 8; ++c) std::swap(a[pivot][c], a[col][c]);
        // Kept in a variable because the loop below turns a[col][col] itself into 1 on its way; f
        // further down is copied for the same reason.
        double d = a[col][col];
        for (int c = 0; c < 8; ++c) a[col][c] /= d;
        // Clears the column above the pivot as well as below it, so no back substitution is
        // needed.
        for (int r = 0; r < 4; ++r) {
            if (r == col) continue;
            double f = a[r][col];
            if (f == 0) continue;
            for (int c = 0; c < 8; ++c) a[r][c] -= f * a[col][c];
        }
    }
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) out.entry[r][c] = a[r][c + 4];
    return true;
}

AcGeMatrix3d AcGeMatrix3d::inverse() const
{
    AcGeMatrix3d out;
    if (!invertInto(*this, out)) out.setToIdentity();
    return out;
}

bool AcGeMatrix3d::invert()
{
    AcGeMatrix3d out;
    if (!invertInto(*this, out)) return false;
    *this = out;
    return true;
}

// Runs the whole elimination and drops the result; where the inverse is wanted too, invert() gives
// both answers in one pass.
bool AcGeMatrix3d::isSingular() const
{
    AcGeMatrix3d out;
    return !invertInto(*this, out);
}

bool AcGeMatrix3d::isEqualTo(const AcGeMatrix3d& m, double tol) const
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (std::fabs(entry[r][c] - m.entry[r][c]) > tol) return false;
    return true;
}

AcGeMatrix3d& AcGeMatrix3d::setToTranslation(const AcGeVector3d& v)
{
    setToIdentity();
    entry[0][3] = v.x;
    entry[1][3] = v.y;
    entry[2][3] = v.z;
    return *this;
}

// The axis may have any non-zero length, since it is normalised first. Positive angles follow the
// right-hand rule: a quarter turn about z has c = 0, s = 1, t = 1, so entry[1][0] = 1 and
// entry[0][1] = -1, and the x axis goes to the y axis.
AcGeMatrix3d& AcGeMatrix3d::setToRotation(double angle, const AcGeVector3d& axis, const AcGePoint3d& center)
{
    AcGeVector3d u = axis.normal();
    double c = std::cos(angle), s = std::sin(angle), t = 1 - c;
    setToIdentity();
    entry[0][0] = t * u.x * u.x + c;
    entry[0][1] = t * u.x * u.y - s * u.z;
    entry[0][2] = t * u.x * u.z + s * u.y;
    entry[1][0] = t * u.x * u.y + s * u.z;
    entry[1][1] = t * u.y * u.y + c;
    entry[1][2] = t * u.y * u.z - s * u.x;
    entry[2][0] = t * u.x * u.z - s * u.y;
    entry[2][1] = t * u.y * u.z + s * u.x;
    entry[2][2] = t * u.z * u.z + c;
    // Rotate about the centre: T(c) R T(-c).
    AcGeVector3d cv = center.asVector();
    // The centre after the bare rotation. Adding centre minus rc puts it back: for centre (1,0,0)
    // and a quarter turn about z, rc is (0,1,0) and the translation (1,-1,0).
    AcGeVector3d rc = AcGeVector3d(entry[0][0] * cv.x + entry[0][1] * cv.y + entry[0][2] * cv.z,
                                   entry[1][0] * cv.x + entry[1][1] * cv.y + entry[1][2] * cv.z,
                                   entry[2][0] * cv.x + entry[2][1] * cv.y + entry[2][2] * cv.z);
    entry[0][3] = cv.x - rc.x;
    entry[1][3] = cv.y - rc.y;
    entry[2][3] = cv.z - rc.z;
    return *this;
}

AcGeMatrix3d& AcGeMatrix3d::setToScaling(double scale, const AcGePoint3d& center)
{
    setToIdentity();
    for (int i = 0; i < 3; ++i) {
        entry[i][i] = scale;
        // Keeps the centre fixed: with centre 10 and scale 3 the offset is -20, and 10 goes to 30
        // - 20 = 10.
        entry[i][3] = center[i] * (1 - scale);
    }
    return *this;
}

AcGeMatrix3d AcGeMatrix3d::planeToWorld(const AcGeVector3d& normal)
{
    AcGeMatrix3d m;
    const AcGeVector3d n = normal.normal();
    // A zero normal gives the identity, as does any normal straight up z, whatever its length.
    if (n.isZeroLength() || (n.x == 0 && n.y == 0 && n.z > 0)) return m;
    // Near the z axis, world z x normal would be almost zero and its direction unstable, so world
    // y is used there. Normal (0,0,-1) gives x axis (-1,0,0) and y axis (0,1,0); normal (1,0,0)
    // gives (0,1,0) and (0,0,1).
    const AcGeVector3d ax = (std::fabs(n.x) < 1.0 / 64 && std::fabs(n.y) < 1.0 / 64 ? AcGeVector3d::kYAxis.crossProduct(n)
                                                                                   : AcGeVector3d::kZAxis.crossProduct(n))
                                .normal();
    const AcGeVector3d ay = n.crossProduct(ax).normal();
    return m.setCoordSystem(AcGePoint3d::kOrigin, ax, ay, n);
}

// Each axis becomes a column, the image of that unit vector. The axes are taken as given, neither
// normalised nor checked for right angles, so scaled or mirrored systems keep their scale and
// handedness.
AcGeMatrix3d& AcGeMatrix3d::setCoordSystem(const AcGePoint3d& origin, const AcGeVector3d& xAxis,
                                           const AcGeVector3d& yAxis, const AcGeVector3d& zAxis)
{
    setToIdentity();
    const AcGeVector3d* axes[3] = {&xAxis, &yAxis, &zAxis};
    for (int c = 0; c < 3; ++c) {
        entry[0][c] = axes[c]->x;
        entry[1][c] = axes[c]->y;
        entry[2][c] = axes[c]->z;
    }
    entry[0][3] = origin.x;
    entry[1][3] = origin.y;
    entry[2][3] = origin.z;
    return *this;
}

// Reads back what setCoordSystem stores; the bottom row is ignored.
void AcGeMatrix3d::getCoordSystem(AcGePoint3d& origin, AcGeVector3d& xAxis, AcGeVector3d& yAxis,
                                  AcGeVector3d& zAxis) const
{
    origin = AcGePoint3d(entry[0][3], entry[1][3], entry[2][3]);
    xAxis = AcGeVector3d(entry[0][0], entry[1][0], entry[2][0]);
    yAxis = AcGeVector3d(entry[0][1], entry[1][1], entry[2][1]);
    zAxis = AcGeVector3d(entry[0][2], entry[1][2], entry[2][2]);
}

AcGeMatrix3d AcGeMatrix3d::translation(const AcGeVector3d& v) { return AcGeMatrix3d().setToTranslation(v); }
AcGeMatrix3d AcGeMatrix3d::rotation(double angle, const AcGeVector3d& axis, const AcGePoint3d& center)
{
    return AcGeMatrix3d().setToRotation(angle, axis, center);
}
AcGeMatrix3d AcGeMatrix3d::scaling(double scale, const AcGePoint3d& center)
{
    return AcGeMatrix3d().setToScaling(scale, center);
}

// A coordinate that comes out as -0 (a zero turned over by a plane's axis) is +0: a point moved
// within a turned-over plane keeps the zeros it had (adding +0 turns -0 into +0, nothing else);
// a vector likewise.
AcGePoint3d operator*(const AcGeMatrix3d& m, const AcGePoint3d& p)
{
    double v[3];
    for (int r = 0; r < 3; ++r)
        v[r] = m.entry[r][0] * p.x + m.entry[r][1] * p.y + m.entry[r][2] * p.z + m.entry[r][3] + 0.0;
    // For an affine matrix w is 1 and the division is skipped; a w of 0 leaves the coordinates
    // undivided.
    double w = m.entry[3][0] * p.x + m.entry[3][1] * p.y + m.entry[3][2] * p.z + m.entry[3][3];
    if (w != 0 && w != 1) return AcGePoint3d(v[0] / w, v[1] / w, v[2] / w);
    return AcGePoint3d(v[0], v[1], v[2]);
}

// The translation column is left out: moving a drawing does not change a direction.
AcGeVector3d operator*(const AcGeMatrix3d& m, const AcGeVector3d& p)
{
    return AcGeVector3d(m.entry[0][0] * p.x + m.entry[0][1] * p.y + m.entry[0][2] * p.z + 0.0,
                        m.entry[1][0] * p.x + m.entry[1][1] * p.y + m.entry[1][2] * p.z + 0.0,
                        m.entry[2][0] * p.x + m.entry[2][1] * p.y + m.entry[2][2] * p.z + 0.0);
}

AcGePoint3d& AcGePoint3d::transformBy(const AcGeMatrix3d& m) { *this = m * *this; return *this; }
AcGeVector3d& AcGeVector3d::transformBy(const AcGeMatrix3d& m) { *this = m * *this; return *this; }
