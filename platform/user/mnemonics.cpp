/*
 * Finds, tests and strips the '&' marks of texts: the first '&' that is not doubled marks the next
 * character, compared in lower case, and "&&" shows as one '&'.
 */
#include "platform/user/mnemonics.h"

#include <cctype>

namespace px::user {

char mnemonicOf(const std::string& text) {
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != '&') continue;
    if (text[i + 1] == '&') {
      ++i;
      continue;
    }
    return static_cast<char>(std::tolower(static_cast<unsigned char>(text[i + 1])));
  }
  return 0;
}

bool hasMnemonic(const std::string& text, char key) {
  return mnemonicOf(text) == static_cast<char>(std::tolower(static_cast<unsigned char>(key)));
}

std::string withoutMnemonicMarks(const std::string& text, bool stopAtTab) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (stopAtTab && text[i] == '\t') break;
    // A '&' at the very end has nothing to mark and is kept.
    if (text[i] == '&' && i + 1 < text.size()) ++i;
    out += text[i];
  }
  return out;
}

}  // namespace px::user
