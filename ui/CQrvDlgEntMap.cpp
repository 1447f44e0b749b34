// CQrvDlgEntMap.cpp: the entity mapping dialog: loading the mapping of the entity's id, the
// worksheet download, the two lists, and the commands of its controls.
#include "ui/CQrvDlgEntMap.h"

#include "ui/CQrvDlgDivTree.h"
#include "ui/CRGuiListCADProp.h"
#include "ui/CRGuiListMap.h"

#include "coordination/CCadEntity.h"
#include "coordination/CQrvProject.h"
#include "datastore/PrefKeys.h"
#include "portal/CQrvMemNode.h"
#include "portal/CQrvWebDlg.h"
#include "portal/CQrvWebItem.h"
#include "widgets/CRGuiRoot.h"
#include "widgets/CRGuiSpltV.h"

#include "platform/mfc/CDataExchange.h"
#include "platform/win32/ui.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Edits how a CAD entity's properties fill worksheets, with m_edit as the state shared by the
// controls and the property rows. OnInitDialog calls MappingLoad, which reads the entity and
// either finds a stored mapping or has the user choose a first worksheet. WksLoad downloads a
// worksheet's definition, selects or adds its mapping in m_edit, and then rebuilds the property
// rows. The handlers that change the selection refresh in a fixed order: ShowSelected,
// UpdateData(FALSE), ControlsEnable.
const int kIdInstance = 5024, kIdMapId = 5026, kIdPageAsn = 5108, kIdWorksheet = 5023, kIdNew = 5021,
          kIdDelete = 5020, kIdPropMatch = 5068;

const char* const kPageAsnModes[3] = {"Select Page", "Single Page", "New Page"};

} // namespace

BEGIN_MESSAGE_MAP(CQrvDlgEntMap, CQrvDlg)
ON_CBN_SELENDOK(kIdWorksheet, &CQrvDlgEntMap::OnSelEndOkWorksheet)
ON_CBN_SELENDOK(kIdPageAsn, &CQrvDlgEntMap::OnSelEndOkPageAsn)
ON_BN_CLICKED(kIdPropMatch, &CQrvDlgEntMap::OnPropMatch)
ON_BN_CLICKED(kIdNew, &CQrvDlgEntMap::OnNew)
ON_BN_CLICKED(kIdDelete, &CQrvDlgEntMap::OnDelete)
END_MESSAGE_MAP()

CQrvDlgEntMap::CQrvDlgEntMap(CQrvProject* project, CCadEntity* entity, CWnd* parent)
    : CQrvDlg(511, kPrefDlgEntMapPos, parent), m_project(project), m_entity(entity)
{
    // The entity is bound here, before MappingLoad reads properties and looks up a mapping through
    // m_edit.
    m_edit.EntitySet(entity);
    m_root = new CRGuiRoot;
    auto* split = new CRGuiSpltV(0.7);
    m_mapList = new CRGuiListMap(&m_edit);
    m_cadList = new CRGuiListCADProp;
    split->Add(m_mapList);
    split->Add(m_cadList);
    m_root->Add(split);
}

void CQrvDlgEntMap::DoDataExchange(CDataExchange* pDX)
{
    CQrvDlg::DoDataExchange(pDX);
    DDX_Text(pDX, kIdInstance, m_instanceId);
    DDX_Text(pDX, kIdMapId, m_mapId);
    DDX_Check(pDX, kIdPropMatch, m_propMatch);
    DDX_Control(pDX, IDOK, m_ok);
    DDX_Control(pDX, kIdNew, m_new);
    DDX_Control(pDX, kIdDelete, m_delete);
    DDX_Control(pDX, kIdPageAsn, m_pageAsn);
    DDX_Control(pDX, kIdWorksheet, m_worksheets);
}

