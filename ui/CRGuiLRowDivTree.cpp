// CRGuiLRowDivTree.cpp: what a click on a tree row does in each mode, the rows' context
// menus, captions, icons and drawing.
#include "ui/CRGuiLRowDivTree.h"

#include "ui/CRGuiImgStore.h"
#include "ui/CRGuiListDivTree.h"
#include "ui/CRGuiVisitorQrv.h"

#include "coordination/CQrvProject.h"
#include "datastore/CQrvEntityAsn.h"
#include "datastore/CQrvMenuNode.h"
#include "datastore/CQrvSheet.h"
#include "datastore/CQrvSheetPage.h"
#include "foundation/PathUtils.h"
#include "platform/win32/ui.h"
#include "widgets/CRGuiMenuItem.h"
#include "widgets/CRGuiMsHndlr.h"
#include "widgets/CRGuiRoot.h"

namespace {

// Sprites of the image store.
enum { SPR_PLUS = 34, SPR_PLUS_ORANGE = 35, SPR_MINUS = 37, SPR_MINUS_ORANGE = 38, SPR_SQUARE = 40, SPR_DOT = 41,
       SPR_REQUIRED = 42, SPR_ISSUE = 43 };
// Colours of the image store.
enum { CLR_WHITE = 0, CLR_SELECTED = 1, CLR_LINES = 4, CLR_FOCUS = 5 };

} // namespace

// A null node is allowed: the row then has no bound ID and an empty caption, and it does nothing
// when activated.
CRGuiLRowDivTree::CRGuiLRowDivTree(CQrvMenuNode* node, int level) : m_treeLevel(level), m_kind(KIND_NODE), m_node(node)
{
    m_typeName = "LRowDivTree";
    m_tabStop = TRUE;
    m_clickable = TRUE;
    // The ID is copied so that it outlives the node pointer; Rebind replaces the node but leaves
    // m_boundId as it is.
    if (node)
        m_boundId = node->SheetID;
    Refresh(0);
}

CRGuiLRowDivTree::CRGuiLRowDivTree(CQrvSheetPage* page, int level) : m_treeLevel(level), m_kind(KIND_PAGE), m_page(page)
{
    m_typeName = "LRowDivTree";
    m_tabStop = TRUE;
    m_clickable = TRUE;
    Refresh(0);
}

CRGuiLRowDivTree::CRGuiLRowDivTree(CQrvSheet* sheet, int level)
    : m_treeLevel(level), m_kind(KIND_DELETED), m_caption("Deleted Pages"), m_sheet(sheet)
{
    m_typeName = "LRowDivTree";
    m_tabStop = TRUE;
    m_clickable = TRUE;
}

CRGuiLRowDivTree::CRGuiLRowDivTree(int level) : m_treeLevel(level), m_kind(KIND_NEWPAGE), m_caption("New Page")
{
    m_typeName = "LRowDivTree";
    m_tabStop = TRUE;
    m_clickable = TRUE;
}

// Null while the row is in no list or in a list of another type, so callers test the result before
// use.
CRGuiListDivTree* CRGuiLRowDivTree::GetTree() const
{
    return dynamic_cast<CRGuiListDivTree*>(m_parent);
}

// A menu row without a node also counts as a worksheet row, which lets GetIcon work after the node
// is gone.
BOOL CRGuiLRowDivTree::IsWorksheetRow() const
{
    return m_kind == KIND_NODE && (!m_node || m_node->EndNode);
}

// Only the deleted-pages row holds its sheet directly. A menu row looks it up in the project by ID
// at each call, and page and new-page rows give null.
CQrvSheet* CRGuiLRowDivTree::GetSheet() const
{
    if (m_kind == KIND_DELETED)
        return m_sheet;
    CRGuiListDivTree* tree = GetTree();
    if (m_kind == KIND_NODE && m_node && tree && tree->GetProject())
        return tree->GetProject()->FindSheet(m_node->SheetID);
    return nullptr;
}

CString CRGuiLRowDivTree::GetSheetId() const
{
    return m_node ? m_node->SheetID : CString();
}

// With a null node the row keeps its old caption, because Refresh starts from m_caption and
// replaces it only when there is a node or page to ask.
void CRGuiLRowDivTree::Rebind(CQrvMenuNode* node)
{
    m_node = node;
    Refresh(0);
}

