// CQrvDlgEntMap.h: "Entity Mapping" (template 511): how the entity's kind (its mapping id)
// fills worksheets. For the worksheet mapping chosen in 5023 the worksheet's properties
// (CRGuiListMap, downloaded from the catalogue) stand beside the entity's CAD properties
// (CRGuiListCADProp); a CAD property dragged onto a worksheet property maps it, a typed value
// fixes it. 5108 sets how pages are chosen, 5068 whether page values must match; "New" adds a
// worksheet mapping (chosen in the division tree), "Delete" removes one (the last one removes
// the whole stored mapping).
//
// The dialog owns the mapping being edited (CQrvEntMapEdit). It is written to the
// entity-mapping file when another worksheet is chosen, when "New" is used, when a worksheet
// is added, and on OK; closing any other way writes nothing more. An entity whose mapping id
// has none stored asks for a first worksheet at once; without one the dialog ends with
// IDCANCEL before it shows.
#pragma once

#include "ui/CQrvButton.h"
#include "ui/CQrvDlg.h"

#include "datastore/CQrvEntMapEdit.h"

#include "platform/mfc/CComboBox.h"
#include "platform/mfc/CString.h"

class CCadEntity;
class CQrvMemNode;
class CQrvProject;
class CRGuiListCADProp;
class CRGuiListMap;

class CQrvDlgEntMap : public CQrvDlg {
public:
    // Neither the project nor the entity is owned; the entity is bound to the edit context.
    CQrvDlgEntMap(CQrvProject* project, CCadEntity* entity, CWnd* parent);
    BOOL OnInitDialog() override;
    // Lets the focus widget commit, saves the mapping and ends with IDOK.
    void OnOK() override;

    // The entity's ids and CAD properties, then the stored mapping of its id, or a new one
    // with a first worksheet chosen in the division tree. FALSE when that choice was cancelled.
    BOOL MappingLoad();
    // Downloads the worksheet's catalogue node (progress dialog 527) and shows its properties;
    // with `add` the worksheet mapping is added, selected and saved at once, else the one
    // stored is selected. FALSE (nothing changed) when no node came.
    BOOL WksLoad(const char* sheetId, BOOL add);
    // One mapping row per property definition of the node.
    void MapRowsFill(CQrvMemNode* node);
    // Enables the controls by what is selected; with `relayout` the widget tree is laid out
    // and repainted.
    void ControlsEnable(BOOL relayout);

    CQrvEntMapEdit m_edit;
    CQrvProject* m_project; // not owned
    CCadEntity* m_entity;   // not owned
    int m_propMatch = 0;    // 5068
    CString m_instanceId;   // 5024
    CString m_mapId;        // 5026
    CQrvButton m_ok, m_new, m_delete;
    CComboBox m_pageAsn;    // 5108
    CComboBox m_worksheets; // 5023
    CRGuiListMap* m_mapList = nullptr;      // owned by the root
    CRGuiListCADProp* m_cadList = nullptr;  // owned by the root

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnSelEndOkWorksheet();
    afx_msg void OnSelEndOkPageAsn();
    afx_msg void OnPropMatch();
    afx_msg void OnNew();
    afx_msg void OnDelete();
    DECLARE_MESSAGE_MAP()

private:
    // The CAD property rows, by id in byte order, then "(none)".
    void CadRowsFill();
    // The worksheet mappings by Desc, the selected one shown.
    void WorksheetsFill();
    // The three modes, the selected mapping's shown.
    void PageAsnFill();
    // Asks the division tree for a worksheet; FALSE when cancelled.
    BOOL ChooseWorksheet(CString& sheetId);
    // The check box and the page assignment from the selected worksheet mapping.
    void ShowSelected();
};
