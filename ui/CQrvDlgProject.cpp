// CQrvDlgProject.cpp: the project information dialog.
#include "ui/CQrvDlgProject.h"

#include "datastore/CQrvDBaseProj.h"
#include "datastore/CQrvProjInfo.h"
#include "datastore/PrefKeys.h"
#include "foundation/DateText.h"
#include "portal/CQrvMemProj.h"
#include "portal/CQrvWebActvSys.h"
#include "portal/CQrvWebDlg.h"
#include "portal/CQrvWebItem.h"
#include "portal/CQrvWebQue.h"

#include "platform/mfc/CDataExchange.h"
#include "platform/win32/ui.h"

namespace {
// Edits a copy of one project record in dialog members and writes the record back only after OnOK
// has passed its checks. OnInitDialog copies the record in and takes one of two paths: an existing
// project gets single-item lists, while a new one gets lists built by LoadPortalProjects. The list
// items carry raw pointers into the downloaded tree, which the two selection handlers read, so the
// tree has to live as long as the dialog. The m_newProject and m_fromPortal flags then decide in
// OnOK which checks apply and which times and users are stamped.
const int kIdName = 5079, kIdNumber = 5038, kIdType = 5081, kIdActvSys = 5073, kIdActive = 5056, kIdClient = 5040,
          kIdContact = 5042, kIdAddr = 5071, kIdAddr2 = 5045, kIdCity = 5072, kIdState = 5074, kIdZip = 5076,
          kIdBudget = 5077, kIdSize = 5078;
// The data controls that are locked together.
const int kFields[] = {kIdName, kIdNumber, kIdType, kIdActvSys, kIdClient, kIdContact, kIdAddr,
                       kIdAddr2, kIdCity, kIdState, kIdZip, kIdBudget, kIdSize};

// An ISO 8601 date-time of the portal, or 0 when it is empty or does not parse.
__time64_t PortalTime(const CString& text)
{
    // The result of 0 for a failed parse ends up in the record as the portal project's change or
    // creation time, because OnOK does not replace the stamps of a picked project.
    int64_t t = 0;
    if (!ParseIsoDateTime(text, t, TRUE))
        return 0;
    return t;
}
} // namespace

// These notifications come from a pick by the user. SetCurSel sends none, so the type that
// OnSelEndOkName selects does not also run OnSelEndOkType.
BEGIN_MESSAGE_MAP(CQrvDlgProject, CQrvDlg)
ON_CBN_SELENDOK(kIdName, &CQrvDlgProject::OnSelEndOkName)
ON_CBN_SELENDOK(kIdType, &CQrvDlgProject::OnSelEndOkType)
END_MESSAGE_MAP()

CQrvDlgProject::CQrvDlgProject(CQrvProjInfo* record, CWnd* parent)
    : CQrvDlg(518, kPrefDlgProjectPos, parent), m_record(record)
{
}

CQrvDlgProject::~CQrvDlgProject()
{
    // The pointer is null for an existing project and after an empty or cancelled download;
    // deleting null does nothing.
    delete m_portalProjects;
}

void CQrvDlgProject::DoDataExchange(CDataExchange* pDX)
{
    CQrvDlg::DoDataExchange(pDX);
    DDX_Control(pDX, kIdActvSys, m_actvSysList);
    DDX_Control(pDX, kIdName, m_nameList);
    DDX_Control(pDX, kIdType, m_typeList);
    DDX_Control(pDX, IDOK, m_submit);
    DDX_Control(pDX, IDCANCEL, m_cancel);
    DDX_Text(pDX, kIdNumber, m_projNum);
    DDX_Check(pDX, kIdActive, m_active);
    DDX_Text(pDX, kIdClient, m_client);
    DDX_Text(pDX, kIdContact, m_contact);
    DDX_Text(pDX, kIdAddr, m_addr);
    DDX_Text(pDX, kIdAddr2, m_addr2);
    DDX_Text(pDX, kIdCity, m_city);
    DDX_Text(pDX, kIdState, m_state);
    DDX_Text(pDX, kIdZip, m_zip);
    DDX_Text(pDX, kIdBudget, m_budget);
    DDX_Text(pDX, kIdSize, m_size);
}

