// CCmdTarget.cpp: message map search and command routing.
#include "platform/mfc/CCmdTarget.h"

#include "platform/win32/message.h"

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap()
{
    static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, nullptr, nullptr}};
    static const AFX_MSGMAP map = {nullptr, &entries[0]};
    return &map;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

const AFX_MSGMAP_ENTRY* CCmdTarget::FindMessageEntry(const AFX_MSGMAP* map, UINT message, UINT code, UINT id)
{
    for (; map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
        for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e && e->pfn; ++e) {
            const UINT m = e->pRegistered ? *e->pRegistered : e->nMessage;
            if (m != message || (e->pRegistered && m == 0))
                continue;
            if (e->nCode == code && id >= e->nID && id <= e->nLastID)
                return e;
        }
    }
    return nullptr;
}

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, void* pExtra, void*)
{
    AFX_MSGCALL call;
    if (nCode == CN_UPDATE_COMMAND_UI) {
        call.message = WM_COMMAND;
        call.pExtra = pExtra; // the CCmdUI
    } else if (pExtra) {
        call = *static_cast<const AFX_MSGCALL*>(pExtra);
    } else {
        call.message = WM_COMMAND;
    }
    call.nID = nID;
    call.nCode = nCode;
    const UINT message = call.message == WM_NOTIFY ? WM_NOTIFY : WM_COMMAND;
    // Entries are searched in order; one whose handler declines (the _EX forms) lets the
    // search go on past it.
    for (const AFX_MSGMAP* map = GetMessageMap(); map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
        for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e && e->pfn; ++e) {
            if (e->nMessage != message || e->nCode != static_cast<UINT>(nCode) || nID < e->nID || nID > e->nLastID)
                continue;
            if (e->pfn(this, call))
                return TRUE;
        }
    }
    return FALSE;
}

BOOL CCmdTarget::DispatchThreadMessageEx(MSG* msg)
{
    if (!msg || msg->hwnd)
        return FALSE;
    const AFX_MSGMAP_ENTRY* e = FindMessageEntry(GetMessageMap(), msg->message, 0, 0);
    if (!e)
        return FALSE;
    LRESULT r = 0;
    AFX_MSGCALL call;
    call.message = msg->message;
    call.wParam = msg->wParam;
    call.lParam = msg->lParam;
    call.pResult = &r;
    return e->pfn(this, call);
}
