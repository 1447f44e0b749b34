// QrvCatalogLook.h: the image-store entries the catalogue widgets (image views, option
// pictures, the search form, the product view and its cards) lay out and draw with, named by
// role. This is the one place that maps a role to its entry of the store's tables.
#pragma once

#include "ui/CRGuiImgStore.h"

class CRGui;
class CRGuiCont;

namespace QrvCatalogLook {

// Entries of the size table.
enum Size {
    SIZE_SMALL_GAP = 1,      // G: small gap between a card's (an item's) parts
    SIZE_BAND_GAP = 3,       // the gap after "Print" and after "Help" in a header band
    SIZE_TEXT_ROW = 13,      // R: a card's (an item's) text row height
    SIZE_FORM_ROW = 19,      // the search form's row height
    SIZE_HEADER = 20,        // H: header band height
    SIZE_EDITOR = 20,        // the search form's editor height
};

// Entries of the proportion table (fractions of a widget's width).
enum Prop {
    PROP_HELP_COLUMN = 0,    // the search form's help-button column
    PROP_NAME_COLUMN = 1,    // the right edge of the search form's name column
    PROP_EDITOR_COLUMN = 2,  // the search form's editor column
    PROP_PRODUCT_IMAGE = 3,  // a card's picture column
    PROP_LABEL_COLUMN = 4,   // a property line's label column
    PROP_OPTION_PICTURE = 5, // an option item's picture column
};

// Entries of the colour table.
enum Colour {
    COLOR_HOVER_FRAME = 9,   // the frames around a linked picture under the mouse
    COLOR_ROW_TEXT = 16,     // text of cards, property lines, option items and form rows
    COLOR_ROW_ODD = 17,      // background of odd cards, lines, items and form rows
    COLOR_ROW_EVEN = 18,     // background of even ones
    COLOR_FIELD = 20,        // field background of bands
    COLOR_BAND_FRAME = 21,   // frames of bands
    COLOR_CAPTION = 22,      // caption text on bands
    COLOR_ACCENT = 23,       // side strips and frames of the lists
    COLOR_TITLE = 29,        // header band (panel title)
    COLOR_TITLE_TEXT = 30,   // text on the header band
};

inline int SizeOf(Size entry) { return CRGuiImgStore::Get()->m_sizes[entry]; }
inline double PropOf(Prop entry) { return CRGuiImgStore::Get()->m_props[entry]; }
inline COLORREF ColourOf(Colour entry) { return CRGuiImgStore::Get()->m_colors[entry]; }

// The header band of the product view and the option chooser: "Print" and "Help" (children
// print and help of w) right-aligned in it, Help rightmost, each followed by the band gap.
void PlaceBandButtons(CRGuiCont* w, int print, int help, int cx);
// Draws the band over the top of w's rectangle with the text at its left, up to `right`.
void DrawHeaderBand(CRGui* w, const char* text, int right);

} // namespace QrvCatalogLook
