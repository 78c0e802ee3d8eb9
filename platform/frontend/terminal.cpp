#include "platform/frontend/terminal.h"

#include "platform/kernel/codepages.h"

#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <csignal>

namespace px::frontend {

namespace {

constexpr char kEscape = '\x1b';

// DOS colour numbers (black, blue, green, cyan, red, magenta, brown, grey) as ANSI's.
constexpr std::array<int, 8> kAnsiColour = {0, 4, 2, 6, 1, 5, 3, 7};

struct Sequence {
  std::string_view bytes;   // after ESC
  std::uint8_t scanCode;
};

// What common terminals send for the keys DOS programs read as extended keys.
constexpr std::array kSequences = {
    Sequence{"[A", 0x48}, Sequence{"[B", 0x50},  Sequence{"[C", 0x4D},  Sequence{"[D", 0x4B},
    Sequence{"[H", 0x47}, Sequence{"[F", 0x4F},  Sequence{"[1~", 0x47}, Sequence{"[4~", 0x4F},
    Sequence{"[2~", 0x52}, Sequence{"[3~", 0x53}, Sequence{"[5~", 0x49}, Sequence{"[6~", 0x51},
    Sequence{"OP", 0x3B}, Sequence{"OQ", 0x3C},  Sequence{"OR", 0x3D},  Sequence{"OS", 0x3E},
    Sequence{"[15~", 0x3F}, Sequence{"[17~", 0x40}, Sequence{"[18~", 0x41}, Sequence{"[19~", 0x42},
    Sequence{"[20~", 0x43}, Sequence{"[21~", 0x44},
};

DosKey plainKey(unsigned char byte) {
  switch (byte) {
    case '\r':
    case '\n': return {13, 0x1C};
    case 0x7F:
    case 0x08: return {8, 0x0E};
    case '\t': return {9, 0x0F};
    default: return {byte, 0};
  }
}

}  // namespace

std::string attributeSequence(std::uint8_t attribute) {
  const int foreground = attribute & 0x07;
  const bool bright = (attribute & 0x08) != 0;
  const int background = (attribute >> 4) & 0x07;
  return std::string(1, kEscape) + "[0;" + std::to_string((bright ? 90 : 30) + kAnsiColour[foreground]) + ";" +
         std::to_string(40 + kAnsiColour[background]) + "m";
}

std::string renderTextScreen(const dos::TextScreen& screen, TerminalSize size) {
  const int rows = std::clamp(size.rows, 1, dos::kScreenRows);
  const int columns = std::clamp(size.columns, 1, dos::kScreenColumns);
  std::string out;
  for (int row = 0; row < rows; ++row) {
    // Each row is placed by the cursor, never reached by a new line, so a terminal of fewer
    // rows than the screen never scrolls.
    out += std::string(1, kEscape) + "[" + std::to_string(row + 1) + ";1H";
    std::optional<std::uint8_t> current;
    for (int column = 0; column < columns; ++column) {
      const dos::Cell& cell = screen.cell(column, row);
      if (cell.attribute != current) {
        out += attributeSequence(cell.attribute);
        current = cell.attribute;
      }
      const char glyph = static_cast<char>(cell.character == 0 ? ' ' : cell.character);
      out += cp437ToUtf8(std::string_view(&glyph, 1), Cp437Controls::AsGlyphs);
    }
  }
  const int cursorRow = std::min(screen.cursorRow(), rows - 1);
  const int cursorColumn = std::min(screen.cursorColumn(), columns - 1);
  out += std::string(1, kEscape) + "[0m" + std::string(1, kEscape) + "[" + std::to_string(cursorRow + 1) + ";" +
         std::to_string(cursorColumn + 1) + "H";
  return out;
}

std::optional<DosKey> TerminalKeyDecoder::decodeSequence(bool& complete) const {
  const std::string_view rest = std::string_view(pending_).substr(1);
  bool prefixOfSome = false;
  for (const auto& s : kSequences) {
    if (rest == s.bytes) {
      complete = true;
      return DosKey{0, s.scanCode};
    }
    if (s.bytes.starts_with(rest)) prefixOfSome = true;
  }
  complete = !prefixOfSome;
  return std::nullopt;
}

std::vector<DosKey> TerminalKeyDecoder::feed(std::string_view bytes) {
  std::vector<DosKey> keys;
  for (char c : bytes) {
    if (pending_.empty() && c != kEscape) {
      keys.push_back(plainKey(static_cast<unsigned char>(c)));
      continue;
    }
    if (!pending_.empty() && c == kEscape) {
      for (DosKey k : flush()) keys.push_back(k);
    }
    pending_ += c;
    if (pending_.size() == 1) continue;
    bool complete = false;
    if (auto key = decodeSequence(complete)) {
      keys.push_back(*key);
      pending_.clear();
    } else if (complete) {
      for (DosKey k : flush()) keys.push_back(k);  // no key we know: hand the bytes on
    }
  }
  return keys;
}

std::vector<DosKey> TerminalKeyDecoder::flush() {
  std::vector<DosKey> keys;
  for (char c : pending_) keys.push_back(c == kEscape ? DosKey{27, 0x01} : plainKey(static_cast<unsigned char>(c)));
  pending_.clear();
  return keys;
}

namespace {

// What a signal handler needs to put the terminal back: plain data, since a handler may only
// make async-signal-safe calls. One raw terminal is active at a time.
termios savedForSignals{};
volatile std::sig_atomic_t rawForSignals = 0;
constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr char kResetSequence[] = "\x1b[0m\x1b[?25h\r\n";  // colours off, cursor shown

void putTerminalBack() {
  tcsetattr(STDIN_FILENO, TCSANOW, &savedForSignals);
  const ssize_t written = write(STDOUT_FILENO, kResetSequence, sizeof kResetSequence - 1);
  static_cast<void>(written);
}

// Ctrl+C from another terminal, kill, or a closed terminal end pxrun as they would; the
// terminal gets its echo, line editing, colours and cursor back first.
void restoreAndEnd(int signal) {
  if (rawForSignals != 0) putTerminalBack();
  rawForSignals = 0;
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

}  // namespace

RawTerminal::RawTerminal() {
  if (!isatty(STDIN_FILENO)) return;
  auto saved = std::make_unique<termios>();
  if (tcgetattr(STDIN_FILENO, saved.get()) != 0) return;
  termios raw = *saved;
  cfmakeraw(&raw);
  raw.c_oflag |= OPOST;  // keep "\n" as a new line for messages
  savedForSignals = *saved;
  rawForSignals = 1;
  for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) {
    struct sigaction action{};
    action.sa_handler = restoreAndEnd;
    sigemptyset(&action.sa_mask);
    sigaction(kEndingSignals[i], &action, &previous_[i]);
  }
  if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) != 0) {
    rawForSignals = 0;
    for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) sigaction(kEndingSignals[i], &previous_[i], nullptr);
    return;
  }
  saved_ = std::move(saved);
}

RawTerminal::~RawTerminal() {
  if (!saved_) return;
  rawForSignals = 0;
  tcsetattr(STDIN_FILENO, TCSANOW, saved_.get());
  for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) sigaction(kEndingSignals[i], &previous_[i], nullptr);
}

std::optional<TerminalSize> terminalSize() {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) return std::nullopt;
  return TerminalSize{size.ws_row, size.ws_col};
}

}  // namespace px::frontend
