// AcGePoint3d.h: points and vectors in two and three dimensions (plain doubles, no tolerance
// beyond the comparisons said below).
#pragma once

#include <cmath>

// Small value types for points, vectors and scale factors, copied freely and owning nothing.
// Points and vectors are kept apart so that the arithmetic shows the meaning: point minus point is
// a vector, point plus vector is a point, and a matrix's translation moves points but not vectors.
// The matrix class is only declared here, because its own header includes this one.
class AcGeMatrix3d;

class AcGeVector3d {
public:
    double x = 0, y = 0, z = 0;
    AcGeVector3d() = default;
    AcGeVector3d(double ax, double ay, double az) : x(ax), y(ay), z(az) {}
    static const AcGeVector3d kIdentity; // the zero vector, as the geometry library names it
    static const AcGeVector3d kXAxis, kYAxis, kZAxis;

    double length() const { return std::sqrt(x * x + y * y + z * z); }
    // A zero vector comes back unchanged instead of being divided by 0. The test is exact, unlike
    // isZeroLength(): a vector 1e-13 long still becomes a unit vector.
    AcGeVector3d normal() const { double l = length(); return l > 0 ? AcGeVector3d(x / l, y / l, z / l) : *this; }
    AcGeVector3d& normalize() { *this = normal(); return *this; }
    double dotProduct(const AcGeVector3d& v) const { return x * v.x + y * v.y + z * v.z; }
    // Right-handed: x axis cross y axis is the z axis. Swapping the operands turns the result
    // round, and parallel vectors give zero.
    AcGeVector3d crossProduct(const AcGeVector3d& v) const
    {
        return AcGeVector3d(y * v.z - z * v.y, z * v.x - x * v.z, x * v.y - y * v.x);
    }
    bool isZeroLength() const { return length() < 1e-12; }
    AcGeVector3d& transformBy(const AcGeMatrix3d& m);
    AcGeVector3d operator+(const AcGeVector3d& v) const { return AcGeVector3d(x + v.x, y + v.y, z + v.z); }
    AcGeVector3d operator-(const AcGeVector3d& v) const { return AcGeVector3d(x - v.x, y - v.y, z - v.z); }
    AcGeVector3d operator-() const { return AcGeVector3d(-x, -y, -z); }
    AcGeVector3d operator*(double s) const { return AcGeVector3d(x * s, y * s, z * s); }
    AcGeVector3d operator/(double s) const { return AcGeVector3d(x / s, y / s, z / s); }
    // Equality has a tolerance and so does not carry over: of x = 0, 0.8e-10 and 1.6e-10,
    // neighbours are equal but the ends are not. Do not build sorting or hashing on it.
    bool operator==(const AcGeVector3d& v) const { return isEqualTo(v); }
    bool operator!=(const AcGeVector3d& v) const { return !isEqualTo(v); }
    // The tolerance bounds the length of the difference, not each coordinate by itself.
    bool isEqualTo(const AcGeVector3d& v, double tol = 1e-10) const { return (*this - v).length() <= tol; }
    // No range check: an index other than 0 or 1 gives z.
    double operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
};

class AcGePoint3d {
public:
    double x = 0, y = 0, z = 0;
    AcGePoint3d() = default;
    AcGePoint3d(double ax, double ay, double az) : x(ax), y(ay), z(az) {}
    static const AcGePoint3d kOrigin;

    double distanceTo(const AcGePoint3d& p) const { return (p - *this).length(); }
    AcGePoint3d& transformBy(const AcGeMatrix3d& m);
    AcGePoint3d operator+(const AcGeVector3d& v) const { return AcGePoint3d(x + v.x, y + v.y, z + v.z); }
    AcGePoint3d operator-(const AcGeVector3d& v) const { return AcGePoint3d(x - v.x, y - v.y, z - v.z); }
    // Points from p to this point.
    AcGeVector3d operator-(const AcGePoint3d& p) const { return AcGeVector3d(x - p.x, y - p.y, z - p.z); }
    AcGePoint3d& operator+=(const AcGeVector3d& v) { x += v.x; y += v.y; z += v.z; return *this; }
    bool isEqualTo(const AcGePoint3d& p, double tol = 1e-10) const { return distanceTo(p) <= tol; }
    bool operator==(const AcGePoint3d& p) const { return isEqualTo(p); }
    bool operator!=(const AcGePoint3d& p) const { return !isEqualTo(p); }
    AcGeVector3d asVector() const { return AcGeVector3d(x, y, z); }
    double operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
    // Returns a reference, so coordinates can be assigned by index.
    double& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
};

class AcGeVector2d {
public:
    double x = 0, y = 0;
    AcGeVector2d() = default;
    AcGeVector2d(double ax, double ay) : x(ax), y(ay) {}
    double length() const { return std::sqrt(x * x + y * y); }
    // Moves the range of atan2, -pi to pi, to 0 up to 2 pi: (0,-1) gives -pi/2 and so 3 pi/2. The
    // zero vector gives 0.
    double angle() const { double a = std::atan2(y, x); return a < 0 ? a + 2 * M_PI : a; }
};

class AcGePoint2d {
public:
    double x = 0, y = 0;
    AcGePoint2d() = default;
    AcGePoint2d(double ax, double ay) : x(ax), y(ay) {}
    static const AcGePoint2d kOrigin;
    double distanceTo(const AcGePoint2d& p) const { return std::hypot(p.x - x, p.y - y); }
    AcGeVector2d operator-(const AcGePoint2d& p) const { return AcGeVector2d(x - p.x, y - p.y); }
    AcGePoint2d operator+(const AcGeVector2d& v) const { return AcGePoint2d(x + v.x, y + v.y); }
    bool operator==(const AcGePoint2d& p) const { return distanceTo(p) <= 1e-10; }
    bool operator!=(const AcGePoint2d& p) const { return !(*this == p); }
};

class AcGeScale3d {
public:
    // The defaults are 1, not 0 as in the other types, so a default scale changes nothing.
    double sx = 1, sy = 1, sz = 1;
    AcGeScale3d() = default;
    // Explicit, so that a bare number does not silently turn into a scale.
    explicit AcGeScale3d(double s) : sx(s), sy(s), sz(s) {}
    AcGeScale3d(double ax, double ay, double az) : sx(ax), sy(ay), sz(az) {}
    double operator[](int i) const { return i == 0 ? sx : (i == 1 ? sy : sz); }
};
