// SysWeb.cpp: response streams read as text, and URLs fetched into a text (see SysWeb.h).
#include "foundation/SysWeb.h"

#include <cstring>
#include <memory>

#include "platform/inet/afxinet.h"
#include "platform/win32/error.h"

int ReadStreamToString(CReadStream* stream, CString& out)
{
    out.Empty();
    if (!stream)
        return 0;
    int total = 0;
    char piece[1024 + 1];
    for (;;) {
        UINT n = stream->Read(piece, 1024);
        if (n == 0)
            break;
        total += static_cast<int>(n);
        piece[n] = '\0';
        out.Append(piece, static_cast<int>(std::strlen(piece)));
    }
    return total;
}

BOOL HttpGetToString(const char* agent, const char* url, CString& out)
{
    CInternetSession session(agent, 1, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
    std::unique_ptr<CStdioFile> reply(session.OpenURL(url, 1, INTERNET_FLAG_TRANSFER_ASCII, nullptr, 0));
    BOOL whole = FALSE;
    if (reply) {
        ReadStreamToString(reply.get(), out);
        // A reply cut short is not a reply: its Close reports why.
        whole = reply->Close();
    }
    DWORD why = GetLastError();
    session.Close();
    if (!whole) {
        out = "Couldn't open response URL";
        SetLastError(why);
        return FALSE;
    }
    return TRUE;
}
