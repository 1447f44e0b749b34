// DrawHelpers.h: the push-button frame of owner-drawn buttons, the white bands around an inner
// rectangle, and image-list images drawn centred in a rectangle (plainly or with a colour
// through a raster operation).
#pragma once

#include "platform/mfc/CDC.h"
#include "platform/mfc/CImageList.h"

#define DRAW3D_FOCUS 1u
#define DRAW3D_FLAT 2u
#define DRAW3D_PUSHED 4u

// Draws a push-button frame inside r and shrinks r to the inside of the frame. Flags: 1 focus
// (dark frame and a dotted focus rectangle), 4 pushed, 2 flat. The three pens (dark shadow,
// shadow, highlight) are made from the system colours on first use and kept.
void Draw3dFrame(CDC* dc, RECT* r, UINT flags);
// Paints white each band of outer that lies outside inner (left, top, right, bottom).
void FillOutsideRect(CDC* dc, const RECT* outer, const RECT* inner);
// Per axis (0: x, 1: y) with the size of the list's images: the part of the image to show
// (origin, size) and where (pos), so that the image sits centred in r, or its middle shows
// when r is the smaller.
void CenterImageInRect(CImageList* list, const RECT* r, int origin[2], int size[2], int pos[2]);
// The image centred in r (normal style, copied).
void DrawImageCentered(CDC* dc, CImageList* list, int index, const RECT* r);
// The image centred in r with a solid brush of the colour and the raster operation PSDPxax:
// the image's black pixels take the colour, its white pixels leave the target.
void DrawImageRopPSDPxax(CDC* dc, CImageList* list, int index, const RECT* r, COLORREF colour);
// The same with DSPDxax: the image's white pixels take the colour, its black pixels leave the
// target.
void DrawImageRopDSPDxax(CDC* dc, CImageList* list, int index, const RECT* r, COLORREF colour);
