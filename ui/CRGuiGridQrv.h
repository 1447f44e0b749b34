// CRGuiGridQrv.h: the application grid: no row numbers, its own 8-point "Tahoma" for the
// captions, margins of 3 pixels drawn as a two-pixel field outline around a one-pixel accent
// line, and its displayed columns stored in the preferences under "GridCnfg-" and a name.
#pragma once

#include "widgets/CRGuiGrid.h"

class CRGuiGridQrv : public CRGuiGrid {
public:
    CRGuiGridQrv();

    int GetMarginY() override { return 3; }
    int GetMarginX() override { return 3; }
    // Two outlines of colour 20, then one of colour 23, each one pixel further in, whatever
    // the focus.
    void DrawBack(RECT* rect, BOOL focus) override;

    // Reads "GridCnfg-" + name: when stored, the display entries from index `first` on are
    // replaced by its pairs (column - first, width); a pair naming no column or a width below
    // 1 is left out, and reading ends at an unexpected character. When not stored the
    // entries stay as they are.
    void RestoreColumns(const char* name, int first);
    // Writes the display entries from index `first` on to "GridCnfg-" + name.
    void SaveColumns(const char* name, int first);
};
