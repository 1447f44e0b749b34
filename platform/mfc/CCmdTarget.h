// CCmdTarget.h: the base of the classes that take commands, and the message maps.
//
// A class lists the messages it handles in a message map:
//
//     class CMyDlg : public CDialog {
//         ...
//         afx_msg void OnAdd();
//         DECLARE_MESSAGE_MAP()
//     };
//     BEGIN_MESSAGE_MAP(CMyDlg, CDialog)
//         ON_WM_SIZE()
//         ON_BN_CLICKED(IDC_ADD, &CMyDlg::OnAdd)
//     END_MESSAGE_MAP()
//
// Handlers named in an entry are given as member pointers (`&CMyDlg::OnAdd`); the ON_WM_xxx
// entries call the handler of the standard name and signature (OnSize(UINT, int, int) ...).
// A map is searched in its order, then its base class's map, up to CCmdTarget's empty one: the
// first entry that matches handles the message. The entry macros are in afxmsg.h.
#pragma once

#include "platform/com/interfaces.h"
#include "platform/mfc/CObject.h"
#include "platform/win32/types.h"

#ifndef afx_msg
#define afx_msg
#endif

class CCmdTarget;
class CCmdUI;
struct MSG;
struct AFX_MODULE_STATE;
struct AFX_DISPMAP;
struct AFX_INTERFACEMAP;

// What a handler entry gets: the message and, for commands and notices, the id and code.
struct AFX_MSGCALL {
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    UINT nID = 0;        // control or command id (WM_COMMAND, WM_NOTIFY)
    int nCode = 0;       // notice code
    void* pExtra = nullptr;
    LRESULT* pResult = nullptr; // where a handler that answers something puts it
};

// One entry of a message map. `pfn` calls the handler; it answers FALSE when the handler
// declined the message (ON_COMMAND_EX, ON_NOTIFY_EX), so that the search goes on.
struct AFX_MSGMAP_ENTRY {
    UINT nMessage;            // window message; 0 ends the map
    UINT nCode;               // notice code (WM_COMMAND, WM_NOTIFY)
    UINT nID;                 // first control id
    UINT nLastID;             // last control id (== nID unless a range)
    const UINT* pRegistered;  // ON_REGISTERED_MESSAGE: where the registered id is kept
    BOOL (*pfn)(CCmdTarget* target, const AFX_MSGCALL& call);
};

struct AFX_MSGMAP {
    const AFX_MSGMAP* (*pfnGetBaseMap)();
    const AFX_MSGMAP_ENTRY* lpEntries;
};

// What OnCmdMsg answers through its last argument: the target and map entry that would handle
// a command, found without calling the handler.
struct AFX_CMDHANDLERINFO {
    CCmdTarget* pTarget = nullptr;
    const AFX_MSGMAP_ENTRY* pEntry = nullptr;
};

// Notice codes of WM_COMMAND that are commands rather than control notices.
#define CN_COMMAND 0
#define CN_UPDATE_COMMAND_UI (-1)

// A message id stands for a registered message in an ON_REGISTERED_MESSAGE entry.
#define VT_MSG_REGISTERED 0xC000u

// Automation (see DispatchMap.h): a target that calls EnableAutomation answers IDispatch
// from its dispatch map, and the interface ids of its interface map, through one dispatch
// part that counts references on the object: the object starts with one reference (its
// creator's) and OnFinalRelease (by default: delete this) runs when the count reaches 0. An
// object with automation counts as one object of its module (AfxOleCanExitApp, the library's
// DllCanUnloadNow) until it is destroyed. Calls through the dispatch part run under the module
// state that was current when the object was made.
class CCmdTarget : public CObject {
    DECLARE_DYNAMIC(CCmdTarget)
public:
    CCmdTarget();
    CCmdTarget(const CCmdTarget& other);
    CCmdTarget& operator=(const CCmdTarget&) { return *this; }
    ~CCmdTarget() override;

