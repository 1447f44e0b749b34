// CRGuiLRowProp.cpp: a property row: its children by editor kind, the picture buttons'
// sprites, the downloaded lists of its editor, the Latest and History layouts, drawing with
// the focus frame, and the commands of its buttons (100 to 104).
#include "ui/CRGuiLRowProp.h"

#include "ui/CQrvDlgHtmlHelp.h"
#include "ui/CQrvDlgIssueDesc.h"
#include "ui/CRGuiBtnImgProp.h"
#include "ui/CRGuiBtnQrv.h"
#include "ui/CRGuiComboProp.h"
#include "ui/CRGuiComboRef.h"
#include "ui/CRGuiEdDropProp.h"
#include "ui/CRGuiEditProp.h"
#include "ui/CRGuiImgStore.h"
#include "ui/CRGuiListProp.h"
#include "ui/CRGuiYesNoProp.h"
#include "ui/QrvCatalogRows.h"
#include "widgets/CRGuiPath.h"
#include "widgets/CRGuiRoot.h"

#include "coordination/CQrvResourceGuard.h"
#include "datastore/CQrvList.h"
#include "datastore/CQrvPropDefn.h"
#include "datastore/CQrvPropVal.h"
#include "datastore/CQrvSheetPage.h"

#include "platform/win32/ui.h"

namespace {

// Builds a property row from three picture buttons, an optional value editor and an optional
// catalogue button, then sizes, paints and serves them. CalcSize picks one of two layouts by the
// list's history mode, and Draw repeats the same column sums for the name and link, so the two
// must change together. Button commands arrive in OnCommand; those that change the value report it
// to the parent through ValueChanged. Refresh binds the row again to the value of the list's
// current page.
int Round(double x)
{
    // The cast cuts off the fraction, so adding 0.5 first rounds non-negative values to the
    // nearest: 40.25 gives 40 and 40.5 gives 41.
    return static_cast<int>(x + 0.5);
}

} // namespace

BOOL QrvIsOptionSelect(const char* pmSelect)
{
    // The first character is skipped whatever it is: "XSUB" matches and "SUB" does not. The test
    // for an empty string comes first because the comparison starts one character in.
    return pmSelect && pmSelect[0] && CString(pmSelect + 1).CompareNoCase("SUB") == 0;
}

CRGuiLRowProp::CRGuiLRowProp(CQrvPropDefn* defn, CQrvPropVal* value, CQrvProject* project, BOOL readOnly)
    : m_defn(defn), m_value(value), m_project(project)
{
    m_typeName = "LRowProp";
    // The order of these three is fixed: both layouts address the buttons as children 0, 1 and 2.
    Add(new CRGuiBtnImgProp(QRV_CMD_ISSUEFLAG, 0));
    Add(new CRGuiBtnImgProp(QRV_CMD_ISSUEDESC, 0));
    Add(new CRGuiBtnImgProp(QRV_CMD_HELP, 0));
    CRGui* editor = QrvPropEditorMake(defn, project);
    if (editor) {
        // The count before Add is the index the editor is about to get; without an editor
        // m_editorIndex stays -1.
        m_editorIndex = GetCount();
        Add(editor);
    }
    // A read-only row gets no catalogue button at all, so CatButtonGet returns null there.
    if (!readOnly && defn && !defn->PmSelect.IsEmpty()) {
        const BOOL option = QrvIsOptionSelect(defn->PmSelect);
        m_catIndex = GetCount();
        Add(new CRGuiBtnQrv(option ? QRV_CMD_OPTIONIMAGES : QRV_CMD_VIEWCATALOG,
                            option ? "Option Images" : "View Catalog", -1));
    }
    if (readOnly) {
        // Runs after all children are added, so that the editor is covered as well as the buttons.
        for (int i = 0; i < GetCount(); ++i)
            GetChild(i)->SetReadOnly(TRUE);
        m_readOnly = TRUE;
    }
}

CRGui* CRGuiLRowProp::EditorGet()
{
    return m_editorIndex >= 0 ? GetChild(m_editorIndex) : nullptr;
}

CRGuiBtnQrv* CRGuiLRowProp::CatButtonGet()
{
    return m_catIndex >= 0 ? static_cast<CRGuiBtnQrv*>(GetChild(m_catIndex)) : nullptr;
}

