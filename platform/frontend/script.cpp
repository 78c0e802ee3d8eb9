/*
 * Turns script text into ScriptCommand values and reports each bad line with its number and text.
 * parseScript splits the text into lines and hands each to parseScriptLine, which trims it, skips
 * blank and # lines, looks the first word up in kCommands and lets parseArguments fill numbers,
 * word and rest according to the command's Shape. The same kCommands table feeds scriptHelp, so a
 * command's name, argument shape, usage and help text sit in one entry beside its CommandKind.
 * Numbers are range-checked while parsing: coordinates against the screen size, milliseconds up to
 * 86400000 (one day) and ids up to 65535.
 */
#include "platform/frontend/script.h"

#include "platform/core/textlines.h"
#include "platform/gdi/screen.h"
#include "platform/user/scripting.h"

#include <array>
#include <cctype>
#include <charconv>
#include <optional>

namespace px::frontend {

namespace {

// What follows the command name.
enum class Shape {
  Nothing,       // eject, quit
  Idle,          // the word "idle" (wait idle)
  Numbers,       // `count` numbers
  Text,          // the rest of the line, required
  Word,          // one word, nothing after it
  WordRest,      // one word, then the rest of the line (optional)
  WordNumber,    // one word, then one number
  NumberRest,    // one number, then the rest of the line (may be empty)
  Choice,        // one of the answer words
};

// How a line's numbers are range-checked and read: Coordinate alternates X and Y against the
// screen, Milliseconds is decimal only, and Id also accepts 0x hex.
enum class Number { Coordinate, Milliseconds, Id };

// One row of the command table. count is read only for Shape::Numbers; number sets the range of
// every number the line takes, including the single number of WordNumber and NumberRest. usage
// ends each error for the command and heads its line in the help.
struct CommandSpec {
  std::string_view name;
  CommandKind kind;
  Shape shape;
  int count;         // numbers for Shape::Numbers
  Number number;     // what the numbers are
  std::string_view usage;
  std::string_view help;
};

// The order here is the order of the --help listing. Commands whose shape is Text (key, in, api,
// mem and the like) are checked here only for being non-empty, and type also for printable ASCII;
// their inner syntax is not looked at while parsing.
constexpr std::array kCommands = {
    CommandSpec{"start", CommandKind::Start, Shape::WordRest, 0, Number::Id, "start PROGRAM [ARGS]",
                "start a program as WinExec would"},
    CommandSpec{"wait", CommandKind::WaitIdle, Shape::Idle, 0, Number::Id, "wait idle",
                "run until every task waits for input"},
    CommandSpec{"advance", CommandKind::Advance, Shape::Numbers, 1, Number::Milliseconds, "advance MS",
                "move the clock on by MS milliseconds, running what falls due"},
    CommandSpec{"key", CommandKind::Key, Shape::Text, 0, Number::Id, "key KEYS",
                "press a key or chord: ctrl+o, alt+f4, shift+insert, enter, f1, a"},
    CommandSpec{"type", CommandKind::Type, Shape::Text, 0, Number::Id, "type TEXT",
                "type the text (printable ASCII) on the US layout"},
    CommandSpec{"click", CommandKind::Click, Shape::Numbers, 2, Number::Coordinate, "click X Y",
                "left click at a screen point"},
    CommandSpec{"mousedown", CommandKind::MouseDown, Shape::Numbers, 2, Number::Coordinate, "mousedown X Y",
                "press the left button at a screen point and hold it (advance MS keeps it held)"},
    CommandSpec{"mouseup", CommandKind::MouseUp, Shape::Numbers, 2, Number::Coordinate, "mouseup X Y",
                "release the left button at a screen point"},
    CommandSpec{"dblclick", CommandKind::DoubleClick, Shape::Numbers, 2, Number::Coordinate, "dblclick X Y",
                "left double click at a screen point"},
    CommandSpec{"rclick", CommandKind::RightClick, Shape::Numbers, 2, Number::Coordinate, "rclick X Y",
                "right click at a screen point"},
    CommandSpec{"drag", CommandKind::Drag, Shape::Numbers, 4, Number::Coordinate, "drag X1 Y1 X2 Y2",
                "press the left button at X1 Y1, move to X2 Y2, release"},
    CommandSpec{"command", CommandKind::Command, Shape::WordNumber, 1, Number::Id, "command CLASS ID",
                "post WM_COMMAND ID to the first top-level window of CLASS"},
    CommandSpec{"dialog-set", CommandKind::DialogSet, Shape::NumberRest, 1, Number::Id, "dialog-set ID TEXT",
                "set the text of control ID of the dialog on top"},
    CommandSpec{"dialog-click", CommandKind::DialogClick, Shape::Numbers, 1, Number::Id, "dialog-click ID",
                "click control ID of the dialog on top"},
    CommandSpec{"dialog-select", CommandKind::DialogSelect, Shape::NumberRest, 1, Number::Id, "dialog-select ID ITEMS",
                "select an item of list or combo ID of the dialog on top (several names in a multiple-selection list; "
                "an item's tab-separated columns with blanks between)"},
    CommandSpec{"dialog-dblclick", CommandKind::DialogDblClick, Shape::NumberRest, 1, Number::Id,
                "dialog-dblclick ID ITEM", "double-click an item of list ID of the dialog on top"},
    CommandSpec{"answer", CommandKind::Answer, Shape::Choice, 0, Number::Id,
                "answer ok|cancel|yes|no|retry|abort|ignore", "press a button of the message box on top"},
    CommandSpec{"menu", CommandKind::Menu, Shape::Numbers, 1, Number::Id, "menu ID",
                "choose item ID of the open popup menu"},
    CommandSpec{"insert-disc", CommandKind::InsertDisc, Shape::Text, 0, Number::Id, "insert-disc FILE.cue",
                "put the disc of a CUE sheet in the CD-ROM drive"},
    CommandSpec{"eject", CommandKind::Eject, Shape::Nothing, 0, Number::Id, "eject",
                "take the disc out of the CD-ROM drive"},
    CommandSpec{"change-disk", CommandKind::ChangeDisk, Shape::WordRest, 0, Number::Id, "change-disk DRIVE DIR",
                "a disk change in a removable drive: DRIVE now reads the host folder DIR"},
    CommandSpec{"drive-free", CommandKind::DriveFree, Shape::WordRest, 0, Number::Id, "drive-free DRIVE BYTES",
                "DRIVE has BYTES free from now on: writes beyond them fail as on a full disk"},
    CommandSpec{"stop-at-pixel", CommandKind::StopAtPixel, Shape::Text, 0, Number::Id, "stop-at-pixel X Y RRGGBB",
                "the next line runs the machine only until the screen pixel X Y has the colour (looked at after every painting)"},
    CommandSpec{"screenshot", CommandKind::Screenshot, Shape::WordRest, 0, Number::Id, "screenshot FILE.png [CLASS]",
                "write the screen (or the window of CLASS) as a PNG file"},
    CommandSpec{"expect-window", CommandKind::ExpectWindow, Shape::WordRest, 0, Number::Id,
                "expect-window CLASS [TITLE]", "a top-level window of CLASS (with TITLE) exists"},
    CommandSpec{"expect-no-window", CommandKind::ExpectNoWindow, Shape::Word, 0, Number::Id,
                "expect-no-window CLASS", "no top-level window of CLASS exists"},
    CommandSpec{"expect-text", CommandKind::ExpectText, Shape::Text, 0, Number::Id, "expect-text TEXT",
                "TEXT was drawn since the start or the last expect-text"},
    CommandSpec{"expect-box", CommandKind::ExpectBox, Shape::Text, 0, Number::Id, "expect-box TEXT",
                "a message box showing TEXT is open"},
    CommandSpec{"expect-control", CommandKind::ExpectControl, Shape::NumberRest, 1, Number::Id,
                "expect-control ID TEXT", "control ID of the dialog on top has TEXT, or an item TEXT in its list"},
    CommandSpec{"expect-focus", CommandKind::ExpectFocus, Shape::Numbers, 1, Number::Id, "expect-focus ID",
                "control ID of the dialog on top has the focus"},
    CommandSpec{"expect-button", CommandKind::ExpectButton, Shape::NumberRest, 1, Number::Id,
                "expect-button ID checked|unchecked|default|plain",
                "button ID of the dialog on top is checked or not, or a push button with or without the default frame"},
    CommandSpec{"expect-file", CommandKind::ExpectFile, Shape::Text, 0, Number::Id, "expect-file PATH",
                "a file exists: a DOS path on the machine (C:\\...) or a host path"},
    CommandSpec{"expect-log", CommandKind::ExpectLog, Shape::Text, 0, Number::Id, "expect-log TEXT",
                "some event-log entry (as JSON) contains TEXT"},
    CommandSpec{"quit", CommandKind::Quit, Shape::Nothing, 0, Number::Id, "quit",
                "end the session as closing the window would"},
    CommandSpec{"card-chip", CommandKind::CardChip, Shape::Word, 0, Number::Id, "card-chip 82C924|82C929",
                "the controller chip of the card that boot-drivers puts in the machine (default 82C929)"},
    CommandSpec{"boot-drivers", CommandKind::BootDrivers, Shape::Nothing, 0, Number::Id, "boot-drivers",
                "put the sound card in the machine, load the build's drivers and start its device nodes"},
    CommandSpec{"vm", CommandKind::Vm, Shape::Word, 0, Number::Id, "vm NAME", "make a DOS VM called NAME (SYS: the system VM)"},
    CommandSpec{"in", CommandKind::In, Shape::Text, 0, Number::Id, "in NAME PORT [EXPECTED]",
                "VM NAME reads a port (hex), expecting a value when given"},
    CommandSpec{"out", CommandKind::Out, Shape::Text, 0, Number::Id, "out NAME PORT VALUE", "VM NAME writes a port (hex)"},
    CommandSpec{"end-app", CommandKind::EndApp, Shape::Word, 0, Number::Id, "end-app NAME",
                "the DOS application of VM NAME ends"},
    CommandSpec{"end-vm", CommandKind::EndVm, Shape::Word, 0, Number::Id, "end-vm NAME", "VM NAME ends"},
    CommandSpec{"config", CommandKind::Config, Shape::Text, 0, Number::Id, "config DEVICE stop|test|suspend|resume",
                "the configuration manager calls a driver for its device node"},
    CommandSpec{"api", CommandKind::Api, Shape::Text, 0, Number::Id,
                "api NAME DEVICE G.F [REG=VALUE ...] [-> REG=VALUE ... carry|nocarry]",
                "VM NAME calls a driver's API, checking the registers after the arrow"},
    CommandSpec{"mem", CommandKind::Mem, Shape::Text, 0, Number::Id, "mem NAME SEG:OFF HEX...",
                "write bytes into VM NAME's memory"},
    CommandSpec{"expect-mem", CommandKind::ExpectMem, Shape::Text, 0, Number::Id, "expect-mem NAME SEG:OFF HEX...",
                "VM NAME's memory holds these bytes"},
};

// Tab, CR and LF count as blanks besides the space; other control characters do not.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// An all-blank string becomes empty.
std::string_view trim(std::string_view s) {
  while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
  return s;
}

// Splits off the first word; `s` keeps what follows, without leading blanks.
std::string_view takeWord(std::string_view& s) {
  // The word runs up to the first blank, or to the end when there is none; if `s` starts with a
  // blank the word is empty, so callers pass trimmed text. For "click 10 20" the word is "click"
  // and `s` keeps "10 20".
  std::size_t end = 0;
  while (end < s.size() && !isBlank(s[end])) ++end;
  const std::string_view word = s.substr(0, end);
  s = trim(s.substr(end));
  return word;
}

// Splits off the first argument: a word, or a double-quoted string in which \" stands for a
// quote (other backslashes are kept, as DOS paths need them). `s` keeps what follows, without
// leading blanks. nullopt when the closing quote is missing.
std::optional<std::string> takeArgument(std::string_view& s) {
  // An unquoted argument is just the next word, so it cannot hold blanks, and a quote inside it
  // (a"b) is kept as written.
  if (s.empty() || s.front() != '"') return std::string(takeWord(s));
  std::string text;
  for (std::size_t i = 1; i < s.size(); ++i) {
    // Only a backslash directly before a quote is an escape: "C:\SND\A.WAV" keeps both
    // backslashes, while "say \"hi\"" yields say "hi".
    if (s[i] == '\\' && i + 1 < s.size() && s[i + 1] == '"') {
      text += '"';
      ++i;
    } else if (s[i] == '"') {
      // Whatever follows the closing quote stays in `s`, trimmed; each caller decides whether more
      // text is allowed.
      s = trim(s.substr(i + 1));
      return text;
    } else {
      text += s[i];
    }
  }
  return std::nullopt;
}

// The rest of a line as one text: as written, or unquoted when it is one quoted string.
std::optional<std::string> restArgument(std::string_view s) {
  // An unquoted rest is kept verbatim, inner quotes included, and an empty rest gives "", which
  // lets optional parts such as start's ARGS be left out.
  if (s.empty() || s.front() != '"') return std::string(s);
  std::optional<std::string> text = takeArgument(s);
  // A quoted rest must be exactly one quoted string: `"a" b` is refused, as is a missing closing
  // quote.
  if (!text || !s.empty()) return std::nullopt;
  return text;
}

constexpr std::string_view kQuoteError = "a quoted argument lacks its closing quote or has text after it";

// Names are matched exactly, case included, so "Click" is an unknown command.
const CommandSpec* findCommand(std::string_view name) {
  for (const auto& spec : kCommands)
    if (spec.name == name) return &spec;
  return nullptr;
}

// Inclusive bounds, plus the phrase that completes "is not ..." in an error message.
struct Range {
  long low;
  long high;
  std::string what;
};

// "a coordinate on the 640x480 screen (X 0 to 639)"
std::string screenCoordinate(char axis, int size) {
  return "a coordinate on the " + std::to_string(gdi::kScreenWidth) + "x" + std::to_string(gdi::kScreenHeight) +
         " screen (" + axis + " 0 to " + std::to_string(size - 1) + ")";
}

// The range of the `index`th number of a line: coordinates come in X Y pairs, each on the
// screen (the mouse cannot leave it).
Range rangeOf(Number kind, int index) {
  switch (kind) {
    case Number::Coordinate:
      // `index` is the count of numbers already taken on the line, so even indexes are X and odd
      // ones Y: drag's four numbers are checked as X, Y, X, Y.
      if (index % 2 == 0) return {0, gdi::kScreenWidth - 1, screenCoordinate('X', gdi::kScreenWidth)};
      return {0, gdi::kScreenHeight - 1, screenCoordinate('Y', gdi::kScreenHeight)};
    case Number::Milliseconds: return {0, 86'400'000, "milliseconds (0 to 86400000)"};
    case Number::Id: return {0, 65535, "an id (0 to 65535)"};
  }
  // Reached only for a value outside the enum; the range {0, 0} then admits nothing but 0.
  return {0, 0, ""};
}

// A decimal number (or 0x hex for ids) inside the range.
std::optional<long> parseNumber(std::string_view word, Number kind, const Range& r) {
  int base = 10;
  std::string_view digits = word;
  // Hex needs at least one digit after the prefix: "0x10" gives 16, while "0x" alone stays decimal
  // and is refused.
  if (kind == Number::Id && digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
    base = 16;
    digits.remove_prefix(2);
  }
  long value = 0;
  const char* first = digits.data();
  const char* last = digits.data() + digits.size();
  // from_chars accepts a leading '-' for a long, so "-1" parses and then fails the range; a '+', a
  // leading blank or trailing text such as "10px" leaves `end` short of `last` and is refused, as
  // is a value too large for a long.
  auto [end, ec] = std::from_chars(first, last, value, base);
  if (ec != std::errc() || end != last || digits.empty()) return std::nullopt;
  if (value < r.low || value > r.high) return std::nullopt;
  return value;
}

// Tab and every byte above 0x7E, UTF-8 included, count as unprintable.
bool isPrintableAscii(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E) return false;
  return true;
}

// Fills `cmd` from the arguments after the command name; an error message or "".
std::string parseArguments(const CommandSpec& spec, std::string_view args, ScriptCommand& cmd) {
  // Every error for the line ends with the usage, so the user sees the expected form.
  const std::string usage = "usage: " + std::string(spec.usage);
  auto number = [&](std::string_view word) -> std::string {
    // The range follows how many numbers are already in `cmd`, so for click the first word is
    // checked as X and the second as Y.
    const Range range = rangeOf(spec.number, static_cast<int>(cmd.numbers.size()));
    auto value = parseNumber(word, spec.number, range);
    if (!value) return "'" + std::string(word) + "' is not " + range.what + "; " + usage;
    cmd.numbers.push_back(*value);
    return "";
  };
  switch (spec.shape) {
    case Shape::Nothing:
      // `args` was trimmed by takeWord, so trailing blanks do not count as arguments.
      return args.empty() ? "" : "takes no arguments; " + usage;
    case Shape::Idle:
      // An exact comparison: "wait IDLE" or a bare "wait" fail with just the usage.
      return args == "idle" ? "" : usage;
    case Shape::Numbers: {
      // For advance, "advance 500" gives numbers {500}, a bare "advance" gives "needs 1
      // number(s)", and a second word gives "too many arguments".
      for (int i = 0; i < spec.count; ++i) {
        const std::string_view word = takeWord(args);
        if (word.empty()) return "needs " + std::to_string(spec.count) + " number(s); " + usage;
        if (auto error = number(word); !error.empty()) return error;
      }
      return args.empty() ? "" : "too many arguments; " + usage;
    }
    case Shape::Text:
      if (args.empty()) return "needs an argument; " + usage;
      // Text is stored whole; type is the only command whose content is checked here.
      if (spec.kind == CommandKind::Type && !isPrintableAscii(args)) return "type takes printable ASCII only";
      cmd.word = std::string(args);
      return "";
    case Shape::Word: {
      // A quoted word may hold blanks; an empty quoted string "" parses but is then refused as a
      // missing argument.
      const auto word = takeArgument(args);
      if (!word) return std::string(kQuoteError) + "; " + usage;
      cmd.word = *word;
      if (cmd.word.empty()) return "needs an argument; " + usage;
      return args.empty() ? "" : "too many arguments; " + usage;
    }
    case Shape::WordRest: {
      const auto word = takeArgument(args);
      // The rest is only examined once the word has parsed, and both failures share the quote
      // message. `start NOTEPAD "a b"` gives word NOTEPAD and rest a b, while a bare `start` gives
      // an empty word and "needs an argument".
      const auto rest = word ? restArgument(args) : std::nullopt;
      if (!word || !rest) return std::string(kQuoteError) + "; " + usage;
      cmd.word = *word;
      cmd.rest = *rest;
      return cmd.word.empty() ? "needs an argument; " + usage : "";
    }
    case Shape::WordNumber: {
      const auto word = takeArgument(args);
      if (!word) return std::string(kQuoteError) + "; " + usage;
      cmd.word = *word;
      // The id is a plain word, never quoted, checked against the Id range with hex allowed:
      // command "PX-4100 Recorder" 1081 gives that class and numbers {1081}.
      const std::string_view id = takeWord(args);
      // A missing class or id gets only the usage as its message.
      if (cmd.word.empty() || id.empty()) return usage;
      if (auto error = number(id); !error.empty()) return error;
      return args.empty() ? "" : "too many arguments; " + usage;
    }
    case Shape::NumberRest: {
      const std::string_view word = takeWord(args);
      // dialog-set 102 "two words" gives numbers {102} and rest two words; dialog-set 102 alone
      // passes with an empty rest.
      if (word.empty()) return usage;
      if (auto error = number(word); !error.empty()) return error;
      const auto rest = restArgument(args);
      if (!rest) return std::string(kQuoteError) + "; " + usage;
      cmd.rest = *rest;
      return "";
    }
    case Shape::Choice:
      // A result of 0 means the word names no button; the word itself is stored as written, case
      // kept.
      if (answerResult(args) == 0) return "'" + std::string(args) + "' is no answer; " + usage;
      cmd.word = std::string(args);
      return "";
  }
  // Falling out of the switch, for a Shape value not listed, makes the line an error carrying the
  // usage.
  return usage;
}

}  // namespace

