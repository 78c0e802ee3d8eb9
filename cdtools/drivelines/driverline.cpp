/*
 * Splits text into lines, recognises driver lines and reads their switches. LineReader pulls
 * fixed-size pieces from a Fill callback, splits them at CR, LF or CR LF and stops at ^Z.
 * readSettings and rewriteLines both walk a text through it. The first applies readDriverLine to
 * each driver line; the second writes a new first line and drops every driver line.
 */
#include "cdtools/drivelines/driverline.h"

#include <algorithm>

namespace cdtools {

namespace {

// The length of the shortest spelling, "DEVICE=ROMGATE.SYS"; the switches are looked for only
// after it.
constexpr std::size_t kSwitchTextFrom = 18;
constexpr char kCtrlZ = 0x1A;  // DOS reads a text no further

// Only a to z change, so bytes above 0x7F stay as they are.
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
  // Clamped so that rules asking for more texts than the table holds still stay in range.
  count = std::min(count, table.size());
  for (std::size_t i = 0; i < count; ++i) {
    // The leading blank is dropped, so "/T:I" is found directly after another switch. Every hit
    // overwrites index: " /T:X /T:I" ends with index 1.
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
  // The whole line is searched, so "REM DEVICE=ROMGATE.SYS" also counts as a driver line.
  return containsSpelling(upperCased(line));
}

std::string switchText(std::string_view line) {
  if (line.size() <= kSwitchTextFrom) return {};
  // For "DEVICEHIGH=ROMGATE.SYS /T:I" the search starts at 18, inside the name, and finds the
  // blank at 22, giving " /T:I".
  const std::size_t blank = line.find(' ', kSwitchTextFrom);
  if (blank == std::string_view::npos) return {};
  return upperCased(line.substr(blank));
}

void readDriverLine(std::string_view line, const DriverLineRules& rules, DriverLineSettings& settings) {
  const std::string text = switchText(line);
  readTable(text, kTypeSwitches, rules.typeSwitchesRead, settings.type);
  // Under DRVPICK's rules only the type is read back; port, interrupt and DMA keep their incoming
  // values.
  if (!rules.readsPortInterruptDma) return;
  readTable(text, kPortSwitches, kPortSwitches.size(), settings.port);
  readTable(text, kInterruptSwitches, kInterruptSwitches.size(), settings.interrupt);
  readTable(text, kDmaSwitches, kDmaSwitches.size(), settings.dma);
}

std::string newDriverLine(std::string_view type, std::string_view port, std::string_view interrupt,
                          std::string_view dma) {
  std::string line(kDriverLineStart);
  // No blanks are added, because each switch text brings its own leading blank.
  line.append(type).append(port).append(interrupt).append(dma);
  return line;
}

// The piece holds at least one byte, so every fill call can make progress.
LineReader::LineReader(Fill fill, std::size_t pieceBytes) : fill_(std::move(fill)), piece_(std::max<std::size_t>(pieceBytes, 1)) {}

bool LineReader::available() {
  if (stopped_) return false;
  if (position_ < filled_) return true;
  // Refills only once the current piece is used up; a fill of 0 sets stopped_, and every later
  // call returns false.
  filled_ = fill_(piece_);
  position_ = 0;
  stopped_ = filled_ == 0;
  return !stopped_;
}

bool LineReader::next(std::string& text, std::string& end) {
  text.clear();
  end.clear();
  while (available()) {
    const char* begin = piece_.data() + position_;
    const char* stop = piece_.data() + filled_;
    // A line that runs past the end of the piece is appended in parts: the continue below refills
    // and goes on scanning.
    const char* mark = std::find_if(begin, stop, [](char c) { return c == '\r' || c == '\n' || c == kCtrlZ; });
    text.append(begin, mark);
    position_ += static_cast<std::size_t>(mark - begin);
    if (mark == stop) continue;
    // The text before a ^Z is still returned below when it is not empty, with an empty end.
    if (*mark == kCtrlZ) {
      stopped_ = true;
      break;
    }
    ++position_;
    end.assign(1, *mark);
    // A CR at the end of a piece refills before looking for LF. With 3-byte pieces, "ab\r" then
    // "\ncd" still gives one CR LF end.
    if (*mark == '\r' && available() && piece_[position_] == '\n') {
      ++position_;
      end += '\n';
    }
    return true;
  }
  // A last line without an end comes back with an empty end; an empty remainder gives false.
  return !text.empty();
}

LineReader linesOf(std::string_view text) {
  // The mutable lambda consumes its copy of the view, so the viewed text must outlive the reader.
  return LineReader([text](std::span<char> into) mutable {
    const std::size_t n = std::min(into.size(), text.size());
    std::copy_n(text.begin(), n, into.begin());
    text.remove_prefix(n);
    return n;
  });
}

DriverLineSettings readSettings(LineReader& lines, const DriverLineRules& rules, DriverLineSettings settings) {
  std::string text, end;
  while (lines.next(text, end)) {
    // Each driver line overwrites what earlier ones set, so the last one decides.
    if (isDriverLine(text, rules)) readDriverLine(text, rules, settings);
  }
  return settings;
}

DriverLineSettings readSettings(std::string_view text, const DriverLineRules& rules, DriverLineSettings settings) {
  LineReader lines = linesOf(text);
  return readSettings(lines, rules, settings);
}

bool rewriteLines(LineReader& lines, std::string_view newLine, const DriverLineRules& rules,
                  const std::function<bool(std::string_view)>& write) {
  std::string text, end;
  // The first line is read before anything is written so the new line can take its end. For "A\nB"
  // the output begins with newLine + "\n"; an empty text gets CR LF.
  bool more = lines.next(text, end);
  if (!write(newLine) || !write(end.empty() ? kDosLineEnd : std::string_view(end))) return false;
  // The loop starts with the first line already read, so that line is kept or dropped like any
  // other.
  for (; more; more = lines.next(text, end)) {
    if (isDriverLine(text, rules)) continue;
    if (!write(text) || !write(end)) return false;
  }
  return true;
}

std::string rewriteText(std::string_view text, std::string_view newLine, const DriverLineRules& rules) {
  std::string result;
  LineReader lines = linesOf(text);
  // The result is ignored because appending never fails.
  rewriteLines(lines, newLine, rules, [&](std::string_view piece) {
    result.append(piece);
    return true;
  });
  return result;
}

}  // namespace cdtools