// The new row is created only once a tree is found, so nothing is left without an owner when the
// row is in no tree.
void CRGuiLRowDivTree::AddPageRow(CQrvSheetPage* page, BOOL select)
{
    if (CRGuiListDivTree* tree = GetTree())
        tree->InsertChildRow(m_index, new CRGuiLRowDivTree(page, m_treeLevel + 1), TRUE, select);
}

// Returns TRUE only when the caption really changed. The deleted-pages and new-page rows have
// fixed captions and so give FALSE.
BOOL CRGuiLRowDivTree::Refresh(int)
{
    CString caption = m_caption;
    if (m_kind == KIND_NODE && m_node)
        caption = m_node->MenuText;
    else if (m_kind == KIND_PAGE && m_page)
        m_page->PageNameGet(m_page->Sheet, caption);
    if (caption == m_caption)
        return FALSE;
    m_caption = caption;
    return TRUE;
}

// The expanded state is tested first and hides the kind's own sprite. A page with more than one
// version shows the dot, and a worksheet shows the square except in worksheet mode, where it can
// be opened and shows the plus.
int CRGuiLRowDivTree::GetIcon() const
{
    CRGuiListDivTree* tree = GetTree();
    const int mode = tree ? tree->GetMode() : 0;
    int sprite = SPR_PLUS;
    if (m_expanded)
        sprite = m_kind == KIND_DELETED ? SPR_MINUS_ORANGE : SPR_MINUS;
    else if (m_kind == KIND_NODE)
        sprite = IsWorksheetRow() && mode != CRGuiListDivTree::MODE_WORKSHEETS ? SPR_SQUARE : SPR_PLUS;
    else if (m_kind == KIND_PAGE)
        sprite = m_page && m_page->Versions.GetSize() > 1 ? SPR_DOT : SPR_SQUARE;
    else if (m_kind == KIND_DELETED)
        sprite = SPR_PLUS_ORANGE;
    // Orange forms for divisions and worksheets that hold pages.
    if (m_node && m_node->PageCnt > 0) {
        if (sprite == SPR_PLUS)
            sprite = SPR_PLUS_ORANGE;
        else if (sprite == SPR_MINUS)
            sprite = SPR_MINUS_ORANGE;
    }
    return sprite;
}

void CRGuiLRowDivTree::CalcSize(int cx, int)
{
    // Measured once the root can measure (before its window exists it answers 0).
    if (m_textHeight <= 0 && m_root)
        m_textHeight = m_root->GetTextHeight(this);
    m_cx = cx;
    // A text height of 13 with the table's padding of 3 on both sides gives a row of 19. Before
    // the text can be measured the row is only the padding, 6.
    m_cy = (m_textHeight > 0 ? m_textHeight : 0) + 2 * CRGuiImgStore::Get()->m_sizes[10];
}

