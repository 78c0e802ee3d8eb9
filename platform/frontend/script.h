// pxrun scripts: one command a line, whole-line `#` comments, coordinates in screen pixels.
// Parsing only checks the shape of each line (command name, argument count, numbers, key
// words); what a line does is the script runner's business.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace px::frontend {

enum class CommandKind {
  Start,           // start PROGRAM [ARGS]
  WaitIdle,        // wait idle
  Advance,         // advance MS
  Key,             // key KEYS
  Type,            // type TEXT
  Click,           // click X Y
  DoubleClick,     // dblclick X Y
  RightClick,      // rclick X Y
  Drag,            // drag X1 Y1 X2 Y2
  MouseDown,       // mousedown X Y
  MouseUp,         // mouseup X Y
  Command,         // command CLASS ID
  DialogSet,       // dialog-set ID TEXT
  DialogClick,     // dialog-click ID
  DialogSelect,    // dialog-select ID ITEMS
  DialogDblClick,  // dialog-dblclick ID ITEM
  Answer,          // answer ok|cancel|yes|no|retry|abort|ignore
  Menu,            // menu ID
  InsertDisc,      // insert-disc FILE.cue
  Eject,           // eject
  ChangeDisk,      // change-disk DRIVE DIR
  DriveFree,       // drive-free DRIVE BYTES
  StopAtPixel,     // stop-at-pixel X Y RRGGBB
  Screenshot,      // screenshot FILE.png [CLASS]
  ExpectWindow,    // expect-window CLASS [TITLE]
  ExpectNoWindow,  // expect-no-window CLASS
  ExpectText,      // expect-text TEXT
  ExpectBox,       // expect-box TEXT
  ExpectControl,   // expect-control ID TEXT
  ExpectFocus,     // expect-focus ID
  ExpectButton,    // expect-button ID checked|unchecked|default|plain
  ExpectFile,      // expect-file PATH
  ExpectLog,       // expect-log TEXT
  Quit,            // quit
  // The card and its drivers (card_commands.h):
  CardChip,        // card-chip 82C924|82C929
  BootDrivers,     // boot-drivers
  Vm,              // vm NAME
  In,              // in NAME PORT [EXPECTED]
  Out,             // out NAME PORT VALUE
  EndApp,          // end-app NAME
  EndVm,           // end-vm NAME
  Config,          // config DEVICE stop|test|suspend|resume
  Api,             // api NAME DEVICE G.F [REG=VALUE ...] [-> REG=VALUE ... carry|nocarry]
  Mem,             // mem NAME SEG:OFF HEX...
  ExpectMem,       // expect-mem NAME SEG:OFF HEX...
};

struct ScriptCommand {
  CommandKind kind = CommandKind::WaitIdle;
  int line = 0;                  // 1-based line number in the script
  std::string source;            // the line as written, without surrounding blanks
  std::vector<long> numbers;     // X Y, X1 Y1 X2 Y2, MS or ID, in the order written
  std::string word;              // PROGRAM, CLASS, FILE, PATH, KEYS, TEXT, or the answer
  std::string rest;              // ARGS of start, TITLE, CLASS of screenshot, TEXT of dialog-set and the like
};

struct ScriptError {
  int line = 0;
  std::string source;
  std::string message;
};

struct Script {
  std::vector<ScriptCommand> commands;
  std::vector<ScriptError> errors;
  bool ok() const { return errors.empty(); }
};

// One line: a command, nothing (blank or comment), or an error.
struct LineResult {
  bool isCommand = false;
  ScriptCommand command;
  std::string error;             // non-empty for a bad line
};

LineResult parseScriptLine(std::string_view text, int lineNumber);
Script parseScript(std::string_view text);

// The button id of an `answer` word (IDOK 1 .. IDNO 7, any case), 0 for no answer.
int answerResult(std::string_view answer);

// "line 12: click 10: click needs X Y" — how errors and failures name a line.
std::string describeLine(int line, std::string_view source, std::string_view message);

// The commands and what they take, for --help.
std::string scriptHelp();

}  // namespace px::frontend
