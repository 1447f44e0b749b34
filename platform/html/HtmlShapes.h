// HtmlShapes.h: the pixel geometry of the HTML view's boxes, apart from any drawing: the run of
// a row that lies inside a box with rounded corners, which side of a border a pixel belongs
// to, the colour a border style gives it, and where the tiles of a repeated background start.
// Internal to platform/html.
#pragma once

#include <litehtml/litehtml.h>

#include "platform/win32/types.h"

namespace vt::html {

enum class Side { Top, Right, Bottom, Left };

// The largest length or coordinate the painter works with. Style sheets can give any length
// (a border of 1e12px arrives as INT_MIN or INT_MAX); what enters the painter is clamped to
// +-kMaxLength (widths and radii to 0 .. kMaxLength), so that sums of a few of them stay far
// inside an int.
constexpr int kMaxLength = 1 << 24;
int ClampLength(long long v);
litehtml::position ClampBox(const litehtml::position& box);
litehtml::border_radiuses ClampRadii(const litehtml::border_radiuses& r);
litehtml::borders ClampBorders(const litehtml::borders& b);

// Corner radii made to fit the box as style sheets ask: when the two radii along an edge add
// up to more than the edge, all of them shrink by the same factor. Negative radii become 0.
litehtml::border_radiuses FitRadii(const litehtml::border_radiuses& r, int width, int height);

// The pixels [*left, *right) of row y that lie inside `box` (x, y, width, height) with the
// corner radii `r` (already fitted); false when none do. A pixel is inside when its centre is.
bool RowInside(const litehtml::position& box, const litehtml::border_radiuses& r, int y, int* left, int* right);

// The inner edge of a border: the box less the border widths, the radii less them too.
litehtml::position InnerBox(const litehtml::position& box, const litehtml::borders& b);
litehtml::border_radiuses InnerRadii(const litehtml::border_radiuses& r, const litehtml::borders& b);

// The side a pixel of the border ring belongs to: corners are split along the line from the
// outer to the inner corner (the radius where that is larger than the border).
Side SideOf(const litehtml::position& box, const litehtml::borders& b, int x, int y);

// Whether a border pixel is painted and in which colour: `along` counts pixels along the
// side from its start, `across` from the outer edge inwards. Dotted: squares of the width;
// dashed: dashes three widths long; double: outer and inner thirds; groove, ridge, inset and
// outset: the colour darkened or lightened by side.
bool BorderPixel(const litehtml::border& e, Side side, int along, int across, COLORREF* colour);

// The first tile position at or before `clipStart` from which tiles of `size` pixels, one of
// them placed at `at`, cover the clip.
int FirstTile(int at, int size, int clipStart);

} // namespace vt::html
