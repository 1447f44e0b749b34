// SysWeb.h: reading a response stream (an HTTP reply, a file) to its end as text.
#pragma once

#include "platform/mfc/CReadStream.h"
#include "platform/mfc/CString.h"

// Empties out, then appends the stream's bytes in pieces of up to 1024 until a read answers
// 0; a zero byte ends the text of its piece. Returns the number of bytes read (not the
// length of out).
int ReadStreamToString(CReadStream* stream, CString& out);