BOOL CQrvDlgProject::OnInitDialog()
{
    // The base call runs the first data exchange, which attaches the list and button members to
    // their controls. The list calls further down depend on it.
    CDialog::OnInitDialog();
    for (int id : kFields)
        m_anchors.Add(id, id == kIdState || id == kIdZip ? 1 : 2);
    m_anchors.Add(IDOK, 1);
    m_anchors.Add(IDCANCEL, 1);
    InitLayout();

    const CQrvProjInfo& r = *m_record;
    // The missing id is the sole test for a new project; the lists, the locking and the checks in
    // OnOK follow from this flag.
    m_newProject = r.ProjDBID.IsEmpty();
    // The record stores the opposite sense of the check box; OnOK inverts it back.
    m_active = !r.Inactive;
    m_chgTime = r.ChgTime;
    m_createTime = r.CreateTime;
    m_addr = r.Addr;
    m_addr2 = r.Addr2;
    m_budget = r.Budget;
    m_chgUser = r.ChgUser;
    m_city = r.City;
    m_client = r.Client;
    m_contact = r.Contact;
    m_createUser = r.CreateUser;
    m_projNum = r.ProjNum;
    m_size = r.Size;
    m_state = r.State;
    m_zip = r.Zip;
    // The exchange in the base call ran before the record was copied, so a second one is needed to
    // show the values.
    UpdateData(FALSE);
    // The active check box is not in kFields, so it stays usable when the other controls are
    // locked.
    EnableFields(m_newProject);

    if (m_newProject) {
        LoadPortalProjects();
    } else {
        // AddString returns the index of the new item, which is selected at once. These items
        // carry no project pointer.
        m_nameList.SetCurSel(m_nameList.AddString(r.ProjName));
        m_typeList.SetCurSel(m_typeList.AddString(r.ProjType));
        SetActiveSystemItem(r.ActvSys);
    }
    return TRUE;
}

void CQrvDlgProject::EnableFields(BOOL enable)
{
    for (int id : kFields) {
        if (CWnd* control = GetDlgItem(id))
            control->EnableWindow(enable);
    }
}

void CQrvDlgProject::SetActiveSystemItem(const char* code)
{
    // Emptying the list first drops the discovered systems, so the code given here is the only one
    // OnOK can read back.
    m_actvSysList.ResetContent();
    m_actvSysList.SetCurSel(m_actvSysList.AddString(code ? code : ""));
}

