// QrvStandIns.cpp: the headless stand-ins of the neighbouring subsystems (see the header).
#include "coordination/QrvStandIns.h"

#include "coordination/CQrvProject.h"
#include "datastore/CQrvEntMap.h"
#include "datastore/CQrvMenuNode.h"
#include "datastore/CQrvSheetPage.h"
#include "portal/CQrvPortalSeams.h"
#include "ui/CRGuiVisitorQrvMenuReload.h"
#include "ui/CRGuiVisitorQrvPageAdd.h"
#include "ui/CRGuiVisitorQrvPageChg.h"
#include "ui/CRGuiVisitorQrvPageDlt.h"
#include "ui/CRGuiVisitorQrvPageUnDlt.h"
#include "platform/win32/message.h"
#include "platform/win32/ui_backend.h"

#include <typeinfo>

namespace QrvStandIn {

ScriptState& Script()
{
    static ScriptState state;
    return state;
}

void ScriptState::Reset()
{
    log.clear();
    specPanelBuilt = TRUE;
    resourceModule = nullptr;
}

void Log(const std::string& line)
{
    Script().log.push_back(line);
}

namespace {

// The catalogue client's runners over the stand-in dialogs.
class StandInUserRunner : public CQrvDlgUserRunner {
public:
    INT_PTR RunUserDialog() override
    {
        CQrvDlgUser dlg(nullptr);
        return dlg.DoModal();
    }
};

class StandInProjectRunner : public CQrvDlgProjectRunner {
public:
    INT_PTR RunProjectDialog(CQrvProjInfo& copy) override
    {
        CQrvDlgProject dlg(&copy, nullptr);
        return dlg.DoModal();
    }
};

} // namespace

void InstallDlgRunners()
{
    static StandInUserRunner user;
    static StandInProjectRunner project;
    QrvDlgUserRunnerSet(&user);
    QrvDlgProjectRunnerSet(&project);
}

INT_PTR StandInDialog::DoModal()
{
    vt::win32::ModalDialogRequest request;
    request.templateId = m_templateId;
    request.caption = m_caption.str();
    request.dialog = this;
    request.type = &typeid(*this);
    m_result = IDOK;
    if (vt::win32::CurrentUiBackend().modalDialog(request) == vt::win32::ModalDialogAnswer::Scripted)
        return m_result;
    // Nobody can answer a window that is not there: the dialog is dismissed.
    Dismissed();
    m_result = IDCANCEL;
    return m_result;
}

const char* CQrvDlgAdv::KindName(Kind kind)
{
    switch (kind) {
    case Catalogue: return "Catalogue";
    case WorksheetSchedules: return "WorksheetSchedules";
    case SpecificationsMenu: return "SpecificationsMenu";
    case Worksheets: return "Worksheets";
    case Worksheet: return "Worksheet";
    case Schedule: return "Schedule";
    case Specifications: return "Specifications";
    case ProjectList: return "ProjectList";
    }
    return "?";
}

CQrvDlgAdv::CQrvDlgAdv(Kind kind, CQrvProject* project, const char* detail)
    : m_kind(kind), m_project(project), m_detail(detail ? detail : "")
{
    ++Script().liveWindows;
    std::string line = std::string("Create ") + KindName(kind);
    if (!m_detail.IsEmpty())
        line += " " + m_detail.str();
    Log(line);
}

CQrvDlgAdv::~CQrvDlgAdv()
{
    --Script().liveWindows;
}

namespace {
CString PageDetail(CQrvSheetPage* page)
{
    CString text;
    if (page)
        text.Format("%s/%d", page->SheetID.GetString(), page->Page);
    return text;
}
} // namespace

CQrvDlgAdv* CQrvDlgAdv::CreateCatalogue(CQrvProject* project, void*) { return new CQrvDlgAdv(Catalogue, project, ""); }
CQrvDlgAdv* CQrvDlgAdv::CreateWorksheetSchedules(CQrvProject* project, void*)
{
    return new CQrvDlgAdv(WorksheetSchedules, project, "");
}
CQrvDlgAdv* CQrvDlgAdv::CreateSpecificationsMenu(CQrvProject* project, void*)
{
    if (!Script().specPanelBuilt) {
        Log("Create SpecificationsMenu -> none");
        return nullptr;
    }
    return new CQrvDlgAdv(SpecificationsMenu, project, "");
}
CQrvDlgAdv* CQrvDlgAdv::CreateWorksheets(CQrvProject* project, void*) { return new CQrvDlgAdv(Worksheets, project, ""); }
CQrvDlgAdv* CQrvDlgAdv::CreateWorksheet(CQrvProject* project, CQrvSheetPage* page, void*)
{
    return new CQrvDlgAdv(Worksheet, project, PageDetail(page));
}
CQrvDlgAdv* CQrvDlgAdv::CreateSchedule(CQrvProject* project, CQrvSheetPage* page, void*)
{
    return new CQrvDlgAdv(Schedule, project, PageDetail(page));
}
CQrvDlgAdv* CQrvDlgAdv::CreateSpecifications(CQrvProject* project, const char* text, void*)
{
    return new CQrvDlgAdv(Specifications, project, text);
}
CQrvDlgAdv* CQrvDlgAdv::CreateProjectList(CQrvProject* project, void*)
{
    return new CQrvDlgAdv(ProjectList, project, project ? project->GetProjDBID().GetString() : "(none)");
}

BOOL CQrvDlgAdv::CanClose()
{
    Log(std::string("CanClose ") + KindName(m_kind) + " -> " + (m_canClose ? "1" : "0"));
    return m_canClose;
}

BOOL CQrvDlgAdv::ShowWindow(int show)
{
    BOOL was = m_visible;
    m_visible = show != SW_HIDE;
    Log(std::string(m_visible ? "Show " : "Hide ") + KindName(m_kind));
    return was;
}

BOOL CQrvDlgAdv::DestroyWindow()
{
    Log(std::string("Destroy ") + KindName(m_kind));
    CQrvProject* project = m_project;
    m_project = nullptr;
    if (project)
        project->OnWndDestroy(this);
    delete this;
    return TRUE;
}

INT_PTR CQrvDlgAdv::DoModal()
{
    Log(std::string("DoModal ") + KindName(m_kind));
    return IDOK;
}

void CQrvDlgAdv::UserClose()
{
    if (m_project) {
        if (m_project->OnWndClose(this) == 2) {
            ShowWindow(SW_HIDE);
        } else {
            m_project = nullptr;
            DestroyWindow();
            return;
        }
        if (m_project && m_project->m_talkBack)
            SendMessage(m_project->m_talkBack, 3585, 0, 0);
    }
}

namespace {
// The kind of an application visitor, as the window stand-in records it.
const char* VisitorKind(CRGuiVisitor* v)
{
    if (dynamic_cast<CRGuiVisitorQrvPageAdd*>(v))
        return "PageAdd";
    if (dynamic_cast<CRGuiVisitorQrvPageChg*>(v))
        return "PageChg";
    if (dynamic_cast<CRGuiVisitorQrvPageDlt*>(v))
        return "PageDlt";
    if (dynamic_cast<CRGuiVisitorQrvPageUnDlt*>(v))
        return "PageUnDlt";
    if (dynamic_cast<CRGuiVisitorQrvMenuReload*>(v))
        return "MenuReload";
    return "?";
}
} // namespace

void CQrvDlgAdv::Accept(CRGuiVisitor* visitor)
{
    const char* kind = VisitorKind(visitor);
    m_visits.push_back(kind);
    Log(std::string("Visit ") + KindName(m_kind) + " " + kind);
}

CRGuiLRowEntPgSel::CRGuiLRowEntPgSel(CQrvMenuNode* node) : m_node(node), m_rowLevel(node ? node->Level : 0) {}

CRGuiLRowEntPgSel::CRGuiLRowEntPgSel(CQrvEntMapWks* wks, int level, CQrvSheetPage* page)
    : m_wks(wks), m_page(page), m_rowLevel(level)
{
}

void CRGuiLRowEntPgSel::GetText(CString& text)
{
    if (m_node)
        text = m_node->MenuText;
    else if (m_page && m_page->Sheet)
        m_page->PageNameGet(m_page->Sheet, text);
    else if (m_page)
        text.Format("%02d", m_page->Page);
    else
        text = "New Page";
}

void CRGuiLRowEntPgSel::CalcSize(int, int) {}

} // namespace QrvStandIn
