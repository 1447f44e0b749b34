// afxwin.h: the MFC window classes in one include: windows and message maps, device contexts
// and drawing objects, dialogs and data exchange.
#pragma once

#include "platform/mfc/afx.h"
#include "platform/win32/windows.h"
#include "platform/win32/dialog.h"
#include "platform/mfc/CRect.h"
#include "platform/mfc/CGdiObject.h"
#include "platform/mfc/CDC.h"
#include "platform/mfc/CPaintDC.h"
#include "platform/mfc/CClientDC.h"
#include "platform/mfc/CWindowDC.h"
#include "platform/mfc/CCmdTarget.h"
#include "platform/mfc/CCmdUI.h"
#include "platform/mfc/CWnd.h"
#include "platform/mfc/CDataExchange.h"
#include "platform/mfc/CDialog.h"