BOOL CQrvDlgEntMap::OnInitDialog()
{
    // Runs the first data exchange, which attaches the combo boxes that MappingLoad fills.
    CDialog::OnInitDialog();
    m_root->EnableDrop();
    m_anchors.Add(RGUI_ROOT_CONTROL_ID, 10);
    m_anchors.Add(IDOK, 5);
    InitLayout();
    if (!MappingLoad()) {
        // No worksheet chosen for a new mapping: nothing to edit, nothing saved.
        EndDialog(IDCANCEL);
        return FALSE;
    }
    // The ids and the check box value were set after the first exchange, so a second one is needed
    // to show them.
    UpdateData(FALSE);
    ControlsEnable(TRUE);
    return FALSE;
}

// The entity's properties are loaded before the mapping lookup, so the CAD rows are filled on both
// paths. Without a stored mapping, the chosen worksheet is added to a new one under m_mapId. A
// null entity gives FALSE, as does a cancelled choice.
BOOL CQrvDlgEntMap::MappingLoad()
{
    if (!m_entity)
        return FALSE;
    m_entity->GetInstanceId(m_instanceId);
    m_entity->GetMapId(m_mapId);
    PageAsnFill();
    CCadIterProp* it = m_entity->NewIterProp();
    m_edit.CadPropsLoad(it);
    delete it;
    CadRowsFill();
    if (m_edit.MapLoad(m_mapId)) {
        WorksheetsFill();
        return TRUE;
    }
    CString sheetId;
    if (!ChooseWorksheet(sheetId))
        return FALSE;
    // The new mapping gets its id before WksLoad, because adding the worksheet saves the mapping
    // at once.
    m_edit.MapIDSet(m_mapId);
    m_worksheets.ResetContent();
    WksLoad(sheetId, TRUE);
    m_propMatch = 0;
    PageAsnFill();
    return TRUE;
}

void CQrvDlgEntMap::CadRowsFill()
{
    m_cadList->RemoveAll();
    std::vector<CQrvEntCADProp*> props;
    // The map yields its entries in no useful order, so the pointers are collected first and
    // sorted by name below.
    POSITION pos = m_edit.cadProps.GetStartPosition();
    while (pos) {
        CString id;
        CQrvEntCADProp* prop = nullptr;
        m_edit.cadProps.GetNextAssoc(pos, id, prop);
        if (prop)
            props.push_back(prop);
    }
    // Byte order: upper-case letters before lower-case ones.
    std::sort(props.begin(), props.end(),
              [](const CQrvEntCADProp* a, const CQrvEntCADProp* b) { return std::strcmp(a->name, b->name) < 0; });
    for (CQrvEntCADProp* prop : props)
        m_cadList->Add(new CRGuiLRowCADProp(prop));
    // The row with a null property always comes last, outside the sort, and is there even when the
    // entity has no properties.
    m_cadList->Add(new CRGuiLRowCADProp(nullptr));
}

void CQrvDlgEntMap::WorksheetsFill()
{
    m_worksheets.ResetContent();
    for (INT_PTR i = 0; i < m_edit.map->Wks.GetSize(); ++i) {
        // The item data holds the index into map->Wks, because item positions differ from it if
        // the box sorts. With "Pump" at index 0 and "Fan" at 1, a sorted box shows "Fan" as item 0
        // with data 1.
        const int item = m_worksheets.AddString(m_edit.map->Wks[i]->Desc);
        if (item >= 0)
            m_worksheets.SetItemData(item, static_cast<DWORD_PTR>(i));
    }
    // Looked up only after all items are in, since a later insertion could shift an earlier
    // position. If nothing is selected, shown stays -1 and SetCurSel clears the box.
    int shown = -1;
    for (int item = 0; item < m_worksheets.GetCount(); ++item)
        if (m_edit.selectedWks && static_cast<INT_PTR>(m_worksheets.GetItemData(item)) == m_edit.selected)
            shown = item;
    m_worksheets.SetCurSel(shown);
}

void CQrvDlgEntMap::PageAsnFill()
{
    m_pageAsn.ResetContent();
    for (int mode = 0; mode < 3; ++mode) {
        const int item = m_pageAsn.AddString(kPageAsnModes[mode]);
        if (item >= 0)
            m_pageAsn.SetItemData(item, static_cast<DWORD_PTR>(mode));
    }
    // As with the worksheets, the mode is matched by item data, not by position; without a
    // selected mapping the box is left blank.
    int shown = -1;
    if (m_edit.selectedWks)
        for (int item = 0; item < m_pageAsn.GetCount(); ++item)
            if (static_cast<int>(m_pageAsn.GetItemData(item)) == m_edit.selectedWks->PageAsn)
                shown = item;
    m_pageAsn.SetCurSel(shown);
}

