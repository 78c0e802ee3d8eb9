// The `chipinit` tool's --port option: the ports CHIPINIT searches are taken, anything else
// is refused with one line and exit code 2.
#include "drivers/chipinit/port_option.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <memory>
#include <string>
#include <sys/wait.h>

namespace chipinit {
namespace {

// Accepted are the searched ports in hex, in either case, with or without 0x. Refused are non-hex
// text, unsearched ports such as 388, empty or bare 0x, trailing or leading extra characters, a
// sign, and an overlong number.
TEST(PortOption, SearchedPortsAreTakenOthersRefused) {
  struct Case {
    const char* text;
    std::optional<Port> port;
  };
  const Case cases[] = {
      {"F8D", 0xF8D}, {"f0d", 0xF0D}, {"0x38D", 0x38D}, {"3AD", 0x3AD},
      {"zz", std::nullopt}, {"FFFF", std::nullopt}, {"388", std::nullopt}, {"", std::nullopt},
      {"0x", std::nullopt}, {"F8DX", std::nullopt}, {"-F8D", std::nullopt}, {"1F8D", std::nullopt},
      {"FFFFFFFFFFFF", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ParsePortOption(c.text), c.port) << c.text;
}

// exit_code stays -1 when the pipe cannot be opened or the program does not exit normally.
struct ProgramRun {
  int exit_code = -1;
  std::string output;
};

ProgramRun runChipinit(const std::string& arguments) {
  // 2>&1 merges stderr into the pipe, so the refusal line is captured in output.
  const std::string command = std::string(CHIPINIT_PROGRAM) + " " + arguments + " 2>&1";
  ProgramRun run;
  // pclose is the deleter, so an early return still closes the pipe.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) return run;
  std::array<char, 256> buffer{};
  while (std::fgets(buffer.data(), static_cast<int>(buffer.size()), pipe.get())) run.output += buffer.data();
  // The pointer is released and closed here so that pclose's wait status can be kept; the deleter
  // would drop it.
  const int status = pclose(pipe.release());
  if (WIFEXITED(status)) run.exit_code = WEXITSTATUS(status);
  return run;
}

TEST(PortOption, BadValuesEndTheToolWithOneLineAndCodeTwo) {
  for (const char* value : {"zz", "FFFF", "388"}) {
    const ProgramRun run = runChipinit(std::string("--chip 24 --port ") + value);
    EXPECT_EQ(run.exit_code, 2) << value;
    // The first newline must be the last character, so the output is one line.
    EXPECT_EQ(run.output.find('\n'), run.output.size() - 1) << run.output;
    // The message must contain the rejected value in double quotes.
    EXPECT_NE(run.output.find(std::string("\"") + value + "\""), std::string::npos) << run.output;
  }
  // A searched port runs through to a report naming the chip and port.
  const ProgramRun good = runChipinit("--chip 24 --port 38D");
  EXPECT_EQ(good.exit_code, 0) << good.output;
  EXPECT_NE(good.output.find("chip 24 at 38D"), std::string::npos) << good.output;
}

TEST(PortOption, HelpPrintsTheUsageAndExitsZero) {
  for (const char* option : {"--help", "-h", "--chip 24 --help"}) {
    const ProgramRun run = runChipinit(option);
    EXPECT_EQ(run.exit_code, 0) << option;
    // rfind with position 0 tests that output starts with the usage text.
    EXPECT_EQ(run.output.rfind("usage: chipinit", 0), 0u) << run.output;
    for (const char* named : {"--chip", "--port", "--trace"}) EXPECT_NE(run.output.find(named), std::string::npos) << named;
    // With --help even after --chip, no "before:" line appears, so no chip work runs.
    EXPECT_EQ(run.output.find("before:"), std::string::npos) << "nothing runs";
  }
}

}  // namespace
}  // namespace chipinit
