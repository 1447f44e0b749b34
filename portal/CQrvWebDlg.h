// CQrvWebDlg.h: the portal progress dialog (template 527): it queues one request, shows the
// request's address and status while the worker thread works, and ends with IDOK when the
// request completed; the caller then takes the result (a whole reply document or one node).
//
// Requests report to it from the worker thread: the address and status texts, the status code
// and the result are kept under the dialog's own lock, and each report posts the dialog its
// command (33117 show status, 33115 complete, 33116 error), handled on the user-interface
// thread. Until it is queued the dialog owns its request; from then on it keeps only the
// request's ticket, and Cancel (or the dialog's end) cancels the request by that ticket, which
// also clears the request's owner under the queue lock, so nothing reports to a closed dialog.
// A result that arrives after that is freed by the request.
//
// The default-constructed form has no template and no request: requests can report to it
// without a window (tests of the requests use it that way).
#pragma once

#include <mutex>

#include "foundation/CRDlgAnchors.h"
#include "platform/mfc/CDialog.h"
#include "platform/mfc/CString.h"
#include "platform/win32/types.h"

class CQrvMem;
class CQrvMemRoot;
class CQrvWebItem;
class CQrvWebQue;

#define ID_WEBDLG_COMPLETE 33115
#define ID_WEBDLG_ERROR 33116
#define ID_WEBDLG_STATUS 33117

// The progress dialog's template and controls.
constexpr UINT IDD_QRV_WEBDLG = 527;
constexpr int IDC_WEBDLG_STATUS = 5070;
constexpr int IDC_WEBDLG_ADDRESS = 5071;

class CQrvWebDlg : public CDialog {
public:
    enum { STATUS_WAITING = 0, STATUS_PROGRESS = 1, STATUS_COMPLETE = 2, STATUS_ERROR = 3 };

    CQrvWebDlg();
    // The dialog of a template (527) for a new request (owned until queued) and a parent
    // window or none.
    CQrvWebDlg(UINT templateId, CQrvWebItem* request, CWnd* parent);
    // Cancels a request still pending, deletes one never queued, and frees a result document
    // or node that nobody took.
    ~CQrvWebDlg() override;

    // Stores the address (already masked by the request) and posts ID_WEBDLG_STATUS.
    void SetAddress(const char* text);
    // Stores code and text and posts ID_WEBDLG_STATUS; code 2 or 3 also forgets the request
    // and posts ID_WEBDLG_COMPLETE or ID_WEBDLG_ERROR.
    virtual void SetStatus(int code, const char* text);

    // The result: a reply document, or a node whose document the taker then owns. Setting one
    // frees a result set before.
    void SetResultDoc(CQrvMemRoot* doc);
    void SetResultNode(CQrvMem* node);
    // Hands the result over (the caller frees it: a document with delete, a node's document
    // with CQrvMem::DeleteDocument); null when there is none.
    CQrvMemRoot* TakeResultDoc();
    CQrvMem* TakeResultNode();

    int GetStatusCode();
    CString GetStatusText();
    CString GetAddress();
    // The ticket of the request the dialog waits for; 0 once it completed, failed or was
    // cancelled.
    long long GetRequest();
    void SetRequest(long long ticket);

    // Hands the request to the queue: "Waiting in queue", or status 3 "ERROR: WebQue
    // unavailable" without a queue; nothing without a request.
    void QueueItem();
    // Makes a new request the dialog's (owned until queued); a request not queued yet is
    // deleted.
    void SetItem(CQrvWebItem* request);

    BOOL OnInitDialog() override;
    // Cancel, Close and Escape: cancels the pending request by its ticket, ends with IDCANCEL.
    void OnCancel() override;

    // The position preference key.
    CString m_posKey = "DlgWebPos";

protected:
    // The queue requests go to (WebQueGet); null when there is none.
    virtual CQrvWebQue* GetQueue();
    // 33117: the texts into the controls; 33115: ends with IDOK; 33116: Cancel reads "Close".
    virtual void OnStatus();
    virtual void OnComplete();
    virtual void OnError();
    void ShowClose();
    // Tells the dialog manager whether the dialog's request is still pending (an unattended
    // modal loop waits for a working dialog).
    void ShowWorking();

    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnMove(int x, int y);
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

    BOOL m_tracking = FALSE;   // placement saved on every move and size once initialised
    BOOL m_anchored = FALSE;   // the anchors know the dialog
    CRDlgAnchors m_anchors{TRUE};

private:
    void Post(UINT command);
    // Cancels the pending request (if any) by its ticket.
    void CancelPending();

    std::mutex m_lock;         // the fields below: the worker reports into them
    int m_statusCode = STATUS_WAITING;
    CString m_address;
    CString m_statusText;
    CQrvMemRoot* m_resultDoc = nullptr;
    CQrvMem* m_resultNode = nullptr;
    long long m_request = 0;
    // The ticket last queued, kept after the request reports its end: the worker may report
    // again before it lets go of the request, so the dialog detaches from it when it goes.
    long long m_queued = 0;
    HWND m_postTo = nullptr;   // the window reports are posted to while it lives

    CQrvWebItem* m_item = nullptr; // the request until it is queued (owned)
    CQrvWebQue* m_que = nullptr;   // where the ticket belongs
    // The texts as last shown (exchanged with the controls on the user-interface thread).
    CString m_shownAddress, m_shownStatus;
};
