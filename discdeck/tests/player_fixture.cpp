/*
 * Builds the player's test fixture on the machine test. Discs are written as CUE sheets over
 * sparse BIN files and put in the emulated drive. Programs are started and messages delivered
 * through runInTask followed by runUntilIdle, so each helper returns only once the machine has
 * settled. Results are read back from the machine's log (host messages, task exits, cdaudio MCI
 * calls) and from a command record kept by subclassing the player's window procedure. The database
 * helpers shell out to a Python peer script.
 */
#include "discdeck/tests/player_fixture.h"

#include "discdeck/app/resources.h"

#include "platform/hw/cdrom.h"
#include "platform/kernel/atoms.h"
#include "platform/kernel/modules.h"
#include "platform/outside/outside.h"
#include "platform/testing/fixture.h"
#include "platform/user/winuser.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace discdeck::testing {

namespace {

std::filesystem::path peerScript() { return px::testing::sourcePath("discdeck/database/tests/cddb_peer.py"); }

std::string python() { return std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3"; }

// Splits a frame count into minutes, seconds and frames at 75 frames a second; 4501 frames gives
// "01:00:01".
std::string msf(int frames) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", frames / 75 / 60, frames / 75 % 60, frames % 75);
  return text;
}

// The player's window procedure under the command record, and the record.
struct CommandRecord {
  WNDPROC player = nullptr;
  std::vector<int> commands;
};
// The function-local static is shared by every test in the process, so recordCommands() clears it
// before each new record.
CommandRecord& commandRecord() {
  static CommandRecord record;
  return record;
}
// Stores the low word of wParam, the command id, before forwarding to the saved procedure, so ids
// appear in the order the window receives them.
LRESULT recordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND) commandRecord().commands.push_back(LOWORD(wParam));
  return CallWindowProc(commandRecord().player, window, message, wParam, lParam);
}

}  // namespace

// Packs the track into the low byte and minutes, seconds and frames into the next three; tmsf(3,
// 1, 2, 0) is 3 + 256 + 131072 = 131331.
DWORD tmsf(int t, int m, int s, int f) {
  return static_cast<DWORD>(t) | static_cast<DWORD>(m) << 8 | static_cast<DWORD>(s) << 16 | static_cast<DWORD>(f) << 24;
}
std::string rangeOf(DWORD from, DWORD to) { return "from " + std::to_string(from) + " to " + std::to_string(to); }
std::string rangeTo(DWORD to) { return "to " + std::to_string(to); }

void PlayerTest::SetUp() {
  MachineTest::SetUp();
  registerPlayerModule();
  px::outside::registerOutsidePrograms();
}

void PlayerTest::TearDown() {
  px::hw::cdromDrive().eject();
  MachineTest::TearDown();
}

std::string PlayerTest::writeDisc(const std::string& name, const std::vector<TrackSpec>& tracks) {
  const auto dir = hostPath("C/DISCS");
  std::filesystem::create_directories(dir);
  const auto bin = dir / (name + ".BIN");
  std::ofstream cue(dir / (name + ".CUE"));
  cue << "FILE \"" << name << ".BIN\" BINARY\n";
  // Each INDEX 01 is the running sum of earlier track lengths; tracks of 1500 and 2250 frames
  // start at 00:00:00 and 00:20:00.
  int at = 0;
  for (std::size_t i = 0; i < tracks.size(); ++i) {
    char number[24];
    std::snprintf(number, sizeof number, "%02zu", i + 1);
    cue << "  TRACK " << number << (tracks[i].audio ? " AUDIO\n" : " MODE1/2352\n");
    cue << "    INDEX 01 " << msf(at) << "\n";
    at += tracks[i].frames;
  }
  { std::ofstream(bin, std::ios::binary); }
  // Each frame is one raw 2352-byte sector; 3750 frames make 8,820,000 bytes.
  std::filesystem::resize_file(bin, static_cast<std::uintmax_t>(at) * 2352);  // sparse: silence
  return (dir / (name + ".CUE")).string();
}

void PlayerTest::insertDisc(const std::string& cuePath) { px::hw::cdromDrive().insert(std::filesystem::path(cuePath)); }
void PlayerTest::ejectDisc() { px::hw::cdromDrive().eject(); }

HINSTANCE PlayerTest::startPlayer(int show) {
  HINSTANCE instance = 0;
  // instance stays 0 if the program does not start.
  runInTask([&] { instance = px::startProgram("DISCDECK", "", show); });
  runUntilIdle();
  return instance;
}

HWND PlayerTest::playerWindow() { return FindWindow("zvCDPlayer", nullptr); }

