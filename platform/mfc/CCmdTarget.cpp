// CCmdTarget.cpp: message map search and command routing.
#include "platform/mfc/CCmdTarget.h"

#include <vector>

#include "platform/mfc/AfxModuleState.h"
#include "platform/mfc/DispatchMap.h"
#include "platform/win32/message.h"

// Finds and calls handlers by walking message maps from the most derived class to its bases, and
// gives a target an IDispatch once automation is enabled. Message, dispatch and interface maps
// share one form: an entry array closed by a null entry, and a function that yields the base's
// map, absent in CCmdTarget's own. The dispatch part has no count of its own: its references go to
// the owner's m_dwRef, and the owner's destructor deletes it.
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
            // A registered message's id is known only at run time, so it is read through the
            // pointer at each search. While it is still 0 the entry matches nothing, not even
            // message 0.
            const UINT m = e->pRegistered ? *e->pRegistered : e->nMessage;
            if (m != message || (e->pRegistered && m == 0))
                continue;
            if (e->nCode == code && id >= e->nID && id <= e->nLastID)
                return e;
        }
    }
    return nullptr;
}

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo)
{
    AFX_MSGCALL call;
    // Updates must be told apart first: their pExtra is a CCmdUI, and reading it as an AFX_MSGCALL
    // below would be wrong.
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
            // The cast makes negative codes comparable: CN_UPDATE_COMMAND_UI (-1) is stored in the
            // entry as 0xFFFFFFFF and becomes the same value here.
            if (e->nMessage != message || e->nCode != static_cast<UINT>(nCode) || nID < e->nID || nID > e->nLastID)
                continue;
            if (pHandlerInfo) {
                auto* info = static_cast<AFX_CMDHANDLERINFO*>(pHandlerInfo);
                info->pTarget = this;
                info->pEntry = e;
                return TRUE;
            }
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
    // Thread-message entries carry 0 as code and as both ids, so zeros match them. Only the first
    // match is tried: if it declines, the search does not go on as it does in OnCmdMsg.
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

// ---- automation ----

struct CCmdTarget::XDispatch final : IDispatch {
    explicit XDispatch(CCmdTarget* o) : owner(o) {}
    CCmdTarget* owner;

    // Every call runs under the module state the object was made in, so that what it does
    // (its destructor's AfxOleUnlockApp included) counts for its own module.
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override
    {
        AFX_MANAGE_STATE(owner->m_pModuleState);
        return owner->InternalQueryInterface(&iid, out);
    }
    STDMETHODIMP_(ULONG) AddRef() override
    {
        AFX_MANAGE_STATE(owner->m_pModuleState);
        return owner->InternalAddRef();
    }
    STDMETHODIMP_(ULONG) Release() override
    {
        // The guard keeps its own pointer to the state, so it can still switch back after the
        // release has destroyed the owner and this part.
        AFX_MANAGE_STATE(owner->m_pModuleState);
        return owner->InternalRelease();
    }
    STDMETHODIMP GetTypeInfoCount(UINT* count) override
    {
        if (!count)
            return E_POINTER;
        *count = 0;
        // A count of 0 tells callers that there is no type information, in line with GetTypeInfo's
        // E_NOTIMPL.
        return S_OK;
    }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo** out) override
    {
        if (out)
            *out = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override
    {
        AFX_MANAGE_STATE(owner->m_pModuleState);
        // The table is a temporary that lives until the end of this statement, long enough for the
        // lookup.
        return vt::mfc::DispatchTableOf(owner->GetDispatchMap()).table().GetIDsOfNames(names, count, ids);
    }
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* excep,
                        UINT* argErr) override
    {
        AFX_MANAGE_STATE(owner->m_pModuleState);
        CCmdTarget* target = owner;
        target->InternalAddRef(); // the member may drop the caller's last reference
        HRESULT hr = vt::mfc::DispatchTableOf(target->GetDispatchMap())
                         .table()
                         .Invoke(static_cast<void*>(target), id, flags, params, result, excep, argErr);
        // May destroy the target and this part with it, so only the local hr is used afterwards.
        target->InternalRelease();
        return hr;
    }
};

CCmdTarget::CCmdTarget() : m_pModuleState(AfxGetModuleState()) {}

// A copy takes over neither the references nor the dispatch part: it starts with a count of 1,
// without automation, and belongs to the module current now, not to the source's.
CCmdTarget::CCmdTarget(const CCmdTarget&) : CObject(), m_pModuleState(AfxGetModuleState()) {}

