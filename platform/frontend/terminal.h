// The terminal front end of DOS programs: the 80 x 25 text screen drawn with ANSI sequences
// (CP437 shown as Unicode, colours by attribute), and the bytes a raw terminal sends turned
// into the keys of the BIOS keyboard queue (an arrow is 0 then its scan code).
#pragma once

#include "platform/dos/textscreen.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct termios;

namespace px::frontend {

// The whole screen: cursor home, every row with its colours, the cursor put where the BIOS
// cursor is, attributes reset at the end.
std::string renderTextScreen(const dos::TextScreen& screen);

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
// a terminal; restores it on destruction.
class RawTerminal {
 public:
  RawTerminal();
  ~RawTerminal();
  RawTerminal(const RawTerminal&) = delete;
  RawTerminal& operator=(const RawTerminal&) = delete;
  bool active() const { return saved_ != nullptr; }

 private:
  std::unique_ptr<termios> saved_;   // the settings as they were; null when not a terminal
};

}  // namespace px::frontend
