// QrvGridCells.h: what the application grid cells share: the row they sit in (its line is
// the cell's place in the page), the background that marks the row holding the focus, and the
// one-line read-only text of the display cells.
#pragma once

#include "platform/mfc/CString.h"
#include "platform/win32/types.h"

class CRGui;
class CRGuiGRecMgr;

// The record source of the grid the cell sits in, with the cell's line (the row's index);
// null when the cell is not in a grid row.
CRGuiGRecMgr* QrvCellSource(const CRGui* cell, int* line);
// Image-store colour 28 while the cell's row holds the focus, else colour 26.
COLORREF QrvCellBack(const CRGui* cell);
// The background, then the text inset by the root's gap on both sides, in the cell's
// justification, font and colour, on one line vertically centred.
void QrvCellDrawText(CRGui* cell, const char* text);
// A left press on a cell that is not the focus widget makes it the focus; TRUE when it did.
BOOL QrvCellFocusOnPress(CRGui* cell, int event, int x, int y);
// The clone takes the template's font (a copy), justification and colour.
void QrvCellCopyLook(const CRGui* from, CRGui* to);
