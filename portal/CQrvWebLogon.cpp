// CQrvWebLogon.cpp: log-ons ahead of requests (once per site every 45 minutes), the log-on
// cache, and the credentials of each kind of site appended to a URL.
#include "portal/CQrvWebLogon.h"

#include "datastore/CQrvDBaseProj.h"
#include "datastore/PrefKeys.h"
#include "foundation/SysText.h"
#include "portal/CQrvWebQue.h"

// Puts a log-on in the queue ahead of a request when the site's last one is too old, and writes
// the credentials into URLs. The worker serves from the head, so a log-on added first runs before
// its request. The cache entries are shared and are read and changed under the queue's lock, which
// is entered again when AddWithLogon calls in here.
CQrvWebLogon* CQrvWebQue::FindLogon(int baseKind, const char* sysCode)
{
    CQrvWebQueLock lock(m_lock);
    for (INT_PTR i = 0; i < m_logons.GetSize(); ++i) {
        if (m_logons[i]->baseKind == baseKind && m_logons[i]->sysCode == (sysCode ? sysCode : ""))
            return m_logons[i];
    }
    return nullptr;
}

void CQrvWebQue::AddWithLogon(CQrvWebItem* item)
{
    CQrvWebQueLock lock(m_lock);
    if (item->m_baseKind != CQrvWebItem::BASE_USERMASTER) {
        CQrvWebLogon* entry = FindLogon(item->m_baseKind, item->m_sysCode);
        // Integer division drops the seconds: 2699 seconds give 44 and reuse the log-on, 2700 give
        // 45 and queue a new one.
        const long long now = m_clock();
        // Whole minutes since the last log-on: 45 or more needs another.
        if (!entry || (now - entry->time) / 60 > 44) {
            auto* logon = new CQrvWebItemLogin(item->m_baseKind, item->m_sysCode);
            logon->m_que = this;
            logon->m_ticket = ++m_nextTicket;
            m_queue.Add(logon);
            if (!entry) {
                entry = new CQrvWebLogon(item->m_baseKind, item->m_sysCode, now);
                m_logons.Add(entry);
            }
            entry->time = now;
        }
    }
    m_queue.Add(item);
}

void CQrvWebQue::AppendCredentials(int baseKind, CString& url)
{
    // An address such as "logon.do" gets '?', one that already has a query gets '&'.
    const char separator = url.IsEmpty() || url.Find('?') < 0 ? '?' : '&';
    CString user, password;
    if (baseKind == CQrvWebItem::BASE_USERMASTER || baseKind == CQrvWebItem::BASE_APP) {
        CQrvDBaseProj* db = ProjDBaseGet();
        UrlEncode(db->UserIDGet(), user);
        UrlEncode(db->UserPswdGet(), password);
        url.AppendFormat("%cvalue(username)=%s&value(password)=%s", separator, user.GetString(), password.GetString());
    } else if (baseKind == CQrvWebItem::BASE_PORTAL) {
        UrlEncode(PortalUserGet(), user);
        UrlEncode(PortalPswdGet(), password);
        url.AppendFormat("%cusername=%s&password=%s", separator, user.GetString(), password.GetString());
    }
}
