// CQrvButton.cpp: painting of the owner-drawn dialog button.
#include "ui/CQrvButton.h"

#include "foundation/DrawHelpers.h"
#include "ui/CRGuiImgStore.h"

#include "platform/mfc/CDC.h"

// Paints the button's face, frame and text from its current state, with colours from the image
// store. SharedFont builds its font once, in a static initialiser, and the object is kept for the
// life of the process, so callers must not delete it.
CFont* CQrvButton::SharedFont()
{
    static CFont* font = [] {
        auto* f = new CFont;
        f->CreatePointFont(100, "Arial");
        return f;
    }();
    return font;
}

void CQrvButton::DrawItem(LPDRAWITEMSTRUCT drawItem)
{
    CDC* dc = CDC::FromHandle(drawItem->hDC);
    const UINT state = GetState();
    UINT flags = 0;
    if (state & BST_FOCUS)
        flags |= DRAW3D_FOCUS;
    if (state & BST_PUSHED)
        flags |= DRAW3D_PUSHED;
    RECT r;
    GetClientRect(&r);
    Draw3dFrame(dc, &r, flags);
    CRGuiImgStore* store = CRGuiImgStore::Get();
    CBrush face;
    face.CreateSolidBrush(store->m_colors[10]);
    dc->FillRect(&r, &face);
    CFont* old = dc->SelectObject(SharedFont());
    const COLORREF oldText = dc->SetTextColor(store->m_colors[11]);
    const int oldMode = dc->SetBkMode(TRANSPARENT);
    CString text;
    GetWindowText(text);
    dc->DrawText(text, -1, &r, DT_CENTER | DT_VCENTER);
    // The DC is lent by the caller, so its mode, colour and font go back as found.
    dc->SetBkMode(oldMode);
    dc->SetTextColor(oldText);
    dc->SelectObject(old);
}
