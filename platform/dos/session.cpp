#include "platform/dos/session.h"

#include "platform/core/clock.h"
#include "platform/core/eventlog.h"

namespace px::dos {

DosSession::DosSession() : bus_(&hw::portBus()) {}

void DosSession::int21(DosRegs& regs, const std::string& text) {
  regs.carry = false;
  switch (regs.ah()) {
    case 0x02:
      screen_.teletype(static_cast<std::uint8_t>(regs.dx));
      regs.setAl(static_cast<std::uint8_t>(regs.dx));
      return;
    case 0x09:
      for (char c : text) {
        if (c == '$') break;
        screen_.teletype(static_cast<std::uint8_t>(c));
      }
      regs.setAl('$');
      return;
    case 0x30:
      regs.ax = 0x1606;  // DOS 6.22: AL major, AH minor
      regs.bx = 0;
      return;
    case 0x4C:
      throw ProgramExit{regs.al()};
    default:
      regs.ax = 1;
      regs.carry = true;
  }
}

void DosSession::delayMs(std::uint32_t ms) {
  Clock& c = clock();
  const TimeMs start = c.read();
  while (c.read() - start < ms) {
  }
}

void DosSession::pushKey(std::uint8_t character, std::uint8_t scanCode) {
  keys_.push_back(character);
  if (character == 0) keys_.push_back(scanCode);
}

std::optional<std::uint8_t> DosSession::getch() {
  if (keys_.empty()) return std::nullopt;
  const std::uint8_t key = keys_.front();
  keys_.pop_front();
  return key;
}

std::uint8_t runDosProgram(DosSession& session, DosMain main) {
  std::uint8_t code = 0;
  try {
    code = static_cast<std::uint8_t>(main(session));
  } catch (const ProgramExit& exit) {
    code = exit.code;
  }
  eventLog().add("dos.exit", {{"code", static_cast<int>(code)}});
  return code;
}

}  // namespace px::dos
