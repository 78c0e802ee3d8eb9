// The recorder itself, started headless for the transport's tests: its main window routes
// the device messages and commands, and test bodies run inside its task.
#pragma once

#include "platform/core/eventlog.h"
#include "platform/hw/endpoint.h"
#include "platform/mmsystem/wave.h"
#include "platform/testing/fixture.h"
#include "platform/testing/modal.h"
#include "wavedeck/testsupport/riff_builder.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace wavedeck::testing {

// The data bytes of one transfer block.
inline constexpr std::size_t kBlock = 65530;

// A command handler that counts the Exit commands the recorder posts to itself.
inline int g_exits = 0;
inline void CountExit(HWND, UINT, LPARAM) { ++g_exits; }

// Bytes of a recognisable pattern: byte i is a mix of i and its high bits, so that a shifted
// or repeated block shows.
std::vector<std::uint8_t> PatternBytes(std::size_t count, unsigned seed = 1);

class TransportTest : public px::testing::MachineTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Starts the recorder with nothing open and waits until it idles.
  void startRecorder();
  // Runs `body` inside the recorder's task.
  void inRecorder(const std::function<void()>& body);
  HWND mainWindow();

  // Writes a RIFF WAVE file at the DOS path ("C:\\SOUNDS\\A.WAV").
  void writeWave(const std::string& dosPath, const PCMWAVEFORMAT& format, const std::vector<std::uint8_t>& data);
  std::string hostFile(const std::string& dosPath);

  // Opens the file as a document of the recorder (it becomes current); answers its index.
  int openDocument(const std::string& dosPath);
  // A new empty document in the format (current).
  int newDocument(const PCMWAVEFORMAT& format);
  // A document holding `data` in memory (current).
  int memoryDocument(const PCMWAVEFORMAT& format, const std::vector<std::uint8_t>& data);

  void command(WPARAM id);  // posts WM_COMMAND to the main window and runs until idle
  // Runs until playback and recording have ended (the devices closed).
  bool runUntilQuiet(px::TimeMs maxMs = 1'200'000);

  // Every sample byte the output devices played since the start of the test.
  std::vector<std::uint8_t> playedBytes();
  // The wave headers' lengths written to output devices, in order.
  std::vector<long long> writtenLengths();

  int boxesWithText(int textId);
  std::vector<px::LogEntry> boxes();

  px::hw::MemorySink* sink_ = nullptr;
  px::Task* recorderTask_ = nullptr;
};

}  // namespace wavedeck::testing
