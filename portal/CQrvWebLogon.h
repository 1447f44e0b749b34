// CQrvWebLogon.h: one entry of the queue's log-on cache: a site (base kind and system) and
// when a log-on to it was last queued.
#pragma once

#include "platform/mfc/CString.h"

class CQrvWebLogon {
public:
    CQrvWebLogon(int kind, const char* sys, long long when) : baseKind(kind), sysCode(sys), time(when) {}

    int baseKind;
    CString sysCode;
    long long time; // seconds since 1970
};
