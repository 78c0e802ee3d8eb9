// pxrun run as a process, headless, as scripts and CI run it.
#include "platform/frontend/programs.h"
#include "platform/frontend/run.h"
#include "platform/frontend/session.h"
#include "platform/testing/fixture.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <random>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// exitCode stays -1 when the process did not exit normally, for example when it was killed by a
// signal.
struct Outcome {
  int exitCode = -1;
  std::string out;
  std::string err;
};

// Reads the whole file as bytes. A missing file gives "".
std::string readText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Programs pxrun starts in every build: the platform's demonstration, the default, and one of
// the programs outside the suite.
std::vector<std::string> programsOfEveryBuild() {
  // registerPrograms has to come before defaultProgram. The help and the error about an unknown
  // program are both checked against this list.
  px::frontend::registerPrograms();
  return {"DEMO", px::frontend::defaultProgram(), "PROGMAN"};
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
    // The cd makes relative paths resolve in the test folder. DISPLAY and WAYLAND_DISPLAY are
    // unset and PX_MACHINE is emptied so that neither the environment's display nor its machine
    // folder takes part. `under` is placed before the binary, so an assignment such as
    // ASAN_OPTIONS=... in it applies to the command that follows. args is not quoted, so the shell
    // splits it into words.
    const std::string command = "cd '" + dir_.string() + "' && env -u DISPLAY -u WAYLAND_DISPLAY PX_MACHINE= " +
                                under + " '" + PX_PXRUN_PATH + "' --headless --machine machine " + args +
                                " >stdout.txt 2>stderr.txt";
    const int status = std::system(command.c_str());
    Outcome o;
    // std::system returns a wait status, so the exit code is taken only when the process exited
    // normally.
    o.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    o.out = readText(path("stdout.txt"));
    o.err = readText(path("stderr.txt"));
    return o;
  }

  fs::path dir_;
};

TEST_F(PxrunProcess, ScreenshotOfTheDemoIsA640By480PngImageMagickReads) {
  // The test returns early when requireTool reports that identify is not there.
  if (!px::testing::requireTool("identify")) return;
  const Outcome o = pxrun("--screenshot out.png DEMO");
  ASSERT_EQ(o.exitCode, 0) << o.err;
  // The format prints the image type, its width and its height, separated by spaces.
  const std::string command = "identify -format '%m %w %h' '" + path("out.png").string() + "' >" +
                              path("identify.txt").string() + " 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << readText(path("identify.txt"));
  EXPECT_EQ(readText(path("identify.txt")), "PNG 640 480");
}

TEST_F(PxrunProcess, WithoutAProgramTheDefaultStartsAndTheMachineIsMade) {
  const Outcome o = pxrun("--log log.jsonl");
  ASSERT_EQ(o.exitCode, 0) << o.err;
  // The first run makes the machine: WIN.INI on C:, and the default program copied to C:\PX4100.
  EXPECT_TRUE(fs::is_regular_file(path("machine/C/WINDOWS/WIN.INI")));
  // The default is the recorder once the build carries it.
  px::frontend::registerPrograms();
  const std::string program = px::frontend::defaultProgram();
  EXPECT_TRUE(fs::is_regular_file(path("machine/C/PX4100/" + program + ".EXE")));
  // The log is JSON, so each backslash of the DOS path is doubled there and doubled again in this
  // C++ literal.
  EXPECT_NE(readText(path("log.jsonl")).find("\"cmdline\":\"C:\\\\PX4100\\\\" + program + ".EXE\""), std::string::npos);
}

TEST_F(PxrunProcess, ClicksKeysTypingAndCommandsReachTheDemoWindow) {
  // "key shift+a" types A, "type bc!" adds bc!, and backspace removes the "!", which leaves "Abc".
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
  // An empty stderr means that no line failed and no message box was printed.
  EXPECT_EQ(o.err, "");
}

