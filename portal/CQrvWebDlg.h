// CQrvWebDlg.h: the part of the portal progress dialog that requests report to from the
// worker thread: the address and status texts, the status code and the result (a whole reply
// document or one node of it), all kept under the dialog's own lock. With a window attached
// (m_hWnd) each report also posts the dialog its command: 33117 show status, 33115 complete,
// 33116 error. The window itself (template, controls, buttons) is built on top of this.
#pragma once

#include <mutex>

#include "platform/mfc/CString.h"
#include "platform/win32/types.h"

class CQrvMem;
class CQrvMemRoot;

#define ID_WEBDLG_COMPLETE 33115
#define ID_WEBDLG_ERROR 33116
#define ID_WEBDLG_STATUS 33117

class CQrvWebDlg {
public:
    enum { STATUS_WAITING = 0, STATUS_PROGRESS = 1, STATUS_COMPLETE = 2, STATUS_ERROR = 3 };

    CQrvWebDlg() = default;
    // Frees a result document or node that nobody took.
    virtual ~CQrvWebDlg();
    CQrvWebDlg(const CQrvWebDlg&) = delete;
    CQrvWebDlg& operator=(const CQrvWebDlg&) = delete;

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
    // The ticket of the request the dialog waits for; 0 once it completed or failed.
    long long GetRequest();
    void SetRequest(long long ticket);

    HWND m_hWnd = nullptr;

private:
    void Post(UINT command);

    std::mutex m_lock;
    int m_statusCode = STATUS_WAITING;
    CString m_address;
    CString m_statusText;
    CQrvMemRoot* m_resultDoc = nullptr;
    CQrvMem* m_resultNode = nullptr;
    long long m_request = 0;
};
