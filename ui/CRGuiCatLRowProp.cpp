// CRGuiCatLRowProp.cpp: a search form row: its children, layout by the image store's
// proportions, drawing with the focus frame, and its buttons' commands.
#include "ui/CRGuiCatLRowProp.h"

#include "ui/CQrvDlgHtmlHelp.h"
#include "ui/CRGuiBtnImgPropCat.h"
#include "ui/CRGuiBtnQrv.h"
#include "ui/CRGuiCatListProp.h"
#include "ui/CRGuiImgStore.h"
#include "ui/CRGuiLRowProp.h"
#include "ui/QrvCatalogLook.h"
#include "ui/QrvCatalogRows.h"
#include "widgets/CRGuiRoot.h"

#include "coordination/CQrvResourceGuard.h"
#include "datastore/CQrvPropDefn.h"
#include "datastore/CQrvPropVal.h"

using namespace QrvCatalogLook;

namespace {

// Builds and runs one row of the search form. The constructor adds the children the definition
// calls for and records their indices; -1 stands for an absent one, which the getters turn into
// null. CalcSize places the children by shares of the row width, and Draw paints the background
// and the name before them. Help and option images are handled in the row itself, while the
// catalogue view and notices of changed values go to the list above it.
int Round(double v)
{
    return static_cast<int>(v + 0.5);
}

const int kHelpSprite = 26;

} // namespace

CRGuiCatLRowProp::CRGuiCatLRowProp(CQrvPropDefn* defn, CQrvPropVal* value, CQrvProject* project)
    : m_defn(defn), m_value(value), m_project(project)
{
    m_typeName = "CatLRowProp";
    // Added for every row and always first, because CalcSize fetches it as index 0. Without help
    // text GetBtnImage returns -1 for it and the command opens no dialog.
    Add(new CRGuiBtnImgPropCat(QRV_CATCMD_HELP, 0));
    if (CRGui* editor = QrvPropEditorMake(defn, project)) {
        // The count is read before Add, when it equals the index the new child will get.
        m_editorIndex = GetCount();
        Add(editor);
    }
    // Any text in PmSelect makes the row a selector; QrvIsOptionSelect then decides which of the
    // two commands the button carries.
    if (defn && !defn->PmSelect.IsEmpty()) {
        const BOOL option = QrvIsOptionSelect(defn->PmSelect);
        m_catIndex = GetCount();
        Add(new CRGuiBtnQrv(option ? QRV_CATCMD_OPTIONIMAGES : QRV_CATCMD_VIEWCATALOG,
                            option ? "Option Images" : "View Catalog", -1));
    }
}

CRGui* CRGuiCatLRowProp::EditorGet()
{
    return m_editorIndex >= 0 ? GetChild(m_editorIndex) : nullptr;
}

CRGuiBtnQrv* CRGuiCatLRowProp::CatButtonGet()
{
    return m_catIndex >= 0 ? static_cast<CRGuiBtnQrv*>(GetChild(m_catIndex)) : nullptr;
}

CRGuiCatListProp* CRGuiCatLRowProp::ListGet() const
{
    // Gives null when the parent is not a search list, so callers must test the result.
    return dynamic_cast<CRGuiCatListProp*>(m_parent);
}

void CRGuiCatLRowProp::SetLoading()
{
    QrvEditorSetLoading(m_defn, EditorGet());
}

void CRGuiCatLRowProp::SetDynList(const CQrvMemList* list)
{
    QrvEditorSetDynList(m_defn, EditorGet(), list);
}

CQrvList* CRGuiCatLRowProp::OptionListGet()
{
    return QrvEditorOptionList(m_defn, EditorGet());
}

int CRGuiCatLRowProp::GetBtnImage(int key)
{
    return key == QRV_CATCMD_HELP && m_defn && !m_defn->Help.IsEmpty() ? kHelpSprite : -1;
}

