// CDoorwayClient.cpp: attaching to or creating the Doorway object, and the one failure value of
// its calls.
#include "tray/container/CDoorwayClient.h"

#include "foundation/CRTraceLog.h"
#include "keynotes/CKeynoteDb.h"
#include "platform/com/rot.h"
#include "platform/com/runtime.h"
#include "platform/mfc/COleException.h"
#include "platform/win32/ui.h"

namespace {

// The source name the error reports give.
const char kSource[] = "TessacomTalk";

} // namespace

CDoorwayClient::CDoorwayClient() { m_bConnected = Connect(); }

CDoorwayClient::~CDoorwayClient()
{
    m_pDoorway = nullptr;
    if (m_bOleInitialized)
        OleUninitialize();
}

HRESULT CDoorwayClient::Answer(HRESULT hr, const char* member)
{
    if (!FAILED(hr))
        return hr;
    CRTraceLog::Get()->Printf("%s: IDoorway::%s failed with 0x%08lX\n", kSource, member ? member : "",
                              static_cast<unsigned long>(static_cast<DWORD>(hr)));
    return S_FALSE;
}

BOOL CDoorwayClient::Connect()
{
    if (m_pDoorway)
        return TRUE;
    try {
        if (!m_bOleInitialized && SUCCEEDED(OleInitialize(nullptr)))
            m_bOleInitialized = TRUE;
        CLSID clsid{};
        if (FAILED(CLSIDFromProgID(u"" TESSACOM_PROGID, &clsid))) {
            m_strError = "Can't get the class Id for Plansmith.  Probably not yet registered to the system.";
            return FALSE;
        }
        IUnknown* running = nullptr;
        if (SUCCEEDED(GetActiveObject(clsid, nullptr, &running)) && running) {
            IDispatch* dispatch = nullptr;
            const HRESULT hr = running->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch));
            running->Release();
            if (SUCCEEDED(hr) && dispatch) {
                m_pDoorway = dispatch; // asks for IDoorway
                dispatch->Release();
                // A running object that answers IDispatch but not IDoorway is no connection:
                // a new object is made as for one that refuses IDispatch.
                if (m_pDoorway)
                    return TRUE;
            }
            AfxMessageBox("Unable to establish communication with running Plansmith. Creating new instance.");
        }
        return m_pDoorway.CreateInstance(clsid, nullptr, CLSCTX_ALL) == S_OK ? TRUE : FALSE;
    } catch (const _com_error& e) {
        ReportComError(e, kSource, 99);
    } catch (COleDispatchException* e) {
        ReportDispatchError(e);
        e->Delete();
    } catch (COleException* e) {
        ReportOleError(e);
        e->Delete();
    }
    m_pDoorway = nullptr;
    return FALSE;
}
