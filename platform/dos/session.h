// What a DOS program has of MS-DOS and the BIOS while it runs: INT 21h with a register set
// (character output, version, exit), the text screen, the keyboard queue, port I/O to the
// board's bus (untrapped: no VMM runs the program) and a wait on the platform clock.
#pragma once

#include "platform/dos/textscreen.h"
#include "platform/hw/portbus.h"

#include <cstdint>
#include <deque>
#include <optional>
#include <string>

namespace px::dos {

struct DosRegs {
  std::uint16_t ax = 0, bx = 0, cx = 0, dx = 0, si = 0, di = 0, bp = 0, ds = 0, es = 0;
  bool carry = false;
  std::uint8_t ah() const { return static_cast<std::uint8_t>(ax >> 8); }
  std::uint8_t al() const { return static_cast<std::uint8_t>(ax); }
  void setAh(std::uint8_t v) { ax = static_cast<std::uint16_t>((ax & 0x00FF) | (v << 8)); }
  void setAl(std::uint8_t v) { ax = static_cast<std::uint16_t>((ax & 0xFF00) | v); }
};

// A program ends through INT 21h function 4Ch; the session unwinds to its runner with this.
struct ProgramExit {
  std::uint8_t code = 0;
};

class DosSession {
 public:
  DosSession();

  // INT 21h. Functions: 02h (DL to the screen), 09h (DS:DX string up to '$'; the string is
  // passed as `text`), 30h (version 6.22), 4Ch (exit with AL; throws ProgramExit). Others
  // answer carry with AX = 1 (invalid function).
  void int21(DosRegs& regs, const std::string& text = {});

  // Port I/O (inp/outp).
  std::uint8_t inp(std::uint16_t port) { return bus_->in8(port); }
  void outp(std::uint16_t port, std::uint8_t value) { bus_->out8(port, value); }
  hw::PortBus& bus() { return *bus_; }

  // Waits `ms` milliseconds of platform time: reads the clock until it has moved that far (in
  // manual mode every read moves it on by 1 ms).
  void delayMs(std::uint32_t ms);

  // Keyboard: fed by tests or the terminal; getch without echo (an extended key gives 0, then
  // its scan code); kbhit.
  void pushKey(std::uint8_t character, std::uint8_t scanCode = 0);
  bool kbhit() const { return !keys_.empty(); }
  std::optional<std::uint8_t> getch();

  TextScreen& screen() { return screen_; }

 private:
  hw::PortBus* bus_;
  TextScreen screen_;
  std::deque<std::uint8_t> keys_;
};

// Runs a program's main on a session; answers its exit code (from 4Ch, or main's return).
using DosMain = int (*)(DosSession& session);
std::uint8_t runDosProgram(DosSession& session, DosMain main);

}  // namespace px::dos