void CRGuiCatLRowProp::CalcSize(int cx, int cy)
{
    m_cx = cx;
    m_cy = cy;
    CRGuiImgStore* store = CRGuiImgStore::Get();
    CRGuiMem* help = GetMem(0);
    // The 8 extra pixels are 4 on each side of the sprite. CRGuiCatContProp counts on them when it
    // centres "Info." over this column.
    help->child->CalcSize(store->SpriteWidth(kHelpSprite) + 8, store->SpriteHeight(kHelpSprite) + 8);
    help->x = Round(cx * PropOf(PROP_HELP_COLUMN));
    help->y = (cy - help->child->m_cy) / 2;
    const int x0 = Round(cx * PropOf(PROP_EDITOR_COLUMN)), editorH = SizeOf(SIZE_EDITOR);
    int x = x0;
    if (CRGui* editor = EditorGet()) {
        editor->CalcSize(cx - x0 > 0 ? cx - x0 : 0, editorH);
        CRGuiMem* mem = GetMem(m_editorIndex);
        mem->x = x0;
        mem->y = (cy - editor->m_cy) / 2;
        // The button follows the width the editor really took, not the width it was offered: in a
        // row of 400 with the editor at 160, taking 120, and a gap of 4, the button starts at 284
        // and is offered 116.
        x = x0 + editor->m_cx + Metric(RGM_GAP);
    }
    if (CRGuiBtnQrv* button = CatButtonGet()) {
        button->CalcSize(cx - x > 0 ? cx - x : 1, editorH);
        CRGuiMem* mem = GetMem(m_catIndex);
        mem->x = x;
        mem->y = (cy - button->m_cy) / 2;
    }
}

void CRGuiCatLRowProp::GetBkColor(CRGui*, COLORREF* colour)
{
    *colour = ColourOf(m_index % 2 == 0 ? COLOR_ROW_EVEN : COLOR_ROW_ODD);
}

void CRGuiCatLRowProp::Draw(const RECT* clip)
{
    if (!m_root)
        return;
    RECT r;
    GetRect(&r);
    COLORREF back;
    GetBkColor(this, &back);
    m_root->FillRect(&r, back);
    if (m_defn) {
        RECT name = {r.left, r.top, r.left + Round(m_cx * PropOf(PROP_NAME_COLUMN)), r.bottom};
        // The height and the font both come from the parent, so the name is centred for the font
        // it is drawn in: a row of 24 and a text of 13 leave (24 - 13) / 2 = 5 above it.
        const int h = m_root->GetTextHeight(m_parent);
        name.top = r.top + (m_cy - h) / 2;
        name.bottom = name.top + h;
        m_root->DrawText(&name, 2, m_parent ? m_parent->GetFontIndex() : -1, ColourOf(COLOR_ROW_TEXT), back,
                         m_defn->Name, FALSE);
    }
    CRGuiCont::Draw(clip);
    // Comes after the children so that they cannot paint over the focus frame.
    if (m_focusWithin)
        DrawFocus();
}

void CRGuiCatLRowProp::DrawFocus()
{
    QrvRowDrawFocus(this);
}

void CRGuiCatLRowProp::OnFocusChange(const CRGuiPath& oldFocus, const CRGuiPath& newFocus)
{
    CRGuiCont::OnFocusChange(oldFocus, newFocus);
    QrvRowFocusChanged(this);
}

// Asks the root whether the focus may be given up; the catalogue commands do not run when it
// refuses. Without a root there is nothing to ask and the answer is TRUE.
BOOL CRGuiCatLRowProp::CommitFocus()
{
    return m_root ? m_root->CanLoseFocus() : TRUE;
}

BOOL CRGuiCatLRowProp::OnCommand(int code, INT_PTR arg, INT_PTR data)
{
    if (code == RGC_COMMAND) {
        switch (arg) {
        case QRV_CATCMD_HELP:
            if (m_defn && !m_defn->Help.IsEmpty()) {
                // Declared before the dialog, so it is destroyed after it and stays in force for
                // the dialog's whole life.
                CQrvResourceGuard guard(GetResourceModule());
                CQrvDlgHtmlHelp dlg(m_root);
                dlg.SetHtml(m_defn->Help, m_project);
                dlg.DoModal();
            }
            return TRUE;
        case QRV_CATCMD_VIEWCATALOG:
            // On a refusal the break leaves the switch, and the command goes on to the base class
            // instead of counting as handled.
            if (!CommitFocus())
                break;
            if (CRGuiCatListProp* list = ListGet())
                list->ViewCatalog(this);
            return TRUE;
        case QRV_CATCMD_OPTIONIMAGES:
            if (!CommitFocus())
                break;
            // The choice works on m_value directly, so the editor has to be refreshed afterwards
            // to show it.
            if (QrvOptionImageChoose(m_project, OptionListGet(), m_root, m_value)) {
                if (CRGui* editor = EditorGet()) {
                    editor->Refresh(0);
                    editor->Invalidate();
                }
                // The 1 makes the list request its downloaded lists again, because this value
                // takes part in the filter; 0 reports a change that needs no new lists.
                if (CRGuiCont* list = GetParentCont())
                    list->OnCommand(RGC_VALUECHANGED, m_defn && !m_defn->PmFilter.IsEmpty() ? 1 : 0, 0);
            }
            return TRUE;
        default:
            break;
        }
    }
    return CRGuiLRow::OnCommand(code, arg, data);
}
