// pxrun run as a process, headless, as scripts and CI run it.
#include "platform/frontend/programs.h"
#include "platform/frontend/session.h"
#include "platform/testing/fixture.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace {

namespace fs = std::filesystem;

struct Outcome {
  int exitCode = -1;
  std::string out;
  std::string err;
};

std::string readText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class PxrunProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device rd;
    dir_ = fs::temp_directory_path() / ("pxrun-test-" + std::to_string(rd()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  fs::path path(const std::string& name) const { return dir_ / name; }

  void writeFile(const std::string& name, const std::string& text) const {
    std::ofstream(path(name), std::ios::binary) << text;
  }

  // Runs pxrun headless on a machine in the test's folder, from that folder; `under` is a
  // command that runs it (a tracer), if any.
  Outcome pxrun(const std::string& args, const std::string& under = "") const {
    const std::string command = "cd '" + dir_.string() + "' && env -u DISPLAY -u WAYLAND_DISPLAY PX_MACHINE= " +
                                under + " '" + PX_PXRUN_PATH + "' --headless --machine machine " + args +
                                " >stdout.txt 2>stderr.txt";
    const int status = std::system(command.c_str());
    Outcome o;
    o.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    o.out = readText(path("stdout.txt"));
    o.err = readText(path("stderr.txt"));
    return o;
  }

  fs::path dir_;
};

TEST_F(PxrunProcess, ScreenshotOfTheDemoIsA640By480PngImageMagickReads) {
  if (!px::testing::requireTool("identify")) return;
  const Outcome o = pxrun("--screenshot out.png DEMO");
  ASSERT_EQ(o.exitCode, 0) << o.err;
  const std::string command = "identify -format '%m %w %h' '" + path("out.png").string() + "' >" +
                              path("identify.txt").string() + " 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << readText(path("identify.txt"));
  EXPECT_EQ(readText(path("identify.txt")), "PNG 640 480");
}

TEST_F(PxrunProcess, WithoutAProgramTheDefaultStartsAndTheMachineIsMade) {
  const Outcome o = pxrun("--log log.jsonl");
  ASSERT_EQ(o.exitCode, 0) << o.err;
  EXPECT_TRUE(fs::is_regular_file(path("machine/C/WINDOWS/WIN.INI")));
  // The default is the recorder once the build carries it.
  px::frontend::registerPrograms();
  const std::string program = px::frontend::defaultProgram();
  EXPECT_TRUE(fs::is_regular_file(path("machine/C/PX4100/" + program + ".EXE")));
  EXPECT_NE(readText(path("log.jsonl")).find("\"cmdline\":\"C:\\\\PX4100\\\\" + program + ".EXE\""), std::string::npos);
}

TEST_F(PxrunProcess, ClicksKeysTypingAndCommandsReachTheDemoWindow) {
  writeFile("s.txt",
            "start DEMO\n"
            "expect-window PxDemo Platform Demo\n"
            "expect-text Clicks: 0\n"
            "click 300 250\n"
            "expect-text Clicks: 1 at\n"
            "key shift+a\n"
            "type bc!\n"
            "key backspace\n"
            "expect-text Typed: Abc\n"
            "command PxDemo 100\n"
            "expect-text Command 100 received\n"
            "screenshot demo.png PxDemo\n"
            "expect-file demo.png\n"
            "expect-file C:\\PX4100\\DEMO.EXE\n"
            "quit\n");
  const Outcome o = pxrun("--script s.txt");
  EXPECT_EQ(o.exitCode, 0) << o.err;
  EXPECT_EQ(o.err, "");
}

TEST_F(PxrunProcess, AScriptFillsTheDemosDialogAndPressesOk) {
  writeFile("s.txt",
            "start DEMO\n"
            "command PxDemo 101\n"
            "wait idle\n"
            "dialog-set 100 Ada\n"
            "screenshot dialog.png\n"
            "dialog-click 1\n"
            "expect-no-window #32770\n"
            "expect-text Name: Ada\n"
            "quit\n");
  const Outcome o = pxrun("--script s.txt --log log.jsonl");
  EXPECT_EQ(o.exitCode, 0) << o.err;
  EXPECT_TRUE(fs::is_regular_file(path("dialog.png")));
  const std::string log = readText(path("log.jsonl"));
  EXPECT_NE(log.find("\"kind\":\"dialog\""), std::string::npos);
}

TEST_F(PxrunProcess, AMessageBoxOfAHeadlessRunIsPrintedWithItsCaptionAndText) {
  writeFile("s.txt",
            "start DEMO\n"
            "command PxDemo 110\n"
            "wait idle\n"
            "answer ok\n"
            "quit\n");
  const Outcome o = pxrun("--script s.txt");
  EXPECT_EQ(o.exitCode, 0) << o.err;
  EXPECT_EQ(o.err, "pxrun: message box \"Platform Demo\":\n  A box with the stop icon.\n");
}

TEST_F(PxrunProcess, AProgramEndingByAnExceptionFailsTheRunWithItsText) {
  writeFile("s.txt",
            "start DEMO\n"
            "command PxDemo 199\n"
            "wait idle\n");
  const Outcome o = pxrun("--script s.txt");
  EXPECT_EQ(o.exitCode, 1);
  EXPECT_NE(o.err.find("pxrun: DEMO ended by an exception: the demo was asked to fail"), std::string::npos) << o.err;
}

TEST_F(PxrunProcess, AFailingExpectExitsNonZeroNamingTheLine) {
  writeFile("s.txt",
            "start DEMO\n"
            "# the demo never draws this\n"
            "expect-text Clicks: 1\n"
            "click 300 250\n");
  const Outcome o = pxrun("--script s.txt --screenshot after.png");
  EXPECT_EQ(o.exitCode, 1);
  EXPECT_NE(o.err.find("line 3: expect-text Clicks: 1: \"Clicks: 1\" was not drawn"), std::string::npos) << o.err;
  EXPECT_TRUE(fs::is_regular_file(path("after.png"))) << "the screenshot is taken even when a line fails";
}

TEST_F(PxrunProcess, ExpectTextOnlyLooksAtWhatWasDrawnSinceTheLastOne) {
  writeFile("s.txt",
            "start DEMO\n"
            "expect-text Hello from the platform.\n"
            "expect-text Hello from the platform.\n");
  const Outcome o = pxrun("--script s.txt");
  EXPECT_EQ(o.exitCode, 1);
  EXPECT_NE(o.err.find("line 3:"), std::string::npos) << o.err;
}

TEST_F(PxrunProcess, BadScriptLinesAreAllNamedBeforeAnythingRuns) {
  writeFile("s.txt", "start DEMO\nclik 1 2\nadvance soon\n");
  const Outcome o = pxrun("--script s.txt --log log.jsonl");
  EXPECT_EQ(o.exitCode, 2);
  EXPECT_NE(o.err.find("line 2: clik 1 2: unknown command 'clik'"), std::string::npos) << o.err;
  EXPECT_NE(o.err.find("line 3: advance soon:"), std::string::npos) << o.err;
  EXPECT_FALSE(fs::exists(path("log.jsonl"))) << "nothing ran";
}

TEST_F(PxrunProcess, SetupProblemsAreReportedWithExitCode2) {
  const std::pair<std::string, std::string> cases[] = {
      {"--script missing.txt", "cannot read the script missing.txt"},
      {"--bogus", "unknown option '--bogus'"},
      {"NOSUCHPROGRAM", "cannot start NOSUCHPROGRAM (WinExec returned 2)"},
      {"--cd missing.cue DEMO", "--cd missing.cue:"},
      {"--log no/such/dir/log.jsonl DEMO", "--log no/such/dir/log.jsonl: cannot write the file"},
      {"--wave-out no/such/dir/out.wav DEMO", "--wave-out no/such/dir/out.wav: the folder"},
  };
  for (const auto& [args, message] : cases) {
    SCOPED_TRACE(args);
    const Outcome o = pxrun(args);
    EXPECT_EQ(o.exitCode, 2);
    EXPECT_NE(o.err.find(message), std::string::npos) << o.err;
  }
}

TEST_F(PxrunProcess, TheLogIsWrittenAsJsonLinesAndShowsTheEndOfTheSession) {
  writeFile("s.txt", "start DEMO\nexpect-log \"kind\":\"winexec\"\nquit\n");
  const Outcome o = pxrun("--script s.txt --log log.jsonl");
  ASSERT_EQ(o.exitCode, 0) << o.err;
  std::ifstream in(path("log.jsonl"));
  std::string line;
  int lines = 0;
  long lastSeq = 0;
  while (std::getline(in, line)) {
    ++lines;
    ASSERT_EQ(line.rfind("{\"seq\":", 0), 0u) << line;
    ASSERT_EQ(line.back(), '}') << line;
    const long seq = std::stol(line.substr(7));
    EXPECT_GT(seq, lastSeq);
    lastSeq = seq;
  }
  EXPECT_GT(lines, 3);
  const std::string log = readText(path("log.jsonl"));
  EXPECT_NE(log.find("\"kind\":\"text\""), std::string::npos);
  EXPECT_NE(log.find("DEMO: end of session"), std::string::npos) << "quit sends WM_ENDSESSION(TRUE)";
}

TEST_F(PxrunProcess, AHeadlessRunNeverLoadsTheWindowAudioOrSynthesiserLibraries) {
  if (!px::testing::requireTool("strace")) return;
  px::frontend::registerPrograms();
  writeFile("s.txt", "start " + px::frontend::defaultProgram() + "\nwait idle\nquit\n");
  // The leak checker cannot run under a tracer; the run is checked for leaks elsewhere.
  const Outcome o =
      pxrun("--script s.txt", "ASAN_OPTIONS=detect_leaks=0 strace -f -qq -e trace=openat,open -o trace.txt");
  ASSERT_EQ(o.exitCode, 0) << o.err;
  const std::string trace = readText(path("trace.txt"));
  ASSERT_NE(trace.find("libc.so"), std::string::npos) << "the trace shows the libraries the process opened";
  for (const char* library : {"libSDL2", "libfluidsynth", "libpulse", "libX11", "libasound"})
    EXPECT_EQ(trace.find(library), std::string::npos) << library << " was opened by a headless run";
}

TEST_F(PxrunProcess, HelpListsTheOptionsAndExitsZero) {
  const Outcome o = pxrun("--help");
  EXPECT_EQ(o.exitCode, 0);
  EXPECT_NE(o.out.find("--wave-out"), std::string::npos);
  EXPECT_NE(o.out.find("expect-no-window CLASS"), std::string::npos);
}

}  // namespace
