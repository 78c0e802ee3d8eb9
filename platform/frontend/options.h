// pxrun's command line: options first, then the program and its arguments.
#pragma once

#include "platform/core/machine.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace px::frontend {

// --drive A=DIR: a drive letter reading a host folder. --drive A=DIR1,DIR2,...: a disk set
// for a removable drive, DIR1 in the drive at start, the swap key putting in the next.
struct DriveMapping {
  char letter = 'A';
  std::filesystem::path folder;
  std::vector<std::filesystem::path> nextDisks{};   // the disk set's later disks, in order
  bool operator==(const DriveMapping&) const = default;
};

struct Options {
  std::optional<std::filesystem::path> machine;     // --machine DIR
  bool headless = false;                             // --headless
  std::optional<ClockMode> clock;                    // --clock real|manual
  std::optional<std::filesystem::path> script;       // --script FILE
  std::optional<std::filesystem::path> screenshot;   // --screenshot FILE.png
  std::optional<std::filesystem::path> waveOut;      // --wave-out FILE.wav
  std::optional<std::filesystem::path> waveIn;       // --wave-in FILE.wav
  std::optional<std::filesystem::path> cd;           // --cd FILE.cue
  std::optional<std::filesystem::path> cdOut;        // --cd-out FILE.wav
  std::optional<std::filesystem::path> log;          // --log FILE
  std::optional<std::uint16_t> windowsVersion;       // --windows 3.0|3.10|3.95|4.0 (GetVersion's answer)
  std::vector<DriveMapping> drives;                  // --drive A=DIR[,DIR...], repeatable
  std::optional<std::chrono::milliseconds> idleLimit;  // --idle-limit SECONDS
  bool help = false;                                 // --help, -h
  std::string program;                               // empty: the default program
  std::vector<std::string> args;                     // the program's arguments, one a word of the command line
};

struct ParsedOptions {
  Options options;
  std::string error;                                 // non-empty: a bad command line
};

// `args` are the words after the executable's name.
ParsedOptions parseOptions(const std::vector<std::string>& args);

// --machine, else PX_MACHINE (`environmentValue`, may be null), else ./machine.
std::filesystem::path machineDirectory(const Options& options, const char* environmentValue);

// The clock a run uses: as asked, else real time with a window and manual headless.
ClockMode clockModeFor(const Options& options, bool withWindow);

// True when `word` ("--headless", "--log=x") names one of pxrun's own options.
bool isPxrunOption(std::string_view word);

// The --help text: every option and every script command, and `programs`, the programs a run
// starts by name.
std::string usageText(const std::string& programs);

}  // namespace px::frontend