void CRGuiLRowDivTree::Draw(const RECT*)
{
    if (!m_root)
        return;
    CRGuiImgStore* store = CRGuiImgStore::Get();
    CRGuiListDivTree* tree = GetTree();
    RECT r;
    GetRect(&r);
    // The selected row is built from the outside in: a coloured frame, a white frame one pixel
    // inside it, then the coloured fill two pixels inside.
    if (tree && tree->m_selected == m_index) {
        m_root->DrawFrame(&r, store->m_colors[CLR_SELECTED]);
        RECT inner = r;
        ::InflateRect(&inner, -1, -1);
        m_root->DrawFrame(&inner, store->m_colors[CLR_WHITE]);
        ::InflateRect(&inner, -1, -1);
        m_root->FillRect(&inner, store->m_colors[CLR_SELECTED]);
    } else {
        m_root->FillRect(&r, store->m_colors[CLR_WHITE]);
    }

    const int gap = Metric(RGM_GAP);
    const int icon = store->SpriteWidth(SPR_PLUS);
    const int issueW = store->SpriteWidth(SPR_ISSUE), reqdW = store->SpriteWidth(SPR_REQUIRED);
    // The issue and required marks have fixed columns at the left edge, each followed by a gap, so
    // they line up at every level. The tree itself starts to their right.
    const int indent = r.left + 2 * gap + issueW + reqdW;
    // The cell starts at the middle of the level's icon and reaches one pixel below the row, so
    // lines of neighbouring rows meet. With icons 9 wide and a gap of 4, level 2 starts at indent
    // + 26 + 4.
    auto cell = [&](int level) {
        const int x = indent + level * (icon + gap) + icon / 2;
        return RECT{x, r.top, x + icon + gap, r.bottom + 1};
    };
    const COLORREF lines = store->m_colors[CLR_LINES];
    if (m_childCount > 0) {
        const RECT own = cell(m_treeLevel);
        m_root->DrawTreeLines(1, &own, lines);
    }
    const CRGuiLRowDivTree* child = this;
    int level = m_treeLevel - 1;
    // Climbs from this row to the top level, one column to the left per step. The column next to
    // the row gets form 2 for a last child and 4 otherwise; further columns get form 3 only where
    // that ancestor has later siblings. A row at level 2 whose parent is a last child thus has
    // nothing in column 0.
    for (const CRGuiLRowDivTree* parent = m_parentRow; parent; parent = parent->m_parentRow, --level) {
        const BOOL last = child->m_childIndex >= parent->m_childCount - 1;
        const RECT c = cell(level);
        if (child == this)
            m_root->DrawTreeLines(last ? 2 : 4, &c, lines);
        else if (!last)
            m_root->DrawTreeLines(3, &c, lines);
        child = parent;
    }

    // Drawn after the fill and the lines, which would otherwise cover the frame.
    if (m_root->GetFocusWidget() == this)
        m_root->DrawFrame(&r, store->m_colors[CLR_FOCUS]);

    if ((m_node && m_node->IssueCnt > 0) || (m_page && m_page->IssueCntGet() > 0)) {
        RECT mark = {r.left, r.top, r.left + issueW, r.bottom};
        store->DrawImage(SPR_ISSUE, &mark, m_root);
    }
    if (m_node && m_node->ReqdCnt > 0) {
        const int x = r.left + gap + issueW;
        RECT mark = {x, r.top, x + reqdW, r.bottom};
        store->DrawImage(SPR_REQUIRED, &mark, m_root);
    }
    const int x = indent + m_treeLevel * (icon + gap);
    RECT iconRect = {x, r.top, x + icon, r.bottom};
    store->DrawImage(GetIcon(), &iconRect, m_root);
    RECT text = {x + icon + gap, r.top, r.right, r.bottom};
    const int th = m_textHeight > 0 ? m_textHeight : 0;
    // Centres the text: in a row of 19 with text 13 high, the top moves down by 3.
    if (th < r.bottom - r.top)
        text.top += (r.bottom - r.top - th) / 2;
    m_root->DrawTextTransparent(&text, 0, GetFontIndex(), RGB(0, 0, 0), m_caption, FALSE);
}

// Both the row losing the focus and the one gaining it repaint, since Draw frames the focused row.
// Only the gaining row writes the tree's current sheet ID, and it clears the ID when it is not a
// worksheet.
void CRGuiLRowDivTree::OnFocusChange(const CRGuiPath& oldFocus, const CRGuiPath& newFocus)
{
    CRGuiLRow::OnFocusChange(oldFocus, newFocus);
    if (newFocus.GetWidget() == this) {
        if (CRGuiListDivTree* tree = GetTree())
            tree->m_curSheetId = m_node && m_node->EndNode ? m_node->SheetID : CString();
    }
    Invalidate();
}

