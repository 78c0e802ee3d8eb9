// The platform's one rule for where a line of a text file ends: at a CR, an LF or a CR LF pair,
// also mixed in one file (a file edited on two systems). A last line without an end is a line;
// a file that ends in a line end has no empty line after it.
#pragma once

#include <string_view>
#include <vector>

namespace px::text {

struct Line {
  std::string_view text;  // the line without its end
  std::string_view end;   // "\r\n", "\n", "\r", or empty for a last line that has none
};

// The lines of `bytes`, each with the end it was read with. The views point into `bytes`.
std::vector<Line> splitLines(std::string_view bytes);

// The same lines without their ends.
std::vector<std::string_view> lineTexts(std::string_view bytes);

}  // namespace px::text
