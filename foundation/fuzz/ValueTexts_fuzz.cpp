// ValueTexts_fuzz.cpp: the small readers of value texts take any input: decimal and integer
// numbers, feet and inches (and the text written back), ISO dates, base64 (and its round trip)
// and gzip data (with a cap on what it inflates to).
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/CRCodec.h"
#include "foundation/DateText.h"
#include "foundation/NumberText.h"
#include "testing/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const int kind = data[0] % 6;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    switch (kind) {
    case 0: {
        double d = 0;
        int i = 0;
        (void)IsDecimalText(text.c_str(), d, data[0] / 6 % 12);
        (void)IsIntegerText(text.c_str(), i);
        break;
    }
    case 1: {
        double feet = 0;
        CString error, back;
        if (ParseFeetInch(text.c_str(), feet, error) && feet > -1e9 && feet < 1e9)
            FormatFeetInch(feet, back, 1 << (data[0] / 6 % 7));
        break;
    }
    case 2: {
        int64_t t = 0;
        CString back;
        if (ParseIsoDateTime(text.c_str(), t, TRUE))
            FormatIsoDateTime(t, back);
        break;
    }
    case 3: {
        // Any text decodes without writing past its room.
        const int n = static_cast<int>(text.size());
        std::vector<unsigned char> out(static_cast<size_t>(Base64DecodedLength(n, text.c_str())) + 1);
        const int written = Base64DecodeBlock(out.data(), text.c_str(), n);
        VT_FUZZ_CHECK(written >= 0 && static_cast<size_t>(written) < out.size());
        break;
    }
    case 4: {
        // Any bytes encode and decode back to themselves.
        const int n = static_cast<int>(text.size());
        std::string encoded(static_cast<size_t>(Base64EncodedLength(n)) + 1, '\0');
        const int chars = Base64EncodeBlock(encoded.data(), reinterpret_cast<const unsigned char*>(text.data()), n);
        std::vector<unsigned char> decoded(static_cast<size_t>(Base64DecodedLength(chars, encoded.c_str())) + 1);
        const int bytes = Base64DecodeBlock(decoded.data(), encoded.c_str(), chars);
        VT_FUZZ_CHECK(bytes == n && std::string(decoded.begin(), decoded.begin() + bytes) == text);
        break;
    }
    default: {
        const std::string path = vt::testing::FuzzFile("in.gz", text.data(), text.size());
        CRCodec codec;
        (void)codec.ReadGzipFile(path.c_str(), 1 << 20);
        (void)codec.ReadBase64File(path.c_str());
        break;
    }
    }
    return 0;
}
