// AfxParseURL.h: a URL split into its service (scheme), server, object (path and query) and
// port (the scheme's default port when the URL names none).
#pragma once

#include "platform/inet/wininet.h"
#include "platform/mfc/CString.h"

// TRUE when the URL could be split: service AFX_INET_SERVICE_HTTP, _HTTPS or _UNK for any
// other scheme; the object starts with "/". FALSE, with the outputs emptied, otherwise.
BOOL AfxParseURL(LPCTSTR url, DWORD& serviceType, CString& server, CString& object, INTERNET_PORT& port);
