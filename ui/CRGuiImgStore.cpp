// CRGuiImgStore.cpp: the tables of the application look and the sprite sheet. Sizes marked
// with a resolution are v pixels at 96 dots per inch: v x dpi / 96 rounded half up.
#include "ui/CRGuiImgStore.h"

#include "foundation/CRTraceLog.h"
#include "widgets/CRGuiRoot.h"

#include "platform/win32/gdi.h"
#include "platform/win32/window.h"

namespace {

// Made by Get and deleted by Release. A pointer kept across Release dangles, so the widgets fetch
// the store anew in each method instead of keeping it.
CRGuiImgStore* g_store = nullptr;

// The cast truncates, so adding 0.5 rounds non-negative values half up: 18 at 120 dots per inch is
// 22.5 and gives 23, while 13 is 16.25 and gives 16.
int Scaled(double v, int dpi)
{
    return static_cast<int>(v * dpi / 96.0 + 0.5);
}

// Sizes: 0 (no resolution), 'x' (horizontal dpi) or 'y' (vertical dpi).
struct SizeEntry {
    double value;
    char axis;
};
// Widgets read this table by position, so the order must not change: entry 10 (3) pads a tree row
// above and below, entry 11 (20) indents a check row per level.
const SizeEntry kSizes[CRGuiImgStore::SIZE_COUNT] = {
    {16, 0}, {4, 0}, {13, 'x'}, {12, 'x'}, {240, 'x'}, {40, 0}, {32, 0}, {160, 0}, {12, 0}, {20, 0}, {3, 0},
    {20, 0}, {16, 0}, {18, 'y'}, {32, 'y'}, {104, 'x'}, {18, 'y'}, {48, 'x'}, {48, 'y'}, {28, 'y'}, {18, 'y'},
    {140, 'x'},
};

// One operand of each quotient is a double on purpose; in integers 13 / 594 would be 0.
const double kProps[CRGuiImgStore::PROP_COUNT] = {
    13.0 / 594, 34.0 / 99, 239.0 / 594, 0.3, 0.4, 0.5, 5.0 / 78, 1.0 / 54, 5.0 / 54, 95.0 / 702, 121.0 / 702,
    4.0 / 9, 347.0 / 702, 49.0 / 170,
};

// A COLORREF keeps red in its lowest byte, so 0x0066FF is red 255, green 102, blue 0: an orange,
// not a blue.
const COLORREF kColors[CRGuiImgStore::COLOR_COUNT] = {
    0xFFFFFF, 0xA9D4FC, 0x146EFA, 0xFFFFFF, 0xB4B4B4, 0x000000, 0x926638, 0x000000, 0x818181, 0xA08138,
    0x0066FF, 0xFFFFFF, 0x808080, 0x000000, 0xFFFFFF, 0xFFFFFF, 0x000000, 0xE6E6E6, 0xFFFFFF, 0x000000,
    0xEBE2E0, 0xFFFFFF, 0x000000, 0x2265F2, 0x000000, 0x818181, 0xFFFFFF, 0xE6E6E6, 0xC0FFFF, 0x2019CE,
    0xFFFFFF, 0xE6E6E6, 0xEBE2E0, 0xFFFFFF, 0x000000, 0xEBE2E0, 0x2265F2, 0x000000,
};

// Source rectangles in sheet pixels with right and bottom exclusive: entry 0 runs from 360 to 372
// and is 12 wide. Rows name sprites by their position here, so inserting one in the middle shifts
// the pictures of all that follow.
const RECT kSprites[CRGuiImgStore::SPRITE_COUNT] = {
    // 0-3 option marks
    {360, 19, 372, 31}, {372, 19, 384, 31}, {384, 19, 396, 31}, {396, 19, 408, 31},
    // 4-7 grey check boxes, 8-11 blue ones
    {312, 38, 325, 51}, {336, 38, 349, 51}, {360, 38, 373, 51}, {384, 38, 397, 51},
    {312, 54, 325, 67}, {336, 54, 349, 67}, {360, 54, 373, 67}, {384, 54, 397, 67},
    // 12-21 icons
    {0, 0, 16, 13}, {24, 0, 40, 13}, {48, 0, 67, 14}, {72, 0, 88, 13}, {96, 0, 112, 13},
    {360, 0, 376, 13}, {384, 0, 400, 13}, {408, 0, 424, 13}, {432, 0, 448, 13}, {456, 0, 472, 13},
    // 22-27 boxes, documents, bar, book
    {120, 0, 133, 13}, {144, 0, 157, 13}, {168, 0, 179, 13}, {192, 0, 203, 13}, {216, 0, 219, 13},
    {240, 0, 257, 11},
    // 28-31 arrow buttons, 32-33 chains
    {264, 0, 281, 14}, {288, 0, 305, 14}, {312, 0, 327, 16}, {336, 0, 351, 16}, {312, 19, 335, 26},
    {336, 19, 359, 30},
    // 34-39 expand and collapse marks, 40-44 state marks
    {0, 20, 9, 29}, {9, 20, 18, 29}, {18, 20, 27, 29}, {27, 20, 36, 29}, {36, 20, 45, 29}, {45, 20, 54, 29},
    {54, 20, 63, 29}, {63, 20, 72, 29}, {72, 20, 81, 29}, {81, 20, 90, 29}, {90, 20, 99, 29},
    // 45 legend, 46-47 button faces
    {0, 30, 198, 84}, {0, 100, 200, 140}, {0, 150, 200, 190},
    // 48-51 small arrow buttons, 52-55 vertical tabs
    {312, 70, 326, 84}, {336, 70, 350, 84}, {360, 70, 374, 84}, {384, 70, 398, 84},
    {210, 30, 229, 211}, {230, 30, 249, 211}, {250, 30, 269, 211}, {270, 30, 289, 211},
};

bool Known(int sprite)
{
    return sprite >= 0 && sprite < CRGuiImgStore::SPRITE_COUNT;
}

} // namespace

