// The recorder itself, started headless for the tests of its editing side (undo, selection,
// effects, time formats): documents are opened from files or filled with given bytes, commands
// arrive as WM_COMMAND, and test bodies run inside the recorder's task.
#pragma once

#include "platform/core/eventlog.h"
#include "platform/mmsystem/wave.h"
#include "platform/testing/fixture.h"
#include "platform/testing/modal.h"
#include "wavedeck/testsupport/riff_builder.h"
#include "wavedeck/undo/undo.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace wavedeck::testing {

using Bytes = std::vector<std::uint8_t>;

// 16-bit samples as little-endian bytes, and back.
Bytes Samples16(const std::vector<std::int16_t>& samples);
std::vector<std::int16_t> Values16(const Bytes& bytes);

class RecorderEditTest : public px::testing::MachineTest {
 protected:
  void SetUp() override;
  void TearDown() override;

 public:

  // Starts the recorder with nothing open and waits until it idles.
  void startRecorder();
  // Runs `body` inside the recorder's task.
  void inRecorder(const std::function<void()>& body);
  HWND mainWindow();

  std::string hostFile(const std::string& dosPath);
  void writeWave(const std::string& dosPath, const PCMWAVEFORMAT& format, const Bytes& data);
  Bytes fileBytes(const std::string& dosPath);

  // Opens the file as a document (it becomes current); its index, -1 on failure.
  int openDocument(const std::string& dosPath);
  // A new document (current) holding `data`, in memory or in a temporary file.
  int documentWith(const PCMWAVEFORMAT& format, const Bytes& data, bool inFile = false);

  // The current document's frames, selection and position.
  Bytes currentBytes();
  struct Marks {
    long position;
    long selStart;
    long selEnd;
    bool operator==(const Marks&) const = default;
  };
  Marks currentMarks();
  void setMarks(const Marks& marks);
  int currentBuffer();
  // The recorder's undo state.
  UndoState undoState();

  // Posts WM_COMMAND to the main window and runs until idle.
  void command(WPARAM id);
  // Closes the current document, answering No when it asks to save the edits.
  void closeWithoutSaving();

  int boxesWithText(int textId);

  px::Task* recorderTask_ = nullptr;
};

}  // namespace wavedeck::testing
