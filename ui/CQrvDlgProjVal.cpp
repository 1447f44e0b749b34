// CQrvDlgProjVal.cpp: the project validation dialog.
#include "ui/CQrvDlgProjVal.h"

#include "coordination/CQrvProject.h"
#include "coordination/CQrvProjectPortal.h"
#include "datastore/CQrvDBaseProj.h"
#include "datastore/CQrvDwgInfo.h"
#include "datastore/CQrvProjInfo.h"
#include "portal/CQrvSpecMgr.h"

#include "platform/mfc/CDataExchange.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win32/files.h"
#include "platform/win32/message.h"
#include "platform/win32/ui.h"

namespace {
// Runs up to four ticked validation steps on a project and collects their messages in m_log.
// m_runState goes from Ready to Running to Finished, and UpdateControls derives the buttons and
// texts from it. OnOK starts RunSteps, which works on the user interface thread and calls
// PumpMessages before each ticked step, so that Cancel can get through. OnCancel then just changes
// the state, and the loop ends when it next looks.
const int kIdStep0 = 5058, kIdStep3 = 5061, kIdStatus = 5062, kIdCounts = 5064;
const char* const kStepText[4] = {"Resending information to QRV-Online", "Reloading division tree",
                                  "Synchronizing with CAD", "Checking for drawing files"};
enum { Ready = 0, Running = 1, Finished = 2 };
} // namespace

BEGIN_MESSAGE_MAP(CQrvDlgProjVal, CDialog)
ON_BN_CLICKED(5058, &CQrvDlgProjVal::OnStepCheck)
ON_BN_CLICKED(5059, &CQrvDlgProjVal::OnStepCheck)
ON_BN_CLICKED(5060, &CQrvDlgProjVal::OnStepCheck)
ON_BN_CLICKED(5061, &CQrvDlgProjVal::OnStepCheck)
END_MESSAGE_MAP()

CQrvDlgProjVal::CQrvDlgProjVal(CQrvProject* project, CWnd* parent)
    : CDialog(525, parent), m_project(project), m_log(this)
{
}

void CQrvDlgProjVal::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDOK, m_ok);
    DDX_Control(pDX, IDCANCEL, m_cancel);
    for (int i = 0; i < 4; ++i)
        DDX_Check(pDX, kIdStep0 + i, m_steps[i]);
}

BOOL CQrvDlgProjVal::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_runState = Ready;
    const CQrvProjInfo* info = m_project ? m_project->GetProjInfo() : nullptr;
    CString caption;
    caption.Format("Validating project \"%s\"", info ? info->ProjName.GetString() : "");
    SetWindowText(caption);
    UpdateControls();
    return TRUE;
}

void CQrvDlgProjVal::OnStepCheck()
{
    // The check boxes are read first, because UpdateControls decides from m_steps whether
    // "Validate" is enabled.
    UpdateData(TRUE);
    UpdateControls();
}

void CQrvDlgProjVal::UpdateControls()
{
    int warnings = 0;
    const int errors = m_log.CountErrors(&warnings);
    BOOL anyStep = FALSE;
    for (BOOL step : m_steps)
        anyStep = anyStep || step;
    // The steps can be changed before the run but not during or after it, since RunSteps reads
    // m_steps as it goes.
    for (int id = kIdStep0; id <= kIdStep3; ++id) {
        if (CWnd* box = GetDlgItem(id))
            box->EnableWindow(m_runState == Ready);
    }
    m_ok.SetWindowText(m_runState == Finished ? "Review" : "Validate");
    // Ready needs at least one ticked step, Running disables the button, and Finished needs
    // something to review: 0 errors and 2 warnings give 2 > 0, so it is enabled.
    m_ok.EnableWindow(m_runState == Ready ? anyStep : m_runState == Finished ? errors + warnings > 0 : FALSE);
    m_ok.ShowWindow(m_runState == Running ? SW_HIDE : SW_SHOW);
    m_cancel.SetWindowText(m_runState == Finished ? "Close" : "Cancel");
    CString counts;
    counts.Format("%d Errors,  %d Warnings", errors, warnings);
    SetDlgItemText(kIdStatus, m_status);
    SetDlgItemText(kIdCounts, counts);
    for (int id : {kIdStatus, kIdCounts}) {
        if (CWnd* text = GetDlgItem(id))
            text->ShowWindow(m_runState == Ready ? SW_HIDE : SW_SHOW);
    }
}

void CQrvDlgProjVal::OnOK()
{
    if (m_runState == Ready) {
        UpdateData(TRUE);
        m_runState = Running;
        // RunSteps increments before use, so -1 makes step 0 the first.
        m_step = -1;
        m_log.AddInfo("Beginning Validation");
        RunSteps();
    } else if (m_runState == Finished) {
        // Publishing leaves the dialog open; the user ends it with "Close".
        m_published = m_log.PublishKept();
    }
}

