// The player's tests: a machine with the player, the outside programs, and discs written as
// CUE sheets over sparse BIN files (silence, so minutes-long tracks cost no disk).
#pragma once

#include "platform/testing/fixture.h"

#include "platform/core/types.h"

#include <string>
#include <vector>

namespace discdeck::testing {

struct TrackSpec {
  int frames = 0;          // length in CD frames (75 a second)
  bool audio = true;
};

inline TrackSpec minutes(int m, int s, int f = 0, bool audio = true) { return {(m * 60 + s) * 75 + f, audio}; }

class PlayerTest : public px::testing::MachineTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Writes C:\DISCS\<name>.CUE and its BIN; the host path of the sheet.
  std::string writeDisc(const std::string& name, const std::vector<TrackSpec>& tracks);
  void insertDisc(const std::string& cuePath);
  void ejectDisc();

  HINSTANCE startPlayer(int show = 1);
  HWND playerWindow();
  void command(WORD id);
  void postCommand(WORD id);
  void send(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void post(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  UINT iacMessage();
  // From now on, the commands (WM_COMMAND ids) the player's window handles, sent or posted,
  // in their order; recordCommands() again starts a new record.
  void recordCommands();
  std::vector<int> recordedCommands();

  // The host program: started, adopting the player (hosted mode), and what it was posted.
  HWND startHost();
  LRESULT hostSends(WPARAM code, LPARAM lParam = 0);
  void adoptPlayer();
  struct HostReceived {
    int code = 0;
    long long lParam = 0;
    bool operator==(const HostReceived&) const = default;
  };
  std::vector<HostReceived> hostReceived();
  // The exit codes of ended player tasks.
  std::vector<long long> playerExitCodes();

  // The cdaudio commands since the last clearMci(): "play from 66051 to 131587", "status",...
  struct MciCall {
    std::string command;
    unsigned long flags = 0;
    std::string range;
    unsigned long result = 0;
  };
  std::vector<MciCall> mciCalls();
  std::vector<MciCall> plays();
  void clearMci();
  std::size_t boxCount(const std::string& kind = "common.box");

  // Writes CD.DB (the peer's JSON description, as the database tests write it).
  void writeDatabase(const std::string& json);
  // The peer's answer (one line) to a Python expression over the dump of `dbPath` (named d).
  std::string peerQuery(const std::string& dbPath, const std::string& expression);
};

// A play's range as the log prints it.
std::string rangeOf(DWORD from, DWORD to);
std::string rangeTo(DWORD to);
DWORD tmsf(int t, int m, int s, int f);

}  // namespace discdeck::testing
