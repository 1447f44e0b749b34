// CRGuiCatCont.cpp: the product view: showing a manufacturer, its bands and cards, "Select"
// and "Back".
#include "ui/CRGuiCatCont.h"

#include "ui/CRGuiBtnQrv.h"
#include "ui/CRGuiBtnQrvNF.h"
#include "ui/CRGuiCatProd.h"
#include "ui/CRGuiCatSwap.h"
#include "ui/CRGuiImgQrv.h"
#include "ui/CRGuiVisitorQrv.h"
#include "ui/CRGuiVisitorQrvPageAdd.h"
#include "ui/QrvCatalogLook.h"
#include "widgets/CRGuiContVSB.h"
#include "widgets/CRGuiFont.h"
#include "widgets/CRGuiRoot.h"

#include "coordination/CQrvProject.h"
#include "portal/CQrvMemMfg.h"

using namespace QrvCatalogLook;

// Shows one manufacturer's products as cards and turns Select and Back into actions. The
// constructor adds three fixed buttons; SetMfg appends the logo and the list, which are there only
// while a manufacturer is shown. CalcSize places the children and Draw paints the bands behind
// them, both working from the header height. A select command brings a product pointer, which
// OnCommand compares with the shown cards before it makes a page. The cards point into the
// manufacturer's document, so they must be removed before it is freed.
CRGuiCatCont::CRGuiCatCont(CQrvProject* project) : m_project(project)
{
    m_typeName = "CatCont";
    m_tabStop = TRUE;
    m_font = new CRGuiFont("Tahoma", 8.0, TRUE);
    auto* print = new CRGuiBtnQrvNF(CMD_PRINT, "Print", 17);
    // Stays disabled until SetMfg receives a manufacturer.
    print->SetEnabled(FALSE);
    // The order of the Add calls must match CHILD_PRINT, CHILD_HELP and CHILD_BACK, because the
    // children are fetched by index.
    Add(print);
    Add(new CRGuiBtnQrvNF(CMD_HELP, "Help", 16));
    Add(new CRGuiBtnQrv(CMD_BACK, "Back", -1));
}

CRGuiCatCont::~CRGuiCatCont()
{
    // The cards and lines point into the document: they go first.
    RemoveAll();
    if (!m_selectMode && m_mfg)
        m_mfg->DeleteDocument();
    m_mfg = nullptr;
}

CRGuiImgQrv* CRGuiCatCont::LogoGet() const
{
    // Without a manufacturer this index has no child, so m_mfg is tested before the unchecked
    // cast.
    return m_mfg ? static_cast<CRGuiImgQrv*>(GetChild(CHILD_LOGO)) : nullptr;
}

CRGuiContVSB* CRGuiCatCont::ListGet() const
{
    return m_mfg ? static_cast<CRGuiContVSB*>(GetChild(CHILD_LIST)) : nullptr;
}

CRGuiCatProd* CRGuiCatCont::CardGet(int i) const
{
    CRGuiContVSB* list = ListGet();
    return list ? dynamic_cast<CRGuiCatProd*>(list->GetChild(i)) : nullptr;
}

int CRGuiCatCont::CardCount() const
{
    CRGuiContVSB* list = ListGet();
    return list ? list->GetCount() : 0;
}

void CRGuiCatCont::SetMfg(CQrvMemMfg* mfg, const char* sheetId)
{
    if (m_mfg) {
        if (m_root)
            m_root->ClearFocusWithin(GetChild(CHILD_LOGO));
        // The higher index goes first: removing the logo at 3 first would move the list from 4 to
        // 3.
        RemoveAt(CHILD_LIST);
        RemoveAt(CHILD_LOGO);
        CQrvMemMfg* old = m_mfg;
        m_mfg = nullptr;
        // When the same manufacturer is set again its document must survive, because the new cards
        // will point into it.
        if (old != mfg)
            old->DeleteDocument();
    }
    m_mfg = mfg;
    m_sheetId = sheetId ? sheetId : "";
    if (mfg) {
        const CString sysCode = m_project ? m_project->GetActvSys() : CString();
        auto* logo = new CRGuiImgQrv(mfg->img, sysCode);
        logo->m_link = mfg->GetContact()->uri;
        // The logo is added before the list so that they land on CHILD_LOGO and CHILD_LIST.
        Add(logo);
        auto* list = new CRGuiContVSB;
        Add(list);
        // The product data is a container of groups, and each group has its own product container
        // and shared container. The shared one is handed to every card of its group; a group
        // without a product container adds no cards.
        if (const CQrvMemCont* groups = mfg->FindCont(QRVMEM_PMDATA)) {
            for (int g = 0; g < groups->GetChildCount(); ++g) {
                auto* group = dynamic_cast<CQrvMemCont*>(groups->GetChild(g));
                if (!group)
                    continue;
                CQrvMemCont* shared = group->FindCont(QRVMEM_SHARED);
                const CQrvMemCont* products = group->FindCont(QRVMEM_PRODUCT);
                for (int p = 0; products && p < products->GetChildCount(); ++p)
                    if (auto* product = dynamic_cast<CQrvMemPmNode*>(products->GetChild(p)))
                        list->Add(new CRGuiCatProd(product, shared, m_project));
            }
        }
    }
    static_cast<CRGuiBtnQrvNF*>(GetChild(CHILD_PRINT))->SetEnabled(mfg != nullptr);
    // Without a window the new children are just kept, and a later layout has to place them.
    if (m_root && m_root->m_hWnd) {
        Relayout();
        Invalidate();
    }
}

