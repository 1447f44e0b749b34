// AcRxArxApp.h: what an application loaded by the host exports and is told, and the application
// framework class that dispatches the entry messages to virtual handlers.
//
// An application exports `extern "C" AcRx::AppRetCode acrxEntryPoint(AcRx::AppMsgCode, void*)`.
// The host sends kInitAppMsg once after loading it (packet: the application's id), kLoadDwgMsg
// for every open document (the current one last) and for every document opened later,
// kUnloadDwgMsg before a document closes and kUnloadAppMsg before it unloads the application.
// An application is locked (cannot be unloaded) until it calls acrxUnlockApplication.
#pragma once

#include <string>
#include <vector>

#include "platform/host/AcEdCommandStack.h"


typedef AcRx::AppRetCode (*AcrxEntryPointFn)(AcRx::AppMsgCode msg, void* pkt);

// The application whose id (the kInitAppMsg packet) this is may now be unloaded.
bool acrxUnlockApplication(void* appId);
bool acrxApplicationIsLocked(const ACHAR* modulename);
// The application works with several open documents (recorded; the host always has that).
bool acrxRegisterAppMDIAware(void* appId);
// The version of this host's application interface.
int acrxGetApiVersion();
#define VT_ACRX_API_VERSION 16

// The framework base of an application object: one static object per module. Its entry handler
// unlocks and registers the application on kInitAppMsg, registers the commands added with
// AddCommand, then calls On_kInitAppMsg; on kUnloadAppMsg it calls On_kUnloadAppMsg and removes
// those commands. Every other message goes to its handler; codes above 15 answer kRetOK.
class AcRxArxApp {
public:
    AcRxArxApp();
    virtual ~AcRxArxApp();
    AcRxArxApp(const AcRxArxApp&) = delete;
    AcRxArxApp& operator=(const AcRxArxApp&) = delete;

    virtual AcRx::AppRetCode On_kInitAppMsg(void* pkt) { (void)pkt; return AcRx::kRetOK; }
    virtual AcRx::AppRetCode On_kUnloadAppMsg(void* pkt) { (void)pkt; return AcRx::kRetOK; }
    virtual AcRx::AppRetCode On_kLoadDwgMsg(void* pkt) { (void)pkt; return AcRx::kRetOK; }
    virtual AcRx::AppRetCode On_kUnloadDwgMsg(void* pkt) { (void)pkt; return AcRx::kRetOK; }
    virtual AcRx::AppRetCode On_kInvkSubrMsg(void* pkt) { (void)pkt; return AcRx::kRetOK; }
    virtual AcRx::AppRetCode On_kOtherMsg(AcRx::AppMsgCode msg, void* pkt) { (void)msg; (void)pkt; return AcRx::kRetOK; }

    // The framework's dispatch of one entry message.
    AcRx::AppRetCode acrxEntryPoint(AcRx::AppMsgCode msg, void* pkt);
    // Adds a command of the application's command map (registered at kInitAppMsg).
    void AddCommand(const ACHAR* group, const ACHAR* globalName, const ACHAR* localName, int32_t flags,
                    AcRxFunctionPtr fn, HINSTANCE resource = nullptr);
    void* AppId() const { return m_appId; }
    bool m_bUnlocked = true;
    bool m_bMDIAware = true;

private:
    struct Entry {
        std::string group, global, local;
        int32_t flags;
        AcRxFunctionPtr fn;
        HINSTANCE resource;
    };
    std::vector<Entry> m_map;
    void* m_appId = nullptr;
};

// Defines the module's exported entry point over its application object.
#define IMPLEMENT_ARX_ENTRYPOINT(CLASSNAME)                                                       \
    CLASSNAME theArxApp;                                                                          \
    extern "C" __attribute__((visibility("default"))) AcRx::AppRetCode acrxEntryPoint(            \
        AcRx::AppMsgCode msg, void* pkt)                                                          \
    {                                                                                             \
        return theArxApp.acrxEntryPoint(msg, pkt);                                                \
    }
