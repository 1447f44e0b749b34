// RecordText.h: test helpers for the record classes: one-line text of a record and reading a
// record from one line.
#pragma once

#include <string>

#include "foundation/CRStrmIn.h"
#include "foundation/CRStrmOut.h"

template <class Rec>
std::string TextOf(const Rec& rec)
{
    CRStrmStrOut out;
    rec.Write(out);
    return out.GetText();
}

// Reads rec from the items of a one-line text; returns the reader's error count.
template <class Rec>
int ReadFrom(Rec& rec, const std::string& text)
{
    CRStrmStrIn in(text.c_str());
    rec.Read(in);
    return in.GetErrorCount();
}
