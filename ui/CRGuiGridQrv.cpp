// CRGuiGridQrv.cpp: the application grid's look and its column layout in the preferences.
#include "ui/CRGuiGridQrv.h"

#include "datastore/PrefKeys.h"
#include "foundation/CRPrefs.h"
#include "ui/CRGuiImgStore.h"
#include "widgets/CRGuiCnfgExchange.h"
#include "widgets/CRGuiFont.h"
#include "widgets/CRGuiRoot.h"

// Gives the application grid its font and frame, and keeps its column layout in the preferences.
// SaveColumns writes the displayed columns as pairs of numbers and RestoreColumns rebuilds the
// display entries from them; both must be given the same first index.
CRGuiGridQrv::CRGuiGridQrv()
{
    m_rowNumberWidth = 0;
    m_font = new CRGuiFont("Tahoma", 8);
}

void CRGuiGridQrv::DrawBack(RECT* rect, BOOL)
{
    if (!m_root)
        return;
    CRGuiImgStore* store = CRGuiImgStore::Get();
    // The caller's rectangle itself shrinks, ending 3 pixels smaller on each side, which matches
    // the margins.
    for (COLORREF c : {store->m_colors[20], store->m_colors[20], store->m_colors[23]}) {
        m_root->DrawFrame(rect, c);
        ::InflateRect(rect, -1, -1);
    }
}

void CRGuiGridQrv::RestoreColumns(const char* name, int first)
{
    CString value;
    if (!PrefsGet()->Read(PrefGridCnfgKey(name), value))
        return;
    if (first < 0)
        first = 0;
    int fc = -1, fr = -1;
    // The focus is released before its column entry can be removed; its position is kept in fc and
    // fr for the rebuild. A grid without a width skips both steps.
    if (m_cx > 0)
        DropFocus(&fc, &fr);
    TruncateDisplay(first);
    const char* p = value;
    while (*p) {
        const char* before = p;
        // Columns are stored relative to first: with first 1, the pairs 0,120 and 2,80 give column
        // 1 at width 120 and column 3 at width 80.
        const int column = first + ParseInt(&p);
        // If nothing was read, p would never advance and the loop would not end.
        if (p == before)
            break; // an unexpected character ends the reading
        // Read before the pair is judged, so a rejected pair is consumed whole and the next one
        // starts in the right place.
        const int width = ParseInt(&p);
        if (column < first || column >= GetColumnCount() || width < 1)
            continue;
        auto* e = new CRGuiGridColDsp;
        e->m_column = column;
        e->m_width = width;
        m_display.Add(e);
    }
    if (m_cx > 0)
        RebuildColumns(fc, fr);
}

void CRGuiGridQrv::SaveColumns(const char* name, int first)
{
    if (first < 0)
        first = 0;
    CString text;
    for (int i = first; i < GetDisplayCount(); ++i) {
        // RestoreColumns adds first back: column 3 with first 1 is stored as 2.
        AppendInt(text, m_display[i]->m_column - first);
        AppendInt(text, m_display[i]->m_width);
    }
    PrefsGet()->Write(PrefGridCnfgKey(name), text);
}