CRGuiListProp* CRGuiLRowProp::ListGet() const
{
    // The cast yields null when the parent is missing or is another kind of container, so callers
    // test the result.
    return dynamic_cast<CRGuiListProp*>(m_parent);
}

int CRGuiLRowProp::ButtonImageGet(int command)
{
    switch (command) {
    case QRV_CMD_ISSUEFLAG:
        return m_value && m_value->IssueFlag ? 23 : 22;
    case QRV_CMD_ISSUEDESC:
        return m_value && !m_value->IssueDesc.IsEmpty() ? 25 : 24;
    case QRV_CMD_HELP:
        return m_defn && !m_defn->Help.IsEmpty() ? 26 : -1;
    default:
        return -1;
    }
}

void CRGuiLRowProp::SetLoading()
{
    QrvEditorSetLoading(m_defn, EditorGet());
}

void CRGuiLRowProp::SetDynList(const CQrvMemList* list)
{
    QrvEditorSetDynList(m_defn, EditorGet(), list);
}

CQrvList* CRGuiLRowProp::OptionListGet()
{
    return QrvEditorOptionList(m_defn, EditorGet());
}

BOOL CRGuiLRowProp::IsLoading()
{
    return QrvEditorLoading(EditorGet());
}

void CRGuiLRowProp::LayoutProportional(int W, int H)
{
    CRGuiImgStore* store = CRGuiImgStore::Get();
    // Column positions are fractions of the row width: with W = 805 and a fraction of 0.05, 40.25
    // becomes x = 40.
    const int xs[3] = {Round(W * store->m_props[7]), Round(W * store->m_props[8]), Round(W * store->m_props[10])};
    const int sprites[3] = {22, 24, 26};
    for (int i = 0; i < 3; ++i) {
        CRGuiMem* mem = GetMem(i);
        // Sizes come from sprites 22 and 24 even when 23 or 25 is shown, so setting a flag or
        // description does not move anything.
        mem->child->CalcSize(store->SpriteWidth(sprites[i]) + 8, store->SpriteHeight(sprites[i]) + 8);
        mem->x = xs[i];
        mem->y = (H - mem->child->m_cy) / 2;
    }
    PlaceEditor(Round(W * store->m_props[12]), W, H, "Option Images", "View Catalog");
}

void CRGuiLRowProp::LayoutFixed(int W, int H)
{
    CRGuiImgStore* store = CRGuiImgStore::Get();
    const int g = Metric(RGM_GAP);
    const int issueCol = store->m_sizes[5], infoCol = store->m_sizes[6], nameCol = store->m_sizes[7],
              linkCol = store->m_sizes[8];
    const int sprites[3] = {22, 24, 26};
    for (int i = 0; i < 3; ++i)
        GetMem(i)->child->CalcSize(store->SpriteWidth(sprites[i]) + 8, store->SpriteHeight(sprites[i]) + 8);
    GetMem(0)->x = g;
    // Right-aligned in the issue column: with g = 4, a column of 50 and a button of 20, x is 34
    // and the button ends at 54, where the info column starts.
    GetMem(1)->x = g + issueCol - GetChild(1)->m_cx;
    GetMem(2)->x = g + issueCol + (infoCol - GetChild(2)->m_cx) / 2;
    for (int i = 0; i < 3; ++i)
        GetMem(i)->y = (H - GetChild(i)->m_cy) / 2;
    PlaceEditor(g + issueCol + infoCol + nameCol + linkCol, W, H, "Opt", "Cat");
}

void CRGuiLRowProp::PlaceEditor(int x0, int W, int H, const char* optionCaption, const char* catalogCaption)
{
    const int gap = Metric(RGM_GAP);
    const int editorHeight = CRGuiImgStore::Get()->m_sizes[16];
    int x = x0, reported = 0;
    if (CRGui* editor = EditorGet()) {
        // The width left may be negative in a narrow row, so it is clamped to 0. The button's
        // place below uses the width the editor settled on, not the width offered.
        editor->CalcSize(W - x0 > 0 ? W - x0 : 0, editorHeight);
        CRGuiMem* mem = GetMem(m_editorIndex);
        mem->x = x0;
        mem->y = (H - editor->m_cy) / 2;
        x = x0 + editor->m_cx + gap;
        reported = editor->m_cx + gap;
    }
    if (CRGuiBtnQrv* button = CatButtonGet()) {
        // The caption is set at every layout, before sizing, because the two layouts use texts of
        // different length.
        button->m_caption = button->m_cmd == QRV_CMD_OPTIONIMAGES ? optionCaption : catalogCaption;
        button->CalcSize(W - x > 0 ? W - x : 1, editorHeight);
        CRGuiMem* mem = GetMem(m_catIndex);
        mem->x = x;
        mem->y = (H - button->m_cy) / 2;
        reported += button->m_cx;
    }
    // An editor of 200, a gap of 4 and a button of 80 report 284; a row without an editor reports
    // the button's width alone.
    m_reported = reported;
}

