// CDoorwayClient.h: the tray program's connection to the data manager: the Doorway object of
// the Tessacom server ("tessacom.Doorway"), attached when one runs, created otherwise, and
// held through its IDoorway interface until the client is deleted.
//
// The server reports every failure as S_FALSE or an out-value of 0. An error HRESULT that does
// come back anyway (a server that broke its word, a call the stand-in refuses) is written to
// the trace log and taken as S_FALSE by Answer, so that callers branch on one failure value.
#pragma once

#include "comserver/IDoorway.h"
#include "platform/mfc/CString.h"

class CDoorwayClient {
public:
    // Connects at once; m_bConnected holds the answer.
    CDoorwayClient();
    // Releases the interface (and the OLE initialisation the connection made).
    ~CDoorwayClient();
    CDoorwayClient(const CDoorwayClient&) = delete;
    CDoorwayClient& operator=(const CDoorwayClient&) = delete;

    // TRUE at once when an interface is held. Otherwise finds the running Doorway object or
    // makes a new one; FALSE with m_strError set when the class is not registered, FALSE after
    // a message box for a COM or OLE exception on the way.
    BOOL Connect();

    // `hr` unchanged when it is no error; otherwise traced (the member's name and the code) and
    // answered as S_FALSE.
    static HRESULT Answer(HRESULT hr, const char* member);

    IDoorwayPtr m_pDoorway;
    CString m_strError;
    BOOL m_bConnected = FALSE;

private:
    BOOL m_bOleInitialized = FALSE;
};
