#include "cdtools/drivelines/driverline.h"

#include <algorithm>

namespace cdtools {

namespace {

constexpr std::size_t kSwitchTextFrom = 18;

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool startsWithSpelling(std::string_view upperLine) {
  return std::any_of(DriverLineSpellings.begin(), DriverLineSpellings.end(),
                     [&](std::string_view spelling) { return upperLine.starts_with(spelling); });
}

bool containsSpelling(std::string_view upperLine) {
  return std::any_of(DriverLineSpellings.begin(), DriverLineSpellings.end(),
                     [&](std::string_view spelling) { return upperLine.find(spelling) != std::string_view::npos; });
}

// Looks for the first `count` texts of `table` in `text`; each hit sets `index`.
void readTable(std::string_view text, const SwitchTable& table, std::size_t count, int& index) {
  count = std::min(count, table.size());
  for (std::size_t i = 0; i < count; ++i) {
    if (text.find(table[i].substr(1)) != std::string_view::npos) index = static_cast<int>(i);
  }
}

}  // namespace

std::string upperCased(std::string_view text) {
  std::string result(text);
  std::transform(result.begin(), result.end(), result.begin(), upper);
  return result;
}

bool isDriverLine(std::string_view line, const DriverLineRules& rules) {
  if (rules.recognition == DriverLineRules::Recognition::AtLineStart) {
    // Only the first characters count: upper-case no more of a long line than the longest
    // spelling needs.
    return startsWithSpelling(upperCased(line.substr(0, DriverLineSpellings.back().size())));
  }
  return containsSpelling(upperCased(line));
}

std::string switchText(std::string_view line) {
  if (line.size() <= kSwitchTextFrom) return {};
  const std::size_t blank = line.find(' ', kSwitchTextFrom);
  if (blank == std::string_view::npos) return {};
  return upperCased(line.substr(blank));
}

void readDriverLine(std::string_view line, const DriverLineRules& rules, DriverLineSettings& settings) {
  const std::string text = switchText(line);
  readTable(text, kTypeSwitches, rules.typeSwitchesRead, settings.type);
  if (!rules.readsPortInterruptDma) return;
  readTable(text, kPortSwitches, kPortSwitches.size(), settings.port);
  readTable(text, kInterruptSwitches, kInterruptSwitches.size(), settings.interrupt);
  readTable(text, kDmaSwitches, kDmaSwitches.size(), settings.dma);
}

std::string newDriverLine(std::string_view type, std::string_view port, std::string_view interrupt,
                          std::string_view dma) {
  std::string line(kDriverLineStart);
  line.append(type).append(port).append(interrupt).append(dma);
  line += '\n';
  return line;
}

std::vector<std::string_view> splitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::size_t length = end == std::string_view::npos ? text.size() : end + 1;
    lines.push_back(text.substr(0, length));
    text.remove_prefix(length);
  }
  return lines;
}

DriverLineSettings readSettings(std::string_view text, const DriverLineRules& rules, DriverLineSettings settings) {
  for (std::string_view line : splitLines(text)) {
    if (isDriverLine(line, rules)) readDriverLine(line, rules, settings);
  }
  return settings;
}

std::string rewriteText(std::string_view text, std::string_view newLine, const DriverLineRules& rules) {
  std::string result(newLine);
  for (std::string_view line : splitLines(text)) {
    if (!isDriverLine(line, rules)) result.append(line);
  }
  return result;
}

}  // namespace cdtools
