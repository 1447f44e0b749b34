// CRGuiPropHistCell.h: the state of one property in one stored version of a page, as the
// history view shows it: the value text and issue state, with marks for what this version
// changed against the version before it (the older one).
#pragma once

#include "platform/mfc/CString.h"
#include "platform/win32/types.h"

#include <vector>

class CQrvPropDefn;
class CQrvSheet;
class CQrvSheetPage;
class CRGui;
class CRGuiRoot;

class CRGuiPropHistCell {
public:
    // Draws the cell into rect: the separator at its left edge, the issue mark, and the value
    // box (grey when unchanged, two black frames when changed) with the text in the font
    // of fontOf over back.
    void Draw(CRGuiRoot* root, const RECT* rect, CRGui* fontOf, COLORREF back) const;

    BOOL m_issueChanged = FALSE;
    int m_issueFlag = 0;
    BOOL m_valueChanged = FALSE;
    CString m_issueDesc;
    CString m_value;
};

// The cells of one definition over the page's versions (stored newest first, n of them):
// cell n is the state before the first version (empty, or the page's default name for the
// worksheet's naming definition), cell i the state after version i. A boolean value reads
// "Yes" or "No".
void HistCellsBuild(const CQrvPropDefn* defn, CQrvSheetPage* page, CQrvSheet* sheet,
                    std::vector<CRGuiPropHistCell>& out);

// A version time as the history headings show it: local "%Y-%m-%d %H:%M:%S", "(time
// unknown)" for 0, empty when the time cannot be formatted.
CString HistTimeText(long long t);

// One line of text in the font of fontOf, vertically centred in rect over back (the whole
// rectangle is filled with back).
void QrvDrawTextMid(CRGuiRoot* root, const RECT* rect, int justify, CRGui* fontOf, COLORREF ink, COLORREF back,
                    const char* text);
