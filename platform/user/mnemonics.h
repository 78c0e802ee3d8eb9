// Mnemonics in menu and control texts: "&Open" is opened by 'o'; "&&" is a plain '&'.
#pragma once

#include <string>

namespace px::user {

// The lower-case mnemonic character of a text, 0 when it has none.
char mnemonicOf(const std::string& text);
// Whether a typed key, in either case, is the text's mnemonic.
bool hasMnemonic(const std::string& text, char key);
// The text as shown: marks removed, and with `stopAtTab` only the part before a tab (a menu
// item's accelerator column).
std::string withoutMnemonicMarks(const std::string& text, bool stopAtTab);

}  // namespace px::user
