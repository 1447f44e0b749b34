// Geometry.h: functions on integer points and rectangles in device units (right and bottom
// exclusive): distances, nearest vertex and segment, point in polygon, polygon clipping,
// rectangle fitting, quarter-turn rotation, angles and the circle through three points.
//
// Rounding: a value is rounded by adding 0.5 and truncating toward zero.
#pragma once

#include <vector>

#include "platform/win32/types.h"

double PointDistanceSq(int x1, int y1, int x2, int y2);
double ScaledDistance(int x1, int y1, int x2, int y2, double sx, double sy);
// Squared distance from the point to the nearest point of the segment.
double PointSegmentDistanceSq(int px, int py, int x1, int y1, int x2, int y2);
// Squared distance from the point to the ellipse inscribed in the rectangle, along the ray
// from the centre.
double EllipseDistanceSq(int px, int py, const RECT* r);
// Index of the nearest point (segment pts[i]-pts[i+1]), the first of equals; -1 when there
// is none or it is farther than maxDist. *dist receives the distance truncated.
int NearestPointIndex(int px, int py, const POINT* pts, int count, int maxDist, int* dist);
int NearestSegmentIndex(int px, int py, const POINT* pts, int count, int maxDist, int* dist);
// Signed area (half the cross product, floor-divided by 2) scaled by sx and sy.
double TriangleArea(int x1, int y1, int x2, int y2, int x3, int y3, double sx, double sy);
// atan2(y1 - y2, x1 - x2), a negative angle raised by 6.28318.
double AngleOfPoints(double x1, double y1, double x2, double y2);
double AngleOfPoints(int x1, int y1, int x2, int y2);

// Even-odd rule; FALSE for fewer than three points.
BOOL PointInPolygon(int px, int py, const POINT* pts, int count);
// The polygon clipped to the rectangle (left, right, top, bottom edges in turn), returned
// in out, which is resized to the result; returns the number of points, 0 for fewer than
// three input points. Reentrant.
int ClipPolygonToRect(const POINT* in, int count, const RECT* clip, std::vector<POINT>& out);
// Centre and radius of the circle through three points; FALSE when two points are closer
// than 10 (|dx| + |dy|) or the three lie nearly on one line.
BOOL CircleThroughPoints(int x1, int y1, int x2, int y2, int x3, int y3, double* cx, double* cy, double* radius);
// The bisector of the segment as X = slope * Y + offset; FALSE when x1 = x2.
BOOL PerpendicularBisector(int x1, int y1, int x2, int y2, double* slope, double* offset, double* angle);

BOOL RectsOverlap(const RECT* a, const RECT* b);
// 1: b wholly outside a; 0: b wholly inside a; 2 otherwise.
int RectRelation(const RECT* a, const RECT* b);
void NormalizeRect(RECT* r);
BOOL ExtendRectToPoint(RECT* r, int x, int y);
void BoundingRectOfPoints(RECT* r, const POINT* pts, int count);
void RectCorners(const RECT* r, POINT out[4]);
// Gives r the width-to-height ratio of ref. Mode 0: grow the width or else set the height;
// 1: shrink the width or else set the height; 2: always the width; other: always the
// height. A reference without area leaves r unchanged.
void FitRectToAspect(RECT* r, const RECT* ref, UINT mode);
void FitRectInside(RECT* r, const RECT* bounds);
// Keeps a window of that size on the screen's work area (the desktop window's rectangle when
// the work area cannot be read): moved left and up so that it ends inside, but never to a
// negative position.
void KeepOnWorkArea(POINT* pos, int width, int height);
// Quarter turns of a point within a w x h area (90, 180, 270; other angles leave it).
POINT RotatePoint(POINT p, int angle, int w, int h);
POINT UnrotatePoint(POINT p, int angle, int w, int h);
