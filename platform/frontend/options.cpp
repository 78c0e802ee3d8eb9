/*
 * Parses pxrun's command line and writes its help text. Options that take a file fill an optional
 * path member through the kPathOptions table. Options whose value must be checked go through the
 * setters in kValueOptions. parseOptions and isPxrunOption both look names up in these tables, and
 * usageText lists the path options from kPathOptions. Parsing stops at the first error and returns
 * the options filled so far together with the message.
 */
#include "platform/frontend/options.h"

#include "platform/frontend/disk_swap.h"
#include "platform/frontend/script.h"
#include "platform/frontend/session.h"

#include <array>
#include <cctype>
#include <charconv>
#include <string_view>

namespace px::frontend {

namespace {

using PathOption = std::optional<std::filesystem::path> Options::*;

struct PathOptionSpec {
  std::string_view name;
  PathOption field;
  std::string_view help;
};

// The order here is the order of these options in the help text.
const std::array kPathOptions = {
    PathOptionSpec{"--machine", &Options::machine, "the machine directory (default: PX_MACHINE, else ./machine)"},
    PathOptionSpec{"--script", &Options::script, "run the script's lines, then end"},
    PathOptionSpec{"--screenshot", &Options::screenshot,
                   "the screen as PNG when the script ends, or once idle without a script"},
    PathOptionSpec{"--wave-out", &Options::waveOut,
                   "the card's wave output goes to this WAV file (default: host audio with a window)"},
    PathOptionSpec{"--wave-in", &Options::waveIn,
                   "the card's wave input reads this WAV file (default: silence)"},
    PathOptionSpec{"--cd", &Options::cd, "a disc (CUE sheet) in the CD-ROM drive at start"},
    PathOptionSpec{"--cd-out", &Options::cdOut, "the CD-ROM drive's audio goes to this WAV file"},
    PathOptionSpec{"--log", &Options::log, "write the event log to FILE as JSON lines"},
};

const PathOptionSpec* findPathOption(std::string_view name) {
  for (const auto& spec : kPathOptions)
    if (spec.name == name) return &spec;
  return nullptr;
}

std::string setClock(Options& options, std::string_view value) {
  if (value == "real") {
    options.clock = ClockMode::RealTime;
  } else if (value == "manual") {
    options.clock = ClockMode::Manual;
  } else {
    return "--clock takes real or manual, not '" + std::string(value) + "'";
  }
  return "";
}

struct WindowsVersionName {
  std::string_view name;
  std::uint16_t version;   // GetVersion's low word: major in the low byte, minor in the high
};

// The low byte is the major version and the high byte the minor: 0x0A03 is 3 and 10, and 0x5F03 is
// 3 and 95.
constexpr std::array kWindowsVersions = {
    WindowsVersionName{"3.0", 0x0003},
    WindowsVersionName{"3.10", 0x0A03},
    WindowsVersionName{"3.95", 0x5F03},
    WindowsVersionName{"4.0", 0x0004},
};

std::string setWindows(Options& options, std::string_view value) {
  for (const auto& known : kWindowsVersions) {
    if (known.name == value) {
      options.windowsVersion = known.version;
      return "";
    }
  }
  return "--windows takes 3.0, 3.10, 3.95 or 4.0, not '" + std::string(value) + "'";
}

// "DIR1,DIR2,...": the folders of a disk set in order; an empty one is an error (nothing).
std::optional<std::vector<std::filesystem::path>> diskSetFolders(std::string_view list) {
  std::vector<std::filesystem::path> folders;
  // Every piece between commas must be non-empty: "a,b" gives two folders, while "a,,b", ",a" and
  // "a," give nothing.
  for (std::size_t start = 0;;) {
    const std::size_t comma = list.find(',', start);
    const std::string_view folder = list.substr(start, comma == std::string_view::npos ? comma : comma - start);
    if (folder.empty()) return std::nullopt;
    folders.emplace_back(std::string(folder));
    if (comma == std::string_view::npos) return folders;
    start = comma + 1;
  }
}

// "A=DIR": any letter but C (the machine's own drive). "A=DIR1,DIR2,...": a disk set, for the
// removable drives A and B only.
std::string addDrive(Options& options, std::string_view value) {
  // At least one character must follow the '=', so "A=" is rejected; the letter is accepted in
  // either case and stored upper-case.
  const bool letter = value.size() > 2 && std::isalpha(static_cast<unsigned char>(value[0])) && value[1] == '=';
  const char upper = letter ? static_cast<char>(std::toupper(static_cast<unsigned char>(value[0]))) : 0;
  if (!letter || upper == 'C') return "--drive takes LETTER=DIR (not C), not '" + std::string(value) + "'";
  auto folders = diskSetFolders(value.substr(2));
  if (!folders) return "--drive " + std::string(value) + ": a disk set names a folder between every two commas";
  // A single folder is fine on any letter but C; two or more folders need A or B.
  if (folders->size() > 1 && upper > 'B') return "--drive " + std::string(value) + ": only A and B take a disk set";
  DriveMapping drive{upper, folders->front()};
  drive.nextDisks.assign(folders->begin() + 1, folders->end());
  options.drives.push_back(std::move(drive));
  return "";
}

// A number of seconds above 0, whole or with a fraction ("120", "0.5"), taken to the millisecond.
std::string setIdleLimit(Options& options, std::string_view value) {
  double seconds = 0;
  const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), seconds);
  const auto ms = static_cast<long long>(seconds * 1000);
  // The whole value must parse. !(seconds <= 1e9) also rejects NaN and infinity, and ms < 1
  // rejects zero, negatives and anything under a millisecond: "0.5" gives 500 ms, while "0.0004"
  // gives 0 and fails.
  if (ec != std::errc() || end != value.data() + value.size() || !(seconds <= 1e9) || ms < 1)
    return "--idle-limit takes a number of seconds above 0, not '" + std::string(value) + "'";
  options.idleLimit = std::chrono::milliseconds(ms);
  return "";
}