CCmdTarget::~CCmdTarget()
{
    // Undoes the count taken in EnableAutomation, on the same stored state whichever module is
    // current.
    if (m_xDispatch) {
        --m_pModuleState->m_nObjectCount;
        delete m_xDispatch;
    }
}

void CCmdTarget::EnableAutomation()
{
    // A second call must not add another part or count the object twice.
    if (m_xDispatch)
        return;
    m_xDispatch = new XDispatch(this);
    ++m_pModuleState->m_nObjectCount;
}

LPDISPATCH CCmdTarget::GetIDispatch(BOOL addRef)
{
    if (!m_xDispatch)
        return nullptr;
    if (addRef)
        InternalAddRef();
    return m_xDispatch;
}

CCmdTarget* CCmdTarget::FromIDispatch(LPDISPATCH dispatch)
{
    // An IDispatch implemented by some other class fails the cast and gives null, as a null
    // pointer does.
    auto* part = dynamic_cast<XDispatch*>(dispatch);
    return part ? part->owner : nullptr;
}

DWORD CCmdTarget::InternalAddRef()
{
    return static_cast<DWORD>(__atomic_add_fetch(&m_dwRef, 1, __ATOMIC_ACQ_REL));
}

DWORD CCmdTarget::InternalRelease()
{
    // The new count is kept in a local because OnFinalRelease may delete the object before the
    // return reads it.
    long n = __atomic_sub_fetch(&m_dwRef, 1, __ATOMIC_ACQ_REL);
    if (n == 0) {
        AFX_MANAGE_STATE(m_pModuleState); // the state object outlives this one
        OnFinalRelease();
    }
    return static_cast<DWORD>(n);
}

void CCmdTarget::OnFinalRelease()
{
    delete this;
}

HRESULT CCmdTarget::InternalQueryInterface(const IID* iid, LPVOID* out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    if (!iid || !m_xDispatch)
        return E_NOINTERFACE;
    // The interface map only adds ids that are accepted; each accepted id gets the same IDispatch
    // pointer.
    bool found = *iid == IID_IUnknown || *iid == IID_IDispatch;
    for (const AFX_INTERFACEMAP* map = GetInterfaceMap(); map && !found;
         map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr)
        for (const AFX_INTERFACEMAP_ENTRY* e = map->pEntry; e && e->piid && !found; ++e)
            found = *e->piid == *iid;
    if (!found)
        return E_NOINTERFACE;
    InternalAddRef();
    *out = static_cast<IDispatch*>(m_xDispatch);
    return S_OK;
}

const AFX_DISPMAP* CCmdTarget::GetThisDispatchMap()
{
    static const vt::com::DispatchMember entries[] = {{nullptr, 0, 0, VT_EMPTY, VTS_NONE, nullptr, nullptr}};
    static const AFX_DISPMAP map = {nullptr, &entries[0]};
    return &map;
}

const AFX_DISPMAP* CCmdTarget::GetDispatchMap() const { return GetThisDispatchMap(); }

const AFX_INTERFACEMAP* CCmdTarget::GetThisInterfaceMap()
{
    static const AFX_INTERFACEMAP_ENTRY entries[] = {{nullptr}};
    static const AFX_INTERFACEMAP map = {nullptr, &entries[0]};
    return &map;
}

const AFX_INTERFACEMAP* CCmdTarget::GetInterfaceMap() const { return GetThisInterfaceMap(); }

namespace vt::mfc {

MapTable DispatchTableOf(const AFX_DISPMAP* map)
{
    // Made at each call: a map's entries point into its module, which may be unloaded and
    // another loaded at the same address, so nothing is cached by address.
    MapTable t;
    // Ids are made from the class level and the entry's place: the first entry of the most derived
    // map gets 1, the second entry of its base's map (1 << 16) | 2 = 65538. Places start at 1, so
    // no member gets 0, which is DISPID_VALUE. Reordering a map's entries changes their ids.
    DISPID level = 0;
    for (const AFX_DISPMAP* m = map; m; m = m->pfnGetBaseMap ? m->pfnGetBaseMap() : nullptr, ++level) {
        DISPID position = 0;
        for (const vt::com::DispatchMember* e = m->lpEntries; e && e->name; ++e) {
            vt::com::DispatchMember member = *e;
            member.dispid = (level << 16) | ++position;
            t.members.push_back(member);
        }
    }
    return t;
}

} // namespace vt::mfc
