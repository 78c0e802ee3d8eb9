// The terminal front end of DOS programs: the 80 x 25 text screen drawn with ANSI sequences
// (CP437 shown as Unicode, colours by attribute), and the bytes a raw terminal sends turned
// into the keys of the BIOS keyboard queue (an arrow is 0 then its scan code).
#pragma once

#include "platform/dos/textscreen.h"

#include <csignal>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct termios;

namespace px::frontend {

// The rows and columns of a terminal.
struct TerminalSize {
  int rows = dos::kScreenRows;
  int columns = dos::kScreenColumns;
  bool operator==(const TerminalSize&) const = default;
};

// The screen as far as it fits `size` (its top-left part): each row placed by the cursor with
// its colours, the cursor put where the BIOS cursor is (or the nearest cell shown), attributes
// reset at the end.
std::string renderTextScreen(const dos::TextScreen& screen, TerminalSize size = {});

// The SGR sequence of a text attribute: foreground (bit 3 bright), background (bits 4-6).
std::string attributeSequence(std::uint8_t attribute);

struct DosKey {
  std::uint8_t character = 0;   // 0 for an extended key
  std::uint8_t scanCode = 0;    // for extended keys and Enter, Escape, Backspace
  bool operator==(const DosKey&) const = default;
};

// Turns terminal input into keys. Incomplete escape sequences stay pending until more bytes
// come; flush() gives a lone Escape.
class TerminalKeyDecoder {
 public:
  std::vector<DosKey> feed(std::string_view bytes);
  std::vector<DosKey> flush();

 private:
  std::optional<DosKey> decodeSequence(bool& complete) const;
  std::string pending_;
};

// Puts the terminal in raw mode (no echo, no line editing) for its lifetime, when stdin is
// a terminal; restores it on destruction, and also when SIGINT, SIGTERM or SIGHUP end the
// process meanwhile.
class RawTerminal {
 public:
  RawTerminal();
  ~RawTerminal();
  RawTerminal(const RawTerminal&) = delete;
  RawTerminal& operator=(const RawTerminal&) = delete;
  bool active() const { return saved_ != nullptr; }

 private:
  std::unique_ptr<termios> saved_;   // the settings as they were; null when not a terminal
  struct sigaction previous_[3] = {};  // the handlers of SIGINT, SIGTERM and SIGHUP before
};

// The rows and columns of the terminal on stdout, when it is one.
std::optional<TerminalSize> terminalSize();

}  // namespace px::frontend