using ValueSetter = std::string (*)(Options&, std::string_view);

struct ValueOptionSpec {
  std::string_view name;
  ValueSetter set;
};

const std::array kValueOptions = {
    ValueOptionSpec{"--clock", setClock},
    ValueOptionSpec{"--windows", setWindows},
    ValueOptionSpec{"--drive", addDrive},
    ValueOptionSpec{"--idle-limit", setIdleLimit},
};

const ValueOptionSpec* findValueOption(std::string_view name) {
  for (const auto& spec : kValueOptions)
    if (spec.name == name) return &spec;
  return nullptr;
}

}  // namespace

ParsedOptions parseOptions(const std::vector<std::string>& args) {
  ParsedOptions parsed;
  Options& o = parsed.options;
  std::size_t i = 0;
  for (; i < args.size(); ++i) {
    std::string name = args[i];
    // The first word that is not a dash followed by something ends the options, so a lone "-" is
    // taken as the program.
    if (name.size() < 2 || name[0] != '-') break;  // the program
    // "--" ends the options explicitly, so the next word is the program even if it starts with a
    // dash.
    if (name == "--") {
      ++i;
      break;
    }
    std::optional<std::string> value;
    // Only a word starting with "--" splits at '=': "--log=x" gives the name --log and the value
    // x, while "-h=x" stays one unknown name.
    if (const auto eq = name.find('='); eq != std::string::npos && name.starts_with("--")) {
      value = name.substr(eq + 1);
      name.resize(eq);
    }
    // --help accepts and ignores a value, and parsing goes on, so later errors still show.
    if (name == "--help" || name == "-h") {
      o.help = true;
      continue;
    }
    if (name == "--headless") {
      if (value) return {o, "--headless takes no value"};
      o.headless = true;
      continue;
    }
    const PathOptionSpec* spec = findPathOption(name);
    const ValueOptionSpec* valueSpec = findValueOption(name);
    if (!spec && !valueSpec) return {o, "unknown option '" + name + "' (see --help)"};
    if (!value) {
      // A value taken from the next word is consumed by advancing i, so it is never read as an
      // option or as the program.
      if (i + 1 >= args.size()) return {o, name + " needs a value"};
      value = args[++i];
    }
    // An empty value, from "--log=" or from an empty next word, is refused for every option.
    if (value->empty()) return {o, name + " needs a value"};
    if (valueSpec) {
      if (auto error = valueSpec->set(o, *value); !error.empty()) return {o, error};
    } else {
      // The path option's member pointer picks the field, and a repeated option keeps its last
      // value.
      o.*(spec->field) = std::filesystem::path(*value);
    }
  }
  // The word where the loop stopped is the program, and every word after it, options included,
  // goes to the program unread.
  if (i < args.size()) o.program = args[i++];
  o.args.assign(args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
  return parsed;
}

std::filesystem::path machineDirectory(const Options& options, const char* environmentValue) {
  if (options.machine) return *options.machine;
  // An empty PX_MACHINE counts as unset.
  if (environmentValue && *environmentValue) return environmentValue;
  return "machine";
}

ClockMode clockModeFor(const Options& options, bool withWindow) {
  if (options.clock) return *options.clock;
  return withWindow ? ClockMode::RealTime : ClockMode::Manual;
}

bool isPxrunOption(std::string_view word) {
  // Only the part before '=' is compared, so "--log=x" counts even though its value is not
  // checked.
  const std::string_view name = word.substr(0, word.find('='));
  if (name == "--help" || name == "-h" || name == "--headless") return true;
  return findPathOption(name) != nullptr || findValueOption(name) != nullptr;
}

// `text` broken at blanks into lines of at most `width` characters.
std::string wrapped(std::string_view text, std::size_t width) {
  std::string out;
  std::size_t lineLength = 0;
  while (!text.empty()) {
    const std::size_t blank = text.find(' ');
    const std::string_view word = text.substr(0, blank);
    text = blank == std::string_view::npos ? std::string_view() : text.substr(blank + 1);
    // A word goes to a new line when it would pass the width, and a word longer than the width
    // still stands whole on its own line. At width 10, "aaa bbb cccccc" becomes "aaa bbb" and
    // "cccccc".
    if (lineLength > 0 && lineLength + 1 + word.size() > width) {
      out += '\n';
      lineLength = 0;
    } else if (lineLength > 0) {
      out += ' ';
      ++lineLength;
    }
    out += word;
    lineLength += word.size();
  }
  return out + "\n";
}

// The fixed and value options are written here by hand; only the file options come from
// kPathOptions.
std::string usageText(const std::string& programs) {
  std::string out =
      "Usage: pxrun [OPTIONS] [PROGRAM [ARGS]]\n"
      "Starts PROGRAM (default WAVEDECK, or DEMO while WAVEDECK is not built) as WinExec would,\n"
      "in a window when a display is there, headless otherwise. With --script and no PROGRAM,\n"
      "nothing starts before the script (its `start` lines start what it needs).\n" +
      wrapped("PROGRAM is one of " + programs + ", or a program file on a machine drive by its DOS path (C:\\...).", 90) +
      "The options go before PROGRAM: every word after it, an option's name too, is given to the\n"
      "program as its argument.\n\n"
      "Options:\n"
      "  --headless              no window even when a display exists\n"
      "  --clock real|manual     default: real with a window, manual headless\n"
      "  --windows VERSION       3.0, 3.10 (default), 3.95 or 4.0: what GetVersion answers\n"
      "  --drive LETTER=DIR      the drive reads the host folder DIR (A and B removable)\n"
      "  --drive A=DIR1,DIR2,... a disk set: DIR1 in drive A at start, " +
      std::string(kSwapDiskKeyName) + " puts in the next\n"
      "  --idle-limit SECONDS    how long the programs may run without all waiting before a\n"
      "                          script line (or the run) fails naming them (default " +
      std::to_string(std::chrono::duration_cast<std::chrono::seconds>(kDefaultIdleLimit).count()) + ")\n";
  for (const auto& spec : kPathOptions) {
    std::string left = std::string(spec.name) + " FILE";
    if (spec.name == "--machine") left = "--machine DIR";
    // The name column is padded to 24 characters so the help texts line up; a longer name would be
    // cut short.
    left.resize(24, ' ');
    out += "  " + left + std::string(spec.help) + "\n";
  }
  out +=
      "  --help                  this text\n\n"
      "Script lines (one command a line, # starts a comment line, coordinates are screen pixels):\n";
  // The script commands' own help follows the options.
  out += scriptHelp();
  out +=
      "\nExit code: 0 when every line ran and every expect held; 1 when a line failed (named on\n"
      "stderr); 2 for a bad command line, a bad script or a program that does not start.\n";
  return out;
}

}  // namespace px::frontend
