// The CD-ROM driver line of config.sys: the accepted spellings, the switch tables, the two
// programs' rules for recognising a driver line and reading its switches, and the reading and
// rewriting of a whole text line by line. A line of config.sys ends at a CR, an LF or a CR LF,
// also mixed in one file, and DOS stops reading the text at a ^Z; the recognisers work on a
// line without its end.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace cdtools {

// The starts of a driver line, in the order they are compared.
inline constexpr std::array<std::string_view, 8> DriverLineSpellings = {
    "DEVICE=ROMGATE.SYS",       // 18
    "DEVICE= ROMGATE.SYS",      // 19
    "DEVICE =ROMGATE.SYS",      // 19
    "DEVICE = ROMGATE.SYS",     // 20
    "DEVICEHIGH=ROMGATE.SYS",   // 22
    "DEVICEHIGH= ROMGATE.SYS",  // 23
    "DEVICEHIGH =ROMGATE.SYS",  // 23
    "DEVICEHIGH = ROMGATE.SYS", // 24
};

// The line written at the top of the rewritten file, before its switches.
inline constexpr std::string_view kDriverLineStart = "DEVICE=ROMGATE.SYS";

// Each switch as written (a blank, a slash, a letter, a colon and the value); the text looked
// for when reading is the same without the blank.
using SwitchTable = std::vector<std::string_view>;

inline const SwitchTable kTypeSwitches = {" /T:X", " /T:I", " /T:S", " /T:M", " /T:P"};
inline const SwitchTable kPortSwitches = {" /P:320", " /P:330", " /P:340", " /P:360"};
inline const SwitchTable kInterruptSwitches = {" /I:5", " /I:7", " /I:9", " /I:10", " /I:11"};
inline const SwitchTable kDmaSwitches = {" /D:0", " /D:1", " /D:3"};

// Type indexes offered to the user by both programs.
inline constexpr int kTypeNone = 0;  // " /T:X": no CD-ROM interface
inline constexpr int kTypeIde = 1;   // " /T:I"

// Indexes into the switch tables, with their values before a file is read.
struct DriverLineSettings {
  int type = 0;
  int interrupt = 4;
  int port = 3;
  int dma = 0;
  bool operator==(const DriverLineSettings&) const = default;
};

// How a program tells a driver line and which switches it reads back.
struct DriverLineRules {
  enum class Recognition {
    AtLineStart,  // the line's first characters, upper-cased, are a spelling (DRVPICK)
    Anywhere,     // a spelling occurs anywhere in the upper-cased line (CDLINE)
  };
  Recognition recognition = Recognition::AtLineStart;
  std::size_t typeSwitchesRead = 2;  // how many of the type texts are looked for
  bool readsPortInterruptDma = false;
};

// DRVPICK: the spelling at the start of the line; type texts "/T:X" and "/T:I" only.
inline constexpr DriverLineRules kDrvPickRules{DriverLineRules::Recognition::AtLineStart, 2, false};
// CDLINE: the spelling anywhere in the line; every type, port, interrupt and DMA text.
inline constexpr DriverLineRules kCdLineRules{DriverLineRules::Recognition::Anywhere, 5, true};

// ASCII upper case, as the DOS run-time's toupper leaves bytes above 0x7F alone.
std::string upperCased(std::string_view text);

bool isDriverLine(std::string_view line, const DriverLineRules& rules);

// The switch text of a driver line: from the first blank at or after position 18 to the end
// of the line, upper-cased; empty when there is no such blank.
std::string switchText(std::string_view line);

// Reads the switches of one driver line into `settings`: the searched texts in table order,
// each hit setting its table's index, so later table entries win over earlier ones.
void readDriverLine(std::string_view line, const DriverLineRules& rules, DriverLineSettings& settings);

// The new driver line: the start, then each chosen switch (an empty one left out); the rewrite
// gives it its line end.
std::string newDriverLine(std::string_view type, std::string_view port = {}, std::string_view interrupt = {},
                          std::string_view dma = {});

// The line end of a new line in a text that has none to copy.
inline constexpr std::string_view kDosLineEnd = "\r\n";

// Hands out the lines of a text that arrives in pieces, each with the end it was read with;
// memory holds one piece and the line being collected, whatever the text's size.
class LineReader {
 public:
  // Reads the next bytes of the text into the span; 0 at its end.
  using Fill = std::function<std::size_t(std::span<char>)>;
  explicit LineReader(Fill fill, std::size_t pieceBytes = 32768);

  // The next line without its end, and that end ("\r\n", "\n", "\r", or empty for a last line
  // without one); false when the text (or the part before a ^Z) is used up.
  bool next(std::string& text, std::string& end);

 private:
  bool available();

  Fill fill_;
  std::vector<char> piece_;
  std::size_t position_ = 0;
  std::size_t filled_ = 0;
  bool stopped_ = false;  // the text ended, or a ^Z was met
};

// A reader over a text held in memory.
LineReader linesOf(std::string_view text);

// The current setting of a whole text: every driver line read in turn, so the last decides.
DriverLineSettings readSettings(LineReader& lines, const DriverLineRules& rules, DriverLineSettings settings = {});
DriverLineSettings readSettings(std::string_view text, const DriverLineRules& rules,
                                DriverLineSettings settings = {});

// The rewritten text, handed to `write` in pieces: the new line with the text's first line end
// (CR LF when it has none), then every line that is not a driver line, byte for byte with its
// own end. False as soon as a write fails.
bool rewriteLines(LineReader& lines, std::string_view newLine, const DriverLineRules& rules,
                  const std::function<bool(std::string_view)>& write);
std::string rewriteText(std::string_view text, std::string_view newLine, const DriverLineRules& rules);

}  // namespace cdtools