void CQrvDlgProject::LoadPortalProjects()
{
    CQrvWebQue* que = WebQueGet();
    const int count = que->GetActvSysCount();
    if (count <= 0)
        return; // nothing discovered: nothing to ask the portal for
    for (INT_PTR i = 0; i < que->m_actvSys.GetSize(); ++i)
        m_actvSysList.AddString(que->m_actvSys[i]->sysCode);
    // The system the caller preset (the user's choice of active system) when it is one of the
    // user's; else the first.
    CQrvWebActvSys* preset = m_record->ActvSys.IsEmpty() ? nullptr : que->FindActvSys(m_record->ActvSys);
    CQrvWebActvSys* system = preset ? preset : que->m_actvSys[0];
    // With two discovered systems and no preset, the projects of the first are downloaded but
    // nothing is selected, so the user has to choose a system before OnOK accepts. With one
    // system, or a preset that was found, the choice is made here.
    if (preset || count == 1)
        m_actvSysList.SetCurSel(m_actvSysList.FindStringExact(-1, system->sysCode));

    CQrvWebDlg progress(IDD_QRV_WEBDLG, new CQrvWebItemProjList(system->sysCode), this);
    // After a cancelled or failed download both lists stay empty. The user can still enter a
    // project by hand, since OnOK asks for a type only when the type list has items.
    if (progress.DoModal() != IDOK)
        return;
    // The dialog owns the tree from here on, and it outlives the progress dialog.
    m_portalProjects = progress.TakeResultDoc();
    CQrvMemCont* projects = PortalContainer();
    if (!projects || projects->GetChildCount() == 0) {
        delete m_portalProjects;
        // Without the null the destructor would delete the tree a second time, and PortalContainer
        // would search freed memory.
        m_portalProjects = nullptr;
        return;
    }
    CQrvProjInfoArray local;
    ProjDBaseGet()->ProjListGet(TRUE, local);
    for (int i = 0; i < projects->GetChildCount(); ++i) {
        auto* project = dynamic_cast<CQrvMemProj*>(projects->GetChild(i));
        if (!project)
            continue;
        // Templates go to the type list whatever their number; the comparison with the local
        // projects below is for real projects only.
        if (!project->notTemplate) {
            const int index = m_typeList.AddString(project->name);
            // A failed AddString returns a negative value, which must not be used as an item
            // index.
            if (index >= 0)
                m_typeList.SetItemDataPtr(index, project);
            continue;
        }
        BOOL numbered = FALSE;
        // The loop stops at the first local project with the same number. If 1001 exists locally,
        // the portal's 1001 is not offered again.
        for (INT_PTR k = 0; k < local.GetSize() && !numbered; ++k)
            numbered = local[k]->ProjNum == project->projectNumber;
        if (numbered)
            continue;
        const int index = m_nameList.AddString(project->name);
        if (index >= 0)
            m_nameList.SetItemDataPtr(index, project);
    }
    // The array holds pointers to records that need this explicit release, so a return added after
    // ProjListGet must release them too.
    ProjInfoArrayFree(local);
}

CQrvMemCont* CQrvDlgProject::PortalContainer() const
{
    return m_portalProjects ? m_portalProjects->FindCont(QRVMEM_PROJECT) : nullptr;
}

void CQrvDlgProject::OnSelEndOkName()
{
    const int sel = m_nameList.GetCurSel();
    if (sel < 0)
        return;
    auto* project = static_cast<CQrvMemProj*>(m_nameList.GetItemDataPtr(sel));
    // An item without a project pointer leaves the fields as they are and unlocked.
    if (!project)
        return;
    UpdateData(TRUE); // keeps "Project Active" as the user left it
    m_chgTime = PortalTime(project->change_date);
    m_createTime = PortalTime(project->create_date);
    // A project the portal sent without metadata fills empty texts.
    static const CQrvMemMetadata kNone;
    const CQrvMemMetadata& m = project->metadata ? *project->metadata : kNone;
    m_addr = m.streetAddress;
    m_addr2 = m.streetAddress2;
    m_budget = m.budget;
    m_city = m.city;
    m_client = m.client;
    m_contact = m.contactName;
    m_size = m.size;
    m_state = m.state;
    m_zip = m.postalCode;
    m_chgUser = project->change_user;
    m_createUser = project->create_user;
    m_projNum = project->projectNumber;

    // The project's type: the template whose name begins with its type reference, else the
    // template the reference resolves to (the reference is the template's id, which no name
    // needs to begin with; without a selected type the locked dialog could not be submitted).
    int type = project->projTypeREF.IsEmpty() ? CB_ERR : m_typeList.FindString(-1, project->projTypeREF);
    // FindString matches the start of a name from the top of the list: a reference "T12" finds
    // "T12 Office". If it finds nothing, type is negative and this loop looks for the item whose
    // pointer is the resolved template.
    for (int i = 0; type < 0 && project->templateProj && i < m_typeList.GetCount(); ++i) {
        if (m_typeList.GetItemDataPtr(i) == project->templateProj)
            type = i;
    }
    // Without a match the type selected before stays.
    if (type >= 0)
        m_typeList.SetCurSel(type);
    SetActiveSystemItem(project->activeSystem);
    // The flag makes OnOK keep the portal's times and users and skip the number check, which would
    // otherwise find this very project in the portal list. The name list is locked along with the
    // rest, so the pick is final for this dialog.
    m_fromPortal = TRUE;
    EnableFields(FALSE);
    UpdateData(FALSE);
}