int answerResult(std::string_view answer) {
  return user::scripting::buttonIdFromName(std::string(answer)).value_or(0);
}

std::string describeLine(int line, std::string_view source, std::string_view message) {
  return "line " + std::to_string(line) + ": " + std::string(source) + ": " + std::string(message);
}

LineResult parseScriptLine(std::string_view text, int lineNumber) {
  LineResult result;
  std::string_view rest = trim(text);
  // Only a # as the first non-blank character makes a comment; a later # belongs to the arguments.
  // Blank and comment lines return with isCommand false and an empty error, which parseScript
  // skips.
  if (rest.empty() || rest.front() == '#') return result;
  // Taken before the name is split off, so it holds the whole trimmed line for error messages and
  // for the runner's failures.
  const std::string_view source = rest;
  const std::string_view name = takeWord(rest);
  const CommandSpec* spec = findCommand(name);
  if (!spec) {
    result.error = "unknown command '" + std::string(name) + "'";
    return result;
  }
  ScriptCommand cmd;
  cmd.kind = spec->kind;
  cmd.line = lineNumber;
  cmd.source = std::string(source);
  result.error = parseArguments(*spec, rest, cmd);
  // On an error `cmd` is dropped and isCommand stays false, so parseScript records the error
  // instead.
  if (result.error.empty()) {
    result.isCommand = true;
    result.command = std::move(cmd);
  }
  return result;
}

