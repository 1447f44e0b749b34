// CQrvInetSession.h: the internet session of one dataset upload: agent "QrvLumoOnline/1.0",
// pre-configured access, its status notices on (traced).
#pragma once

#include "platform/inet/afxinet.h"

class CQrvInetSession : public CInternetSession {
public:
    CQrvInetSession();
    void OnStatusCallback(DWORD_PTR context, DWORD status, LPVOID info, DWORD infoLength) override;
};
