// Rc4Crypt.h: the keyed scramble of stored passwords (the RC4 stream cipher, also called
// ARC4) with its input and output text forms, and the key the system scrambles with.
#pragma once

#include "platform/mfc/CString.h"

// Mode bits of Rc4Crypt.
enum Rc4Mode : UINT {
    RC4_IN_HEX = 1,   // input is hexadecimal text, two digits per byte
    RC4_IN_FORM = 2,  // input is form-encoded ("%XX", "+" for a blank)
    RC4_OUT_HEX = 4,  // output as two upper-case hexadecimal digits per byte
    RC4_OUT_FORM = 8, // output with every byte but ASCII letters and digits as "%XX"
};

// Scrambles or unscrambles input under key (the same call does both). A raw output byte of
// 0 ends the text. An empty key gives FALSE and an empty out.
BOOL Rc4Crypt(const char* input, const char* key, CString& out, UINT mode);
