// SysWeb.h: reading a response stream (an HTTP reply, a file) to its end as text, and
// fetching a URL into a text.
#pragma once

#include "platform/mfc/CReadStream.h"
#include "platform/mfc/CString.h"

// Empties out, then appends the stream's bytes in pieces of up to 1024 until a read answers
// 0; a zero byte ends the text of its piece. Returns the number of bytes read (not the
// length of out).
int ReadStreamToString(CReadStream* stream, CString& out);

// Fetches the URL with a session of its own (the agent name, the system's proxy settings)
// and reads the whole reply into out: TRUE. When the URL cannot be opened (no connection, an
// HTTP error reply) or the reply is cut short (a time-out, a broken connection, a reply over
// the session's size cap), out := "Couldn't open response URL" and FALSE; the thread's last
// error then says why. Blocks the calling thread for the whole request.
BOOL HttpGetToString(const char* agent, const char* url, CString& out);
