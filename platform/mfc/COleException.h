// COleException.h: the OLE exceptions of the MFC stand-in. Both are thrown as pointers
// (AfxThrowOleException, AfxThrowOleDispatchException); the catcher deletes them with Delete().
// A dispatch member that throws COleDispatchException makes Invoke answer DISP_E_EXCEPTION
// with its code, description and source in the EXCEPINFO; a COleException becomes
// DISP_E_EXCEPTION with its status code.
#pragma once

#include "platform/com/interfaces.h"
#include "platform/mfc/CObject.h"
#include "platform/mfc/CString.h"

class COleException : public CObject {
public:
    explicit COleException(SCODE sc = E_FAIL) : m_sc(sc) {}
    void Delete() { delete this; }
    // The status code an exception stands for (E_UNEXPECTED for one of another kind).
    static SCODE Process(const CObject* e);

    SCODE m_sc;
};

class COleDispatchException : public CObject {
public:
    COleDispatchException(LPCTSTR description, UINT helpId, WORD code)
        : m_wCode(code), m_strDescription(description), m_dwHelpContext(helpId)
    {
    }
    void Delete() { delete this; }

    WORD m_wCode;
    CString m_strDescription;
    CString m_strSource;
    CString m_strHelpFile;
    DWORD m_dwHelpContext;
    SCODE m_scError = 0;
};

[[noreturn]] void AfxThrowOleException(SCODE sc);
[[noreturn]] void AfxThrowOleDispatchException(WORD code, LPCTSTR description, UINT helpId = 0);