    void EnableAutomation();
    // The object's IDispatch (null without automation), with one more reference when addRef.
    LPDISPATCH GetIDispatch(BOOL addRef);
    // The target behind an IDispatch of a target, or null.
    static CCmdTarget* FromIDispatch(LPDISPATCH dispatch);
    LPUNKNOWN GetControllingUnknown() { return reinterpret_cast<LPUNKNOWN>(GetIDispatch(FALSE)); }
    DWORD InternalAddRef();
    DWORD InternalRelease();
    DWORD ExternalAddRef() { return InternalAddRef(); }
    DWORD ExternalRelease() { return InternalRelease(); }
    // IUnknown, IDispatch and the ids of the interface map answer the dispatch part;
    // anything else (IMarshal included) E_NOINTERFACE.
    HRESULT InternalQueryInterface(const IID* iid, LPVOID* out);
    HRESULT ExternalQueryInterface(const IID* iid, LPVOID* out) { return InternalQueryInterface(iid, out); }
    virtual void OnFinalRelease();

    AFX_MODULE_STATE* m_pModuleState;
    long m_dwRef = 1;

    // Routes a command (nCode CN_COMMAND or a control notice of WM_COMMAND), a command update
    // (CN_UPDATE_COMMAND_UI with pExtra the CCmdUI) or, with pExtra set to the AFX_MSGCALL of a
    // WM_NOTIFY, a notice, through this object's message map. Answers TRUE when a handler took it.
    // With pHandlerInfo (an AFX_CMDHANDLERINFO) nothing is called: the first entry that would
    // take the message is named there and TRUE answered.
    virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo);

    // The first entry of this object's maps (its own, then its bases') that matches; null
    // when none. `registered` entries match a message equal to the value they point to.
    static const AFX_MSGMAP_ENTRY* FindMessageEntry(const AFX_MSGMAP* map, UINT message, UINT code, UINT id);

    // Calls the ON_THREAD_MESSAGE / ON_REGISTERED_THREAD_MESSAGE handler of a message posted to
    // the thread (no window); FALSE when the map has none. A thread's message loop calls it.
    BOOL DispatchThreadMessageEx(MSG* msg);

protected:
    static const AFX_MSGMAP* GetThisMessageMap();
    virtual const AFX_MSGMAP* GetMessageMap() const;

protected:
    static const AFX_DISPMAP* GetThisDispatchMap();
    virtual const AFX_DISPMAP* GetDispatchMap() const;
    static const AFX_INTERFACEMAP* GetThisInterfaceMap();
    virtual const AFX_INTERFACEMAP* GetInterfaceMap() const;

private:
    struct XDispatch;
    XDispatch* m_xDispatch = nullptr;
};

#define DECLARE_MESSAGE_MAP()                        \
protected:                                           \
    static const AFX_MSGMAP* GetThisMessageMap();    \
    const AFX_MSGMAP* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                    \
    const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); } \
    const AFX_MSGMAP* theClass::GetThisMessageMap()                               \
    {                                                                             \
        typedef theClass ThisClass;                                               \
        typedef baseClass TheBaseClass;                                           \
        static_assert(sizeof(ThisClass) > 0);                                     \
        static const AFX_MSGMAP_ENTRY _messageEntries[] = {

#define END_MESSAGE_MAP()                                                              \
        {0, 0, 0, 0, nullptr, nullptr}};                                               \
        static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &_messageEntries[0]}; \
        return &messageMap;                                                            \
    }

// Commands and control notices (WM_COMMAND): the handler takes nothing and answers nothing.
#define ON_COMMAND(id, memberFxn)                                                                  \
    {WM_COMMAND, CN_COMMAND, static_cast<UINT>(id), static_cast<UINT>(id), nullptr,                \
     [](CCmdTarget* t, const AFX_MSGCALL&) -> BOOL { (static_cast<ThisClass*>(t)->*(memberFxn))(); return TRUE; }},