// Brings the controls back in line with m_edit, also after a failed WksLoad, when the worksheet
// box returns to the mapping still selected. m_propMatch reaches its check box only with the
// caller's UpdateData(FALSE).
void CQrvDlgEntMap::ShowSelected()
{
    m_propMatch = m_edit.selectedWks && m_edit.selectedWks->PropMch ? 1 : 0;
    PageAsnFill();
    WorksheetsFill();
}

BOOL CQrvDlgEntMap::ChooseWorksheet(CString& sheetId)
{
    CQrvDlgDivTree tree(m_project, "", this);
    if (tree.DoModal() != IDOK)
        return FALSE;
    sheetId = tree.GetSelection();
    // An empty id counts as no choice, so callers that get TRUE hold a usable id.
    return !sheetId.IsEmpty();
}

// On success m_edit has its selection before the rows are built, because MapRowsFill looks up each
// property's mapping in selectedWks. On failure it returns before touching m_edit or the lists.
BOOL CQrvDlgEntMap::WksLoad(const char* sheetId, BOOL add)
{
    if (!m_project || !sheetId || !*sheetId)
        return FALSE;
    CQrvMem* result = nullptr;
    {
        CQrvWebDlg dlg(IDD_QRV_WEBDLG, new CQrvWebItemNodeProp(sheetId, m_project->GetActvSys()), this);
        if (dlg.DoModal() != IDOK)
            return FALSE;
        // The node is taken out of the dialog, which is destroyed at the end of this block; from
        // here on this function has to free it.
        result = dlg.TakeResultNode();
    }
    auto* node = dynamic_cast<CQrvMemNode*>(result);
    // A result of another type is still owned here and has to be released before giving up.
    if (!node) {
        if (result)
            result->DeleteDocument();
        return FALSE;
    }
    if (add) {
        m_edit.WksAdd(sheetId, node->desc, node->type, TRUE);
        WorksheetsFill();
        m_edit.dirty = TRUE;
        m_edit.Save();
    } else {
        m_edit.WksSelect(sheetId);
        WorksheetsFill();
    }
    MapRowsFill(node);
    node->DeleteDocument();
    return TRUE;
}

void CQrvDlgEntMap::MapRowsFill(CQrvMemNode* node)
{
    m_mapList->RemoveAll();
    const CQrvMemCont* defns = node ? node->FindCont(QRVMEM_PROPLIST) : nullptr;
    // The old rows are already gone at this point, so a node without a property list leaves the
    // list empty.
    if (!defns)
        return;
    for (int i = 0; i < defns->GetChildCount(); ++i) {
        const auto* defn = dynamic_cast<const CQrvMemPropDefn*>(defns->GetChild(i));
        if (!defn)
            continue;
        // The mapping is null for a property not yet mapped; the row is added all the same, so
        // that it can be mapped.
        const CQrvEntMapProp* mapping = m_edit.selectedWks ? m_edit.selectedWks->PropFind(defn->name) : nullptr;
        m_mapList->Add(new CRGuiLRowMap(defn, mapping, &m_edit));
    }
}

void CQrvDlgEntMap::ControlsEnable(BOOL relayout)
{
    // An empty m_mapId means there is no mapping to work on. OnDelete empties it after the last
    // worksheet, which turns off the worksheet box and New.
    const BOOL haveMap = !m_mapId.IsEmpty();
    const BOOL selected = m_edit.selectedWks != nullptr;
    m_worksheets.EnableWindow(haveMap);
    m_new.EnableWindow(haveMap);
    m_delete.EnableWindow(selected);
    m_pageAsn.EnableWindow(selected);
    const int item = m_pageAsn.GetCurSel();
    const int mode = item >= 0 ? static_cast<int>(m_pageAsn.GetItemData(item)) : -1;
    // Value matching can be set only in the select and single page modes; with a new page or no
    // mode shown the check box is disabled.
    if (CWnd* match = GetDlgItem(kIdPropMatch))
        match->EnableWindow(selected && (mode == QRV_PAGEASN_SELECT || mode == QRV_PAGEASN_SINGLE));
    if (relayout && m_root && m_root->m_hWnd) {
        m_root->RecalcLayout();
        m_root->Invalidate();
    }
}