void CQrvDlgProjVal::OnCancel()
{
    // During a run this handler is reached from messages pumped inside RunSteps. Closing here
    // would end the dialog while that loop is still on the stack, so the state alone is changed; a
    // second click then closes it.
    if (m_runState == Running) {
        m_runState = Finished;
        m_status = "Validation Canceled";
        UpdateControls();
        return;
    }
    CDialog::OnCancel();
}

void CQrvDlgProjVal::RunSteps()
{
    while (m_runState == Running) {
        // With steps 0 and 3 ticked, m_step goes from -1 to 0, passes over 1 and 2, runs 3, and at
        // 4 the run is complete.
        if (++m_step > 3) {
            m_runState = Finished;
            m_status = "Validation completed";
            m_log.AddInfo(m_status);
            UpdateControls();
            break;
        }
        if (!m_steps[m_step])
            continue;
        m_status = kStepText[m_step];
        UpdateControls();
        // Marked for repainting before the pump, which then delivers the paint message ahead of a
        // step that may take long.
        Invalidate();
        if (!PumpMessages()) {
            m_runState = Finished;
            m_status = "Validation canceled";
            UpdateControls();
            break;
        }
        // Logged after the pump, so a step cancelled before its start leaves no entry.
        m_log.AddInfo(m_status);
        RunStep(m_step);
    }
    // A run stopped inside a step logged that after the stop was shown: the counts follow.
    UpdateControls();
}

void CQrvDlgProjVal::RunStep(int step)
{
    // The steps below, CheckDwgFiles included, use m_project without testing it again.
    if (!m_project)
        return;
    switch (step) {
    case 0: {
        vt::win32::WaitCursor wait;
        m_log.AddInfo("  Tagging all sheets as dirty");
        m_project->SetAllSheetsDirty();
        // A run stopped at this point has tagged the sheets but uploads nothing.
        if (m_log.CanContinue()) {
            m_log.AddInfo("  Beginning upload to QRV On-line");
            CQrvProjectPortal portal(m_project);
            // A failed upload is an error of the run, so that Review offers the log.
            if (CQrvSpecMgr(&portal).WksUpload())
                m_log.AddInfo("  Upload to QRV On-line complete");
            else
                m_log.AddError("  Upload to QRV On-line failed");
        }
        break;
    }
    case 1:
        m_project->ReloadMenu(&m_log);
        break;
    case 2: {
        CQrvDwgInfoArray dwgs;
        ProjDBaseGet()->DwgListGet(m_project->GetProjDBID(), dwgs);
        for (INT_PTR i = 0; i < dwgs.GetSize(); ++i) {
            // Asked before each drawing so that a long list can be abandoned between two drawings.
            if (!m_log.CanContinue())
                break;
            m_project->SyncDwg(dwgs[i], &m_log);
        }
        // Reached after an early stop too, since the break above leaves just the loop; the records
        // belong to this step.
        DwgInfoArrayFree(dwgs);
        break;
    }
    case 3:
        CheckDwgFiles();
        break;
    default:
        break;
    }
}

void CQrvDlgProjVal::CheckDwgFiles()
{
    CQrvDwgInfoArray dwgs;
    ProjDBaseGet()->DwgListGet(m_project->GetProjDBID(), dwgs);
    for (INT_PTR i = 0; i < dwgs.GetSize(); ++i) {
        if (!m_log.CanContinue())
            break;
        // The reference points into the record, so it must not be used after DwgInfoArrayFree.
        const CString& path = dwgs[i]->Pathname;
        // Any failure to read the attributes, such as an unreachable drive, counts as not found.
        // The error then enables "Review".
        if (::GetFileAttributes(path) == INVALID_FILE_ATTRIBUTES)
            m_log.AddErrorF("  File \"%s\" not found", path.GetString());
        else
            m_log.AddInfoF("  File \"%s\" exists", path.GetString());
    }
    DwgInfoArrayFree(dwgs);
}

// Handles the waiting messages and tells whether the run may go on. A click on Cancel is
// dispatched in here and shows up as a changed m_runState.
BOOL CQrvDlgProjVal::PumpMessages()
{
    MSG msg;
    // The message is left in the queue because AfxPumpMessage fetches it itself; removing it here
    // would lose it.
    while (::PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
        if (!AfxPumpMessage()) {
            // The quit belongs to the loop outside: it gets it again, and the run stops.
            ::PostQuitMessage(0);
            m_runState = Finished;
            break;
        }
    }
    if (m_runState == Running) {
        if (CWinApp* app = AfxGetApp()) {
            // OnIdle is called with a rising count until it reports that no idle work is left.
            for (LONG count = 0; app->OnIdle(count); ++count) {
            }
        }
    }
    return m_runState == Running;
}
