#include "platform/frontend/dos_terminal.h"

#include "platform/dos/session.h"
#include "platform/frontend/dos_input.h"
#include "platform/frontend/terminal.h"

#include <sys/select.h>
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <string>

namespace px::frontend {

namespace {

constexpr int kPoll_ms = 50;
constexpr const char* kClearScreen = "\x1b[2J";
constexpr std::uint8_t kCtrlC = 3;

void writeOut(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

// Bytes from stdin within `wait_ms`; empty when none came (or stdin ended).
std::string readInput(int wait_ms) {
  fd_set read;
  FD_ZERO(&read);
  FD_SET(STDIN_FILENO, &read);
  timeval timeout{0, wait_ms * 1000};
  if (select(STDIN_FILENO + 1, &read, nullptr, nullptr, &timeout) <= 0) return {};
  char buffer[64];
  const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
  return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
}

// Ctrl+C ends the program as Ctrl+Break does; every other key goes to the keyboard queue.
void pushTerminalKeys(const std::vector<DosKey>& keys) {
  std::vector<DosKey> typed;
  for (const DosKey& key : keys) {
    if (key.character == kCtrlC && key.scanCode == 0) {
      dos::requestBreak();
      typed.clear();
      continue;
    }
    typed.push_back(key);
  }
  pushDosKeys(typed);
}

std::string smallTerminalNote(TerminalSize size) {
  return "pxrun: the terminal has " + std::to_string(size.columns) + " x " + std::to_string(size.rows) +
         " cells; the DOS screen has " + std::to_string(dos::kScreenColumns) + " x " +
         std::to_string(dos::kScreenRows) + ", so only its top-left part was shown\r\n";
}

}  // namespace

bool terminalAttached() { return isatty(STDIN_FILENO) && isatty(STDOUT_FILENO); }

bool runDosOnTerminal(Session& session) {
  RawTerminal raw;
  TerminalKeyDecoder decoder;
  std::string shown;
  std::optional<TerminalSize> drawnOn;
  std::optional<TerminalSize> small;
  bool idle = true;
  for (;;) {
    idle = session.runUntilIdle();
    const TerminalSize size = terminalSize().value_or(TerminalSize{});
    if (size != drawnOn) {  // at the start and whenever the terminal is resized
      writeOut(kClearScreen);
      shown.clear();
      drawnOn = size;
    }
    if (size.rows < dos::kScreenRows || size.columns < dos::kScreenColumns) small = size;
    const std::string screen = renderTextScreen(dos::console().screen, size);
    if (screen != shown) {
      writeOut(screen);
      shown = screen;
    }
    if (!idle || !dos::dosProgramRunning()) break;
    const std::string input = readInput(kPoll_ms);
    // A lone Escape is a key of its own once nothing follows it.
    pushTerminalKeys(input.empty() ? decoder.flush() : decoder.feed(input));
  }
  writeOut("\x1b[0m\r\n");
  if (small) writeOut(smallTerminalNote(*small));
  return idle;
}

}  // namespace px::frontend