// The result says whether the click was handled, not whether anything opened. It is FALSE only
// without a tree or node; a negative answer from AskSave stops the action but still returns TRUE.
BOOL CRGuiLRowDivTree::Activate()
{
    CRGuiListDivTree* tree = GetTree();
    // A menu row whose node went with a menu reload keeps its caption and does nothing.
    if (!tree || (m_kind == KIND_NODE && !m_node))
        return FALSE;
    // Asked before anything is collapsed, expanded or selected, so that a refusal leaves the tree
    // as it was.
    if (!tree->AskSave())
        return TRUE;
    const int index = m_index;
    // An expanded row of whatever kind only closes: its children go, the page selection falls back
    // to the row's own sheet or node, and the worksheet selection is cleared.
    if (m_expanded) {
        tree->CollapseRow(index);
        tree->SelectPage(GetSheet(), nullptr, m_node);
        tree->SelectWorksheet(nullptr);
        m_expanded = FALSE;
        tree->SetSelected(index);
        return TRUE;
    }
    CQrvProject* project = tree->GetProject();
    switch (m_kind) {
    case KIND_NODE:
        // A division opens in the same way in every mode; the mode matters only for worksheets.
        if (!m_node->EndNode) {
            tree->ExpandNode(index);
            tree->SelectPage(nullptr, nullptr, m_node);
            break;
        }
        switch (tree->GetMode()) {
        case CRGuiListDivTree::MODE_CATALOGUE: {
            CQrvSheet* sheet = project ? project->FindSheet(m_node->SheetID) : nullptr;
            // The catalogue mode creates the sheet on first use, while the schedule and
            // specification modes only look for an existing one.
            if (!sheet && project)
                sheet = project->AddSheet(m_node->SheetID);
            tree->SelectWorksheet(sheet);
            break;
        }
        case CRGuiListDivTree::MODE_SCHEDULES:
        case CRGuiListDivTree::MODE_SPECS: {
            CQrvSheet* sheet = project ? project->FindSheet(m_node->SheetID) : nullptr;
            // The selection is made even when it is null, so the previous worksheet does not stay
            // selected behind the message.
            tree->SelectWorksheet(sheet);
            // A missing sheet and one whose count difference is zero or less are treated alike:
            // counts of 2 and 2 show the message, 3 and 2 do not.
            if (!sheet || sheet->PagesLiveCount() - sheet->PagesDltCount() <= 0)
                AfxMessageBox("There are no pages for this worksheet", MB_OK);
            break;
        }
        case CRGuiListDivTree::MODE_DIALOG:
            if (m_root)
                m_root->PostToParent(1, 0);
            break;
        default:
            tree->ExpandWorksheet(index);
            break;
        }
        break;
    case KIND_PAGE:
        tree->SelectPage(project && m_page ? project->FindSheet(m_page->SheetID) : nullptr, m_page, nullptr);
        break;
    case KIND_NEWPAGE: {
        // The insertion moves this row down, so m_index is read again below instead of using the
        // saved index. The early return keeps the selection from being set on the New Page row.
        tree->NewPage(index);
        // After the page was added its row stands right above this one.
        if (m_root)
            if (CRGuiLRowDivTree* above = tree->RowAt(m_index - 1))
                m_root->SetFocusWidget(above, FALSE);
        return TRUE;
    }
    case KIND_DELETED:
        tree->ExpandDeletedPages(index);
        break;
    default:
        break;
    }
    tree->SetSelected(m_index);
    return TRUE;
}

BOOL CRGuiLRowDivTree::OnMouse(int event, UINT flags, int x, int y)
{
    // The right button is left to a mouse handler, and the menu opens only when RGC_CONTEXTMENU
    // arrives in OnCommand. Deleted-pages and new-page rows have no menu and pass the event to the
    // base class.
    if (event == RGM_RDOWN && m_root && (m_kind == KIND_NODE || m_kind == KIND_PAGE)) {
        RECT r;
        GetRect(&r);
        m_root->SetMouseHandler(new CRGuiMsHndlrCMenu(this, &r));
        return TRUE;
    }
    return CRGuiLRow::OnMouse(event, flags, x, y);
}

BOOL CRGuiLRowDivTree::OnCommand(int code, INT_PTR arg, INT_PTR data)
{
    if (code == RGC_CONTEXTMENU) {
        // For this command arg carries a pointer to the menu's position; ContextMenu returns at
        // once if it is null.
        ContextMenu(reinterpret_cast<const POINT*>(arg));
        return TRUE;
    }
    return CRGuiLRow::OnCommand(code, arg, data);
}

