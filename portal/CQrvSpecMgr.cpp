// CQrvSpecMgr.cpp: the project record check, the two dataset uploads, the form POST to the
// portal and the preview address; CQrvInetSession.
#include "portal/CQrvSpecMgr.h"

#include <cstring>

#include "datastore/CQrvDBaseProj.h"
#include "datastore/CQrvProjInfo.h"
#include "datastore/CQrvSheet.h"
#include "datastore/CQrvSheetPage.h"
#include "foundation/CRCodec.h"
#include "foundation/CRTraceLog.h"
#include "foundation/SysText.h"
#include "foundation/SysWeb.h"
#include "platform/inet/AfxParseURL.h"
#include "platform/win32/ui.h"
#include "portal/CQrvInetSession.h"
#include "portal/CQrvPortalSeams.h"
#include "portal/CQrvSpecData.h"
#include "portal/CQrvWebItem.h"
#include "portal/CQrvWebQue.h"

// Sends a project's datasets to the portal and builds the address of its preview page. ProjectAdd
// and WksUpload each encode their dataset into a codec and pass it to Upload, which adds the
// credentials, posts the form over a session opened for that one call and judges the reply.
// WksUpload changes the project's dirty flags and page version only after Upload returns success.
// Upload and UrlPreviewGet take the base address from the web queue, so the user's active systems
// must have been discovered first.
CQrvInetSession::CQrvInetSession() : CInternetSession("QrvLumoOnline/1.0", 1, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0)
{
    // Without this call MFC does not route status notifications to OnStatusCallback, and nothing
    // would be traced.
    EnableStatusCallback(TRUE);
}

void CQrvInetSession::OnStatusCallback(DWORD_PTR, DWORD status, LPVOID, DWORD)
{
    CRTraceLog::Get()->Printf("CQrvInetSession status %lu\n", static_cast<unsigned long>(status));
}

namespace {

// Null encodes as an empty string, so a missing value still gives a complete field. Field texts go
// through here because a raw ampersand inside a password, for example, would end its field early.
CString Encoded(const char* text)
{
    CString out;
    UrlEncode(text ? text : "", out);
    return out;
}

} // namespace

BOOL CQrvSpecMgr::ProjInfoCheck()
{
    while (!m_project->IsProjInfoComplete()) {
        CQrvProjInfo copy;
        // The dialog edits a copy, blank when the project has no record, so cancelling leaves the
        // project as it was. After OK the stored copy is tested again, and a record that still has
        // gaps brings the message back.
        if (CQrvProjInfo* info = m_project->GetProjInfo())
            copy = *info;
        AfxMessageBox("You must complete the project information before spec generation");
        if (QrvRunDlgProject(copy) != IDOK)
            return FALSE;
        m_project->SetProjInfo(copy);
    }
    return TRUE;
}

BOOL CQrvSpecMgr::ProjectAdd()
{
    vt::win32::WaitCursor wait;
    CRTraceLog::Get()->Printf("CQrvSpecMgr::ProjectAdd()\n");
    CRCodec codec;
    CQrvSpecDataProj data(m_project);
    return data.Encode(codec) && Upload(codec);
}

BOOL CQrvSpecMgr::WksUpload()
{
    vt::win32::WaitCursor wait;
    CRTraceLog::Get()->Printf("CQrvSpecMgr::WksUpload()\n");
    CStringArray ids;
    m_project->GetDirtySheets(ids);
    if (ids.GetSize() == 0) {
        CRTraceLog::Get()->Printf("CQrvSpecMgr::WksUpload() - no dirty sheets to upload\n");
        return TRUE;
    }
    CRCodec codec;
    CQrvSpecDataWks data(m_project, &ids);
    // Both steps must succeed before any flag is cleared. The ids gathered above decide which
    // sheets are cleared, and the page version rises once per upload, however many sheets it held.
    if (!data.Encode(codec) || !Upload(codec))
        return FALSE;
    for (INT_PTR i = 0; i < ids.GetSize(); ++i)
        m_project->ClearSheetDirty(ids[i]);
    m_project->PageVersionAdd();
    return TRUE;
}

