// CRGuiImgStore.h: the one look of the application widgets: a table of sizes that follow the
// screen's resolution, a table of proportions, a table of colours and a sprite sheet (bitmap
// 517 of the resource module with the rectangles of its 56 pictures). One store per process,
// made on first use (the screen's dots per inch are read then) and freed by the data-manager
// clean-up; widgets read its tables by index.
#pragma once

#include "platform/mfc/CGdiObject.h"
#include "platform/win32/types.h"

class CRGuiRoot;

class CRGuiImgStore {
public:
    enum { SIZE_COUNT = 22, PROP_COUNT = 14, COLOR_COUNT = 38, SPRITE_COUNT = 56, BITMAP_ID = 517 };

    // The process-wide store, made on the first call.
    static CRGuiImgStore* Get();
    // Deletes the store with its bitmap; the next Get makes a new one.
    static void Release();

    // Draws the sprite with the root's DrawBitmap: centred in rect when smaller, cut centrally
    // when larger. Nothing for an unknown sprite or when the sheet could not be loaded (traced
    // once per store).
    void DrawImage(int sprite, const RECT* rect, CRGuiRoot* root);
    // out = rect shrunk to the sprite's size and centred (the left or top edge moves in by
    // half the difference rounded down); a dimension in which the sprite is not smaller keeps
    // the rectangle's edges. An unknown sprite leaves rect as it is.
    void GetSpriteRect(int sprite, const RECT* rect, RECT* out) const;
    int SpriteWidth(int sprite) const;
    int SpriteHeight(int sprite) const;
    BOOL IsBitmapLoaded() const { return m_bitmap.m_hObject != nullptr; }

    int m_sizes[SIZE_COUNT];
    double m_props[PROP_COUNT];
    COLORREF m_colors[COLOR_COUNT];
    RECT m_sprites[SPRITE_COUNT];
    CBitmap m_bitmap;

private:
    CRGuiImgStore();
    BOOL m_missingTraced = FALSE;
};
