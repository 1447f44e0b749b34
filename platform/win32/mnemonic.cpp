// mnemonic.cpp: reading the '&' mnemonics of a text (see mnemonic.h).
#include "platform/win32/mnemonic.h"

namespace vt::win32 {

std::string StripMnemonics(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&' && i + 1 < text.size())
            ++i; // "&x" shows x, "&&" shows '&'
        out += text[i];
    }
    return out;
}

std::string MenuItemLabel(std::string_view text)
{
    return StripMnemonics(text.substr(0, text.find('\t')));
}

char MnemonicChar(std::string_view text)
{
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&')
            continue;
        if (text[i + 1] != '&')
            return text[i + 1];
        ++i; // "&&" is a shown '&'
    }
    return 0;
}

} // namespace vt::win32