// The result counts from the top of the view, so it includes the header: with a header of 20 and a
// logo 50 high it is 20 + max(40, 60) = 80.
int CRGuiCatCont::BandBottom() const
{
    const int H = SizeOf(SIZE_HEADER);
    const CRGuiImgQrv* logo = LogoGet();
    const int logoH = logo ? logo->m_cy + 10 : 0;
    return H + (2 * H > logoH ? 2 * H : logoH);
}

void CRGuiCatCont::CalcSize(int cx, int cy)
{
    m_cx = cx;
    m_cy = cy;
    const int H = SizeOf(SIZE_HEADER);
    PlaceBandButtons(this, CHILD_PRINT, CHILD_HELP, cx);
    CRGuiImgQrv* logo = LogoGet();
    if (logo) {
        // The logo is sized first, because the place of Back and the top of the list depend on its
        // size.
        logo->CalcSize(0, 0);
        GetMem(CHILD_LOGO)->x = 5;
        GetMem(CHILD_LOGO)->y = H + 5;
    }
    CRGui* back = GetChild(CHILD_BACK);
    back->CalcSize(0, 0);
    GetMem(CHILD_BACK)->x = logo ? logo->m_cx + 10 : 5;
    GetMem(CHILD_BACK)->y = 3 * H;
    if (CRGuiContVSB* list = ListGet()) {
        // A list exists only together with a logo, so logo needs no test here. With H = 20, a logo
        // 50 high and a Back button 22 high, logoH is 60 and backH is 62, so the list starts at 20
        // + 62 + 1 = 83.
        const int logoH = logo->m_cy + 10, backH = back->m_cy + 2 * H;
        const int top = H + (backH > logoH ? backH : logoH) + 1;
        const int w = cx - 2, h = cy - 1 - top;
        list->CalcSize(w > 0 ? w : 0, h > 0 ? h : 0);
        GetMem(CHILD_LIST)->x = 1;
        GetMem(CHILD_LIST)->y = top;
    }
}

void CRGuiCatCont::Draw(const RECT* clip)
{
    if (!m_root)
        return;
    const int H = SizeOf(SIZE_HEADER);
    RECT r;
    GetRect(&r);
    m_root->FillRect(&r, RGB(255, 255, 255));
    CString caption("QRV Catalog");
    if (m_mfg) {
        caption += " - ";
        caption += m_mfg->name;
    }
    // The header band is given the left edge of Print, so CalcSize must have placed the buttons
    // before.
    DrawHeaderBand(this, caption, r.left + GetMem(CHILD_PRINT)->x);
    // The manufacturer's band: field colour inside two frames, the logo and the name.
    RECT info = {r.left, r.top + H, r.right, r.top + BandBottom()};
    m_root->FillRect(&info, ColourOf(COLOR_FIELD));
    RECT f = info;
    ::InflateRect(&f, -2, -2);
    m_root->DrawFrame(&f, ColourOf(COLOR_BAND_FRAME));
    ::InflateRect(&f, -1, -1);
    m_root->DrawFrame(&f, ColourOf(COLOR_BAND_FRAME));
    if (CRGuiImgQrv* logo = LogoGet()) {
        const int h = m_root->GetTextHeight(this);
        RECT name = {r.left + logo->m_cx + 10, r.top + H + 5, r.right - 5, r.top + H + 5 + h};
        m_root->DrawText(&name, 0, GetFontIndex(), ColourOf(COLOR_CAPTION), ColourOf(COLOR_FIELD), m_mfg->name, FALSE);
    }
    // The children are drawn last, because the fills above would cover them.
    CRGuiCont::Draw(clip);
}

BOOL CRGuiCatCont::OnCommand(int code, INT_PTR arg, INT_PTR data)
{
    if (code == RGC_COMMAND && arg == CMD_SELECT) {
        if (m_selectMode) {
            if (m_root)
                m_root->PostToParent(CMD_SELECT, data);
            return TRUE;
        }
        // Only a product of the shown manufacturer is taken: the data comes from a card.
        const auto* product = reinterpret_cast<const CQrvMemPmNode*>(data);
        BOOL known = FALSE;
        // The pointer is only compared here and is not followed until it has matched a card's
        // product.
        for (int i = 0; i < CardCount() && !known; ++i)
            known = CardGet(i)->m_product == product;
        if (known && m_project)
            if (CQrvSheetPage* page = m_project->NewPage(m_sheetId, product)) {
                // The other panels learn of the page through this visitor; if NewPage gives none,
                // nothing is announced.
                CRGuiVisitorQrvPageAdd added(this, page);
                m_project->NotifyPanels(&added);
            }
        // The command still goes on to the base class, whether or not a page was made.
        return CRGuiCont::OnCommand(code, arg, data);
    }
    if (code == RGC_COMMAND && arg == CMD_BACK) {
        // The focus must first move to the view itself. If that is refused, no RGC_CATALOGBACK is
        // posted and the command goes to the base class instead.
        if (m_root && m_root->SetFocusWidget(this, FALSE)) {
            m_root->PostCommand(RGC_CATALOGBACK, 0);
            return TRUE;
        }
        return CRGuiCont::OnCommand(code, arg, data);
    }
    return CRGuiCont::OnCommand(code, arg, data);
}

void CRGuiCatCont::Accept(CRGuiVisitor* v)
{
    QrvAccept(v, this, &CRGuiVisitorQrv::VisitCatCont);
}
