// CToc.h: the document viewer in the association dialog (an ActiveX control site), called by
// DISPID: ShowDocument (23, a text property put to the document's full path) and
// SaveIntermediate (82, writes the shown document as an intermediate file at a path).
//
// A viewer that is not there (its server not registered) or a call that fails shows nothing
// and saves nothing: ShowDocument does nothing and SaveIntermediate answers FALSE; the
// failure goes to the trace log.
#pragma once

#include "platform/mfc/CWnd.h"

#define DISPID_TOC_SHOWDOCUMENT 23
#define DISPID_TOC_SAVEINTERMEDIATE 82

class CToc : public CWnd {
public:
    void SetShowDocument(LPCTSTR path);
    BOOL SaveIntermediate(LPCTSTR path);
};
