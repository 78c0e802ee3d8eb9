// libFuzzer entry: any bytes as the text of config.sys, read and rewritten under both
// programs' rules. The rewrite must put exactly one driver line on top, keep every other
// line with its own end, read back the chosen type and leave itself unchanged when done again.
#include "cdtools/drivelines/driverline.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

bool inRange(int index, const cdtools::SwitchTable& table) { return index >= 0 && static_cast<std::size_t>(index) < table.size(); }

void fuzzRules(std::string_view text, const cdtools::DriverLineRules& rules, int chosenType) {
  using namespace cdtools;
  const DriverLineSettings read = readSettings(text, rules);
  check(inRange(read.type, kTypeSwitches) && inRange(read.port, kPortSwitches));
  check(inRange(read.interrupt, kInterruptSwitches) && inRange(read.dma, kDmaSwitches));

  const std::string newLine = newDriverLine(kTypeSwitches[static_cast<std::size_t>(chosenType)]);
  const std::string rewritten = rewriteText(text, newLine, rules);
  check(std::string_view(rewritten).starts_with(newLine));
  // The new line takes the first line end; every kept line comes back with its own.
  LineReader lines = linesOf(text);
  std::string line, end, firstEnd;
  std::size_t keptBytes = 0;
  bool first = true;
  while (lines.next(line, end)) {
    if (first) firstEnd = end;
    first = false;
    if (!isDriverLine(line, rules)) keptBytes += line.size() + end.size();
  }
  const std::size_t newEndBytes = firstEnd.empty() ? kDosLineEnd.size() : firstEnd.size();
  check(rewritten.size() == newLine.size() + newEndBytes + keptBytes);
  check(readSettings(rewritten, rules).type == chosenType);
  check(rewriteText(rewritten, newLine, rules) == rewritten);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const int chosenType = size % 2 == 0 ? cdtools::kTypeNone : cdtools::kTypeIde;
  fuzzRules(text, cdtools::kDrvPickRules, chosenType);
  fuzzRules(text, cdtools::kCdLineRules, chosenType);
  return 0;
}
