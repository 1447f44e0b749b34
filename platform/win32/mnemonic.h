// mnemonic.h: the '&' mnemonics of control, menu and button texts, read in one place for every
// window that shows such a text (dialogs and their controls, drawn text, the scenario and
// terminal answers, pop-up menu windows, the host's menu bar).
//
// In a text a single '&' marks the next character as the mnemonic and is not shown; "&&" shows
// one '&'. A '&' at the very end marks nothing and is shown as it is. Only the first marked
// character is the mnemonic.
#pragma once

#include <string>
#include <string_view>

namespace vt::win32 {

// The text as shown: "&File" -> "File", "A&&B" -> "A&B", "Save&" -> "Save&".
std::string StripMnemonics(std::string_view text);
// A menu item's label: the text before a tab (the accelerator key text that follows it is
// shown apart), without its mnemonics.
std::string MenuItemLabel(std::string_view text);
// The character a text marks as its mnemonic, or 0 when it marks none.
char MnemonicChar(std::string_view text);

} // namespace vt::win32
