// SysWeb.cpp: response streams read as text (see SysWeb.h).
#include "foundation/SysWeb.h"

#include <cstring>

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
