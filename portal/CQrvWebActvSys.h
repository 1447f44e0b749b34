// CQrvWebActvSys.h: one active system of the user, from the user-master site's discovery
// reply: its code, description and the two base addresses its requests are relative to.
#pragma once

#include "platform/mfc/CString.h"

class CQrvMemSys;

class CQrvWebActvSys {
public:
    // Fills the record from a discovery entry; both addresses made absolute.
    void FromMem(const CQrvMemSys* sys);
    // An address made absolute and ending with "/": one that starts with "http://" or
    // "https://" (any case) is kept; a relative one gets the user-master address's scheme and
    // host (not its port or path).
    static void UriAbsolute(const char* uri, CString& out);

    CString appURI;
    CString desc;
    CString expirationDate;
    CString features;
    CString portalURI;
    CString sysCode;
};