// The handler takes the id and answers whether it handled the command.
#define ON_COMMAND_EX(id, memberFxn)                                                   \
    {WM_COMMAND, CN_COMMAND, static_cast<UINT>(id), static_cast<UINT>(id), nullptr,    \
     [](CCmdTarget* t, const AFX_MSGCALL& c) -> BOOL { return (static_cast<ThisClass*>(t)->*(memberFxn))(c.nID); }},
// Commands id..idLast: the handler takes the id.
#define ON_COMMAND_RANGE(id, idLast, memberFxn)                                         \
    {WM_COMMAND, CN_COMMAND, static_cast<UINT>(id), static_cast<UINT>(idLast), nullptr, \
     [](CCmdTarget* t, const AFX_MSGCALL& c) -> BOOL { (static_cast<ThisClass*>(t)->*(memberFxn))(c.nID); return TRUE; }},
#define ON_CONTROL(wNotifyCode, id, memberFxn)                                                      \
    {WM_COMMAND, static_cast<UINT>(wNotifyCode), static_cast<UINT>(id), static_cast<UINT>(id), nullptr, \
     [](CCmdTarget* t, const AFX_MSGCALL&) -> BOOL { (static_cast<ThisClass*>(t)->*(memberFxn))(); return TRUE; }},
#define ON_CONTROL_RANGE(wNotifyCode, id, idLast, memberFxn)                                            \
    {WM_COMMAND, static_cast<UINT>(wNotifyCode), static_cast<UINT>(id), static_cast<UINT>(idLast), nullptr, \
     [](CCmdTarget* t, const AFX_MSGCALL& c) -> BOOL { (static_cast<ThisClass*>(t)->*(memberFxn))(c.nID); return TRUE; }},
// Command updates: void fn(CCmdUI*), asked through CCmdUI::DoUpdate.
#define ON_UPDATE_COMMAND_UI(id, memberFxn)                                                          \
    {WM_COMMAND, static_cast<UINT>(CN_UPDATE_COMMAND_UI), static_cast<UINT>(id), static_cast<UINT>(id), nullptr, \
     [](CCmdTarget* t, const AFX_MSGCALL& c) -> BOOL {                                               \
         (static_cast<ThisClass*>(t)->*(memberFxn))(static_cast<CCmdUI*>(c.pExtra));                 \
         return TRUE;                                                                                \
     }},
#define ON_UPDATE_COMMAND_UI_RANGE(id, idLast, memberFxn)                                            \
    {WM_COMMAND, static_cast<UINT>(CN_UPDATE_COMMAND_UI), static_cast<UINT>(id), static_cast<UINT>(idLast), nullptr, \
     [](CCmdTarget* t, const AFX_MSGCALL& c) -> BOOL {                                               \
         (static_cast<ThisClass*>(t)->*(memberFxn))(static_cast<CCmdUI*>(c.pExtra));                 \
         return TRUE;                                                                                \
     }},
// Messages posted to a thread (no window): void fn(WPARAM, LPARAM).
#define ON_THREAD_MESSAGE(message, memberFxn)                                             \
    {static_cast<UINT>(message), 0, 0, 0, nullptr,                                        \
     [](CCmdTarget* t, const AFX_MSGCALL& c) -> BOOL {                                    \
         (static_cast<ThisClass*>(t)->*(memberFxn))(c.wParam, c.lParam);                  \
         return TRUE;                                                                     \
     }},
#define ON_REGISTERED_THREAD_MESSAGE(nMessageVariable, memberFxn)                         \
    {VT_MSG_REGISTERED, 0, 0, 0, &(nMessageVariable),                                     \
     [](CCmdTarget* t, const AFX_MSGCALL& c) -> BOOL {                                    \
         (static_cast<ThisClass*>(t)->*(memberFxn))(c.wParam, c.lParam);                  \
         return TRUE;                                                                     \
     }},
