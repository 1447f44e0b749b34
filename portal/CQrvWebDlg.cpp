// CQrvWebDlg.cpp: the progress dialog: the report side (texts, status and result under a
// lock, posted commands), queueing and cancelling its request by ticket, and the window
// (anchors, saved placement, the Cancel button that turns into Close after an error).
#include "portal/CQrvWebDlg.h"

#include "datastore/PrefKeys.h"
#include "platform/mfc/CDataExchange.h"
#include "platform/win32/dialog.h"
#include "platform/win32/message.h"
#include "platform/win32/ui.h"
#include "portal/CQrvMem.h"
#include "portal/CQrvWebItem.h"
#include "portal/CQrvWebQue.h"

CQrvWebDlg::CQrvWebDlg() = default;

CQrvWebDlg::CQrvWebDlg(UINT templateId, CQrvWebItem* request, CWnd* parent)
    : CDialog(templateId, parent), m_item(request)
{
}

CQrvWebDlg::~CQrvWebDlg()
{
    CancelPending();
    // A request that already reported its end may still be in the worker's hands and report
    // once more (an error after a failed completion): it must forget this dialog first.
    long long queued;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        queued = m_queued;
        m_queued = 0;
    }
    if (queued && m_que && m_que == WebQuePeek())
        m_que->Cancel(queued);
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_postTo = nullptr;
    }
    delete m_item;
    delete m_resultDoc;
    if (m_resultNode)
        m_resultNode->DeleteDocument();
    // The temporary window objects the dialog's control lookups made go with its windows.
    if (!m_hWnd)
        CWnd::DeleteTempMap();
}

BEGIN_MESSAGE_MAP(CQrvWebDlg, CDialog)
    ON_COMMAND(ID_WEBDLG_STATUS, &CQrvWebDlg::OnStatus)
    ON_COMMAND(ID_WEBDLG_COMPLETE, &CQrvWebDlg::OnComplete)
    ON_COMMAND(ID_WEBDLG_ERROR, &CQrvWebDlg::OnError)
    ON_WM_MOVE()
    ON_WM_SIZE()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

// The report side.

void CQrvWebDlg::Post(UINT command)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_postTo)
        ::PostMessage(m_postTo, WM_COMMAND, command, 0);
}

void CQrvWebDlg::SetAddress(const char* text)
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_address = text ? text : "";
    }
    Post(ID_WEBDLG_STATUS);
}

void CQrvWebDlg::SetStatus(int code, const char* text)
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_statusCode = code;
        m_statusText = text ? text : "";
        if (code == STATUS_COMPLETE || code == STATUS_ERROR)
            m_request = 0;
    }
    Post(ID_WEBDLG_STATUS);
    if (code == STATUS_COMPLETE)
        Post(ID_WEBDLG_COMPLETE);
    else if (code == STATUS_ERROR)
        Post(ID_WEBDLG_ERROR);
}

void CQrvWebDlg::SetResultDoc(CQrvMemRoot* doc)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_resultDoc != doc)
        delete m_resultDoc;
    m_resultDoc = doc;
}

void CQrvWebDlg::SetResultNode(CQrvMem* node)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_resultNode && m_resultNode != node)
        m_resultNode->DeleteDocument();
    m_resultNode = node;
}

CQrvMemRoot* CQrvWebDlg::TakeResultDoc()
{
    std::lock_guard<std::mutex> lock(m_lock);
    CQrvMemRoot* doc = m_resultDoc;
    m_resultDoc = nullptr;
    return doc;
}

CQrvMem* CQrvWebDlg::TakeResultNode()
{
    std::lock_guard<std::mutex> lock(m_lock);
    CQrvMem* node = m_resultNode;
    m_resultNode = nullptr;
    return node;
}

int CQrvWebDlg::GetStatusCode()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_statusCode;
}

CString CQrvWebDlg::GetStatusText()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_statusText;
}

CString CQrvWebDlg::GetAddress()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_address;
}

long long CQrvWebDlg::GetRequest()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_request;
}

void CQrvWebDlg::SetRequest(long long ticket)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_request = ticket;
}

