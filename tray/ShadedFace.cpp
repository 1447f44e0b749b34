// ShadedFace.cpp: the bead formula and the nine-piece stretch.
#include "tray/ShadedFace.h"

#include <algorithm>
#include <cmath>

#include "platform/win32/sysparams.h"

namespace {

// A value that is not a number fails both comparisons and comes back unchanged, so it travels on
// through the blend weights until Channel turns it into 0.
double Clamp01(double v) { return v < 0 ? 0 : v > 1 ? 1 : v; }

// The range tests come before the cast because converting a double that does not fit an int is
// undefined. A lit face can pass 255: 255 * 1.2 = 306 gives 255.
int Channel(double v)
{
    // Truncated towards zero and kept within 0..255 (a value that is not a number counts as 0).
    if (!(v == v))
        return 0;
    if (v <= 0)
        return 0;
    if (v >= 255)
        return 255;
    return static_cast<int>(v);
}

} // namespace

FaceStyle::FaceStyle()
{
    // The colour is read once, here; a later change of the system colours does not reach a style
    // already built.
    for (COLORREF& c : background)
        c = GetSysColor(COLOR_BTNFACE);
}

// Rounded up so that the outer blend, complete at R + w / 4, fits in the cell: R = 10 and w = 2
// give 11, a cell of 23 x 23.
int BeadHalfSize(const FaceStyle& s) { return static_cast<int>(std::ceil(s.outerRadius + s.edgeWidth * 0.5)); }

PixelImage RenderBead(FaceStyle& s)
{
    const int e = BeadHalfSize(s);
    s.halfSize = e;
    const int side = 2 * e + 1;
    PixelImage img;
    img.width = side;
    img.height = 5 * side;
    img.pixels.assign(static_cast<size_t>(img.width) * img.height, 0);
    const double R = s.outerRadius, w = s.edgeWidth, k1 = s.rimBulge, k2 = s.faceCurve;
    const double r = std::clamp(R * (1 - s.rimShare), 0.0, R);
    // K keeps the peak of the face curve at 1 for either sign of k2: 0.5 falls from 1 at the
    // centre to 0.5 at r, -0.5 rises from 0.5 to 1.
    const double K = k2 > 0 ? 1 : k2 + 1;
    for (int Y = -e; Y <= e; ++Y) {
        for (int X = -e; X <= e; ++X) {
            const double d = std::sqrt(double(X) * X + double(Y) * Y);
            const double dl = std::sqrt((X - s.lightX) * (X - s.lightX) + (Y - s.lightY) * (Y - s.lightY));
            // Ramps from 0 at R - w / 4 to 1 at R + w / 4. The first factor of aRim is its
            // complement, so rim and background cross over without a seam.
            const double aOut = Clamp01(2 * (d - R) / w + 0.5);
            // A rim of no width has no profile, a face of no radius no share (no division by 0).
            const double profile = R > r ? 1 - k1 * std::pow((R + r - 2 * d) / (R - r), 2) : 1;
            const double aRim = Clamp01(0.5 - 2 * (d - R) / w) * Clamp01(2 * (d - r) / w + 0.5) * profile;
            // N is 1 at the light point and falls with distance. With the defaults the centre lies
            // 7 from the light, so N = 0.5 and the face is scaled by 1.2: 164 becomes 196.
            const double N = std::clamp(1 - k2 * dl / s.lightRange, -1.0, 1.0);
            const double aFace =
                r > 0 ? (K - k2 * (d / r) * (d / r)) * Clamp01(0.5 - 2 * (d - r) / w) * (1 + s.lightStrength * N) : 0;
            for (int j = 0; j < 5; ++j) {
                auto mix = [&](int shift) {
                    const double f = (s.face[j] >> shift) & 0xFF, rim = (s.rim[j] >> shift) & 0xFF,
                                 bg = (s.background[j] >> shift) & 0xFF;
                    return Channel(f * aFace + rim * aRim + bg * aOut);
                };
                img.at(X + e, side * j + Y + e) = RGB(mix(0), mix(8), mix(16));
            }
        }
    }
    return img;
}

// Half the smaller side at most, so opposite corners never overlap: e = 11 on a 40 x 15 button
// gives 7, leaving one middle row.
int CornerSize(int halfSize, int width, int height) { return std::min(halfSize, std::min(width, height) / 2); }

// Only the destination is clipped; the source rectangle must lie inside src.
void StretchPixels(const PixelImage& src, int sx, int sy, int sw, int sh, PixelImage& dst, int dx, int dy, int dw,
                   int dh)
{
    if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0)
        return;
    for (int y = 0; y < dh; ++y) {
        const int ty = dy + y;
        if (ty < 0 || ty >= dst.height)
            continue;
        // Rounds down, so the offset stays below sh; the product is widened first so it cannot
        // overflow. 11 rows into 7 take rows 0, 1, 3, 4, 6, 7, 9.
        const int fy = sy + static_cast<int>(static_cast<long long>(y) * sh / dh);
        for (int x = 0; x < dw; ++x) {
            const int tx = dx + x;
            if (tx < 0 || tx >= dst.width)
                continue;
            const int fx = sx + static_cast<int>(static_cast<long long>(x) * sw / dw);
            dst.at(tx, ty) = src.at(fx, fy);
        }
    }
}

// e must be the half size the bead was rendered with, since every cell offset is computed from it.
PixelImage BuildFaceStrip(const PixelImage& bead, int e, int width, int height, COLORREF fill)
{
    PixelImage strip;
    strip.width = std::max(width, 0);
    strip.height = std::max(height, 0) * 5;
    strip.pixels.assign(static_cast<size_t>(strip.width) * strip.height, fill);
    if (bead.pixels.empty() || width <= 0 || height <= 0)
        return strip;
    const int c = CornerSize(e, width, height);
    const int side = 2 * e + 1;
    for (int i = 0; i < 5; ++i) {
        const int top = i * height;   // the cell in the strip
        const int cell = i * side;    // the state's bead cell
        // Corners: the four e x e quadrants.
        StretchPixels(bead, 0, cell, e, e, strip, 0, top, c, c);
        StretchPixels(bead, e + 1, cell, e, e, strip, width - c, top, c, c);
        StretchPixels(bead, 0, cell + e + 1, e, e, strip, 0, top + height - c, c, c);
        StretchPixels(bead, e + 1, cell + e + 1, e, e, strip, width - c, top + height - c, c, c);
        // Edges: the centre column above and below the centre, the centre row left and right.
        StretchPixels(bead, e, cell, 1, e, strip, c, top, width - 2 * c, c);
        StretchPixels(bead, e, cell + e + 1, 1, e, strip, c, top + height - c, width - 2 * c, c);
        StretchPixels(bead, 0, cell + e, e, 1, strip, 0, top + c, c, height - 2 * c);
        StretchPixels(bead, e + 1, cell + e, e, 1, strip, width - c, top + c, c, height - 2 * c);
        // The inner rectangle: the centre pixel.
        StretchPixels(bead, e, cell + e, 1, 1, strip, c, top + c, width - 2 * c, height - 2 * c);
    }
    return strip;
}
