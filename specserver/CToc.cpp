// CToc.cpp: the viewer's two members, with their failures kept inside the dialog.
#include "specserver/CToc.h"

#include "foundation/CRTraceLog.h"
#include "platform/com/DispatchTable.h"
#include "platform/mfc/COleException.h"

#include <cstdint>

namespace {

// Takes the common base CObject so both handlers can pass their exception; Process reduces either
// kind to one status code. The cast through uint32_t stops sign extension where long is 64 bits:
// 0x80004005 would otherwise print as 0xFFFFFFFF80004005.
void TraceFailure(const char* member, CObject* e)
{
    CRTraceLog::Get()->Printf("Clausewell: viewer %s failed: 0x%08lX\n", member,
                              static_cast<unsigned long>(static_cast<uint32_t>(COleException::Process(e))));
}

} // namespace

void CToc::SetShowDocument(LPCTSTR path)
{
    try {
        SetProperty(DISPID_TOC_SHOWDOCUMENT, VT_BSTR, path);
    } catch (COleException* e) {
        // MFC throws exceptions by pointer, so each handler must Delete its own, after the trace
        // has read it.
        TraceFailure("ShowDocument", e);
        e->Delete();
    } catch (COleDispatchException* e) {
        TraceFailure("ShowDocument", e);
        e->Delete();
    }
}

BOOL CToc::SaveIntermediate(LPCTSTR path)
{
    BOOL saved = FALSE;
    try {
        InvokeHelper(DISPID_TOC_SAVEINTERMEDIATE, DISPATCH_METHOD, VT_BOOL, &saved,
                     reinterpret_cast<const BYTE*>(VTS_BSTR), path);
    } catch (COleException* e) {
        TraceFailure("SaveIntermediate", e);
        e->Delete();
        // Set again so the answer does not depend on what the failed call left in saved.
        saved = FALSE;
    } catch (COleDispatchException* e) {
        TraceFailure("SaveIntermediate", e);
        e->Delete();
        saved = FALSE;
    }
    return saved;
}