// Queueing and cancelling.

CQrvWebQue* CQrvWebDlg::GetQueue()
{
    return WebQueGet();
}

void CQrvWebDlg::SetItem(CQrvWebItem* request)
{
    if (m_item != request)
        delete m_item;
    m_item = request;
}

void CQrvWebDlg::QueueItem()
{
    if (!m_item)
        return;
    CQrvWebQue* que = GetQueue();
    if (!que) {
        SetStatus(STATUS_ERROR, "ERROR: WebQue unavailable");
        return;
    }
    CQrvWebItem* item = m_item;
    m_item = nullptr;
    item->m_dlg = this;
    SetStatus(STATUS_WAITING, "Waiting in queue");
    m_que = que;
    // The worker may report (and even complete) before Add returns: the ticket is stored
    // first only when the request is still pending, which SetStatus tells by clearing it.
    const long long ticket = que->Add(item);
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_queued = ticket;
        if (m_statusCode != STATUS_COMPLETE && m_statusCode != STATUS_ERROR)
            m_request = ticket;
    }
    ShowWorking();
}

void CQrvWebDlg::ShowWorking()
{
    // While its request is pending the dialog ends by itself (or turns Cancel into Close):
    // an unattended run waits for it as long as the request takes, which the portal client's
    // own time-outs bound.
    if (m_hWnd)
        vt::win32::SetDialogWorking(m_hWnd, GetRequest() != 0);
}

void CQrvWebDlg::CancelPending()
{
    long long ticket;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        ticket = m_request;
        m_request = 0;
    }
    // The queue may have gone (unload) while the dialog lived: only the live one is asked.
    if (ticket && m_que && m_que == WebQuePeek())
        m_que->Cancel(ticket);
}

void CQrvWebDlg::OnCancel()
{
    CancelPending();
    CDialog::OnCancel();
}

// The window.

BOOL CQrvWebDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_anchors.Add(IDC_WEBDLG_ADDRESS, ANCHOR_SIZE_X);
    m_anchors.Add(IDC_WEBDLG_STATUS, ANCHOR_SIZE_X);
    m_anchors.Add(IDCANCEL, ANCHOR_MOVE_X);
    m_anchors.Init(this);
    m_anchored = TRUE; // the restored placement moves the controls too
    PrefsGet()->RestoreWindowPlacement(m_posKey, *this);
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_postTo = m_hWnd;
    }
    m_tracking = TRUE;
    ShowWindow(SW_SHOW);
    QueueItem();
    return TRUE;
}

void CQrvWebDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_WEBDLG_ADDRESS, m_shownAddress);
    DDX_Text(pDX, IDC_WEBDLG_STATUS, m_shownStatus);
}

void CQrvWebDlg::OnStatus()
{
    ShowWorking();
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_shownAddress = m_address;
        m_shownStatus = m_statusText;
    }
    if (m_hWnd)
        UpdateData(FALSE);
}

void CQrvWebDlg::OnComplete()
{
    EndDialog(IDOK);
}

void CQrvWebDlg::ShowClose()
{
    if (CWnd* button = GetDlgItem(IDCANCEL))
        button->SetWindowText("Close");
}

void CQrvWebDlg::OnError()
{
    ShowClose();
}

void CQrvWebDlg::OnMove(int x, int y)
{
    CDialog::OnMove(x, y);
    if (m_tracking)
        PrefsGet()->SaveWindowPlacement(m_posKey, *this);
}

void CQrvWebDlg::OnSize(UINT type, int cx, int cy)
{
    CDialog::OnSize(type, cx, cy);
    if (m_anchored && m_anchors.OnSize())
        m_anchors.Invalidate();
    if (m_tracking)
        PrefsGet()->SaveWindowPlacement(m_posKey, *this);
}

void CQrvWebDlg::OnDestroy()
{
    // Nothing is posted to a window that is going; a pending request is cancelled.
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_postTo = nullptr;
    }
    m_tracking = FALSE;
    CancelPending();
    CDialog::OnDestroy();
}
