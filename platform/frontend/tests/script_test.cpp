/*
 * Tests the script parser. parseScriptLine turns one text line into a command with its kind,
 * numbers, word and rest, or refuses it with a reason. It can also yield neither, for blank and
 * comment lines. parseScript splits a whole text at CR, LF or CR LF and numbers its lines from 1,
 * keeping good commands and bad lines in separate lists. answerResult maps an answer word to a
 * dialog result, and scriptHelp must name every command.
 */
#include "platform/frontend/script.h"

#include <gtest/gtest.h>

namespace px::frontend {
namespace {

// One expected parse, where empty strings mean the command has no such argument. Which text lands
// in word and which in rest depends on the command: start splits at the first blank and trims the
// rest, while type, in and api keep their whole remainder, commas, '#' and blanks included, as
// word.
struct GoodLine {
  const char* text;
  CommandKind kind;
  std::vector<long> numbers;
  const char* word;
  const char* rest;
};

TEST(ScriptLine, GoodLinesGiveTheirCommandAndArguments) {
  const GoodLine cases[] = {
      {"start WAVEDECK", CommandKind::Start, {}, "WAVEDECK", ""},
      {"start WAVEDECK  C:\\SOUNDS\\A B.WAV ", CommandKind::Start, {}, "WAVEDECK", "C:\\SOUNDS\\A B.WAV"},
      {"wait idle", CommandKind::WaitIdle, {}, "", ""},
      {"advance 0", CommandKind::Advance, {0}, "", ""},
      {"advance 600000", CommandKind::Advance, {600000}, "", ""},
      {"key ctrl+o", CommandKind::Key, {}, "ctrl+o", ""},
      {"type Hello, World! #1", CommandKind::Type, {}, "Hello, World! #1", ""},
      {"click 10 20", CommandKind::Click, {10, 20}, "", ""},
      {"\tdblclick  639   479\r", CommandKind::DoubleClick, {639, 479}, "", ""},
      {"rclick 0 0", CommandKind::RightClick, {0, 0}, "", ""},
      {"drag 1 2 300 400", CommandKind::Drag, {1, 2, 300, 400}, "", ""},
      {"command zvAsmWClass 1001", CommandKind::Command, {1001}, "zvAsmWClass", ""},
      {"command Foo 0x3E9", CommandKind::Command, {0x3E9}, "Foo", ""},
      {"command \"PX-4100 Recorder\" 3020", CommandKind::Command, {3020}, "PX-4100 Recorder", ""},
      {"dialog-set 102 C:\\TEMP\\X.WAV", CommandKind::DialogSet, {102}, "", "C:\\TEMP\\X.WAV"},
      {"dialog-set 102", CommandKind::DialogSet, {102}, "", ""},
      {"dialog-click 1", CommandKind::DialogClick, {1}, "", ""},
      {"answer retry", CommandKind::Answer, {}, "retry", ""},
      {"answer Yes", CommandKind::Answer, {}, "Yes", ""},
      {"menu 65535", CommandKind::Menu, {65535}, "", ""},
      {"insert-disc discs/album one.cue", CommandKind::InsertDisc, {}, "discs/album one.cue", ""},
      {"eject", CommandKind::Eject, {}, "", ""},
      {"screenshot out.png", CommandKind::Screenshot, {}, "out.png", ""},
      {"screenshot out.png PxDemo", CommandKind::Screenshot, {}, "out.png", "PxDemo"},
      {"expect-window PxDemo", CommandKind::ExpectWindow, {}, "PxDemo", ""},
      {"expect-window PxDemo Platform Demo", CommandKind::ExpectWindow, {}, "PxDemo", "Platform Demo"},
      {"expect-no-window #32770", CommandKind::ExpectNoWindow, {}, "#32770", ""},
      {"expect-text Clicks: 1", CommandKind::ExpectText, {}, "Clicks: 1", ""},
      {"expect-box Out of memory.", CommandKind::ExpectBox, {}, "Out of memory.", ""},
      {"expect-file C:\\WINDOWS\\WIN.INI", CommandKind::ExpectFile, {}, "C:\\WINDOWS\\WIN.INI", ""},
      {"expect-log \"kind\":\"winexec\"", CommandKind::ExpectLog, {}, "\"kind\":\"winexec\"", ""},
      {"quit", CommandKind::Quit, {}, "", ""},
      {"boot-drivers", CommandKind::BootDrivers, {}, "", ""},
      {"vm GAME", CommandKind::Vm, {}, "GAME", ""},
      {"in GAME 22E FF", CommandKind::In, {}, "GAME 22E FF", ""},
      {"api SYS wavecard 3.2 AX=0x530 BX=1 -> AX=0 nocarry", CommandKind::Api, {},
       "SYS wavecard 3.2 AX=0x530 BX=1 -> AX=0 nocarry", ""},
      {"expect-mem SYS 2000:0 00FF", CommandKind::ExpectMem, {}, "SYS 2000:0 00FF", ""},
      // Double quotes hold blanks; \" is a quote, other backslashes stay.
      {"command \"PX-4100 Recorder\" 1081", CommandKind::Command, {1081}, "PX-4100 Recorder", ""},
      {"expect-window \"PX-4100 Recorder\"", CommandKind::ExpectWindow, {}, "PX-4100 Recorder", ""},
      {"expect-window \"A B\" \"say \\\"hi\\\"\"", CommandKind::ExpectWindow, {}, "A B", "say \"hi\""},
      {"expect-no-window \"PX-4100 Recorder\"", CommandKind::ExpectNoWindow, {}, "PX-4100 Recorder", ""},
      {"dialog-set 102 \"two words\"", CommandKind::DialogSet, {102}, "", "two words"},
      {"dialog-set 102 \"  padded \"", CommandKind::DialogSet, {102}, "", "  padded "},
      {"dialog-set 102 \"C:\\SND\\A.WAV\"", CommandKind::DialogSet, {102}, "", "C:\\SND\\A.WAV"},
      {"dialog-set 102 say \"hi\" twice", CommandKind::DialogSet, {102}, "", "say \"hi\" twice"},
      {"start WAVEDECK \"C:\\SND\\A.WAV\"", CommandKind::Start, {}, "WAVEDECK", "C:\\SND\\A.WAV"},
      {"screenshot \"my shot.png\" \"PX-4100 Recorder\"", CommandKind::Screenshot, {}, "my shot.png", "PX-4100 Recorder"},
      {"type \"quoted\"", CommandKind::Type, {}, "\"quoted\"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // The 7 is an arbitrary line number, checked below to come back unchanged in command.line.
    const LineResult r = parseScriptLine(c.text, 7);
    // ASSERT rather than EXPECT ends the test at a refused line and prints its error, since the
    // field checks after it would only add noise.
    ASSERT_TRUE(r.isCommand) << r.error;
    EXPECT_EQ(r.command.kind, c.kind);
    EXPECT_EQ(r.command.line, 7);
    // Numbers are compared as whole vectors. For command, "0x3E9" parses to 1001, yet advance
    // refuses "0x10" (see the bad lines), so hex is accepted only where the parser allows it.
    EXPECT_EQ(r.command.numbers, c.numbers);
    EXPECT_EQ(r.command.word, c.word);
    EXPECT_EQ(r.command.rest, c.rest);
  }
}

// Each reason only has to occur somewhere in the error, so a case such as "(X 0 to 639)" checks
// just the range note. Coordinates are bounded by the 640x480 screen: X 0 to 639, Y 0 to 479.
TEST(ScriptLine, BadLinesAreRefusedWithTheReason) {
  const std::pair<const char*, const char*> cases[] = {
      {"clik 10 20", "unknown command 'clik'"},
      {"Click 10 20", "unknown command 'Click'"},
      {"click 10", "needs 2 number(s)"},
      {"click 10 20 30", "too many arguments"},
      {"click ten 20", "'ten' is not a coordinate"},
      {"click 10 40000", "'40000' is not a coordinate"},
      // The mouse cannot leave the 640 x 480 screen: a point off it would land on its edge.
      {"click 30000 30000", "'30000' is not a coordinate on the 640x480 screen (X 0 to 639)"},
      {"click 640 0", "'640' is not a coordinate on the 640x480 screen (X 0 to 639)"},
      {"dblclick 0 480", "'480' is not a coordinate on the 640x480 screen (Y 0 to 479)"},
      {"rclick -5 0", "'-5' is not a coordinate on the 640x480 screen (X 0 to 639)"},
      {"mousedown 10 -1", "'-1' is not a coordinate on the 640x480 screen (Y 0 to 479)"},
      {"mouseup 700 10", "(X 0 to 639)"},
      {"drag 1 2 300 500", "'500' is not a coordinate on the 640x480 screen (Y 0 to 479)"},
      {"drag 1 2 -300 5", "'-300' is not a coordinate on the 640x480 screen (X 0 to 639)"},
      {"click 1.5 2", "'1.5' is not a coordinate"},
      {"drag 1 2 3", "needs 4 number(s)"},
      {"advance", "needs 1 number(s)"},
      {"advance -5", "'-5' is not milliseconds"},
      {"advance 0x10", "'0x10' is not milliseconds"},
      {"wait", "usage: wait idle"},
      {"wait busy", "usage: wait idle"},
      {"key", "needs an argument"},
      {"type", "needs an argument"},
      {"type caf\xe9", "printable ASCII"},
      {"command PxDemo", "usage: command CLASS ID"},
      {"command PxDemo 70000", "'70000' is not an id"},
      {"command PxDemo 1 2", "too many arguments"},
      {"dialog-set", "usage: dialog-set ID TEXT"},
      {"dialog-click OK", "'OK' is not an id"},
      {"answer", "is no answer"},
      {"answer maybe", "'maybe' is no answer"},
      {"menu", "needs 1 number(s)"},
      {"eject now", "takes no arguments"},
      {"quit 0", "takes no arguments"},
      {"start", "needs an argument"},
      {"screenshot", "needs an argument"},
      {"expect-window", "needs an argument"},
      {"expect-no-window A B", "too many arguments"},
      {"expect-file", "needs an argument"},
      {"boot-drivers now", "takes no arguments"},
      {"vm", "needs an argument"},
      {"vm A B", "too many arguments"},
      {"api", "needs an argument"},
      {"command \"PX-4100 Recorder 1081", "lacks its closing quote"},
      {"command \"\" 5", "usage: command CLASS ID"},
      {"command \"PX-4100\"Recorder 1081", "'Recorder' is not an id"},
      {"expect-window \"A\" \"B", "lacks its closing quote"},
      {"dialog-set 102 \"two\" words", "lacks its closing quote or has text after it"},
      {"expect-no-window \"A\" B", "too many arguments"},
      {"command \"ends with a backslash\\\" 5", "lacks its closing quote"},
  };
  // Structured binding over the pairs; SCOPED_TRACE tags any failure with the offending line.
  for (const auto& [text, reason] : cases) {
    SCOPED_TRACE(text);
    const LineResult r = parseScriptLine(text, 1);
    EXPECT_FALSE(r.isCommand);
    // find rather than equality, so the full message may carry more text around the reason.
    EXPECT_NE(r.error.find(reason), std::string::npos) << r.error;
  }
}

// An empty error is what separates these lines from refused ones, which always carry a reason.
// "#click 1 2" shows that no blank is needed after '#', and leading blanks or tabs before it are
// allowed.
TEST(ScriptLine, BlankLinesAndCommentsAreNeitherCommandsNorErrors) {
  for (const char* text : {"", "   ", "\t\r", "# a comment", "   # indented comment", "#click 1 2"}) {
    const LineResult r = parseScriptLine(text, 1);
    EXPECT_FALSE(r.isCommand) << text;
    EXPECT_TRUE(r.error.empty()) << text;
  }
}

TEST(Script, KeepsLineNumbersAndCollectsEveryBadLine) {
  // Seven text lines: a comment, a CR LF line, a blank, two good commands, a bad answer and a
  // final quit with no line end.
  const Script s = parseScript(
      "# start the demo\r\n"
      "start DEMO\r\n"
      "\n"
      "clik 1 2\n"
      "click 5 6\n"
      "answer maybe\n"
      "quit");
  // Three commands survive: start, click and quit. The two bad lines do not stop parsing of the
  // lines after them.
  ASSERT_EQ(s.commands.size(), 3u);
  EXPECT_EQ(s.commands[0].line, 2);
  // The stored source has lost its CR: "start DEMO\r\n" keeps only "start DEMO".
  EXPECT_EQ(s.commands[0].source, "start DEMO");
  EXPECT_EQ(s.commands[1].line, 5);
  EXPECT_EQ(s.commands[2].kind, CommandKind::Quit);
  EXPECT_EQ(s.commands[2].line, 7);
  ASSERT_EQ(s.errors.size(), 2u);
  EXPECT_FALSE(s.ok());
  EXPECT_EQ(s.errors[0].line, 4);
  EXPECT_EQ(s.errors[0].source, "clik 1 2");
  EXPECT_EQ(s.errors[1].line, 6);
  EXPECT_EQ(describeLine(s.errors[1].line, s.errors[1].source, s.errors[1].message).rfind("line 6: answer maybe: ", 0),
            0u);
}

TEST(Script, AnswersMapToTheDialogResults) {
  // "NO" mapping to 7 shows the match ignores case. A word outside the list, such as "maybe",
  // gives 0.
  const std::pair<const char*, int> cases[] = {{"ok", 1},    {"cancel", 2}, {"abort", 3}, {"retry", 4},
                                               {"ignore", 5}, {"yes", 6},    {"NO", 7},    {"maybe", 0}};
  for (const auto& [word, result] : cases) EXPECT_EQ(answerResult(word), result) << word;
}

TEST(Script, HelpNamesEveryCommand) {
  const std::string help = scriptHelp();
  // Each name is searched as a substring, so forms such as "answer ok|cancel" and "screenshot
  // FILE.png [CLASS]" must appear exactly as written in the help.
  for (const char* name : {"start PROGRAM", "wait idle", "advance MS", "key KEYS", "type TEXT", "click X Y", "dblclick",
                           "rclick", "drag X1 Y1 X2 Y2", "command CLASS ID", "dialog-set ID TEXT", "dialog-click ID",
                           "answer ok|cancel", "menu ID", "insert-disc", "eject", "screenshot FILE.png [CLASS]",
                           "expect-window CLASS [TITLE]", "expect-no-window", "expect-text", "expect-box",
                           "expect-file", "expect-log", "quit"})
    EXPECT_NE(help.find(name), std::string::npos) << name;
}

// A script's lines end at CR, LF or CR LF, also mixed in one file: each line keeps its number
// whatever ends it, blank lines included.
TEST(Script, EveryLineEndEndsALine) {
  const std::pair<const char*, const char*> cases[] = {
      {"LF", "start DEMO\n\nwait idle\nquit\n"},
      {"CR LF", "start DEMO\r\n\r\nwait idle\r\nquit\r\n"},
      {"CR", "start DEMO\r\rwait idle\rquit\r"},
      {"mixed", "start DEMO\r\n\rwait idle\nquit"},
  };
  for (const auto& [name, text] : cases) {
    SCOPED_TRACE(name);
    const Script script = parseScript(text);
    // The first error's message is streamed only if the assertion fails.
    ASSERT_TRUE(script.ok()) << script.errors.front().message;
    ASSERT_EQ(script.commands.size(), 3u);
    EXPECT_EQ(script.commands[0].source, "start DEMO");
    // The first command's line number is not checked here; only the source text, so the CR or LF
    // never leaks into it.
    EXPECT_EQ(script.commands[1].line, 3);
    EXPECT_EQ(script.commands[1].kind, CommandKind::WaitIdle);
    EXPECT_EQ(script.commands[2].line, 4);
    EXPECT_EQ(script.commands[2].kind, CommandKind::Quit);
  }
}

TEST(Script, ABadLineAfterACrIsNamedByItsOwnNumber) {
  // Only CR ends lines here, and the trailing CR makes no extra command.
  const Script script = parseScript("start DEMO\rclik 1 2\r");
  ASSERT_EQ(script.errors.size(), 1u);
  // The bad line is numbered 2, so a lone CR advances the count just as LF does.
  EXPECT_EQ(script.errors[0].line, 2);
  // Its source keeps none of the CR that ended it.
  EXPECT_EQ(script.errors[0].source, "clik 1 2");
}

}  // namespace
}  // namespace px::frontend
