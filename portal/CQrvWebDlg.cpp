// CQrvWebDlg.cpp: the progress dialog's report side: texts, status and result under a lock.
#include "portal/CQrvWebDlg.h"

#include "platform/win32/message.h"
#include "portal/CQrvMem.h"

CQrvWebDlg::~CQrvWebDlg()
{
    delete m_resultDoc;
    if (m_resultNode)
        m_resultNode->DeleteDocument();
}

void CQrvWebDlg::Post(UINT command)
{
    if (m_hWnd)
        ::PostMessage(m_hWnd, WM_COMMAND, command, 0);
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
