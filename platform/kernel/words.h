// Splitting a line of blank-separated words, as the file dialog's name field and a scripted
// list choice give several names: runs of blanks separate, and none gives an empty word.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace px {

inline std::vector<std::string> blankSeparatedWords(std::string_view text) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && text[i] == ' ') ++i;
    const std::size_t start = i;
    while (i < text.size() && text[i] != ' ') ++i;
    if (i > start) words.emplace_back(text.substr(start, i - start));
  }
  return words;
}

}  // namespace px
