/*
 * The editing-test fixture runs the recorder inside a machine of the platform. SetUp registers the
 * recorder module, installs the module files and makes C:\SOUNDS on the host. startRecorder
 * launches the program and keeps its live task. After that, every query or edit is a closure that
 * inRecorder sends to that task, followed by running the machine until it idles. The other helpers
 * map DOS paths to host files, build documents from bytes, read back frames, marks and undo state,
 * and post commands. startRecorder must come first, because inRecorder asserts that the task is
 * set.
 */
#include "wavedeck/testsupport/recorder_fixture.h"

#include "platform/core/scheduler.h"
#include "platform/kernel/modules.h"
#include "platform/user/dialogs/dialogs.h"
#include "platform/user/winuser.h"
#include "wavedeck/command_ids.h"
#include "wavedeck/app/resources.h"
#include "wavedeck/documents/documents.h"
#include "wavedeck/program.h"
#include "wavedeck/store/wave_store.h"
#include "wavedeck/testsupport/test_bytes.h"

#include <algorithm>
#include <filesystem>

namespace wavedeck::testing {

// Each sample is written as its two's-complement low byte, then its high byte; -2 (0xFFFE) becomes
// FE FF.
Bytes Samples16(const std::vector<std::int16_t>& samples) {
  Bytes out;
  out.reserve(samples.size() * 2);
  for (std::int16_t v : samples) {
    const auto u = static_cast<std::uint16_t>(v);
    out.push_back(static_cast<std::uint8_t>(u & 0xFF));
    out.push_back(static_cast<std::uint8_t>(u >> 8));
  }
  return out;
}

// out has size/2 entries, so an odd trailing byte is dropped; FE FF reads back as -2.
std::vector<std::int16_t> Values16(const Bytes& bytes) {
  std::vector<std::int16_t> out(bytes.size() / 2);
  for (std::size_t i = 0; i < out.size(); ++i)
    out[i] = static_cast<std::int16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
  return out;
}

void RecorderEditTest::SetUp() {
  MachineTest::SetUp();
  registerRecorderModule();
  px::installModuleFiles();
  std::filesystem::create_directories(hostPath("C/SOUNDS"));
}

void RecorderEditTest::TearDown() {
  // The pointer into the machine's task list is dropped before MachineTest::TearDown ends that
  // machine.
  recorderTask_ = nullptr;
  MachineTest::TearDown();
}

void RecorderEditTest::startRecorder() {
  ASSERT_NE(px::startProgram("WAVEDECK"), 0);
  runUntilIdle();
  // The last WAVEDECK task in the list that has not ended is kept; an ended copy with the same
  // name is passed over.
  for (px::Task* task : px::scheduler().tasks())
    if (task->name == "WAVEDECK" && task->state != px::Task::State::Ended) recorderTask_ = task;
  ASSERT_NE(recorderTask_, nullptr);
}

void RecorderEditTest::inRecorder(const std::function<void()>& body) {
  ASSERT_NE(recorderTask_, nullptr);
  px::scheduler().sendTo(recorderTask_, [&] {
    body();
    return LRESULT{0};
  });
  // Running until idle lets whatever the body posted or started finish before the caller goes on.
  runUntilIdle();
}

HWND RecorderEditTest::mainWindow() {
  HWND window = 0;
  inRecorder([&] { window = program().mainWindow; });
  return window;
}

// "C:\SOUNDS\A.WAV" loses its second character (the colon) and becomes "C/SOUNDS/A.WAV" under the
// host folder. This assumes a one-letter drive and a colon.
std::string RecorderEditTest::hostFile(const std::string& dosPath) {
  std::string relative = dosPath;
  relative.erase(1, 1);
  std::replace(relative.begin(), relative.end(), '\\', '/');
  return hostPath(relative).string();
}

void RecorderEditTest::writeWave(const std::string& dosPath, const PCMWAVEFORMAT& format, const Bytes& data) {
  writeBytes(hostFile(dosPath), waveFile(format, data));
}

Bytes RecorderEditTest::fileBytes(const std::string& dosPath) {
  return HostFileBytes(hostFile(dosPath));
}

int RecorderEditTest::openDocument(const std::string& dosPath) {
  int index = -1;
  inRecorder([&] {
    if (OpenDocuments(program().mainWindow, dosPath.c_str(), FALSE)) index = currentDocumentIndex();
  });
  return index;
}

int RecorderEditTest::documentWith(const PCMWAVEFORMAT& format, const Bytes& data, bool inFile) {
  int index = -1;
  inRecorder([&] {
    if (!NewWaveDocument(format)) return;
    // Frames are whole blocks; 10 bytes at a block align of 4 make 2 frames, and the 2 extra bytes
    // are not written.
    const DWORD frames = static_cast<DWORD>(data.size() / format.wf.nBlockAlign);
    const UINT buffer = CreateWaveBuffer(format, frames, inFile ? TRUE : FALSE);
    if (!buffer) return;
    OpenWaveBuffer(buffer);
    WriteFramesAt(buffer, 0, frames, data.data());
    CloseWaveBuffer(buffer);
    Document* doc = currentDocument();
    // The buffer the new document came with is freed and replaced by the filled one. Index stays
    // -1 if creating the document or the buffer fails.
    FreeWaveBuffer(doc->buffer);
    doc->buffer = static_cast<WORD>(buffer);
    index = currentDocumentIndex();
  });
  return index;
}

Bytes RecorderEditTest::currentBytes() {
  Bytes out;
  inRecorder([&] {
    const Document* doc = currentDocument();
    if (!doc || !doc->buffer) return;
    const DWORD frames = WaveBufferFrames(doc->buffer);
    // The size comes from the buffer's own format and frame count; with zero frames out stays
    // empty and nothing is read.
    out.resize(FrameBytes(WaveBufferFormat(doc->buffer), frames));
    OpenWaveBuffer(doc->buffer);
    if (frames) ReadFramesAt(doc->buffer, 0, frames, out.data());
    CloseWaveBuffer(doc->buffer);
  });
  return out;
}

RecorderEditTest::Marks RecorderEditTest::currentMarks() {
  Marks marks{};
  inRecorder([&] {
    if (const Document* doc = currentDocument()) marks = {doc->position, doc->selStart, doc->selEnd};
  });
  return marks;
}

void RecorderEditTest::setMarks(const Marks& marks) {
  inRecorder([&] {
    Document* doc = currentDocument();
    doc->position = static_cast<LONG>(marks.position);
    doc->selStart = static_cast<LONG>(marks.selStart);
    doc->selEnd = static_cast<LONG>(marks.selEnd);
  });
}

int RecorderEditTest::currentBuffer() {
  int buffer = 0;
  inRecorder([&] {
    if (const Document* doc = currentDocument()) buffer = doc->buffer;
  });
  return buffer;
}

UndoState RecorderEditTest::undoState() {
  UndoState s;
  inRecorder([&] { s = CurrentUndoState(); });
  return s;
}

void RecorderEditTest::command(WPARAM id) {
  // The window is fetched first through its own inRecorder call. The post then runs inside the
  // task, and the extra idle run handles the WM_COMMAND.
  const HWND window = mainWindow();
  inRecorder([&] { PostMessage(window, WM_COMMAND, id, 0); });
  runUntilIdle();
}

void RecorderEditTest::closeWithoutSaving() {
  // The script lives until this function returns, so it is in place when CMD_CLOSE raises the save
  // box.
  px::testing::ModalScript script;
  script.answerBox("Save current editing", IDNO, -1);
  command(CMD_CLOSE);
}

int RecorderEditTest::boxesWithText(int textId) {
  int count = 0;
  // Counts every logged common box whose text number is `textId`.
  for (const auto& entry : log().ofKind("common.box"))
    if (entry.number("text") == textId) ++count;
  return count;
}

}  // namespace wavedeck::testing
