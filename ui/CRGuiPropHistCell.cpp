// CRGuiPropHistCell.cpp: the history cells of one property (built oldest first, so that each
// version is compared with the one before it) and their drawing.
#include "ui/CRGuiPropHistCell.h"

#include "ui/CRGuiImgStore.h"
#include "widgets/CRGuiRoot.h"

#include "datastore/CQrvPropDefn.h"
#include "datastore/CQrvSheet.h"
#include "datastore/CQrvSheetPage.h"
#include "datastore/CQrvSheetPgVers.h"
#include "datastore/CQrvValue.h"
#include "platform/win32/time.h"

// Builds the history of one property as a row of cells and draws each of them. HistCellsBuild
// carries the state forward from the oldest version to the newest and marks what differs. Draw
// turns those marks into the sprite, the ink and the number of frames, and leaves the text to
// QrvDrawTextMid.
CString HistTimeText(long long t)
{
    if (t == 0)
        return "(time unknown)";
    struct tm parts {};
    if (!vt::win32::LocalBreakdown(t, parts))
        return CString();
    return CString(vt::win32::FormatTime("%Y-%m-%d %H:%M:%S", parts).c_str());
}

void HistCellsBuild(const CQrvPropDefn* defn, CQrvSheetPage* page, CQrvSheet* sheet,
                    std::vector<CRGuiPropHistCell>& out)
{
    out.clear();
    if (!defn || !page)
        return;
    const int n = static_cast<int>(page->Versions.GetSize());
    // One cell more than there are versions: with 3 versions, out[3] is the starting state and
    // out[0] the newest.
    out.resize(n + 1);
    CRGuiPropHistCell& initial = out[n];
    if (sheet && sheet->PropDefnPage() == defn) {
        CString name;
        if (sheet->PageNameDefault(page, name))
            initial.m_value = name;
    }
    for (int i = n - 1; i >= 0; --i) {
        CRGuiPropHistCell& cell = out[i];
        // Starts from the older cell's state, so a version that holds no value for this property
        // repeats it. The copied change marks have to be cleared, or an old change would show
        // again in each newer cell.
        cell = out[i + 1];
        cell.m_issueChanged = FALSE;
        cell.m_valueChanged = FALSE;
        const CQrvSheetPgVers* version = page->Versions[i];
        const CQrvPropValVers* value = version ? version->PropValVersGet(defn->DefID) : nullptr;
        if (!value)
            continue;
        CString text = value->Value;
        // Booleans are compared as the text shown, so two spellings of the same truth value do not
        // count as a change.
        if (defn->DataType == QRV_DT_BOOLEAN)
            text = IsTrueText(value->Value) ? "Yes" : "No";
        const int flag = value->IssFlag ? 1 : 0;
        if (flag != cell.m_issueFlag || value->IssDesc != cell.m_issueDesc) {
            cell.m_issueChanged = TRUE;
            cell.m_issueFlag = flag;
            cell.m_issueDesc = value->IssDesc;
        }
        if (text != cell.m_value) {
            cell.m_valueChanged = TRUE;
            cell.m_value = text;
        }
    }
}

void QrvDrawTextMid(CRGuiRoot* root, const RECT* rect, int justify, CRGui* fontOf, COLORREF ink, COLORREF back,
                    const char* text)
{
    root->FillRect(rect, back);
    if (!text || !*text)
        return;
    const int h = root->GetTextHeight(fontOf);
    RECT line = *rect;
    // Half of the spare height goes above the line: a 20 high rectangle with 14 high text starts
    // it 3 down.
    line.top = rect->top + (rect->bottom - rect->top - h) / 2;
    line.bottom = line.top + h;
    root->DrawTextTransparent(&line, justify, fontOf ? fontOf->GetFontIndex() : -1, ink, text, FALSE);
}

void CRGuiPropHistCell::Draw(CRGuiRoot* root, const RECT* rect, CRGui* fontOf, COLORREF back) const
{
    if (!root || rect->right <= rect->left)
        return;
    CRGuiImgStore* store = CRGuiImgStore::Get();
    const int gap = root->m_metrics[RGM_GAP];
    const COLORREF grey = store->m_colors[25];
    const COLORREF black = store->m_colors[24];
    root->DrawLineColor(rect->left, rect->top, rect->left, rect->bottom, grey);

    // Sprites 4 to 11: grey or blue (changed) box, with or without the document and the flag.
    int sprite = m_issueChanged ? 11 : 7;
    // Description and flag lower the number independently. Unchanged with neither gives 7 - 1 - 2
    // = 4; changed with a description but no flag gives 11 - 2 = 9.
    if (m_issueDesc.IsEmpty())
        sprite -= 1;
    if (!m_issueFlag)
        sprite -= 2;
    const int sx = rect->left + gap + 1;
    RECT mark = {sx, rect->top, sx + store->SpriteWidth(sprite), rect->bottom};
    store->DrawImage(sprite, &mark, root);

    const int boxHeight = store->m_sizes[16];
    RECT box;
    box.left = sx + store->m_sizes[9];
    box.right = rect->right - gap;
    box.top = rect->top + (rect->bottom - rect->top - boxHeight) / 2;
    box.bottom = box.top + boxHeight;
    // A column too narrow for the box still shows its separator and issue mark.
    if (box.right <= box.left)
        return;
    const COLORREF ink = m_valueChanged ? black : grey;
    root->DrawFrame(&box, ink);
    RECT inner = box;
    ::InflateRect(&inner, -1, -1);
    if (m_valueChanged) {
        RECT second = inner;
        ::InflateRect(&second, -1, -1);
        // Filled before the second frame is drawn, since the fill covers the area where that frame
        // goes.
        root->FillRect(&inner, back);
        root->DrawFrame(&second, ink);
        inner = second;
        ::InflateRect(&inner, -1, -1);
    }
    root->FillRect(&inner, back);
    RECT text = inner;
    text.left += gap / 2;
    if (text.right > text.left)
        QrvDrawTextMid(root, &text, 0, fontOf, ink, back, m_value);
}
