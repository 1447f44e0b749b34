// Rc4Crypt.cpp: the RC4 scramble with its text forms (see Rc4Crypt.h).
#include "foundation/Rc4Crypt.h"

#include <cstring>
#include <string>

#include "foundation/SysText.h"

// Runs the RC4 stream cipher over a zero-terminated text. The key first shuffles the table S; then
// each turn decodes one input byte as the mode asks, XORs it with the next keystream byte and
// encodes the result. XOR undoes itself, which is why one routine serves both directions. S, i and
// j carry over from byte to byte, so a result depends on its position as well as its value.
BOOL Rc4Crypt(const char* input, const char* key, CString& out, UINT mode)
{
    size_t keyLen = key ? std::strlen(key) : 0;
    if (keyLen == 0) {
        out.Empty();
        return FALSE;
    }
    unsigned char S[256];
    for (int i = 0; i < 256; ++i)
        S[i] = static_cast<unsigned char>(i);
    for (int i = 0, j = 0; i < 256; ++i) {
        // The key repeats to cover all 256 steps; a key length of 0 would make the modulo divide
        // by zero.
        j = (j + S[i] + static_cast<unsigned char>(key[static_cast<size_t>(i) % keyLen])) & 0xFF;
        std::swap(S[i], S[j]);
    }

    std::string s;
    const char* p = input ? input : "";
    s.reserve(std::strlen(p) * 3);
    int i = 0, j = 0;
    while (*p) {
        unsigned char b;
        if (mode & RC4_IN_HEX) {
            int v = ParseHexByte(p);
            if (v < 0) {
                v = 0; // a pair that is not hexadecimal is stepped over anyway
                // ParseHexByte leaves p alone on failure, so the step is made here; a lone last
                // character moves p by one only, to stop at the terminator.
                p += p[1] ? 2 : 1;
            }
            b = static_cast<unsigned char>(v);
        } else if ((mode & RC4_IN_FORM) && *p == '%') {
            const char* q = p + 1;
            int v = ParseHexByte(q);
            if (v >= 0) {
                b = static_cast<unsigned char>(v);
                p = q;
            } else {
                // A "%" without two hexadecimal digits stands for itself.
                b = '%';
                ++p;
            }
        } else if ((mode & RC4_IN_FORM) && *p == '+') {
            b = ' ';
            ++p;
        } else {
            b = static_cast<unsigned char>(*p++);
        }

        i = (i + 1) & 0xFF;
        j = (j + S[i]) & 0xFF;
        std::swap(S[i], S[j]);
        unsigned char o = b ^ S[(S[i] + S[j]) & 0xFF];

        if (mode & RC4_OUT_HEX) {
            char hex[2], *h = hex;
            WriteHexByte(o, h);
            s.append(hex, 2);
        } else if ((mode & RC4_OUT_FORM) && IsUrlUnsafe(static_cast<char>(o))) {
            char hex[2], *h = hex;
            WriteHexByte(o, h);
            s += '%';
            s.append(hex, 2);
        } else {
            if (o == 0)
                break; // a raw zero byte ends the text
            s += static_cast<char>(o);
        }
    }
    out = CString(std::move(s));
    return TRUE;
}
