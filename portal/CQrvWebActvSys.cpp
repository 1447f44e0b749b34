// CQrvWebActvSys.cpp: active system records, the discovery list and the base address of a
// request.
#include "portal/CQrvWebActvSys.h"

#include <strings.h>

#include "datastore/CQrvDBaseProj.h"
#include "datastore/PrefKeys.h"
#include "platform/win32/ui.h"
#include "foundation/SysText.h"
#include "portal/CQrvMemProj.h"
#include "portal/CQrvPortalSeams.h"
#include "portal/CQrvWebDlg.h"
#include "portal/CQrvWebQue.h"

// Keeps the list of active systems the user may work with and turns it into base addresses for
// requests. UserDiscover runs the discovery request in a progress dialog and gives the reply to
// ParseDiscovery, which makes one record per system through FromMem. GetBaseUrl later looks a
// system up by its code and returns one of the two addresses stored there, so it fails until
// discovery has filled the list. The list is shared under the queue's lock.
void CQrvWebActvSys::UriAbsolute(const char* uri, CString& out)
{
    const char* u = uri ? uri : "";
    if (strncasecmp(u, "http://", 7) == 0 || strncasecmp(u, "https://", 8) == 0) {
        out = u;
    } else {
        const CString master = UserMasterURLGet();
        CString scheme, host;
        // A user-master address without a scheme falls back to plain http.
        if (!GetUrlPart(master, 0, scheme) || scheme.IsEmpty())
            scheme = "http";
        GetUrlPart(master, 1, host);
        // A slash is inserted only when the path lacks one, so "app" and "/app" give the same
        // address. An empty uri becomes the root of the host.
        out.Format("%s://%s%s%s", scheme.GetString(), host.GetString(), u[0] == '/' ? "" : "/", u);
    }
    // Callers append page names such as "lumo.do" directly, so the closing slash has to be there.
    if (out.IsEmpty() || out[out.GetLength() - 1] != '/')
        out += '/';
}

void CQrvWebActvSys::FromMem(const CQrvMemSys* sys)
{
    UriAbsolute(sys->appURI, appURI);
    desc = sys->desc;
    expirationDate = sys->expirationDate;
    features = sys->features;
    UriAbsolute(sys->portalURI, portalURI);
    sysCode = sys->sysID;
}

BOOL CQrvWebQue::ParseDiscovery(CQrvMemRoot* doc)
{
    // The discovery element must be the first child of the document. Any other document returns
    // FALSE, which UserDiscover treats as no reply at all.
    auto* discovery = doc ? dynamic_cast<CQrvMemDiscovery*>(doc->GetChild(0)) : nullptr;
    if (!discovery)
        return FALSE;
    CQrvMemCont* systems = discovery->FindCont(QRVMEM_SYS);
    if (!systems)
        return TRUE; // a discovery reply without systems: the user has none
    CQrvWebQueLock lock(m_lock);
    for (int i = 0; i < systems->GetChildCount(); ++i) {
        if (auto* sys = dynamic_cast<CQrvMemSys*>(systems->GetChild(i))) {
            // The record keeps its own strings, since the caller deletes the document after
            // parsing. Records are appended without clearing the list; UserDiscover gets here only
            // while the list is empty.
            auto* record = new CQrvWebActvSys;
            record->FromMem(sys);
            m_actvSys.Add(record);
        }
    }
    return TRUE;
}

CQrvWebActvSys* CQrvWebQue::FindActvSys(const char* sysCode)
{
    CQrvWebQueLock lock(m_lock);
    for (INT_PTR i = 0; i < m_actvSys.GetSize(); ++i) {
        // The comparison is case-sensitive, and a null code is looked up as an empty one.
        if (m_actvSys[i]->sysCode == (sysCode ? sysCode : ""))
            return m_actvSys[i];
    }
    return nullptr;
}

int CQrvWebQue::GetActvSysCount()
{
    CQrvWebQueLock lock(m_lock);
    return static_cast<int>(m_actvSys.GetSize());
}

// When this returns FALSE, out holds a message for people and not an address, so the result must
// be tested before out is used. The user-master address needs no discovery and is answered before
// the list is consulted.
BOOL CQrvWebQue::GetBaseUrl(int baseKind, const char* sysCode, CString& out)
{
    const CString master = UserMasterURLGet();
    if (baseKind == CQrvWebItem::BASE_USERMASTER) {
        out = master;
        return TRUE;
    }
    CQrvWebQueLock lock(m_lock);
    if (m_actvSys.GetSize() == 0) {
        out = "User discovery information unavailable";
        return FALSE;
    }
    // FindActvSys takes the same lock again while it is held here, so the lock has to allow
    // re-entry by its own thread.
    CQrvWebActvSys* sys = FindActvSys(sysCode);
    if (!sys) {
        out.Format("Active System \"%s\" not available for user", sysCode ? sysCode : "");
        return FALSE;
    }
    out = baseKind == CQrvWebItem::BASE_APP ? sys->appURI : sys->portalURI;
    return TRUE;
}

BOOL CQrvWebQue::GetBaseUrl(CQrvWebItem* item, CString& out)
{
    return GetBaseUrl(item->m_baseKind, item->m_sysCode, out);
}

BOOL CQrvWebQue::UserDiscover()
{
    if (ProjDBaseGet()->UserIDGet().IsEmpty() && QrvRunDlgUser() != IDOK)
        return FALSE;
    BOOL retry = FALSE;
    while (GetActvSysCount() == 0) {
        // After a failed attempt retry forces the user dialog open even though a user ID is
        // already stored; otherwise the same request would simply be repeated.
        if (ProjDBaseGet()->UserIDGet().IsEmpty() || retry) {
            if (QrvRunDlgUser() != IDOK)
                break;
        }
        // Only a discovery reply tells whether the portal knows the user: without one (the
        // portal not reached, a reply cut short, garbage or another document) the user's
        // information is not in question, and the portal is named instead.
        BOOL replied = FALSE;
        BOOL cancelled = FALSE;
        {
            CQrvWebDlg dlg(IDD_QRV_WEBDLG, new CQrvWebItemActvSys, nullptr);
            if (dlg.DoModal() == IDOK) {
                if (CQrvMemRoot* doc = dlg.TakeResultDoc()) {
                    replied = ParseDiscovery(doc);
                    delete doc;
                }
            } else {
                // Closing the dialog after an error is not a cancel: it goes on to the message
                // about the portal. Leaving while the request was still pending ends discovery
                // without a message.
                cancelled = dlg.GetStatusCode() != CQrvWebDlg::STATUS_ERROR;
            }
        }
        if (GetActvSysCount() > 0 || cancelled)
            break;
        if (!replied) {
            CString message;
            message.Format("The portal at %s could not be reached or answered something that is not a reply.",
                           QrvMaskSecrets(UserMasterURLGet()).GetString());
            AfxMessageBox(message, MB_OK | MB_ICONEXCLAMATION);
            break;
        }
        // Reached when the portal answered but listed no usable system, so the user's own
        // information is the likely thing to change.
        if (AfxMessageBox("Do you want to modify your user information?", MB_YESNO) != IDYES)
            break;
        retry = TRUE;
    }
    return GetActvSysCount() > 0;
}