BOOL CQrvSpecMgr::Upload(CRCodec& codec)
{
    CQrvWebQue* que = WebQueGet();
    const CString system = m_project->GetActvSys();
    CString base;
    // On failure GetBaseUrl writes its reason into base in place of an address, which is why the
    // trace prints base.
    if (!que || !que->GetBaseUrl(CQrvWebItem::BASE_APP, system, base)) {
        CRTraceLog::Get()->Printf("CQrvSpecMgr::Upload() no address: %s\n", base.GetString());
        return FALSE;
    }
    const CString endpoint = base + "lumo.do";
    DWORD service = 0;
    CString host, path;
    INTERNET_PORT port = 0;
    if (!AfxParseURL(endpoint, service, host, path, port) ||
        (service != AFX_INET_SERVICE_HTTP && service != AFX_INET_SERVICE_HTTPS)) {
        CRTraceLog::Get()->Printf("CQrvSpecMgr::Upload() to %s FAILED: not an http address\n",
                                  QrvMaskSecrets(endpoint).GetString());
        return FALSE;
    }

    CString prefix;
    prefix.Format("password=%s&activeSystem=%s&compression=gzip&xml=",
                  Encoded(ProjDBaseGet()->UserPswdGet()).GetString(), Encoded(system).GetString());
    codec.AppendText(prefix); // goes in front of the dataset
    int length = 0;
    // The buffer belongs to this method from here on and is released with delete[] after the send.
    // Its length is passed along explicitly instead of being measured as a C string.
    char* body = codec.GetData(&length);

    BOOL sent = FALSE;
    DWORD status = 0;
    CString reply;
    CQrvInetSession session;
    // Connecting, opening and sending share this one object, so the single failure trace below can
    // print its code whichever step failed.
    CInternetException error;
    CHttpConnection* connection = session.GetHttpConnection(host, port, nullptr, nullptr, &error);
    CHttpFile* request = nullptr;
    if (connection) {
        DWORD flags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_EXISTING_CONNECT | INTERNET_FLAG_NO_CACHE_WRITE;
        if (service == AFX_INET_SERVICE_HTTPS)
            flags |= INTERNET_FLAG_SECURE;
        request = connection->OpenRequest("POST", path, nullptr, 1, nullptr, nullptr, flags, &error);
    }
    if (request) {
        const char kHeader[] = "Content-Type: application/x-www-form-urlencoded\r\n";
        sent = request->SendRequest(kHeader, static_cast<DWORD>(std::strlen(kHeader)), body,
                                    static_cast<DWORD>(length), &error);
        if (sent) {
            request->QueryInfoStatusCode(status);
            ReadStreamToString(request, reply);
        }
        request->Close();
    }
    if (!sent)
        CRTraceLog::Get()->Printf("CQrvSpecMgr::Upload() to %s FAILED 0x%04x\n", QrvMaskSecrets(endpoint).GetString(),
                                  static_cast<unsigned>(error.m_dwError));
    delete[] body;

    BOOL ok = sent;
    // A completed send is not enough: 200 to 299 pass, while a 302 or a 500 fails. The reply is
    // still searched afterwards, so a failure the portal describes is shown even with a bad
    // status.
    if (sent && (status < 200 || status > 299)) {
        CRTraceLog::Get()->Printf("CQrvSpecMgr::Upload() to %s FAILED: HTTP status %lu\n",
                                  QrvMaskSecrets(endpoint).GetString(), static_cast<unsigned long>(status));
        ok = FALSE;
    }
    const int failure = sent ? reply.Find("<queryFailure") : -1;
    if (failure >= 0) {
        // The user sees just the failure tag. With the tag starting at 3 and its closing bracket
        // at 16, Mid takes 16 - 3 + 1 = 14 characters, both brackets included. If the reply breaks
        // off before the bracket, the rest of it is shown.
        const int end = reply.Find('>', failure);
        const CString tag = end >= 0 ? reply.Mid(failure, end - failure + 1) : reply.Mid(failure);
        CRTraceLog::Get()->Printf("CQrvSpecMgr::Upload() FAILED: %s\n", tag.GetString());
        AfxMessageBox(tag);
        ok = FALSE;
    }
    // Released from the inside out: the request depends on the connection, and the connection on
    // the session.
    delete request;
    delete connection;
    session.Close();
    return ok;
}

void CQrvSpecMgr::UrlPreviewGet(const char* sheetId, CString& url)
{
    // Emptied first, so the early returns below leave an empty address and not the caller's old
    // text.
    url.Empty();
    CQrvSheet* sheet = m_project->GetSheet(sheetId);
    if (!sheet || sheet->PageCount() == 0)
        return;
    CString base;
    const CString system = m_project->GetActvSys();
    if (!WebQueGet()->GetBaseUrl(CQrvWebItem::BASE_APP, system, base))
        return;
    CQrvProjInfo* info = m_project->GetProjInfo();
    CQrvDBaseProj* db = ProjDBaseGet();
    // The temporaries from Encoded live until the end of this statement, which keeps their
    // GetString pointers valid while Format reads them. The page number comes from the sheet's
    // first page, hence the PageCount test above.
    url.Format("%slogon.do?value(username)=%s&value(password)=%s&value(activeSystem)=%s&value(projectName)=%s"
               "&value(snID)=%s&value(pageSequence)=%d&value(tab)=preview-spec",
               base.GetString(), Encoded(db->UserIDGet()).GetString(), Encoded(db->UserPswdGet()).GetString(),
               Encoded(system).GetString(), Encoded(info ? info->ProjName.GetString() : "").GetString(),
               Encoded(sheetId).GetString(), sheet->PageAt(0)->Page);
    CRTraceLog::Get()->Printf("CQrvSpecMgr::UrlPreviewGet:%s\n", QrvMaskSecrets(url).GetString());
}