TEST_F(PxrunProcess, AScriptFillsTheDemosDialogAndPressesOk) {
  // "wait idle" lets the command open the dialog before dialog-set looks for it.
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

// \n, \r\n and a lone \r each end a line, and a line ending at the very end adds no empty line.
TEST(MessageBoxLines, EachLineOfTheTextIsIndentedWhateverEndsIt) {
  for (const char* text : {"one\ntwo", "one\r\ntwo\r\n", "one\rtwo", "one\r\ntwo\n"})
    EXPECT_EQ(px::frontend::messageBoxLines("Box", text), "pxrun: message box \"Box\":\n  one\n  two\n") << text;
}

// A headless run prints the box to stderr, and "answer ok" closes it so the script can go on.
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

// Command 199 makes the demo throw. The exception's text is reported and the exit code is 1.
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

// Exit code 2 means the script was rejected while it was being parsed. Both bad lines are
// reported, and the log is never opened.
TEST_F(PxrunProcess, BadScriptLinesAreAllNamedBeforeAnythingRuns) {
  writeFile("s.txt", "start DEMO\nclik 1 2\nadvance soon\n");
  const Outcome o = pxrun("--script s.txt --log log.jsonl");
  EXPECT_EQ(o.exitCode, 2);
  EXPECT_NE(o.err.find("line 2: clik 1 2: unknown command 'clik'"), std::string::npos) << o.err;
  EXPECT_NE(o.err.find("line 3: advance soon:"), std::string::npos) << o.err;
  EXPECT_FALSE(fs::exists(path("log.jsonl"))) << "nothing ran";
}

TEST_F(PxrunProcess, SetupProblemsAreReportedWithExitCode2) {
  // Each case is a setup problem, so the exit code is 2. The messages are matched as substrings,
  // so a prefix such as "--cd missing.cue:" is enough.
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
    // Each line must start with {"seq": and end with }. stol reads the number that follows those 7
    // characters, and the numbers must strictly rise.
    ASSERT_EQ(line.rfind("{\"seq\":", 0), 0u) << line;
    ASSERT_EQ(line.back(), '}') << line;
    const long seq = std::stol(line.substr(7));
    EXPECT_GT(seq, lastSeq);
    lastSeq = seq;
  }
  EXPECT_GT(lines, 3);
  const std::string log = readText(path("log.jsonl"));
  EXPECT_NE(log.find("\"kind\":\"text\""), std::string::npos);
  // The WM_ENDSESSION(TRUE) that quit sends shows up in the log as the demo's end of session.
  EXPECT_NE(log.find("DEMO: end of session"), std::string::npos) << "quit sends WM_ENDSESSION(TRUE)";
}

TEST_F(PxrunProcess, AHeadlessRunNeverLoadsTheWindowAudioOrSynthesiserLibraries) {
  if (!px::testing::requireTool("strace")) return;
  px::frontend::registerPrograms();
  // `under` runs pxrun through strace. -f follows child processes and every open is written to
  // trace.txt. Leak detection is turned off because it cannot run under a tracer.
  writeFile("s.txt", "start " + px::frontend::defaultProgram() + "\nwait idle\nquit\n");
  // The leak checker cannot run under a tracer; the run is checked for leaks elsewhere.
  const Outcome o =
      pxrun("--script s.txt", "ASAN_OPTIONS=detect_leaks=0 strace -f -qq -e trace=openat,open -o trace.txt");
  ASSERT_EQ(o.exitCode, 0) << o.err;
  const std::string trace = readText(path("trace.txt"));
  // Finding libc proves the trace captured the opens, so a library missing from it really was not
  // opened.
  ASSERT_NE(trace.find("libc.so"), std::string::npos) << "the trace shows the libraries the process opened";
  for (const char* library : {"libSDL2", "libfluidsynth", "libpulse", "libX11", "libasound"})
    EXPECT_EQ(trace.find(library), std::string::npos) << library << " was opened by a headless run";
}

