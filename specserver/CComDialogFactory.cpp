// CComDialogFactory.cpp: the dialog factory's class identity and its one member.
#include "specserver/CComDialogFactory.h"

#include "specserver/CSpecSelectDlg.h"

// {BE9BFA54-80AB-4F28-941E-FA2994704B60}
const IID IID_IComDialogFactory = {0xBE9BFA54, 0x80AB, 0x4F28, {0x94, 0x1E, 0xFA, 0x29, 0x94, 0x70, 0x4B, 0x60}};

IMPLEMENT_DYNCREATE(CComDialogFactory, CCmdTarget)
// {DB1ED9D5-DFDA-4FE1-B8CA-21F0D8A146E6}
IMPLEMENT_OLECREATE(CComDialogFactory, "Clausewell.ComDialogFactory", 0xDB1ED9D5, 0xDFDA, 0x4FE1, 0xB8, 0xCA, 0x21,
                    0xF0, 0xD8, 0xA1, 0x46, 0xE6)

BEGIN_DISPATCH_MAP(CComDialogFactory, CCmdTarget)
    DISP_FUNCTION(CComDialogFactory, "GetDialog", GetDialog, VT_DISPATCH, VTS_NONE)
END_DISPATCH_MAP()

BEGIN_INTERFACE_MAP(CComDialogFactory, CCmdTarget)
    INTERFACE_PART(CComDialogFactory, IID_IComDialogFactory, Dispatch)
END_INTERFACE_MAP()

CComDialogFactory::CComDialogFactory()
{
    EnableAutomation();
}

LPDISPATCH CComDialogFactory::GetDialog()
{
    // The new object's first reference is the caller's.
    return (new CSpecSelectDlg)->GetIDispatch(FALSE);
}
