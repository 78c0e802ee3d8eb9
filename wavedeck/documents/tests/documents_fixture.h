// A recorder-like program for the documents' tests: the recorder's resources, a main window,
// the wave store and the document table, with the test's body run inside its task.
#pragma once

#include "platform/core/eventlog.h"
#include "platform/testing/fixture.h"
#include "platform/testing/modal.h"
#include "wavedeck/command_ids.h"
#include "wavedeck/documents/documents.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace wavedeck::testing {

// The samples of a small PCM file.
struct WaveContent {
  WORD channels = 1;
  DWORD rate = 11025;
  WORD bits = 8;
  std::vector<std::uint8_t> data;
};

// A host window (class zvAsmWClass) that notes the WAVD_IAC sub-commands it receives.
HWND makeHost();
std::vector<std::pair<WPARAM, LPARAM>>& hostReceived();
// Dispatches the messages waiting in the task's queue.
void pumpMessages();

// The text of control `id` of a dialog.
std::string controlText(HWND dialog, int id);

class DocumentsTest : public px::testing::MachineTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Runs `body` inside the program's task, with the main window made and the tables ready;
  // afterwards every document is closed and the tables freed.
  void asRecorder(std::function<void()> body);
  // Starts the program with `body` and runs until idle, without waiting for the body's end
  // (it may sit in a dialog the test then drives); finishRecorder runs until it has ended.
  void startRecorder(std::function<void()> body);
  void finishRecorder();

  // Writes a RIFF WAVE file at the DOS path ("C:\\SOUNDS\\A.WAV").
  void writeWave(const std::string& dosPath, const WaveContent& content);
  std::vector<std::uint8_t> fileBytes(const std::string& dosPath);
  std::string hostFile(const std::string& dosPath);

  // Message boxes of COMMON shown so far with this text id.
  int boxesWithText(int textId);

  // `count` new empty untitled documents (8-bit mono 11025).
  static void newDocuments(int count);
  static std::string pathOf(int index);
  static std::string mainCaption();
};

}  // namespace wavedeck::testing
