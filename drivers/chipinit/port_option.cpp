/*
 * Parses and lists the --port values, both taken from kSearchOrder, so the tool accepts only ports
 * that CHIPINIT searches.
 */
#include "drivers/chipinit/port_option.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace chipinit {

std::optional<Port> ParsePortOption(std::string_view text) {
  // The prefix is dropped only when something follows it. "0x" alone stays, and the parse stops at
  // 'x' and fails.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) text.remove_prefix(2);
  unsigned value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
  // The whole text must be hex digits: "F8DZ" leaves end short, and an empty string is refused.
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  const bool searched = std::any_of(kSearchOrder.begin(), kSearchOrder.end(),
                                    [value](const ProbePair& pair) { return pair.configPort == value; });
  if (!searched) return std::nullopt;
  return static_cast<Port>(value);
}

std::string PortOptionChoices() {
  std::string choices;
  for (const ProbePair& pair : kSearchOrder) {
    char text[8];
    std::snprintf(text, sizeof text, "%X", static_cast<unsigned>(pair.configPort));
    // 0xF8D appears twice in the search but is listed once.
    if (choices.find(text) != std::string::npos) continue;
    choices += (choices.empty() ? "" : ", ") + std::string(text);
  }
  return choices;
}

}  // namespace chipinit
