/*
 * Splits bytes into lines at an LF, a CR LF or a lone CR, giving views into the caller's bytes;
 * lineTexts calls splitLines and keeps only the texts.
 */
#include "platform/core/textlines.h"

namespace px::text {

namespace {

constexpr std::string_view kCrLf = "\r\n";

// The line end that starts at `at` (a CR, an LF or the pair).
std::string_view lineEndAt(std::string_view bytes, std::size_t at) {
  if (bytes[at] == '\n') return bytes.substr(at, 1);
  // A CR followed by LF is one end and any other CR ends alone, so "a\r\r\nb" gives "a", then an
  // empty line ended by CR LF; substr stops at the end, so a final CR gives a one-byte end.
  return bytes.substr(at, 2) == kCrLf ? bytes.substr(at, 2) : bytes.substr(at, 1);
}

}  // namespace

std::vector<Line> splitLines(std::string_view bytes) {
  std::vector<Line> lines;
  std::size_t start = 0;
  // The loop stops once start reaches the size, so "a\n" gives one line and not two.
  while (start < bytes.size()) {
    const auto end = bytes.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
      lines.push_back(Line{bytes.substr(start), {}});
      break;
    }
    const std::string_view lineEnd = lineEndAt(bytes, end);
    lines.push_back(Line{bytes.substr(start, end - start), lineEnd});
    start = end + lineEnd.size();
  }
  return lines;
}

std::vector<std::string_view> lineTexts(std::string_view bytes) {
  std::vector<std::string_view> texts;
  for (const Line& line : splitLines(bytes)) texts.push_back(line.text);
  return texts;
}

}  // namespace px::text