CRGuiImgStore::CRGuiImgStore()
{
    HDC screen = ::GetDC(nullptr);
    // Without a screen context, 96 dots per inch leaves the scaled sizes at their table values.
    const int dx = screen ? ::GetDeviceCaps(screen, LOGPIXELSX) : 96;
    const int dy = screen ? ::GetDeviceCaps(screen, LOGPIXELSY) : 96;
    if (screen)
        ::ReleaseDC(nullptr, screen);
    for (int i = 0; i < SIZE_COUNT; ++i) {
        const SizeEntry& e = kSizes[i];
        // Two and a half inches of screen width, which equals the table's 240 at 96 dots per inch:
        // at 120 both ways give 300.
        if (i == 4)
            m_sizes[i] = static_cast<int>(2.5 * dx + 0.5);
        else
            m_sizes[i] = e.axis == 'x' ? Scaled(e.value, dx) : e.axis == 'y' ? Scaled(e.value, dy) : int(e.value);
    }
    for (int i = 0; i < PROP_COUNT; ++i)
        m_props[i] = kProps[i];
    for (int i = 0; i < COLOR_COUNT; ++i)
        m_colors[i] = kColors[i];
    for (int i = 0; i < SPRITE_COUNT; ++i)
        m_sprites[i] = kSprites[i];
    // The result is not tested here. The tables stay usable without the sheet, and DrawImage looks
    // at the bitmap's handle on each call.
    m_bitmap.LoadBitmap(BITMAP_ID);
}

CRGuiImgStore* CRGuiImgStore::Get()
{
    if (!g_store)
        g_store = new CRGuiImgStore;
    return g_store;
}

void CRGuiImgStore::Release()
{
    delete g_store;
    // Cleared so that the next Get builds a new store instead of returning the deleted one.
    g_store = nullptr;
}

// An unknown sprite measures 0, so a widget that takes its width from it occupies no room.
int CRGuiImgStore::SpriteWidth(int sprite) const
{
    return Known(sprite) ? m_sprites[sprite].right - m_sprites[sprite].left : 0;
}

int CRGuiImgStore::SpriteHeight(int sprite) const
{
    return Known(sprite) ? m_sprites[sprite].bottom - m_sprites[sprite].top : 0;
}

void CRGuiImgStore::GetSpriteRect(int sprite, const RECT* rect, RECT* out) const
{
    *out = *rect;
    if (!Known(sprite))
        return;
    const int sw = SpriteWidth(sprite), sh = SpriteHeight(sprite);
    const int w = rect->right - rect->left, h = rect->bottom - rect->top;
    // Each dimension is treated on its own. A sprite 9 wide in a rectangle from 0 to 20 gets left
    // 11 / 2 = 5 and right 14, even if its height does not fit.
    if (sw < w) {
        out->left = rect->left + (w - sw) / 2;
        out->right = out->left + sw;
    }
    if (sh < h) {
        out->top = rect->top + (h - sh) / 2;
        out->bottom = out->top + sh;
    }
}

void CRGuiImgStore::DrawImage(int sprite, const RECT* rect, CRGuiRoot* root)
{
    if (!Known(sprite) || !rect || !root)
        return;
    if (!m_bitmap.m_hObject) {
        // The flag keeps repeated repaints from filling the log with the same message.
        if (!m_missingTraced) {
            m_missingTraced = TRUE;
            CRTraceLog::Get()->Printf("Widget images: bitmap %d could not be loaded; no pictures are drawn\n",
                                      BITMAP_ID);
        }
        return;
    }
    root->DrawBitmap(&m_bitmap, &m_sprites[sprite], rect);
}
