// gdi_impl.h: the drawing objects and device contexts of the GDI stand-in, and the calls its
// files share. Included only by platform/win32 .cpp files.
#pragma once

#include "platform/win32/gdi.h"
#include "platform/win32/region.h"
#include "platform/win32/surface.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace vt::win32::detail {

enum GdiKind { kPen = OBJ_PEN, kBrush = OBJ_BRUSH, kFont = OBJ_FONT, kBitmap = OBJ_BITMAP, kRegion = 8 };

struct GdiObject {
    explicit GdiObject(GdiKind k) : kind(k) {}
    virtual ~GdiObject() = default;
    GdiKind kind;
    bool stock = false;
    int selected = 0; // DCs that hold it selected
};

struct FontData; // font.cpp

GdiObject* FindGdiObject(HGDIOBJ h);
void RegisterGdiObject(GdiObject* o, HGDIOBJ key);

} // namespace vt::win32::detail

struct HPEN__ final : vt::win32::detail::GdiObject {
    HPEN__() : GdiObject(vt::win32::detail::kPen) {}
    int style = PS_SOLID;
    int width = 1;
    COLORREF color = 0;
};

struct HBRUSH__ final : vt::win32::detail::GdiObject {
    HBRUSH__() : GdiObject(vt::win32::detail::kBrush) {}
    int style = BS_SOLID;
    COLORREF color = 0;
    bool mono = false;                 // pattern: 1 bits in `bits`, else pixels in `pixels`
    std::array<uint8_t, 8> bits{};     // rows, most significant bit = column 0; 1 = background
    std::array<uint32_t, 64> pixels{}; // 8 x 8 pixels
};

struct HBITMAP__ final : vt::win32::detail::GdiObject {
    HBITMAP__(int w, int h, bool monochrome, uint32_t fill)
        : GdiObject(vt::win32::detail::kBitmap), surface(std::make_unique<vt::win32::detail::Surface>(w, h, fill)),
          width(w), height(h), mono(monochrome)
    {
    }
    std::unique_ptr<vt::win32::detail::Surface> surface;
    int width;
    int height;
    bool mono;
    HDC selectedInto = nullptr;
};

struct HFONT__ final : vt::win32::detail::GdiObject {
    HFONT__() : GdiObject(vt::win32::detail::kFont) {}
    ~HFONT__() override;
    LOGFONT lf;
    vt::win32::detail::FontData* data = nullptr; // made on first use
};

struct HRGN__ final : vt::win32::detail::GdiObject {
    HRGN__() : GdiObject(vt::win32::detail::kRegion) {}
    vt::win32::Region region;
};

namespace vt::win32::detail {

struct DcState {
    HPEN pen = nullptr;
    HBRUSH brush = nullptr;
    HFONT font = nullptr;
    COLORREF text = 0;
    COLORREF bk = 0xFFFFFF;
    int bkMode = OPAQUE;
    int rop2 = R2_COPYPEN;
    UINT align = 0;
    int stretchMode = COLORONCOLOR;
    POINT winOrg;
    POINT vpOrg;
    POINT brushOrg;
    POINT pos;
    bool hasClip = false;
    Region clip; // device coordinates
};

} // namespace vt::win32::detail

struct HDC__ {
    HWND hwnd = nullptr;
    bool memory = false;
    bool screen = false;
    int printerDpi = 0;              // a printer's DC: its dots per inch (see CreatePageDC)
    HBITMAP bitmap = nullptr;        // memory DC: the selected bitmap
    HBITMAP defaultBitmap = nullptr; // memory DC: its own 1 x 1 monochrome bitmap
    vt::win32::Region base;          // window DC: visible part, device coordinates
    vt::win32::detail::DcState st;
    std::vector<vt::win32::detail::DcState> saved;
};

namespace vt::win32::detail {

HDC__* AsDc(HDC hdc); // null for a DC that does not exist
HPEN__* AsPen(HGDIOBJ h);
HBRUSH__* AsBrush(HGDIOBJ h);
HBITMAP__* AsBitmap(HGDIOBJ h);
HFONT__* AsFont(HGDIOBJ h);
HRGN__* AsRegion(HGDIOBJ h);

// Where a DC draws: its surface, where its device origin lies in it, and the pixels it may
// change (device coordinates).
struct Target {
    Surface* surface = nullptr;
    POINT origin;
    Region clip;
    bool mono = false; // a monochrome bitmap: colours become black or white
};
bool GetTarget(HDC__* dc, Target& t);
// Marks the surface changed (and tells a real display) once drawing ends.
void TargetDone(HDC__* dc, Target& t);

POINT ToDevice(const HDC__* dc, int x, int y);
RECT ToDevice(const HDC__* dc, const RECT& r);

// What a monochrome target keeps of a colour: white for light colours, black for dark ones.
uint32_t ToMono(uint32_t px);
uint32_t BrushPixel(const HBRUSH__* b, const DcState& st, int devX, int devY);
// Fills device rectangle `r` with the brush through `rop` (PATCOPY, PATINVERT; DSTINVERT,
// BLACKNESS and WHITENESS need no brush).
void FillDeviceRect(HDC__* dc, Target& t, const RECT& r, const HBRUSH__* brush, DWORD rop);

// Fonts (font.cpp).
HFONT DefaultDcFont();
struct TextMetrics {
    int height, ascent, descent, internalLeading, aveCharWidth, maxCharWidth;
};
TextMetrics FontMetrics(HFONT font);
int TextWidth(HFONT font, const std::string& utf8);
// Draws one line with its top-left corner at device point (x, y) of the target, in the
// colour, clipped to the target's clip and to `clipRect` (device; null: none).
void DrawTextLine(Target& t, HFONT font, int x, int y, const std::string& utf8, COLORREF color, const RECT* clipRect);
// Text as well-formed UTF-8, the only text the layout is handed: each byte that does not start
// a well-formed sequence read as Latin-1, a NUL as U+FFFD.
std::string ToUtf8(const char* text, size_t length);
void FreeFontData(FontData* data);

} // namespace vt::win32::detail

namespace vt::win32::detail {

// A printer's DC (print.cpp): a memory DC whose own bitmap is a white page of width x height
// pixels in colour, answering `dpi` and the page's size through GetDeviceCaps. Null for sizes
// the GDI layer cannot make.
HDC CreatePageDC(int width, int height, int dpi);

} // namespace vt::win32::detail
