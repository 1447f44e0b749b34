// afx.h: the MFC stand-in in one include: strings, run-time classes, collections, files,
// time and threads.
#pragma once

#include "platform/win32/types.h"
#include "platform/mfc/CString.h"
#include "platform/mfc/CString_resources.h"
#include "platform/mfc/CObject.h"
#include "platform/mfc/CArray.h"
#include "platform/mfc/CMap.h"