void CRGuiLRowProp::CalcSize(int cx, int cy)
{
    m_cx = cx;
    m_cy = cy;
    CRGuiListProp* list = ListGet();
    if (list && list->m_histMode)
        LayoutFixed(cx, cy);
    else
        LayoutProportional(cx, cy);
}

void CRGuiLRowProp::GetBkColor(CRGui*, COLORREF* colour)
{
    // The row and everything in it stand on the row colour, alternating by row index.
    CRGuiImgStore* store = CRGuiImgStore::Get();
    *colour = store->m_colors[m_index % 2 == 0 ? 26 : 27];
}

// Hands over to the free function of the same name; the leading :: keeps the method from calling
// itself. Outside a list, page and sheet are passed as null.
void CRGuiLRowProp::HistCellsBuild()
{
    CRGuiListProp* list = ListGet();
    ::HistCellsBuild(m_defn, list ? list->PageGet() : nullptr, list ? list->SheetGet() : nullptr, m_histCells);
}

void CRGuiLRowProp::Draw(const RECT* clip)
{
    if (!m_root)
        return;
    CRGuiImgStore* store = CRGuiImgStore::Get();
    CRGuiListProp* list = ListGet();
    const int g = Metric(RGM_GAP);
    RECT r;
    GetRect(&r);
    COLORREF back = 0xFFFFFF;
    GetBkColor(this, &back);
    // The background goes first and the focus frame last, since each step paints over the one
    // before.
    m_root->FillRect(&r, back);
    const COLORREF ink = store->m_colors[24];
    const int W = r.right - r.left;
    RECT name = r, link = r;
    const BOOL history = list && list->m_histMode;
    if (history) {
        // The same sums as in LayoutFixed: link.right comes out at the x where the editor starts.
        name.left = r.left + g + store->m_sizes[5] + store->m_sizes[6];
        name.right = name.left + store->m_sizes[7];
        link.left = name.right;
        link.right = link.left + store->m_sizes[8];
    } else {
        name.left = r.left + Round(W * store->m_props[10]) + store->SpriteWidth(26) + g;
        name.right = r.left + Round(W * store->m_props[11]);
        link.left = name.right;
        // The fraction LayoutProportional uses for the editor's x, so the link column ends where
        // the editor begins.
        link.right = r.left + Round(W * store->m_props[12]);
    }
    if (m_defn && name.right > name.left)
        QrvDrawTextMid(m_root, &name, 2, list, ink, back, m_defn->Name);
    if (m_value && m_value->Link != 0)
        store->DrawImage(m_value->Link == 1 ? 32 : 33, &link, m_root);
    CRGuiCont::Draw(clip);
    if (history && list) {
        // Refresh leaves the cells empty outside history mode, so they may have to be built at the
        // first painting after a switch.
        if (m_histCells.empty())
            HistCellsBuild();
        // Starts from the list's m_rowWidest and not from this row's m_reported, so the cells of
        // rows with different editors line up.
        int x = link.right + (list->m_rowWidest) + g;
        const int n = list->HistColCount();
        // Begins at the list's first shown column and stops at the row's right edge, or earlier if
        // there are fewer cells than columns.
        for (int i = list->m_histFirst; i < n && x < r.right; ++i) {
            CRGuiPropHistCol* col = list->HistColGet(i);
            if (!col || i >= static_cast<int>(m_histCells.size()))
                break;
            RECT cell = {x, r.top, x + col->WidthGet(), r.bottom};
            m_histCells[i].Draw(m_root, &cell, list, back);
            x = cell.right;
        }
    }
    if (m_focusWithin)
        DrawFocus();
}