TEST_F(PxrunProcess, HelpListsTheOptionsAndExitsZero) {
  const Outcome o = pxrun("--help");
  EXPECT_EQ(o.exitCode, 0);
  EXPECT_NE(o.out.find("--wave-out"), std::string::npos);
  EXPECT_NE(o.out.find("expect-no-window CLASS"), std::string::npos);
  // Only the words between these two phrases are taken, with any trailing comma cut off, and every
  // program of every build must be among them.
  const std::size_t from = o.out.find("PROGRAM is one of ");
  const std::size_t to = o.out.find("or a program file on a machine drive by its DOS path");
  ASSERT_LT(from, to) << o.out;
  std::istringstream listed(o.out.substr(from, to - from));
  std::set<std::string> words;
  for (std::string word; listed >> word;) words.insert(word.back() == ',' ? word.substr(0, word.size() - 1) : word);
  for (const std::string& program : programsOfEveryBuild()) EXPECT_TRUE(words.count(program)) << program;
  EXPECT_NE(o.out.find("The options go before PROGRAM: every word after it, an option's name too, is given to the"),
            std::string::npos)
      << o.out;
}

TEST_F(PxrunProcess, AProgramThatCannotStartIsSaidWithThePrograms) {
  // The program on the command line and a start line in the script must both give the same message
  // with the list of programs.
  for (const char* args : {"NOSUCH", "--script s.txt"}) {
    SCOPED_TRACE(args);
    writeFile("s.txt", "start NOSUCH\n");
    const Outcome o = pxrun(args);
    EXPECT_NE(o.exitCode, 0);
    const std::string said = "cannot start NOSUCH (WinExec returned 2); the programs are ";
    const std::size_t from = o.err.find(said);
    const std::size_t to = o.err.find(", or a program file on a machine drive by its DOS path (C:\\...)");
    ASSERT_LT(from, to) << o.err;
    // The list is wrapped in ", " and "," and its last " and " is turned into ", ", so that every
    // name can be found as ", NAME,". For example "DEMO, X and PROGMAN" becomes ", DEMO, X,
    // PROGMAN,".
    std::string list = ", " + o.err.substr(from + said.size(), to - from - said.size()) + ",";
    if (const std::size_t last = list.rfind(" and "); last != std::string::npos) list.replace(last, 5, ", ");
    for (const std::string& program : programsOfEveryBuild())
      EXPECT_NE(list.find(", " + program + ","), std::string::npos) << program << " in " << list;
  }
}