// The menu is built from the row's state at each call, tracked until the user chooses, deleted,
// and only then is the choice carried out.
void CRGuiLRowDivTree::ContextMenu(const POINT* at)
{
    CRGuiListDivTree* tree = GetTree();
    CQrvProject* project = tree ? tree->GetProject() : nullptr;
    if (!m_root || !project || !at)
        return;
    CRGuiMenuItem* menu = nullptr;
    if (m_kind == KIND_PAGE && m_page) {
        const INT_PTR n = m_page->Drawings.GetSize();
        if (n == 0) {
            // With no drawing the entry is shown greyed, so the user sees that the command exists
            // but has nothing to select.
            menu = new CRGuiMenuItem(QRV_CMD_TREE_SELECTASN, "Select Assigned Entities", CRGuiMenuItem::GRAYED);
        } else if (n == 1) {
            // A single drawing needs no submenu: the entry itself takes the first drawing's
            // command, which leads to Drawings[0].
            menu = new CRGuiMenuItem(QRV_CMD_TREE_SELECTDWG, "Select Assigned Entities");
        } else {
            menu = new CRGuiMenuItem(QRV_CMD_TREE_SELECTASN, "Select Assigned Entities");
            for (INT_PTR i = 0; i < n; ++i) {
                // The command's offset is the drawing's position, and the choice is decoded by
                // subtracting it again: the third drawing has offset 2. The IDs following
                // QRV_CMD_TREE_SELECTDWG must therefore stay free of other commands.
                const UINT id = QRV_CMD_TREE_SELECTDWG + static_cast<UINT>(i);
                CString name;
                auto* item = project->GetDwgName(m_page->Drawings[i], name)
                                 ? new CRGuiMenuItem(id, name.IsEmpty() ? "(Unnamed)" : GetPathFileName(name))
                                 : new CRGuiMenuItem(id, "(Unknown - DBID=" + m_page->Drawings[i] + ")",
                                                     CRGuiMenuItem::GRAYED);
                // The first item becomes the submenu's head and later ones are appended to it,
                // which keeps the order of Drawings.
                if (menu->m_submenu)
                    menu->m_submenu->Append(item);
                else
                    menu->m_submenu = item;
            }
        }
    } else if (m_kind == KIND_NODE && m_node) {
        if (m_node->EndNode) {
            menu = new CRGuiMenuItem(QRV_CMD_TREE_REQUIRED, "Required",
                                     m_node->ReqdCnt != 0 ? static_cast<UINT>(CRGuiMenuItem::CHECKED) : 0u);
            menu->AddItem(QRV_CMD_TREE_LOCALSPECS, "Edit Local Specifications");
        } else {
            menu = new CRGuiMenuItem(QRV_CMD_TREE_LOCALSPECS, "Edit Local Specifications");
        }
    }
    if (!menu)
        return;
    const UINT chosen = m_root->TrackMenu(menu, at->x, at->y);
    delete menu;
    if (chosen == QRV_CMD_TREE_REQUIRED && m_node) {
        // The count is used as a switch: 0 becomes 1, and any other value, such as 3, becomes 0.
        project->SetMenuReqdCnt(m_node->SheetID, m_node->ReqdCnt == 0 ? 1 : 0);
        tree->Invalidate();
    } else if (chosen == QRV_CMD_TREE_LOCALSPECS && m_node) {
        project->EditLocalSpecs(m_node, m_caption);
    } else if (m_page && chosen >= QRV_CMD_TREE_SELECTDWG &&
               chosen < QRV_CMD_TREE_SELECTDWG + static_cast<UINT>(m_page->Drawings.GetSize())) {
        SelectAssigned(m_page->Drawings[chosen - QRV_CMD_TREE_SELECTDWG]);
    }
}

// Collects the assignments of this page in one drawing and hands them to the project. The array is
// freed at the end whether or not the entities could be shown.
void CRGuiLRowDivTree::SelectAssigned(const CString& dwgDBID)
{
    CRGuiListDivTree* tree = GetTree();
    CQrvProject* project = tree ? tree->GetProject() : nullptr;
    if (!project || !m_page)
        return;
    CQrvEntityAsnArray asns;
    project->GetEntityAsns(dwgDBID, nullptr, m_page->PageDBID, asns);
    // The window holding the tree closes once the host selected the entities.
    if (project->ShowAssignedEntities(asns) && m_root && m_root->m_hWnd) {
        if (HWND window = ::GetParent(m_root->m_hWnd))
            ::PostMessage(window, WM_CLOSE, 0, 0);
    }
    EntityAsnArrayFree(asns);
}

// Passes the row to the visitor method made for its type, so operations over the tree can be added
// without changing the row.
void CRGuiLRowDivTree::Accept(CRGuiVisitor* v)
{
    QrvAccept(v, this, &CRGuiVisitorQrv::VisitLRowDivTree);
}