void CRGuiLRowProp::DrawFocus()
{
    QrvRowDrawFocus(this);
}

void CRGuiLRowProp::OnFocusChange(const CRGuiPath& oldFocus, const CRGuiPath& newFocus)
{
    CRGuiCont::OnFocusChange(oldFocus, newFocus);
    QrvRowFocusChanged(this);
}

BOOL CRGuiLRowProp::Refresh(int flags)
{
    CRGuiListProp* list = ListGet();
    // The value is looked up again by DefID because the list may now show another page. Without a
    // page the row keeps the pointer it had.
    if (list && list->PageGet() && m_defn)
        m_value = list->PageGet()->PropValGetAdd(m_defn->DefID, TRUE);
    m_histCells.clear();
    if (list && list->m_histMode)
        HistCellsBuild();
    return CRGuiCont::Refresh(flags);
}

void CRGuiLRowProp::ValueChanged(int arg)
{
    if (CRGuiCont* parent = GetParentCont())
        parent->OnCommand(RGC_VALUECHANGED, arg, 0);
}

BOOL CRGuiLRowProp::CommitFocus()
{
    // Without a root there is no focus widget to ask, so the answer is TRUE.
    return m_root ? m_root->CanLoseFocus() : TRUE;
}

void CRGuiLRowProp::IssueFlagToggle()
{
    if (!m_value)
        return;
    m_value->IssueFlag = !m_value->IssueFlag;
    ValueChanged(0);
    Invalidate();
}

void CRGuiLRowProp::IssueDescEdit()
{
    if (!m_value)
        return;
    const CString before = m_value->IssueDesc.GetString();
    CString text;
    {
        // The inner block ends the dialog and the guard before the value is written and the change
        // reported.
        CQrvResourceGuard guard(GetResourceModule());
        CQrvDlgIssueDesc dlg(m_root);
        dlg.m_text = before;
        if (dlg.DoModal() != IDOK)
            return;
        text = dlg.m_text;
    }
    // Confirming the dialog with the same text reports no change.
    if (text == before)
        return;
    m_value->IssueDesc = text;
    // Entering a description also raises the issue flag; emptying the description leaves the flag
    // as it was.
    if (!text.IsEmpty())
        m_value->IssueFlag = TRUE;
    Invalidate();
    ValueChanged(0);
}

void CRGuiLRowProp::HelpShow()
{
    if (!m_defn || m_defn->Help.IsEmpty())
        return;
    CQrvResourceGuard guard(GetResourceModule());
    CQrvDlgHtmlHelp dlg(m_root);
    dlg.SetHtml(m_defn->Help, m_project);
    dlg.DoModal();
}

void CRGuiLRowProp::OptionImages()
{
    // The focus widget commits first, so that an edit still open cannot land on top of the chosen
    // image's value. If it refuses, nothing is opened.
    if (!CommitFocus())
        return;
    if (!QrvOptionImageChoose(m_project, OptionListGet(), m_root, m_value))
        return;
    // The value was changed behind the editor's back, so the editor has to be refreshed to show
    // it.
    if (CRGui* editor = EditorGet()) {
        editor->Refresh(0);
        editor->Invalidate();
    }
    // The argument is 1 for a property with a PmFilter and 0 otherwise; the issue flag and
    // description always report 0.
    ValueChanged(m_defn && !m_defn->PmFilter.IsEmpty() ? 1 : 0);
}

BOOL CRGuiLRowProp::OnCommand(int code, INT_PTR arg, INT_PTR data)
{
    if (code == RGC_COMMAND) {
        switch (arg) {
        case QRV_CMD_ISSUEFLAG:
            IssueFlagToggle();
            return TRUE;
        case QRV_CMD_ISSUEDESC:
            IssueDescEdit();
            return TRUE;
        case QRV_CMD_HELP:
            HelpShow();
            return TRUE;
        case QRV_CMD_VIEWCATALOG:
            // The catalogue opens only after the commit; a refusal still counts as handled and
            // returns TRUE.
            if (CommitFocus())
                if (CRGuiListProp* list = ListGet())
                    list->ViewCatalog(this);
            return TRUE;
        case QRV_CMD_OPTIONIMAGES:
            OptionImages();
            return TRUE;
        default:
            break;
        }
    }
    return CRGuiLRow::OnCommand(code, arg, data);
}
