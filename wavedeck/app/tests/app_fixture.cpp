/*
 * Sets up a simulated machine for recorder tests: SetUp registers the recorder module and the
 * outside programs after the base setup. Each action helper runs its body in a task of its own and
 * then runs the machine until idle, so its effects have settled by the time it returns. The query
 * helpers read the event log back, filtering entries by kind (task.end, host, wavedeck.start,
 * text).
 */
#include "app_fixture.h"

#include "wavedeck/app/resources.h"
#include "wavedeck/testsupport/riff_builder.h"

#include "platform/kernel/atoms.h"
#include "platform/kernel/modules.h"
#include "platform/outside/outside.h"

#include <vector>

namespace wavedeck::testing {

void RecorderTest::SetUp() {
  MachineTest::SetUp();
  registerRecorderModule();
  px::outside::registerOutsidePrograms();
}

HINSTANCE RecorderTest::startRecorder(const std::string& args, int show) {
  HINSTANCE instance = 0;
  // Captured by reference and written inside the task; it stays 0 when the start yields no
  // instance.
  runInTask([&] { instance = px::startProgram("WAVEDECK", args, show); });
  runUntilIdle();
  return instance;
}

HWND RecorderTest::startHost() {
  runInTask([] { px::startProgram("ZVASM"); });
  runUntilIdle();
  return px::outside::hostWindow();
}

HWND RecorderTest::mainWindow() { return FindWindow("PX-4100 Recorder", nullptr); }

void RecorderTest::send(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  runInTask([=] { SendMessage(window, message, wParam, lParam); });
  runUntilIdle();
}

void RecorderTest::post(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  runInTask([=] { PostMessage(window, message, wParam, lParam); });
  runUntilIdle();
}

LRESULT RecorderTest::hostSends(HWND window, WPARAM command, LPARAM lParam) {
  // Stays -1 if the task never stores an answer.
  LRESULT answer = -1;
  runInTask([&] { answer = px::outside::hostSend(window, static_cast<px::outside::Iac>(command), lParam); });
  runUntilIdle();
  return answer;
}

std::vector<long long> RecorderTest::recorderExitCodes() {
  std::vector<long long> codes;
  for (const auto& e : log().ofKind("task.end"))
    if (e["task"] == "WAVEDECK") codes.push_back(e.number("exit", -1));
  return codes;
}

std::vector<RecorderTest::HostReceived> RecorderTest::hostReceived() {
  std::vector<HostReceived> received;
  for (const auto& e : log().ofKind("host"))
    if (e["direction"] == "in") received.push_back({static_cast<int>(e.number("sub")), e.number("lparam")});
  return received;
}

std::vector<std::string> RecorderTest::startSteps() {
  std::vector<std::string> steps;
  for (const auto& e : log().ofKind("wavedeck.start")) steps.push_back(e["step"]);
  return steps;
}

bool RecorderTest::textDrawn(const std::string& text) {
  return !log().matching("text", [&](const px::LogEntry& e) { return e["text"].find(text) != std::string::npos; }).empty();
}

void RecorderTest::writeWave(const std::string& dosPath, int frames) {
  // Assumes a drive letter, a colon and a backslash: "C:\\A.WAV" becomes "C/A.WAV", which hostPath
  // then resolves.
  std::string relative = dosPath.substr(0, 1) + "/" + dosPath.substr(3);
  for (char& c : relative)
    if (c == '\\') c = '/';
  // 8-bit mono at 11025 Hz: a square wave of 32-frame periods.
  std::vector<BYTE> data;
  // When i % 32 is below 16 the byte is 168, otherwise 88: sixteen frames high, then sixteen low.
  for (int i = 0; i < frames; ++i) data.push_back(static_cast<BYTE>(128 + ((i % 32) < 16 ? 40 : -40)));
  writeBytes(hostPath(relative), pcmWave(1, 11025, 8, data));
}

UINT RecorderTest::iacMessage() { return RegisterWindowMessage("WAVD_IAC"); }

}  // namespace wavedeck::testing
