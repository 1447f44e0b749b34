// CComDialogFactory.h: the server's one creatable class ("Clausewell.ComDialogFactory"): each
// GetDialog hands out a new association dialog object, which deletes itself at its last
// release.
#pragma once

#include "platform/mfc/CCmdTarget.h"
#include "platform/mfc/COleObjectFactory.h"
#include "platform/mfc/DispatchMap.h"

extern const IID IID_IComDialogFactory;

class CComDialogFactory : public CCmdTarget {
    DECLARE_DYNCREATE(CComDialogFactory)
    DECLARE_OLECREATE(CComDialogFactory)
public:
    CComDialogFactory();

    // The IDispatch of a new dialog object (no parent window), with one reference for the caller.
    LPDISPATCH GetDialog();

protected:
    DECLARE_DISPATCH_MAP()
    DECLARE_INTERFACE_MAP()
};
