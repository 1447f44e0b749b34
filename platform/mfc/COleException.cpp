// COleException.cpp: the OLE exceptions and their throw helpers.
#include "platform/mfc/COleException.h"

// Throws the OLE exceptions from the heap and turns a caught one back into a status code; a
// dispatch exception whose m_scError is zero counts as DISP_E_EXCEPTION.
SCODE COleException::Process(const CObject* e)
{
    if (auto* ole = dynamic_cast<const COleException*>(e))
        return ole->m_sc;
    if (auto* disp = dynamic_cast<const COleDispatchException*>(e))
        return disp->m_scError ? disp->m_scError : DISP_E_EXCEPTION;
    // A null e also ends here, since dynamic_cast of null gives null.
    return E_UNEXPECTED;
}

void AfxThrowOleException(SCODE sc)
{
    throw new COleException(sc);
}

void AfxThrowOleDispatchException(WORD code, LPCTSTR description, UINT helpId)
{
    throw new COleDispatchException(description, helpId, code);
}
