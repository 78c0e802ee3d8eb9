/*
 * Runs DOS programs against one console kept in the machine state. DosSession::int21 handles
 * character output, the version and exit itself, and passes any other function to fileFunction.
 * Keyboard reads take keys from the shared queue, and a pending break ends the program by throwing
 * ProgramExit. runDosProgram catches that exit, counts the program as running while main runs and
 * logs the exit code; registerDosProgram wraps all this as a module's entry point.
 */
#include "platform/dos/session.h"

#include "platform/core/clock.h"
#include "platform/core/eventlog.h"
#include "platform/core/machine.h"
#include "platform/core/scheduler.h"
#include "platform/dos/int21files.h"
#include "platform/kernel/modules.h"

#include <stdexcept>

namespace px::dos {

DosConsole& console() { return machine().state<DosConsole>(); }

DosSession::DosSession() : bus_(&hw::portBus()) {}

void DosSession::int21(DosRegs& regs, const std::string& text) {
  DosPointers pointers;
  pointers.dsdx = text;
  int21(regs, pointers);
}

void DosSession::int21(DosRegs& regs, DosPointers& pointers) {
  // Carry is cleared first, so the handlers set it only on failure.
  regs.carry = false;
  switch (regs.ah()) {
    case 0x02:
      screen().teletype(regs.dl());
      regs.setAl(regs.dl());
      return;
    case 0x09:
      for (char c : pointers.dsdx) {
        if (c == '$') break;
        screen().teletype(static_cast<std::uint8_t>(c));
      }
      regs.setAl('$');
      return;
    case 0x30:
      // AL = 06h is the major version and AH = 16h the minor, giving 6.22.
      regs.ax = 0x1606;  // DOS 6.22: AL major, AH minor
      regs.bx = 0;
      return;
    case 0x4C:
      throw ProgramExit{regs.al()};
    default:
      if (fileFunction(regs, pointers)) return;
      // An AH that no handler knows answers invalid function, AX = 1.
      regs.ax = 1;
      regs.carry = true;
  }
}

void DosSession::delayMs(std::uint32_t ms) {
  Clock& c = clock();
  const TimeMs start = c.read();
  // This spins without yielding to the scheduler; it ends only because the clock moves on.
  while (c.read() - start < ms) {
  }
}

void queueKey(std::uint8_t character, std::uint8_t scanCode) {
  console().keys.push_back(character);
  // An extended key takes two queue slots, 0 and then its scan code, read back by two getch calls.
  if (character == 0) console().keys.push_back(scanCode);
}

void requestBreak() { console().breakPending = true; }

namespace {

void endOnBreak() {
  if (!console().breakPending) return;
  console().breakPending = false;
  console().keys.clear();
  eventLog().add("dos.break", {});
  throw ProgramExit{0};
}

}  // namespace

void DosSession::pushKey(std::uint8_t character, std::uint8_t scanCode) { queueKey(character, scanCode); }

std::optional<std::uint8_t> DosSession::getch() {
  // The break is checked before the queue, so keys typed ahead never reach the program after
  // Ctrl+C.
  endOnBreak();
  auto& keys = console().keys;
  if (keys.empty()) return std::nullopt;
  const std::uint8_t key = keys.front();
  keys.pop_front();
  return key;
}

std::uint8_t DosSession::waitKey() {
  if (!kbhit()) {
    if (scheduler().currentTask() == nullptr) throw std::logic_error("waitKey outside a task with no key queued");
    // Blocks the current task until a key or a break arrives; the getch that follows then returns
    // a key or throws on the break, so the dereference always has a value.
    scheduler().block([] { return !console().keys.empty() || console().breakPending; });
  }
  return *getch();
}

namespace {

// Counts a running program for the console while it lives, however it ends.
struct RunningProgram {
  RunningProgram() {
    ++console().programsRunning;
    console().shown = true;
  }
  ~RunningProgram() { --console().programsRunning; }
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;
};

}  // namespace

std::uint8_t runDosProgram(DosSession& session, DosMain main) {
  std::uint8_t code = 0;
  {
    // The guard's destructor lowers the count even when main throws something other than
    // ProgramExit.
    RunningProgram running;
    try {
      code = static_cast<std::uint8_t>(main(session));
    } catch (const ProgramExit& exit) {
      code = exit.code;
    }
  }
  eventLog().add("dos.exit", {{"code", static_cast<int>(code)}});
  return code;
}

void registerDosProgram(const std::string& name, const std::string& fileName, DosMain main) {
  ModuleDescription module;
  module.name = name;
  module.fileName = fileName;
  module.winMain = [main](HINSTANCE, HINSTANCE, LPSTR, int) {
    DosSession session;
    return static_cast<int>(runDosProgram(session, main));
  };
  registerModule(std::move(module));
}

bool dosProgramRunning() { return console().programsRunning > 0; }

}  // namespace px::dos