Script parseScript(std::string_view text) {
  Script script;
  // Every line is counted, blank and comment lines included, so the numbers match the file's
  // lines.
  int lineNumber = 0;
  // A line ends at CR, LF or CR LF, also mixed, as in every text file the platform reads.
  for (const std::string_view line : px::text::lineTexts(text)) {
    ++lineNumber;
    LineResult r = parseScriptLine(line, lineNumber);
    if (r.isCommand) {
      script.commands.push_back(std::move(r.command));
    } else if (!r.error.empty()) {
      // The error names the trimmed line, the same text a command would have kept as its source.
      script.errors.push_back({lineNumber, std::string(trim(line)), std::move(r.error)});
    }
  }
  return script;
}

std::string scriptHelp() {
  std::string out;
  for (const auto& spec : kCommands) {
    std::string usage(spec.usage);
    // Usages are padded to 44 columns so the help texts line up; a longer usage, such as api's,
    // pushes its help right after one blank.
    if (usage.size() < 44) usage.resize(44, ' ');
    out += "  " + usage + " " + std::string(spec.help) + "\n";
  }
  // Notes that apply to several commands, printed once after the per-command lines.
  out +=
      "PROGRAM, CLASS, FILE.png, TITLE, ARGS and the TEXT of dialog-set may be double-quoted, so\n"
      "they may hold blanks: command \"PX-4100 Recorder\" 1081, dialog-set 102 \"two words\".\n"
      "The file dialogs' controls: 1152 name, 1120 files, 1121 directories, 1136 types, 1137 drives,\n"
      "1088 the current directory; dialog-select 1120 a.wav b.wav selects two files.\n"
      "Inside quotes \\\" stands for a quote; other backslashes stay (\"C:\\SND\\A.WAV\"). The TEXT of\n"
      "key, type, expect-text, expect-box, expect-file and insert-disc is taken as written.\n";
  return out;
}

}  // namespace px::frontend