// Sends reach the window procedure synchronously; the runUntilIdle in send() then lets any posted
// follow-ups run before the test checks state.
void PlayerTest::command(WORD id) { send(playerWindow(), WM_COMMAND, id, 0); }
void PlayerTest::postCommand(WORD id) { post(playerWindow(), WM_COMMAND, id, 0); }

void PlayerTest::send(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  runInTask([=] { SendMessage(window, message, wParam, lParam); });
  runUntilIdle();
}

void PlayerTest::post(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  runInTask([=] { PostMessage(window, message, wParam, lParam); });
  runUntilIdle();
}

UINT PlayerTest::iacMessage() { return RegisterWindowMessage("WAVD_IAC"); }

void PlayerTest::recordCommands() {
  commandRecord().commands.clear();
  const HWND window = playerWindow();
  // Subclasses only once; a second SetWindowProc would save recordingProc as the player's
  // procedure and CallWindowProc would call itself endlessly.
  if (GetWindowProc(window) != recordingProc) commandRecord().player = SetWindowProc(window, recordingProc);
}

std::vector<int> PlayerTest::recordedCommands() { return commandRecord().commands; }

HWND PlayerTest::startHost() {
  runInTask([] { px::startProgram("ZVASM"); });
  runUntilIdle();
  return px::outside::hostWindow();
}

LRESULT PlayerTest::hostSends(WPARAM code, LPARAM lParam) {
  // Stays -1 if the task never runs the send.
  LRESULT answer = -1;
  const HWND window = playerWindow();
  runInTask([&] { answer = px::outside::hostSend(window, static_cast<px::outside::Iac>(code), lParam); });
  runUntilIdle();
  return answer;
}

void PlayerTest::adoptPlayer() {
  const HWND window = playerWindow();
  runInTask([&] { px::outside::hostAdopt(window); });
  runUntilIdle();
}

std::vector<PlayerTest::HostReceived> PlayerTest::hostReceived() {
  std::vector<HostReceived> received;
  // Only messages going into the host count.
  for (const auto& e : log().ofKind("host"))
    if (e["direction"] == "in") received.push_back({static_cast<int>(e.number("sub")), e.number("lparam")});
  return received;
}

std::vector<long long> PlayerTest::playerExitCodes() {
  std::vector<long long> codes;
  for (const auto& e : log().ofKind("task.end"))
    if (e["task"] == "DISCDECK") codes.push_back(e.number("exit", -1));
  return codes;
}

std::vector<PlayerTest::MciCall> PlayerTest::mciCalls() {
  std::vector<MciCall> calls;
  for (const auto& e : log().ofKind("mci")) {
    // Skips other device types and log entries that carry no command.
    if (e["type"] != "cdaudio" || !e.get("command")) continue;
    calls.push_back({e["command"], static_cast<unsigned long>(e.number("flags")), e["range"],
                     static_cast<unsigned long>(e.number("result"))});
  }
  return calls;
}

std::vector<PlayerTest::MciCall> PlayerTest::plays() {
  std::vector<MciCall> out;
  for (const MciCall& call : mciCalls())
    if (call.command == "play") out.push_back(call);
  return out;
}

// Clears the whole log, so tray frames and host messages recorded so far go too.
void PlayerTest::clearMci() { log().clear(); }

std::size_t PlayerTest::boxCount(const std::string& kind) { return log().count(kind); }

void PlayerTest::writeDatabase(const std::string& json) {
  const auto spec = machineDir() / "spec.json";
  std::ofstream(spec) << json;
  const std::string command = python() + " '" + peerScript().string() + "' build '" +
                              hostPath("C/WINDOWS/CD.DB").string() + "' '" + spec.string() + "'";
  // A nonzero exit from the peer's build fails the test at once.
  ASSERT_EQ(std::system(command.c_str()), 0);
}

std::string PlayerTest::peerQuery(const std::string& dbPath, const std::string& expression) {
  const auto file = machineDir() / "query.py";
  std::ofstream(file) << expression;
  // The expression goes through a file read by $(cat ...), so its own quotes need no shell
  // escaping.
  const std::string command = python() + " '" + peerScript().string() +
                              "' query '" + dbPath + "' \"$(cat '" + file.string() + "')\"";
  std::string out;
  // If popen fails the answer is empty; trailing newlines are trimmed so a one-line answer
  // compares directly.
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char chunk[512];
    while (std::fgets(chunk, sizeof chunk, pipe) != nullptr) out += chunk;
    ::pclose(pipe);
  }
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

}  // namespace discdeck::testing
