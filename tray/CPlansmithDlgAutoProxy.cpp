// CPlansmithDlgAutoProxy.cpp: the automation object, its class factory (one program instance
// per created object), its dispatch members and its entry in the running-object table.
#include "tray/CPlansmithDlgAutoProxy.h"

#include <string>

#include "platform/com/rot.h"
#include "platform/mfc/afxdisp.h"
#include "platform/win32/guid.h"
#include "platform/win32/ui.h"
#include "tray/CMainFrame.h"
#include "tray/CPlansmithApp.h"
#include "tray/CQRVDialog.h"

// {E1E24A84-E1D0-46F1-9907-784895B3B431}
static const IID IID_IPlansmithAutomation = {
    0xE1E24A84, 0xE1D0, 0x46F1, {0x99, 0x07, 0x78, 0x48, 0x95, 0xB3, 0xB4, 0x31}};

// Clients reach the methods by the names in the dispatch map below. Entries without an explicit id
// get one from their position in the map, so a new method belongs at the end if existing ids are
// to stay the same.
IMPLEMENT_DYNCREATE(CPlansmithDlgAutoProxy, CCmdTarget)
IMPLEMENT_OLECREATE2(CPlansmithDlgAutoProxy, "Plansmith.Application", 0xA91DF3FC, 0xB7D9, 0x42AC, 0x99, 0x57, 0x9F,
                     0x5A, 0xA1, 0x1F, 0x76, 0x95)

BEGIN_DISPATCH_MAP(CPlansmithDlgAutoProxy, CCmdTarget)
    DISP_FUNCTION(CPlansmithDlgAutoProxy, "myAddRef", myAddRef, VT_I2, VTS_NONE)
    DISP_FUNCTION(CPlansmithDlgAutoProxy, "myRelease", myRelease, VT_EMPTY, VTS_NONE)
    DISP_FUNCTION(CPlansmithDlgAutoProxy, "kill", kill, VT_EMPTY, VTS_NONE)
    DISP_FUNCTION(CPlansmithDlgAutoProxy, "showWindow", showWindow, VT_EMPTY, VTS_I2)
    DISP_FUNCTION(CPlansmithDlgAutoProxy, "topMost", topMost, VT_EMPTY, VTS_I2)
    DISP_FUNCTION(CPlansmithDlgAutoProxy, "FetchInArray", FetchInArray, VT_I4, VTS_PI2)
END_DISPATCH_MAP()

BEGIN_INTERFACE_MAP(CPlansmithDlgAutoProxy, CCmdTarget)
    INTERFACE_PART(CPlansmithDlgAutoProxy, IID_IPlansmithAutomation, Dispatch)
END_INTERFACE_MAP()

CPlansmithDlgAutoProxy::CPlansmithDlgAutoProxy()
{
    // Automation is enabled before RegisterRunning, because registering makes the object reachable
    // by other programs.
    EnableAutomation();
    RegisterRunning();
    // Counts this object as a reason to keep the program alive; the destructor gives the count
    // back with AfxOleUnlockApp.
    AfxOleLockApp();
    CPlansmithApp* app = ThePlansmithApp();
    // The frame may not exist yet, and then m_pOwner stays null and kill, showWindow and topMost
    // do nothing. Otherwise the newest proxy replaces an earlier one in the frame's pointer.
    m_pOwner = app ? app->m_pFrame : nullptr;
    if (m_pOwner)
        m_pOwner->m_pAutoProxy = this;
    m_useCount = 0;
}

CPlansmithDlgAutoProxy::~CPlansmithDlgAutoProxy()
{
    if (m_cookie) {
        RevokeActiveObject(m_cookie, nullptr);
        m_cookie = 0;
    }
    CPlansmithApp* app = ThePlansmithApp();
    // Cleared only if the frame still points here. If proxy B was made after proxy A, deleting A
    // must leave the frame's pointer to B as it is.
    if (app && app->m_pFrame && app->m_pFrame->m_pAutoProxy == this)
        app->m_pFrame->m_pAutoProxy = nullptr;
    AfxOleUnlockApp();
}

