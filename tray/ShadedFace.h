// ShadedFace.h: the pixel work of the shaded push button, over plain pixel buffers: the bead
// image rendered from a face style (one square cell per state), and the face strip made from
// it by a nine-piece stretch to a button's size (one cell per state, without the text).
//
// Pixels are COLORREF values (0x00BBGGRR), rows top-down.
#pragma once

#include <vector>

#include "platform/win32/types.h"

struct PixelImage {
    int width = 0;
    int height = 0;
    std::vector<COLORREF> pixels;
    COLORREF at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    COLORREF& at(int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; }
};

struct FaceStyle {
    double edgeWidth = 2.0;   // w
    double outerRadius = 10.0; // R
    double rimShare = 0.2;    // b: the inner radius is R * (1 - b), kept within 0..R
    double rimBulge = 0.5;    // k1
    double faceCurve = 0.5;   // k2
    double lightX = 0.0, lightY = -7.0;
    double lightRange = 7.0;  // L
    double lightStrength = 0.4; // s
    COLORREF background[5];
    COLORREF rim[5] = {RGB(128, 128, 128), RGB(164, 128, 128), RGB(255, 255, 0), RGB(164, 128, 128),
                       RGB(164, 128, 128)};
    COLORREF face[5] = {RGB(128, 128, 128), RGB(164, 164, 164), RGB(164, 164, 164), RGB(64, 64, 64),
                        RGB(192, 192, 192)};
    int halfSize = 0; // e, set when the bead is made
    PixelImage bead;  // made on first use (BeadOf)
    FaceStyle();      // background: the system's button-face colour for every state
};

// e = ceil(R + w / 2).
int BeadHalfSize(const FaceStyle& style);
// (2e + 1) wide, 5 (2e + 1) high; sets style.halfSize.
PixelImage RenderBead(FaceStyle& style);
// The corner size of a button: e, but at most half its smaller side.
int CornerSize(int halfSize, int width, int height);
// width x 5 height: each state's cell stretched from the bead's cell in nine pieces; with no
// bead (empty image) the strip is left in `fill`.
PixelImage BuildFaceStrip(const PixelImage& bead, int halfSize, int width, int height, COLORREF fill);
// Nearest-pixel stretch of src's rectangle into dst's rectangle (empty rectangles do nothing).
void StretchPixels(const PixelImage& src, int sx, int sy, int sw, int sh, PixelImage& dst, int dx, int dy, int dw,
                   int dh);
