// afxdisp.h: MFC's automation support in one include: module states and AFX_MANAGE_STATE,
// the application object, dispatch and interface maps, class factories and the OLE
// exceptions, with the COM stand-in beneath them.
#pragma once

#include "platform/com/comdef.h"
#include "platform/mfc/AfxModuleState.h"
#include "platform/mfc/COleException.h"
#include "platform/mfc/COleObjectFactory.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/DispatchMap.h"
