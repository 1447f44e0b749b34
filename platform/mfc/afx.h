// afx.h: the MFC stand-in in one include: strings, run-time classes, collections, files,
// time and threads.
#pragma once

#include "platform/win32/types.h"
#include "platform/mfc/CString.h"
#include "platform/mfc/CString_resources.h"
#include "platform/mfc/CObject.h"
#include "platform/mfc/CArray.h"
#include "platform/mfc/CMap.h"
#include "platform/mfc/CTime.h"
#include "platform/mfc/CCriticalSection.h"
#include "platform/mfc/CEvent.h"
#include "platform/mfc/CWinThread.h"
#include "platform/mfc/CReadStream.h"
#include "platform/mfc/CFileException.h"
#include "platform/mfc/CFile.h"
#include "platform/mfc/CStdioFile.h"
#include "platform/mfc/CMemFile.h"
