#include "zvui/icon_button.h"

namespace zvui {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

ImageNumbers parseImageNumbers(std::string_view text, std::size_t* pos) {
  ImageNumbers numbers;
  std::size_t at = *pos;
  for (WORD& value : numbers.values) {
    while (at < text.size() && !isDigit(text[at])) ++at;
    if (at >= text.size()) break;
    unsigned long number = 0;
    while (at < text.size() && isDigit(text[at])) {
      number = number * 10 + static_cast<unsigned long>(text[at] - '0');
      if (number > 0xFFFF) number = 0xFFFF;  // a word holds it; longer runs stay at the top
      ++at;
    }
    value = static_cast<WORD>(number);
    ++numbers.found;
    if (at < text.size()) ++at;  // the separator after the number
  }
  *pos = at;
  return numbers;
}

}  // namespace zvui
