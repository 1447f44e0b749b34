// CPlansmithDlgAutoProxy.h: the automation object "Plansmith.Application": show or hide the
// tray frame, put the panel on top, count uses and end the program. A running program makes
// itself reachable through the running-object table (once per class).
#pragma once

#include "platform/mfc/CCmdTarget.h"
#include "platform/mfc/COleObjectFactory.h"
#include "platform/mfc/DispatchMap.h"

class CMainFrame;

class CPlansmithDlgAutoProxy : public CCmdTarget {
    DECLARE_DYNCREATE(CPlansmithDlgAutoProxy)
public:
    CPlansmithDlgAutoProxy();
    ~CPlansmithDlgAutoProxy() override;

    short myAddRef();
    void myRelease();
    void kill();
    void showWindow(short show);
    void topMost(short on);
    long FetchInArray(short* values);

    CMainFrame* m_pOwner = nullptr;
    short m_useCount = 0;
    DWORD m_cookie = 0;

    DECLARE_DISPATCH_MAP()
    DECLARE_INTERFACE_MAP()
    DECLARE_OLECREATE(CPlansmithDlgAutoProxy)

private:
    void RegisterRunning();
};
