// Recognising and reading driver lines under both programs' rules, and the rewrite of a text.
#include "cdtools/drivelines/driverline.h"
#include "platform/testing/fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

// The fuzz target's entry is called directly by the two fuzz tests below, which expect 0 for each
// input.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace cdtools {
namespace {

// One text, with the type each program must read from it. -1 means no line counts as a driver
// line, and the type read then stays at the default of 0.
struct ReadCase {
  const char* name;
  std::string text;
  int drvpickType;   // -1: DRVPICK does not take any line for a driver line
  int cdlineType;    // -1: CDLINE does not either
};

// 150 X's, the 23-character spelling and 127 Y's make a 300-character line, with the spelling
// starting at index 150.
const std::string kLongLine = std::string(150, 'X') + "DEVICE=ROMGATE.SYS /T:I" + std::string(127, 'Y') + "\n";

// DRVPICK takes only lines that start with the spelling, so a leading blank or REM rules them out.
// CDLINE finds the spelling anywhere in the line. Neither takes a path before the file name. A tab
// leaves the line recognised but yields no switches.
const std::vector<ReadCase> kReadCases = {
    {"spelling 1", "DEVICE=ROMGATE.SYS /T:I\n", 1, 1},
    {"spelling 2", "DEVICE= ROMGATE.SYS /T:I\n", 1, 1},
    {"spelling 3", "DEVICE =ROMGATE.SYS /T:I\n", 1, 1},
    {"spelling 4", "DEVICE = ROMGATE.SYS /T:I\n", 1, 1},
    {"spelling 5", "DEVICEHIGH=ROMGATE.SYS /T:I\n", 1, 1},
    {"spelling 6", "DEVICEHIGH= ROMGATE.SYS /T:I\n", 1, 1},
    {"spelling 7", "DEVICEHIGH =ROMGATE.SYS /T:I\n", 1, 1},
    {"spelling 8", "DEVICEHIGH = ROMGATE.SYS /T:I\n", 1, 1},
    {"lower case", "device=romgate.sys /t:i\n", 1, 1},
    {"leading blank", " DEVICE=ROMGATE.SYS /T:I\n", -1, 1},
    {"REM line", "REM DEVICE=ROMGATE.SYS /T:I\n", -1, 1},
    {"two lines, the last wins", "DEVICE=ROMGATE.SYS /T:I\nFILES=30\nDEVICE=ROMGATE.SYS /T:X\n", 0, 0},
    {"table order wins over line order", "DEVICE=ROMGATE.SYS /T:I /T:X\n", 1, 1},
    {"no switches", "DEVICE=ROMGATE.SYS\n", 0, 0},
    {"a path before the name", "DEVICE=C:\\DRV\\ROMGATE.SYS /T:I\n", -1, -1},
    {"types S, M and P only for CDLINE", "DEVICE=ROMGATE.SYS /T:M\n", 0, 3},
    {"tab instead of a blank", "DEVICE=ROMGATE.SYS\t/T:I\n", 0, 0},
    {"a last line without its end", "FILES=30\nDEVICE=ROMGATE.SYS /T:I", 1, 1},
    {"spelling at 150 of a 300-character line", kLongLine, -1, 1},
};

TEST(DriverLineReading, OneTableOverBothPrograms) {
  for (const ReadCase& c : kReadCases) {
    SCOPED_TRACE(c.name);
    const DriverLineSettings drvpick = readSettings(c.text, kDrvPickRules);
    const DriverLineSettings cdline = readSettings(c.text, kCdLineRules);
    // -1 maps to 0, the default type that readSettings reports when it finds no driver line.
    EXPECT_EQ(drvpick.type, c.drvpickType < 0 ? 0 : c.drvpickType);
    EXPECT_EQ(cdline.type, c.cdlineType < 0 ? 0 : c.cdlineType);
    bool drvpickFound = false;
    bool cdlineFound = false;
    // Lines are split the same way the rewrite splits them. next gives each line without its end,
    // with the end in a separate string, and answers false once the text is used up.
    LineReader lines = linesOf(c.text);
    std::string line, end;
    while (lines.next(line, end)) {
      drvpickFound = drvpickFound || isDriverLine(line, kDrvPickRules);
      cdlineFound = cdlineFound || isDriverLine(line, kCdLineRules);
    }
    EXPECT_EQ(drvpickFound, c.drvpickType >= 0);
    EXPECT_EQ(cdlineFound, c.cdlineType >= 0);
  }
}

TEST(DriverLineReading, CdlineReadsPortInterruptAndDmaOthersKeepTheirDefaults) {
  const DriverLineSettings defaults;
  // The defaults are type 0, then 4, 3 and 0 for the other three settings.
  EXPECT_EQ(defaults, (DriverLineSettings{0, 4, 3, 0}));
  const std::string text = "DEVICE=ROMGATE.SYS /T:S /P:340 /I:10 /D:3\n";
  // Under CDLINE the line sets all four settings.
  EXPECT_EQ(readSettings(text, kCdLineRules), (DriverLineSettings{2, 3, 2, 2}));
  // DRVPICK keeps every default, type included, because S is a CDLINE-only type.
  EXPECT_EQ(readSettings(text, kDrvPickRules), defaults);
  // A later line naming only the type leaves the port of the earlier one.
  const std::string two = text + "DEVICE=ROMGATE.SYS /T:I\n";
  // The later line changes only the type, from 2 to 1; the other three settings keep the earlier
  // line's values.
  EXPECT_EQ(readSettings(two, kCdLineRules), (DriverLineSettings{1, 3, 2, 2}));
}

TEST(DriverLineReading, SwitchTextStartsAtTheFirstBlankFromPosition18) {
  EXPECT_EQ(switchText("DEVICE=ROMGATE.SYS"), "");
  // Position 18 is just past "DEVICE=ROMGATE.SYS", which is 18 characters long. From there the
  // first blank starts the switch text, and the text is upper-cased.
  EXPECT_EQ(switchText("DEVICE=ROMGATE.SYS /t:i"), " /T:I");
  // "/T:I" stands before position 18 here, in the part that is no switch text.
  EXPECT_EQ(switchText("REM /T:I DEVICE=ROMGATE.SYS"), "");
  // From index 18 onward, which lies inside "ROMGATE.SYS", there is no blank. The switch text is
  // empty and the type stays 0, even though CDLINE takes the line as a driver line.
  EXPECT_EQ(readSettings("REM /T:I DEVICE=ROMGATE.SYS\n", kCdLineRules).type, 0);
}

TEST(DriverLineWriting, NewLineCarriesTheChosenSwitchesOnly) {
  // The fixed spelling is followed only by the switches passed in; omitted switches add nothing.
  EXPECT_EQ(newDriverLine(kTypeSwitches[1]), "DEVICE=ROMGATE.SYS /T:I");
  EXPECT_EQ(newDriverLine(kTypeSwitches[0]), "DEVICE=ROMGATE.SYS /T:X");
  EXPECT_EQ(newDriverLine(kTypeSwitches[2], kPortSwitches[0], kInterruptSwitches[3], kDmaSwitches[2]),
            "DEVICE=ROMGATE.SYS /T:S /P:320 /I:10 /D:3");
}

// The text expected after choosing IDE under each program's rules.
struct RewriteCase {
  const char* name;
  std::string text;
  std::string drvpick;   // after choosing IDE
  std::string cdline;
};

// The new line goes on top with the end of the first line read, or with CR LF when the text has no
// end at all. Every driver line is dropped, including a last line that has no end. CDLINE also
// drops the REM line. An explicit length keeps the NUL bytes. LF then CR is two ends, with an
// empty line between them.
const std::vector<RewriteCase> kRewriteCases = {
    {"empty text", "", "DEVICE=ROMGATE.SYS /T:I\r\n", "DEVICE=ROMGATE.SYS /T:I\r\n"},
    {"no driver line: new line on top", "FILES=30\nBUFFERS=20\n", "DEVICE=ROMGATE.SYS /T:I\nFILES=30\nBUFFERS=20\n",
     "DEVICE=ROMGATE.SYS /T:I\nFILES=30\nBUFFERS=20\n"},
    {"three driver lines leave one", "DEVICE=ROMGATE.SYS /T:X\nA\ndevicehigh=romgate.sys\nB\nDEVICE = ROMGATE.SYS /T:I",
     "DEVICE=ROMGATE.SYS /T:I\nA\nB\n", "DEVICE=ROMGATE.SYS /T:I\nA\nB\n"},
    {"kept lines keep their case", "set Path=c:\\Dos\nREM device=romgate.sys /t:i\n",
     "DEVICE=ROMGATE.SYS /T:I\nset Path=c:\\Dos\nREM device=romgate.sys /t:i\n",
     "DEVICE=ROMGATE.SYS /T:I\nset Path=c:\\Dos\n"},
    {"last line without its end", "FILES=30\nlast", "DEVICE=ROMGATE.SYS /T:I\nFILES=30\nlast",
     "DEVICE=ROMGATE.SYS /T:I\nFILES=30\nlast"},
    {"a single line without an end", "FILES=30", "DEVICE=ROMGATE.SYS /T:I\r\nFILES=30",
     "DEVICE=ROMGATE.SYS /T:I\r\nFILES=30"},
    {"CR-only ends: lines of their own; NUL bytes kept", std::string("A\rB\0C\rDEVICE=ROMGATE.SYS /T:X\rD\r", 32),
     "DEVICE=ROMGATE.SYS /T:I\r" + std::string("A\rB\0C\rD\r", 8),
     "DEVICE=ROMGATE.SYS /T:I\r" + std::string("A\rB\0C\rD\r", 8)},
    {"mixed ends kept line by line, the first one for the new line",
     "A\r\nDEVICE=ROMGATE.SYS /T:X\rB\nC\rD\r\nE", "DEVICE=ROMGATE.SYS /T:I\r\nA\r\nB\nC\rD\r\nE",
     "DEVICE=ROMGATE.SYS /T:I\r\nA\r\nB\nC\rD\r\nE"},
    {"a blank line of CR then LF is one end, of LF then CR two", "A\n\rB\r\n", "DEVICE=ROMGATE.SYS /T:I\nA\n\rB\r\n",
     "DEVICE=ROMGATE.SYS /T:I\nA\n\rB\r\n"},
    {"a ^Z ends the text", "A\r\n\x1a" "DEVICE=ROMGATE.SYS\r\nB", "DEVICE=ROMGATE.SYS /T:I\r\nA\r\n",
     "DEVICE=ROMGATE.SYS /T:I\r\nA\r\n"},
};

TEST(DriverLineWriting, RewriteKeepsEveryOtherLineExactly) {
  // The line is built once and used with both rule sets, so only the rules make the outputs
  // differ.
  const std::string newLine = newDriverLine(kTypeSwitches[kTypeIde]);
  for (const RewriteCase& c : kRewriteCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(rewriteText(c.text, newLine, kDrvPickRules), c.drvpick);
    EXPECT_EQ(rewriteText(c.text, newLine, kCdLineRules), c.cdline);
  }
}

// A CR at the end of one piece and an LF at the start of the next are one line end: the
// lines come out the same whatever size the pieces are read in.
TEST(DriverLineWriting, LinesAreTheSameWhateverPiecesTheyArriveIn) {
  // "C\r\r\n" is one CR end followed by an empty line ended by CR LF. A piece boundary that splits
  // a CR LF pair must not turn it into two ends.
  const std::string text = "A\r\nDEVICE=ROMGATE.SYS /T:X\rB\nC\r\r\nD\r\n\nE";
  const std::string whole = rewriteText(text, "NEW", kCdLineRules);
  EXPECT_EQ(whole, "NEW\r\nA\r\nB\nC\r\r\nD\r\n\nE");
  // Sizes 1 to 5 put piece boundaries at different offsets. With a size of 1, every CR LF pair is
  // split.
  for (std::size_t piece = 1; piece <= 5; ++piece) {
    SCOPED_TRACE(piece);
    std::string_view rest = text;
    LineReader lines([&rest](std::span<char> into) {
      // The reader hands over at most the piece size and returns 0 once rest is empty.
      const std::size_t n = std::min(into.size(), rest.size());
      std::copy_n(rest.begin(), n, into.begin());
      rest.remove_prefix(n);
      return n;
    }, piece);
    std::string out;
    // The writer appends what it is given and answers true so that writing goes on; the rewrite
    // must then report success.
    EXPECT_TRUE(rewriteLines(lines, "NEW", kCdLineRules, [&](std::string_view bytes) {
      out.append(bytes);
      return true;
    }));
    EXPECT_EQ(out, whole);
  }
}

TEST(DriverLineFuzz, CraftedCasesKeepTheRewriteInvariants) {
  // The explicit length keeps the three NUL bytes in the string.
  std::vector<std::string> corpus = {"", "\n", "\n\n\n", "DEVICE=ROMGATE.SYS", "DEVICE=ROMGATE.SYS /T:P /P:360 /I:11 /D:1\n",
                                     std::string("\0\0\0\n\r\r", 6), kLongLine, "x DEVICEHIGH = ROMGATE.SYS /T:M\nrest"};
  // Every table text is added as well, so the fuzz entry also sees each case above.
  for (const ReadCase& c : kReadCases) corpus.push_back(c.text);
  for (const RewriteCase& c : kRewriteCases) corpus.push_back(c.text);
  for (const std::string& input : corpus) {
    SCOPED_TRACE(input);
    EXPECT_EQ(LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(input.data()), input.size()), 0);
  }
}

TEST(DriverLineFuzz, SeedCorpusKeepsTheRewriteRules) {
  const auto files = px::testing::corpusFiles("cdtools/drivelines/fuzz/corpus");
  ASSERT_GE(files.size(), 3u);
  // The file's name goes into the failure message, so a failing seed can be found.
  for (const auto& file : files) EXPECT_EQ(LLVMFuzzerTestOneInput(file.bytes.data(), file.bytes.size()), 0) << file.name;
}

}  // namespace
}  // namespace cdtools