void CPlansmithDlgAutoProxy::RegisterRunning()
{
    CPlansmithApp* app = ThePlansmithApp();
    // Without a registered class there is nothing to publish, and m_cookie stays 0, which tells
    // the destructor that it has no entry to revoke.
    if (!app || !app->m_bClassRegistered)
        return;
    if (m_cookie) {
        RevokeActiveObject(m_cookie, nullptr);
        m_cookie = 0;
    }
    // An active object appears in the running-object table under an exclamation mark followed by
    // its class id, so this is the name to look for.
    std::string wanted("!");
    wanted += vt::win32::GuidToString(app->m_clsid, true);
    bool present = false;
    IRunningObjectTable* rot = nullptr;
    if (SUCCEEDED(GetRunningObjectTable(0, &rot)) && rot) {
        IEnumMoniker* e = nullptr;
        if (SUCCEEDED(rot->EnumRunning(&e)) && e) {
            IMoniker* m = nullptr;
            ULONG fetched = 0;
            // The search stops at the first match. If the table cannot be opened or listed,
            // present stays false and registration is still tried.
            while (!present && e->Next(1, &m, &fetched) == S_OK && m) {
                IBindCtx* bc = nullptr;
                if (SUCCEEDED(CreateBindCtx(0, &bc)) && bc) {
                    LPOLESTR name = nullptr;
                    if (SUCCEEDED(m->GetDisplayName(bc, nullptr, &name)) && name) {
                        std::string text;
                        // Characters outside ASCII become a question mark, which cannot occur in a
                        // class id, so such a name never matches.
                        for (const char16_t* p = name; *p; ++p)
                            text += *p < 0x80 ? static_cast<char>(*p) : '?';
                        present = text == wanted;
                        // GetDisplayName allocates the text with the COM task allocator and leaves
                        // it to the caller to free.
                        CoTaskMemFree(name);
                    }
                    bc->Release();
                }
                m->Release();
                m = nullptr;
            }
            e->Release();
        }
        rot->Release();
    }
    if (!present) {
        DWORD cookie = 0;
        // A strong registration holds a reference to the object until the entry is revoked. The
        // cookie is kept only on success, so a nonzero m_cookie means this object owns an entry.
        if (SUCCEEDED(RegisterActiveObject(GetControllingUnknown(), app->m_clsid, ACTIVEOBJECT_STRONG, &cookie)))
            m_cookie = cookie;
    }
}

// Returns the count from before the increment, so the first caller gets 0.
short CPlansmithDlgAutoProxy::myAddRef() { return m_useCount++; }

void CPlansmithDlgAutoProxy::myRelease()
{
    // Compares the count from before the decrement: going from 1 to 0 calls kill, going from 2 to
    // 1 does not.
    if (m_useCount-- == 1)
        kill();
}

void CPlansmithDlgAutoProxy::kill()
{
    CPlansmithApp* app = ThePlansmithApp();
    // A program that holds its own proxy is not ended from here. A second call also does nothing,
    // because the first one cleared m_pOwner.
    if (!m_pOwner || !app || app->m_pOwnProxy)
        return;
    CMainFrame* frame = m_pOwner;
    // Both links are cut before Shutdown, so that neither side reaches the other through them
    // while the frame closes down.
    frame->m_pAutoProxy = nullptr;
    m_pOwner = nullptr;
    frame->Shutdown();
}

void CPlansmithDlgAutoProxy::showWindow(short show)
{
    if (m_pOwner && m_pOwner->m_hWnd)
        m_pOwner->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void CPlansmithDlgAutoProxy::topMost(short on)
{
    // The panel is made later than the frame, so it can still be absent here; the request is then
    // dropped.
    if (m_pOwner && m_pOwner->m_pPanel)
        m_pOwner->m_pPanel->SetTopMost(on ? TRUE : FALSE);
}

long CPlansmithDlgAutoProxy::FetchInArray(short* values)
{
    // Ten values 0..9 are produced; the caller's storage holds one, so only the first goes there.
    if (values)
        *values = 0;
    return 10;
}

void CPlansmithApp::CreateOwnProxy()
{
    // The panel calls this each time one is set up, so an existing proxy is kept. A program
    // started by automation makes none, which leaves kill able to end it.
    if (m_bStartedByAutomation || m_pOwnProxy)
        return;
    m_pOwnProxy = new CPlansmithDlgAutoProxy;
}

void CPlansmithApp::DeleteOwnProxy()
{
    if (!m_pOwnProxy)
        return;
    CPlansmithDlgAutoProxy* proxy = m_pOwnProxy;
    // The pointer is cleared before the delete, so code that runs during destruction no longer
    // finds the proxy through the application.
    m_pOwnProxy = nullptr;
    // Deleted outright, as its creator owns it: its destructor takes back the running-object
    // entry (and with it the table's reference).
    delete proxy;
}
