/*
 * Checks how parseOptions turns a command line into Options or into one error message, and how
 * machineDirectory, clockModeFor and usageText derive values from the options. Options may be
 * written as "--name value" or "--name=value". The first word that is not an option is the
 * program, and every word after it goes to the program unparsed; "--" ends the options so that a
 * program name may start with dashes. An error is a string in ParsedOptions, and it is empty when
 * the line was accepted.
 */
#include "platform/frontend/options.h"

#include <gtest/gtest.h>

namespace px::frontend {
namespace {

// Takes the vector by value so that the tests can pass brace lists.
ParsedOptions parse(std::vector<std::string> args) { return parseOptions(args); }

TEST(Options, EveryOptionIsTakenAndTheProgramKeepsItsArguments) {
  // The second --headless comes after the program WAVEDECK, so it is an argument for the program
  // and not an option.
  const ParsedOptions p = parse({"--machine", "m", "--headless", "--clock", "manual", "--script", "s.txt",
                                 "--screenshot=shot.png", "--wave-out", "o.wav", "--wave-in", "i.wav", "--cd", "d.cue",
                                 "--log", "l.jsonl", "--idle-limit", "0.5", "WAVEDECK", "--headless",
                                 "C:\\SND\\a take.wav"});
  ASSERT_EQ(p.error, "");
  const Options& o = p.options;
  EXPECT_EQ(o.machine, std::filesystem::path("m"));
  EXPECT_TRUE(o.headless);
  EXPECT_EQ(o.clock, ClockMode::Manual);
  EXPECT_EQ(o.script, std::filesystem::path("s.txt"));
  EXPECT_EQ(o.screenshot, std::filesystem::path("shot.png"));
  EXPECT_EQ(o.waveOut, std::filesystem::path("o.wav"));
  EXPECT_EQ(o.waveIn, std::filesystem::path("i.wav"));
  EXPECT_EQ(o.cd, std::filesystem::path("d.cue"));
  EXPECT_EQ(o.log, std::filesystem::path("l.jsonl"));
  EXPECT_EQ(o.program, "WAVEDECK");
  // "0.5" seconds comes out as 500 milliseconds.
  EXPECT_EQ(o.idleLimit, std::chrono::milliseconds(500));
  // After the program, words belong to it, each as one argument (blanks and all).
  EXPECT_EQ(o.args, (std::vector<std::string>{"--headless", "C:\\SND\\a take.wav"}));
}

TEST(Options, BadCommandLinesAreNamed) {
  // Each pair is a command line and its exact error. "--log=" counts as a missing value. --drive
  // refuses C, any separator but "=", and an empty folder in a disk set, and only A and B take a
  // set. --idle-limit refuses zero, negative numbers, unit suffixes and nan.
  const std::pair<std::vector<std::string>, const char*> cases[] = {
      {{"--bogus"}, "unknown option '--bogus' (see --help)"},
      {{"--machine"}, "--machine needs a value"},
      {{"--log="}, "--log needs a value"},
      {{"--clock", "fast"}, "--clock takes real or manual, not 'fast'"},
      {{"--headless=yes"}, "--headless takes no value"},
      {{"--windows", "3.1"}, "--windows takes 3.0, 3.10, 3.95 or 4.0, not '3.1'"},
      {{"--drive", "C=disk"}, "--drive takes LETTER=DIR (not C), not 'C=disk'"},
      {{"--drive", "A:disk"}, "--drive takes LETTER=DIR (not C), not 'A:disk'"},
      {{"--drive=A="}, "--drive takes LETTER=DIR (not C), not 'A='"},
      {{"--drive", "A=d1,,d3"}, "--drive A=d1,,d3: a disk set names a folder between every two commas"},
      {{"--drive", "A=d1,"}, "--drive A=d1,: a disk set names a folder between every two commas"},
      {{"--drive", "D=cd1,cd2"}, "--drive D=cd1,cd2: only A and B take a disk set"},
      {{"--idle-limit", "0"}, "--idle-limit takes a number of seconds above 0, not '0'"},
      {{"--idle-limit=-5"}, "--idle-limit takes a number of seconds above 0, not '-5'"},
      {{"--idle-limit", "2m"}, "--idle-limit takes a number of seconds above 0, not '2m'"},
      {{"--idle-limit", "nan"}, "--idle-limit takes a number of seconds above 0, not 'nan'"},
  };
  for (const auto& [args, error] : cases) EXPECT_EQ(parse(args).error, error);
}

TEST(Options, WindowsVersionsAndDrivesForInstallationMedia) {
  struct Case {
    const char* version;
    std::uint16_t answer;
  };
  // Each accepted version maps to the exact 16-bit word shown, and "3.10" is not the same as
  // "3.1", which the cases above refuse.
  for (const Case c : {Case{"3.0", 0x0003}, Case{"3.10", 0x0A03}, Case{"3.95", 0x5F03}, Case{"4.0", 0x0004}}) {
    const ParsedOptions p = parse({"--windows", c.version});
    ASSERT_EQ(p.error, "") << c.version;
    EXPECT_EQ(p.options.windowsVersion, c.answer) << c.version;
  }
  // The lower-case letter a is stored as 'A'. Both spellings of --drive are taken. A:\INSTALL.EXE
  // is not an option, so it becomes the program.
  const ParsedOptions p = parse({"--drive", "a=media/disk1", "--drive=D=cd", "A:\\INSTALL.EXE"});
  ASSERT_EQ(p.error, "");
  const std::vector<DriveMapping> expected{{'A', "media/disk1"}, {'D', "cd"}};
  EXPECT_EQ(p.options.drives, expected);
  EXPECT_EQ(p.options.program, "A:\\INSTALL.EXE");
  // A disk set: the first folder in the drive at start, the others in order.
  const ParsedOptions set = parse({"--drive=b=media/disk1,media/disk2,/abs/disk3"});
  ASSERT_EQ(set.error, "");
  const std::vector<DriveMapping> disks{{'B', "media/disk1", {"media/disk2", "/abs/disk3"}}};
  EXPECT_EQ(set.options.drives, disks);
}

TEST(Options, NothingGivenMeansTheDefaultProgramWithoutArguments) {
  const ParsedOptions p = parse({});
  EXPECT_EQ(p.error, "");
  EXPECT_EQ(p.options.program, "");
  EXPECT_FALSE(p.options.headless);
  // An unset clock stays empty so that clockModeFor can choose one.
  EXPECT_FALSE(p.options.clock.has_value());
  EXPECT_TRUE(parse({"-h"}).options.help);
  EXPECT_EQ(parse({"--", "--odd-name"}).options.program, "--odd-name");
}

TEST(Options, MachineDirectoryComesFromTheOptionThenTheEnvironmentThenTheDefault) {
  Options o;
  // A null or empty environment value falls through to the default "machine", and the option beats
  // the environment.
  EXPECT_EQ(machineDirectory(o, nullptr), std::filesystem::path("machine"));
  EXPECT_EQ(machineDirectory(o, ""), std::filesystem::path("machine"));
  EXPECT_EQ(machineDirectory(o, "/tmp/env-machine"), std::filesystem::path("/tmp/env-machine"));
  o.machine = "/tmp/option-machine";
  EXPECT_EQ(machineDirectory(o, "/tmp/env-machine"), std::filesystem::path("/tmp/option-machine"));
}

TEST(Options, ClockIsRealWithAWindowAndManualHeadlessUnlessChosen) {
  Options o;
  // With no clock chosen, true (a window) gives RealTime and false gives Manual. A chosen clock
  // wins either way.
  EXPECT_EQ(clockModeFor(o, true), ClockMode::RealTime);
  EXPECT_EQ(clockModeFor(o, false), ClockMode::Manual);
  o.clock = ClockMode::Manual;
  EXPECT_EQ(clockModeFor(o, true), ClockMode::Manual);
  o.clock = ClockMode::RealTime;
  EXPECT_EQ(clockModeFor(o, false), ClockMode::RealTime);
}

TEST(Options, HelpDocumentsEveryOptionAndCommand) {
  // The argument is spliced into the help as the list of programs. The help must name each option
  // and script command listed below.
  const std::string help = usageText("DEMO and WAVEDECK");
  for (const char* option : {"--machine", "--headless", "--clock", "--script", "--screenshot", "--wave-out",
                             "--wave-in", "--cd", "--log", "--help", "expect-window", "dialog-set"})
    EXPECT_NE(help.find(option), std::string::npos) << option;
}

}  // namespace
}  // namespace px::frontend