// An output that is the same file as an input or as another output is refused before anything
// is written: exit 2, both options named, the input byte for byte as it was.
TEST_F(PxrunProcess, AnOutputThatIsAnInputOrAnotherOutputIsRefused) {
  using namespace std::string_literals;
  // The s literal keeps the embedded zero bytes, which a plain C string would cut short.
  const std::string wave = "RIFF\x24\0\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0\x22\x56\0\0\x22\x56\0\0\x01\0\x08\0data\0\0\0\0"s;
  const std::string script = "start DEMO\nquit\n";
  const std::string bin(2352 * 80, '\x01');
  writeFile("in.wav", wave);
  writeFile("s.txt", script);
  // T1.BIN is the data file that disc.cue names, so --cd brings it in as an input.
  writeFile("T1.BIN", bin);
  writeFile("disc.cue", "FILE \"T1.BIN\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n");
  // The symbolic link, the hard link and the "sub/.." paths check that a clash is found by the
  // file itself and not by how its path is spelled.
  fs::create_symlink("in.wav", path("link.wav"));
  fs::create_hard_link(path("s.txt"), path("hard.txt"));
  fs::create_directories(path("sub"));
  struct Case {
    const char* args;
    const char* output;       // the option named first
    const char* other;        // the input or output it clashes with
    const char* input;        // the file that must stay as it was ("" for none)
  };
  const Case cases[] = {
      {"--wave-in in.wav --wave-out in.wav", "--wave-out in.wav", "--wave-in in.wav", "in.wav"},
      {"--wave-out ./in.wav --wave-in in.wav", "--wave-out ./in.wav", "--wave-in in.wav", "in.wav"},
      {"--wave-in in.wav --wave-out link.wav", "--wave-out link.wav", "--wave-in in.wav", "in.wav"},
      {"--wave-in link.wav --log in.wav", "--log in.wav", "--wave-in link.wav", "in.wav"},
      {"--cd disc.cue --cd-out T1.BIN", "--cd-out T1.BIN", "T1.BIN (a file of the disc --cd disc.cue)", "T1.BIN"},
      {"--cd disc.cue --cd-out sub/../T1.BIN", "--cd-out sub/../T1.BIN", "T1.BIN", "T1.BIN"},
      {"--cd disc.cue --log disc.cue", "--log disc.cue", "--cd disc.cue", "disc.cue"},
      {"--script s.txt --log s.txt", "--log s.txt", "--script s.txt", "s.txt"},
      {"--script s.txt --screenshot s.txt", "--screenshot s.txt", "--script s.txt", "s.txt"},
      {"--script hard.txt --screenshot ./s.txt", "--screenshot ./s.txt", "--script hard.txt", "s.txt"},
      {"--wave-out out.wav --cd-out out.wav DEMO", "--cd-out out.wav", "--wave-out out.wav", ""},
      {"--log sub/../out.txt --screenshot ./out.txt DEMO", "--screenshot ./out.txt", "--log sub/../out.txt", ""},
  };
  // A copy of each input taken before the runs, to show that a refused run left it byte for byte
  // as it was.
  const std::map<std::string, std::string> before = {
      {"in.wav", wave}, {"s.txt", script}, {"T1.BIN", bin}, {"disc.cue", readText(path("disc.cue"))}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const Outcome o = pxrun(c.args);
    EXPECT_EQ(o.exitCode, 2);
    EXPECT_NE(o.err.find(std::string(c.output) + " is the same file as " + c.other), std::string::npos) << o.err;
    if (*c.input) {
      EXPECT_EQ(readText(path(c.input)), before.at(c.input));
    }
    // Neither output may exist, and the missing machine folder shows that the clash was refused
    // before the machine was made.
    EXPECT_FALSE(fs::exists(path("out.wav")) || fs::exists(path("out.txt")));
    EXPECT_FALSE(fs::exists(path("machine"))) << "the machine was made";
  }
}

// Scripts that would run nothing, or not all of it, never pass.
TEST_F(PxrunProcess, AScriptThatRunsNothingOrNotAllOfItFails) {
  fs::create_directories(path("folder"));
  writeFile("empty.txt", "");
  writeFile("comments.txt", "# only a comment\n\n");
  writeFile("locked.txt", "start DEMO\n");
  // With no permissions, locked.txt cannot be read unless the process runs as root.
  fs::permissions(path("locked.txt"), fs::perms::none);
  writeFile("afterquit.txt", "start DEMO\nquit\nexpect-window PxDemo\n");
  writeFile("offscreen.txt", "start DEMO\nclick 30000 30000\n");
  writeFile("cr.txt", "start DEMO\rexpect-window PxDemo\rclick 9999 1\r");
  const struct {
    const char* args;
    int exitCode;
    const char* says;
  } cases[] = {
      {"--script folder", 2, "pxrun: cannot read the script folder: it is a folder"},
      {"--script empty.txt", 2, "pxrun: the script empty.txt is empty"},
      {"--script comments.txt", 2, "pxrun: the script comments.txt is empty"},
      {"--script afterquit.txt", 1, "pxrun: line 3: expect-window PxDemo: not run: the session ended at line 2 (quit)"},
      {"--script offscreen.txt", 2,
       "line 2: click 30000 30000: '30000' is not a coordinate on the 640x480 screen (X 0 to 639)"},
      {"--script cr.txt", 2, "line 3: click 9999 1:"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    const Outcome o = pxrun(c.args);
    EXPECT_EQ(o.exitCode, c.exitCode);
    EXPECT_NE(o.err.find(c.says), std::string::npos) << o.err;
  }
  // Root reads any file: the unreadable one is looked at only when the permission holds.
  if (!std::ifstream(path("locked.txt"))) {
    const Outcome o = pxrun("--script locked.txt");
    EXPECT_EQ(o.exitCode, 2);
    EXPECT_NE(o.err.find("pxrun: cannot read the script locked.txt: Permission denied"), std::string::npos) << o.err;
  }
}

}  // namespace
