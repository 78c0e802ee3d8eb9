/*
 * Runs a headless copy of the recorder for transport tests. SetUp installs a memory wave-out sink
 * and the recorder's module, and startRecorder launches the program and finds its task. Every
 * helper that reads or changes program or document state runs inside that task through sendTo,
 * then lets the machine run until idle. Results are read back from outside: played bytes from the
 * sink, and write lengths and message boxes from the event log. startRecorder must run before any
 * helper that sends to recorderTask_.
 */
#include "wavedeck/transport/tests/transport_fixture.h"

#include "platform/core/scheduler.h"
#include "platform/kernel/modules.h"
#include "platform/user/winuser.h"
#include "wavedeck/app/resources.h"
#include "wavedeck/documents/documents.h"
#include "wavedeck/program.h"
#include "wavedeck/store/wave_store.h"
#include "wavedeck/testsupport/riff_builder.h"

#include <algorithm>
#include <filesystem>

namespace wavedeck::testing {

std::vector<std::uint8_t> PatternBytes(std::size_t count, unsigned seed) {
  std::vector<std::uint8_t> out(count);
  // Byte i mixes i with its bits from 8 and from 16 up; with seed 1, byte 0 is 1 and byte 256 is
  // (1792 + 13 + 1) & 0xFF = 14.
  for (std::size_t i = 0; i < count; ++i) out[i] = static_cast<std::uint8_t>((i * 7 + (i >> 8) * 13 + (i >> 16) * 29 + seed) & 0xFF);
  return out;
}

void TransportTest::SetUp() {
  MachineTest::SetUp();
  registerRecorderModule();
  px::installModuleFiles();
  std::filesystem::create_directories(hostPath("C/SOUNDS"));
  // Ownership moves to the wave-out layer, and sink_ keeps a raw pointer to it for playedBytes.
  auto sink = std::make_unique<px::hw::MemorySink>();
  sink_ = sink.get();
  px::mm::setWaveOutSink(std::move(sink));
}

void TransportTest::TearDown() {
  recorderTask_ = nullptr;
  MachineTest::TearDown();
}

void TransportTest::startRecorder() {
  ASSERT_NE(px::startProgram("WAVEDECK"), 0);
  runUntilIdle();
  // Keeps the last task named WAVEDECK that has not ended.
  for (px::Task* task : px::scheduler().tasks())
    if (task->name == "WAVEDECK" && task->state != px::Task::State::Ended) recorderTask_ = task;
  ASSERT_NE(recorderTask_, nullptr);
  ASSERT_NE(mainWindow(), 0);
}

void TransportTest::inRecorder(const std::function<void()>& body) {
  ASSERT_NE(recorderTask_, nullptr);
  px::scheduler().sendTo(recorderTask_, [&] {
    body();
    return LRESULT{0};
  });
  // Lets the messages the body posted be handled before returning.
  runUntilIdle();
}

HWND TransportTest::mainWindow() {
  HWND window = 0;
  px::scheduler().sendTo(recorderTask_, [&] {
    // Read inside the recorder's task, where program() is that copy's state.
    window = program().mainWindow;
    return LRESULT{0};
  });
  return window;
}

std::string TransportTest::hostFile(const std::string& dosPath) {
  std::string relative = dosPath;
  // Drops the colon and turns backslashes into slashes, so "C:\\SOUNDS\\A.WAV" becomes
  // "C/SOUNDS/A.WAV" under the host root.
  relative.erase(1, 1);
  std::replace(relative.begin(), relative.end(), '\\', '/');
  return hostPath(relative).string();
}

void TransportTest::writeWave(const std::string& dosPath, const PCMWAVEFORMAT& format,
                              const std::vector<std::uint8_t>& data) {
  writeBytes(hostFile(dosPath), waveFile(format, data));
}

int TransportTest::openDocument(const std::string& dosPath) {
  int index = -1;
  inRecorder([&] {
    if (OpenDocuments(program().mainWindow, dosPath.c_str(), FALSE)) index = currentDocumentIndex();
  });
  return index;
}

int TransportTest::newDocument(const PCMWAVEFORMAT& format) {
  int index = -1;
  inRecorder([&] {
    if (NewWaveDocument(format)) index = currentDocumentIndex();
  });
  return index;
}

int TransportTest::memoryDocument(const PCMWAVEFORMAT& format, const std::vector<std::uint8_t>& data) {
  int index = -1;
  inRecorder([&] {
    if (!NewWaveDocument(format)) return;
    // Only whole frames count: 1002 bytes at a block align of 4 give 250 frames, and the last 2
    // bytes are dropped.
    const DWORD frames = static_cast<DWORD>(data.size() / format.wf.nBlockAlign);
    const UINT buffer = CreateWaveBuffer(format, frames, FALSE);
    // The index stays -1 unless the buffer was created and is held in memory.
    if (!buffer || WaveBufferStorage(buffer) != StorageKind::Memory) return;
    OpenWaveBuffer(buffer);
    WriteFramesAt(buffer, 0, frames, data.data());
    CloseWaveBuffer(buffer);
    Document* doc = currentDocument();
    // The empty buffer that NewWaveDocument gave the document is freed before the memory buffer
    // replaces it.
    FreeWaveBuffer(doc->buffer);
    doc->buffer = static_cast<WORD>(buffer);
    index = currentDocumentIndex();
  });
  return index;
}

void TransportTest::command(WPARAM id) {
  const HWND window = mainWindow();
  inRecorder([&] { PostMessage(window, WM_COMMAND, id, 0); });
  runUntilIdle();
}

bool TransportTest::runUntilQuiet(px::TimeMs maxMs) {
  auto quiet = [&] {
    bool busy = false;
    px::scheduler().sendTo(recorderTask_, [&] {
      busy = program().playing || program().recording;
      return LRESULT{0};
    });
    return !busy;
  };
  // Polls the recorder's playing and recording flags until both are clear or maxMs has passed.
  return runUntil(quiet, maxMs);
}

std::vector<std::uint8_t> TransportTest::playedBytes() { return sink_->bytes(); }

std::vector<long long> TransportTest::writtenLengths() {
  std::vector<long long> out;
  for (const auto& e : log().ofKind("wave"))
    if (e["direction"] == "out" && e["call"] == "write" && e.number("result", -1) == 0)
      out.push_back(std::stoll(e["detail"]));
  return out;
}

std::vector<px::LogEntry> TransportTest::boxes() { return log().ofKind("common.box"); }

int TransportTest::boxesWithText(int textId) {
  int count = 0;
  for (const auto& entry : boxes())
    if (entry.number("text") == textId) ++count;
  return count;
}

}  // namespace wavedeck::testing
