// QrvCatalogLook.cpp: the header band that the catalogue's product view and option chooser share.
#include "ui/QrvCatalogLook.h"

#include "widgets/CRGuiCont.h"
#include "widgets/CRGuiRoot.h"

namespace QrvCatalogLook {

// Lays out and paints the shared header band, both functions taking its height from SIZE_HEADER so
// that buttons and fill agree.
void PlaceBandButtons(CRGuiCont* w, int print, int help, int cx)
{
    const int H = SizeOf(SIZE_HEADER), gap = SizeOf(SIZE_BAND_GAP);
    int right = cx;
    for (int i : {help, print}) {
        CRGui* button = w->GetChild(i);
        button->CalcSize(cx, H);
        // Works leftwards from cx: with cx 300, a gap of 4, Help 40 wide and Print 50, Help lands
        // at 256 and Print at 202.
        right -= gap + button->m_cx;
        w->GetMem(i)->x = right;
        w->GetMem(i)->y = 0;
    }
}

void DrawHeaderBand(CRGui* w, const char* text, int right)
{
    CRGuiRoot* root = w->GetRoot();
    if (!root)
        return;
    RECT r;
    w->GetRect(&r);
    RECT band = {r.left, r.top, r.right, r.top + SizeOf(SIZE_HEADER)};
    root->FillRect(&band, ColourOf(COLOR_TITLE));
    RECT title = band;
    title.left += w->Metric(RGM_MARGINH) + 2;
    // Taken as it is, in the coordinates of GetRect, not as a width.
    title.right = right;
    root->DrawText(&title, 0, w->GetFontIndex(), ColourOf(COLOR_TITLE_TEXT), ColourOf(COLOR_TITLE), text, FALSE);
}

} // namespace QrvCatalogLook
