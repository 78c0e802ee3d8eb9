// A machine with the recorder, the outside host and the libraries registered; helpers that
// start copies of the recorder and look at what they did.
#pragma once

#include "platform/core/eventlog.h"
#include "platform/testing/fixture.h"
#include "platform/testing/modal.h"
#include "platform/kernel/modules.h"
#include "platform/user/dialogs/dialogs.h"
#include "platform/user/winuser.h"

#include <string>
#include <vector>

namespace wavedeck::testing {

class RecorderTest : public px::testing::MachineTest {
 protected:
  void SetUp() override;

  // Starts a copy of the recorder as WinExec would and runs until idle; its instance.
  HINSTANCE startRecorder(const std::string& args = "", int show = SW_SHOWNORMAL);
  // Starts the outside host; its window.
  HWND startHost();

  // The recorder's main window (0 when none).
  static HWND mainWindow();
  // Runs `body` in a task of its own and the machine until idle.
  void send(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void post(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  // The host sends a sub-command to the recorder; the recorder's answer.
  LRESULT hostSends(HWND window, WPARAM command, LPARAM lParam = 0);

  // Exit codes of the recorder copies that ended, in order.
  std::vector<long long> recorderExitCodes();
  // Sub-commands the host received (with lParam), in order.
  struct HostReceived {
    int command;
    long long lParam;
    bool operator==(const HostReceived&) const = default;
  };
  std::vector<HostReceived> hostReceived();
  // The start-up steps the recorder logged.
  std::vector<std::string> startSteps();
  // Whether the text was drawn on the screen.
  bool textDrawn(const std::string& text);

  // Writes a short 8-bit mono RIFF WAVE file at a DOS path of drive C ("C:\\A.WAV").
  void writeWave(const std::string& dosPath, int frames = 400);

  static UINT iacMessage();
};

}  // namespace wavedeck::testing