void CQrvDlgProject::OnSelEndOkType()
{
    const int sel = m_typeList.GetCurSel();
    if (sel < 0)
        return;
    auto* templ = static_cast<CQrvMemProj*>(m_typeList.GetItemDataPtr(sel));
    // The typed values are read first, because the UpdateData(FALSE) below writes every exchanged
    // member back and would otherwise overwrite them with older ones.
    UpdateData(TRUE);
    if (templ)
        SetActiveSystemItem(templ->activeSystem);
    UpdateData(FALSE);
}

BOOL CQrvDlgProject::NumberInUse(const CString& number) const
{
    // The downloaded list is searched first; when it has no match or was not loaded, the local
    // database decides.
    if (CQrvMemCont* projects = PortalContainer()) {
        for (int i = 0; i < projects->GetChildCount(); ++i) {
            auto* project = dynamic_cast<CQrvMemProj*>(projects->GetChild(i));
            if (project && project->projectNumber == number)
                return TRUE;
        }
    }
    CQrvProjInfoArray local;
    ProjDBaseGet()->ProjListGet(TRUE, local);
    BOOL used = FALSE;
    for (INT_PTR k = 0; k < local.GetSize() && !used; ++k)
        used = local[k]->ProjNum == number;
    ProjInfoArrayFree(local);
    return used;
}

void CQrvDlgProject::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    CString name;
    // The name is read as window text, so it does not depend on a selected list item.
    m_nameList.GetWindowText(name);
    CString refusal;
    if (name.IsEmpty())
        refusal = "You must specify a project name";
    else if (m_projNum.IsEmpty())
        refusal = "You must specify a project number";
    else if (m_newProject && m_typeList.GetCount() > 0 && m_typeList.GetCurSel() < 0)
        refusal = "You must select a project type";
    else if (m_actvSysList.GetCurSel() < 0)
        refusal = "You must select an active system";
    else if (m_newProject && !m_fromPortal && NumberInUse(m_projNum))
        refusal.Format("Project Number \"%s\" is already in use", m_projNum.GetString());
    if (!refusal.IsEmpty()) {
        AfxMessageBox(refusal);
        return;
    }

    const __time64_t now = _time64(nullptr);
    const CString user = ProjDBaseGet()->UserIDGet();
    // An existing project gets a new change stamp and keeps its creation stamp, a hand-entered one
    // gets the same time and user for both, and a portal project keeps the four values copied from
    // the portal.
    if (!m_newProject) {
        m_chgTime = now;
        m_chgUser = user;
    } else if (!m_fromPortal) {
        m_chgTime = m_createTime = now;
        m_chgUser = m_createUser = user;
    }

    // The record is untouched up to this point, so a refused submit changes nothing in it.
    CQrvProjInfo& r = *m_record;
    r.Inactive = !m_active;
    r.Addr = m_addr;
    r.Addr2 = m_addr2;
    r.Budget = m_budget;
    r.ChgUser = m_chgUser;
    r.City = m_city;
    r.Client = m_client;
    r.Contact = m_contact;
    r.CreateUser = m_createUser;
    r.ProjNum = m_projNum;
    r.Size = m_size;
    r.State = m_state;
    r.Zip = m_zip;
    r.ChgTime = m_chgTime;
    r.CreateTime = m_createTime;
    // The selection is valid here, because a missing one was refused above.
    m_actvSysList.GetLBText(m_actvSysList.GetCurSel(), r.ActvSys);
    r.ProjName = name;
    // No selection is possible for a new project when no templates were loaded; the record then
    // gets an empty type.
    const int type = m_typeList.GetCurSel();
    if (type >= 0)
        m_typeList.GetLBText(type, r.ProjType);
    else
        r.ProjType.Empty();
    CDialog::OnOK();
}
