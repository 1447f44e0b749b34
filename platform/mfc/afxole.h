// afxole.h: the OLE part of the MFC stand-in in one include: drag data sources and readers,
// drop targets, and AfxOleInit.
#pragma once

#include "platform/mfc/COleDataObject.h"
#include "platform/mfc/COleDataSource.h"
#include "platform/mfc/COleDropTarget.h"
#include "platform/win32/dragdrop.h"

// Initialises OLE for the thread (a second call is no failure): TRUE.
inline BOOL AfxOleInit()
{
    return OleInitialize(nullptr) >= 0 ? TRUE : FALSE;
}
