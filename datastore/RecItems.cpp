// RecItems.cpp: times in the records' text form.
#include "datastore/RecItems.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

namespace {

// The readers of this thread; the first `used` are lent out (nested reads take the next one).
struct RecTextReaders {
    std::vector<std::unique_ptr<CRStrmStrIn>> readers;
    size_t used = 0;
};

RecTextReaders& Readers()
{
    thread_local RecTextReaders readers;
    return readers;
}

} // namespace

RecTextIn::RecTextIn(const char* payload)
{
    RecTextReaders& r = Readers();
    if (r.used == r.readers.size())
        r.readers.push_back(std::make_unique<CRStrmStrIn>());
    m_in = r.readers[r.used++].get();
    m_in->Restart(payload);
}

RecTextIn::~RecTextIn()
{
    --Readers().used;
}

void RecTimeWrite(CRStrmOut& out, const char* keyword, __time64_t time)
{
    if (time >= std::numeric_limits<int32_t>::min() && time <= std::numeric_limits<int32_t>::max())
        out.WriteInt(keyword, static_cast<int>(time));
    else
        out.WriteDouble(keyword, static_cast<double>(time), 1);
}

__time64_t RecTimeRead(CRStrmIn& in)
{
    if (in.GetValue().type != CRStrmValDouble)
        return static_cast<__time64_t>(in.GetInt());
    double d = in.GetDouble();
    if (std::isnan(d))
        return 0;
    // 2^63 is the first double above the 64-bit range.
    if (d >= 9223372036854775808.0)
        return std::numeric_limits<int64_t>::max();
    if (d <= -9223372036854775808.0)
        return std::numeric_limits<int64_t>::min();
    return static_cast<__time64_t>(std::llround(d));
}
