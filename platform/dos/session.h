// What a DOS program has of MS-DOS and the BIOS while it runs: INT 21h with a register set
// (character output, files on the virtual drives, drives and directories, version, exit), the
// text screen, the keyboard queue, port I/O to the board's bus (untrapped: no VMM runs the
// program) and a wait on the platform clock.
//
// The machine has one text screen and one keyboard queue (the console); every session draws
// on it and reads from it, and the screen stays as the last program left it.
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
  std::uint8_t dl() const { return static_cast<std::uint8_t>(dx); }
  void setAh(std::uint8_t v) { ax = static_cast<std::uint16_t>((ax & 0x00FF) | (v << 8)); }
  void setAl(std::uint8_t v) { ax = static_cast<std::uint16_t>((ax & 0xFF00) | v); }
};

// What the far pointers of a call point at, for the functions that take them.
struct DosPointers {
  std::string dsdx;                 // DS:DX: the '$' string of 09h; the ASCIZ name of 3Ch, 3Dh, 41h, 43h, 56h
  std::string esdi;                 // ES:DI: the new name of 56h
  std::uint8_t* buffer = nullptr;   // DS:DX bytes of 3Fh and 40h (CX of them); DS:SI, 64 bytes, of 47h
};

// A program ends through INT 21h function 4Ch; the session unwinds to its runner with this.
struct ProgramExit {
  std::uint8_t code = 0;
};

// The machine's text screen and keyboard queue.
struct DosConsole {
  TextScreen screen;
  std::deque<std::uint8_t> keys;
  int programsRunning = 0;   // DOS programs running now
  bool shown = false;        // a DOS program has run on this machine: the screen is the text screen
  bool breakPending = false; // Ctrl+C or Ctrl+Break pressed, not yet seen by a program
};
DosConsole& console();
// Puts a key into the console's queue (an extended key as 0 then its scan code).
void queueKey(std::uint8_t character, std::uint8_t scanCode = 0);
// Ctrl+C or Ctrl+Break: the running program ends at its next keyboard read, as DOS's own
// break handler ends it; the keys typed ahead are dropped.
void requestBreak();

class DosSession {
 public:
  DosSession();

  // INT 21h. Functions: 02h (DL to the screen), 09h (the string up to '$'), 0Eh select drive,
  // 19h current drive, 30h (version 6.22), 3Ch create, 3Dh open, 3Eh close, 3Fh read, 40h
  // write (CX 0 truncates), 41h delete (files only), 42h seek, 4300h get attributes, 47h
  // current directory, 4Ch (exit with AL; throws ProgramExit), 56h rename (refused when the
  // new name exists). Failures answer carry with AX the DOS error (1 invalid function, 2 file
  // not found, 3 path not found, 5 access denied, 6 invalid handle, 15 invalid drive).
  // Handles are the kernel's DOS file handles, so the C runtime's streams see the same files.
  void int21(DosRegs& regs, DosPointers& pointers);
  void int21(DosRegs& regs, const std::string& text = {});

  // Port I/O (inp/outp).
  std::uint8_t inp(std::uint16_t port) { return bus_->in8(port); }
  void outp(std::uint16_t port, std::uint8_t value) { bus_->out8(port, value); }
  hw::PortBus& bus() { return *bus_; }

  // Waits `ms` milliseconds of platform time: reads the clock until it has moved that far (in
  // manual mode every read moves it on by 1 ms).
  void delayMs(std::uint32_t ms);

  // Keyboard: fed by tests, scripts or the front end; getch without echo (an extended key
  // gives 0, then its scan code); kbhit (also true with a break pending, so the getch that
  // follows ends the program). getch answers nothing when the queue is empty;
  // waitKey, inside a task, waits until a key comes.
  void pushKey(std::uint8_t character, std::uint8_t scanCode = 0);
  bool kbhit() const { return !console().keys.empty() || console().breakPending; }
  std::optional<std::uint8_t> getch();
  std::uint8_t waitKey();

  TextScreen& screen() { return console().screen; }

 private:
  hw::PortBus* bus_;
};

// Runs a program's main on a session; answers its exit code (from 4Ch, or main's return),
// and logs it (`dos.exit`).
using DosMain = int (*)(DosSession& session);
std::uint8_t runDosProgram(DosSession& session, DosMain main);

// Registers a DOS program as a module that WinExec and pxrun start: its task runs `main` on
// a session of its own.
void registerDosProgram(const std::string& name, const std::string& fileName, DosMain main);

// True while a DOS program runs.
bool dosProgramRunning();

}  // namespace px::dos