void CQrvDlgEntMap::OnSelEndOkWorksheet()
{
    const int item = m_worksheets.GetCurSel();
    if (item < 0)
        return;
    const INT_PTR index = static_cast<INT_PTR>(m_worksheets.GetItemData(item));
    // WorksheetsFill stored this index; the range is checked again before it is used on the array.
    if (index < 0 || index >= m_edit.map->Wks.GetSize())
        return;
    // Selecting clears the changed mark: what was changed is written first.
    m_edit.Save();
    const CString sheetId = m_edit.map->Wks[index]->WksID;
    WksLoad(sheetId, FALSE);
    ShowSelected();
    UpdateData(FALSE);
    ControlsEnable(TRUE);
}

void CQrvDlgEntMap::OnSelEndOkPageAsn()
{
    const int item = m_pageAsn.GetCurSel();
    if (item < 0 || !m_edit.selectedWks)
        return;
    m_edit.selectedWks->PageAsn = static_cast<int>(m_pageAsn.GetItemData(item));
    m_edit.dirty = TRUE;
    // Only the check box depends on the mode, so the widget tree needs no new layout.
    ControlsEnable(FALSE);
}

void CQrvDlgEntMap::OnPropMatch()
{
    // Copies the check box state into m_propMatch, which still holds the old value when the click
    // arrives.
    UpdateData(TRUE);
    if (!m_edit.selectedWks)
        return;
    m_edit.selectedWks->PropMch = m_propMatch ? TRUE : FALSE;
    // Marked changed, so that OK writes it.
    m_edit.dirty = TRUE;
}

void CQrvDlgEntMap::OnNew()
{
    CString sheetId;
    if (!ChooseWorksheet(sheetId))
        return;
    const BOOL exists = m_edit.map->WksFind(sheetId) != nullptr;
    if (exists) {
        CString text;
        text.Format("Warning, a mapping for worksheet \"%s\" already exists", sheetId.GetString());
        AfxMessageBox(text);
    }
    // Saved before WksLoad moves the selection, as in OnSelEndOkWorksheet. A worksheet already
    // mapped is then selected and not added again, hence !exists.
    m_edit.Save();
    WksLoad(sheetId, !exists);
    ShowSelected();
    UpdateData(FALSE);
    ControlsEnable(TRUE);
}

void CQrvDlgEntMap::OnDelete()
{
    CQrvEntMapWks* wks = m_edit.selectedWks;
    if (!wks)
        return;
    // Taken before WksDelete shortens the list; the same value words the question and decides
    // below whether the ids are cleared.
    const BOOL last = m_edit.map->Wks.GetSize() == 1;
    CString question;
    question.Format("Are you sure you want to delete the mapping for worksheet \"%s\"?", wks->Desc.GetString());
    if (last)
        question += "  Deleting this last worksheet will delete the entire mapping";
    if (AfxMessageBox(question, MB_YESNO) != IDYES)
        return;
    m_edit.WksDelete();
    if (last) {
        m_propMatch = 0;
        m_instanceId.Empty();
        m_mapId.Empty();
        m_cadList->RemoveAll();
    }
    m_mapList->RemoveAll();
    ShowSelected();
    UpdateData(FALSE);
    ControlsEnable(TRUE);
}

void CQrvDlgEntMap::OnOK()
{
    // A focused widget that refuses to give up its edit keeps the dialog open, so the save below
    // includes the committed edit.
    if (m_root && !m_root->CanLoseFocus())
        return;
    m_edit.Save();
    EndDialog(IDOK);
}
