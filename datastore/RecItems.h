// RecItems.h: helpers shared by the record classes' readers and writers: times in the text
// form, and passing over object items a record does not read.
#pragma once

#include "foundation/CRStrmIn.h"
#include "foundation/CRStrmOut.h"
#include "platform/win32/time.h"

// Writes a 64-bit time as an int when it fits in a signed 32-bit number (every time from
// 1901-12-13 to 2038-01-19, as stored files have always held them); a time outside that
// range is written in full as a number with one decimal ("4294967296.0"), so that it is
// not wrapped.
void RecTimeWrite(CRStrmOut& out, const char* keyword, __time64_t time);
// Reads a time written by RecTimeWrite: an int item sign-extended, a real item in full.
__time64_t RecTimeRead(CRStrmIn& in);

// Passes over the current item when it is an object (so that its inner items are not taken
// for the record's own); returns TRUE when it did.
inline BOOL RecSkipObject(CRStrmIn& in)
{
    if (!in.IsObject())
        return FALSE;
    in.SkipObject(-1);
    return TRUE;
}

// A one-line reader lent for one record: readers are kept per thread (one per nesting level)
// and started over for each text, so that reading records allocates nothing per token.
class RecTextIn {
public:
    explicit RecTextIn(const char* payload);
    ~RecTextIn();
    RecTextIn(const RecTextIn&) = delete;
    RecTextIn& operator=(const RecTextIn&) = delete;
    CRStrmStrIn& operator*() const { return *m_in; }

private:
    CRStrmStrIn* m_in;
};

// Reads a record with Read(CRStrmIn&) from its one line of object text.
template <class Rec>
void RecReadText(Rec& rec, const char* payload)
{
    RecTextIn in(payload);
    rec.Read(*in);
}

// The one-line object text of a record with Write(CRStrmOut&).
template <class Rec>
CString RecWriteText(const Rec& rec)
{
    CRStrmStrOut out;
    rec.Write(out);
    return CString(out.GetText());
}
