// CQrvDlgProject.h: "Project Information" (template 518): one project record, shown and filled.
//
// A record without a project database id is a new project: every field is editable, the
// portal's projects of the active system (those no local project numbers) are offered in the
// name list and its templates in the type list, all downloaded in the progress dialog 527.
// Picking a portal project fills the fields from it and locks them (m_fromPortal); picking a
// type reduces the active systems to the template's. A record with an id is an existing
// project: the fields are locked and only "Project Active" can change.
//
// Submit validates (first failure only, the dialog stays open), stamps the change and creation
// time and user, and writes the dialog's values into the record; Cancel leaves it as it was.
// A new record's preset active system, when discovered, is the one preselected and asked for.
#pragma once

#include "ui/CQrvButton.h"
#include "ui/CQrvDlg.h"

#include "platform/mfc/CComboBox.h"
#include "platform/win32/time.h"

class CQrvMemCont;
class CQrvMemRoot;
class CQrvProjInfo;

class CQrvDlgProject : public CQrvDlg {
public:
    CQrvDlgProject(CQrvProjInfo* record, CWnd* parent);
    // Deletes the portal project list.
    ~CQrvDlgProject() override;
    BOOL OnInitDialog() override;
    void OnOK() override;

    // Enables or disables the thirteen data controls together.
    void EnableFields(BOOL enable);
    // The active system list holds the code as its only item, selected.
    void SetActiveSystemItem(const char* code);
    // A new project's lists from the discovery list and the portal's project list.
    void LoadPortalProjects();

    BOOL m_active = TRUE;
    BOOL m_newProject = FALSE;
    BOOL m_fromPortal = FALSE;
    __time64_t m_chgTime = 0;
    __time64_t m_createTime = 0;
    CString m_addr, m_addr2, m_budget, m_chgUser, m_city, m_client, m_contact, m_createUser, m_projNum, m_size,
        m_state, m_zip;
    CComboBox m_actvSysList, m_nameList, m_typeList;
    CQrvButton m_submit, m_cancel;
    CQrvMemRoot* m_portalProjects = nullptr; // owned; the list items point into it
    CQrvProjInfo* m_record;                  // not owned

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnSelEndOkName();
    afx_msg void OnSelEndOkType();
    DECLARE_MESSAGE_MAP()

private:
    // The portal list's project container, or null.
    CQrvMemCont* PortalContainer() const;
    // TRUE when a portal project or template, or a local project, has the number.
    BOOL NumberInUse(const CString& number) const;
};
