// CDLINE run as a user runs it: started as a program, keys into the keyboard queue, the text
// screen read cell by cell afterwards, config.sys compared byte for byte.
#include "cdtools/cdline/cdline.h"
#include "cdtools/cdline/menubox.h"

#include "platform/core/eventlog.h"
#include "platform/kernel/drives.h"
#include "platform/kernel/modules.h"
#include "platform/testing/fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace cdline {
namespace {

namespace fs = std::filesystem;
using px::dos::console;

// What a cell shows in a picture of the menu: its character (a frame, a text byte or a blank)
// and a letter for its attribute.
struct Picture {
  // Each string is one screen row, indexed by column; attributes holds rows of the same length,
  // one letter per cell.
  std::vector<std::string> characters;   // CP437 bytes, one string per row
  std::vector<std::string> attributes;   // f frame, t title, i item, s selected item
};

// High nibble is the background and low nibble the foreground: 0x1E is 14 on 1 and 0x17 is 7 on 1,
// as drawMenu promises for the frame. Any other letter gives 0, which matches no drawn cell.
std::uint8_t attributeOf(char code, bool active) {
  switch (code) {
    case 'f': return active ? 0x1E : 0x17;
    case 't': return active ? 0x61 : 0x71;  // background 14 keeps its low three bits: brown
    case 'i': return 0x1F;
    case 's': return 0x5F;
    default: return 0x00;
  }
}

// The frame bytes as the menu draws them. The top row is a corner, the title, then a corner, so
// the title sits in the frame itself.
const std::string kTop = "\xC9";
const std::string kTopRight = "\xBB";
const std::string kSide = "\xBA";
const std::string kBottomLeft = "\xC8";
const std::string kBottomRight = "\xBC";

// The bottom row's horizontal frame bytes, as many as the box is wide inside.
std::string line(int n) { return std::string(static_cast<std::size_t>(n), '\xCD'); }

class CdlineTest : public px::testing::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    english::registerCdlineModule();
    german::registerCdlineModule();
  }

  // Runs the machine until idle after the start, so the menu is drawn and waiting for keys before
  // any cell is read.
  void start(const std::string& program) {
    ASSERT_NE(px::startProgram(program), 0);
    runUntilIdle();
  }
  // The pushes go through a fresh DosSession; running until idle lets the program take every key
  // before the next check.
  void keys(const std::vector<std::pair<std::uint8_t, std::uint8_t>>& codes) {
    px::dos::DosSession session;
    for (auto [character, scan] : codes) session.pushKey(character, scan);
    runUntilIdle();
  }
  // Arrow keys arrive as character 0 with their scan code (80 Down, 72 Up); Enter and Escape carry
  // their character with scan codes 0x1C and 0x01.
  void down() { keys({{0, 80}}); }
  void up() { keys({{0, 72}}); }
  void enter() { keys({{13, 0x1C}}); }
  void escape() { keys({{27, 0x01}}); }

  // Binary so that CR LF comes back byte for byte.
  std::string readHost(const std::string& relative) {
    std::ifstream in(hostPath(relative), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Binary so that "\r\n" reaches the host file unchanged.
  void writeConfig(const std::string& bytes) { std::ofstream(hostPath("C/CONFIG.SYS"), std::ios::binary) << bytes; }

  // Compares the screen from (17, 5) with a picture.
  void expectPicture(const Picture& picture, bool active) {
    for (std::size_t row = 0; row < picture.characters.size(); ++row) {
      for (std::size_t column = 0; column < picture.characters[row].size(); ++column) {
        SCOPED_TRACE("row " + std::to_string(row + 5) + ", column " + std::to_string(column + 17));
        // The picture starts at 1-based (17, 5), which is 0-based cell (16, 4).
        const px::dos::Cell& cell = console().screen.cell(static_cast<int>(column + 16), static_cast<int>(row + 4));
        EXPECT_EQ(cell.character, static_cast<std::uint8_t>(picture.characters[row][column]));
        EXPECT_EQ(cell.attribute, attributeOf(picture.attributes[row][column], active));
      }
    }
    // Nothing right of the box.
    const std::size_t width = picture.characters[0].size();
    // On the title row only; for the English box, 16 wide, this is column 32, so a box one column
    // too wide fails here.
    EXPECT_EQ(console().screen.cell(static_cast<int>(16 + width), 4).character, ' ');
  }

  bool programRunning() { return px::dos::dosProgramRunning(); }
};

// The title is 14 bytes and items are padded with blanks to 14. placeMenu(17, 5) gives right 17 +
// 14 + 1 = 32, so 16 columns, and bottom 5 + 3 = 8, so 4 rows. The selected row changes only its
// inner cells to 's'.
Picture englishMenu(int selected) {
  Picture p;
  p.characters = {kTop + "Select CD-ROM:" + kTopRight, kSide + "(No)          " + kSide, kSide + "IDE           " + kSide,
                  kBottomLeft + line(14) + kBottomRight};
  p.attributes = {"fttttttttttttttf", selected == 1 ? "fssssssssssssssf" : "fiiiiiiiiiiiiiif",
                  selected == 2 ? "fssssssssssssssf" : "fiiiiiiiiiiiiiif", "ffffffffffffffff"};
  return p;
}

// The German title is 13 bytes, so the box is one column narrower: 15 wide, with the same 4 rows.
Picture germanMenu(int selected) {
  Picture p;
  p.characters = {kTop + "W\x84hle CD-ROM:" + kTopRight, kSide + "(Kein)       " + kSide, kSide + "IDE          " + kSide,
                  kBottomLeft + line(13) + kBottomRight};
  p.attributes = {"ftttttttttttttf", selected == 1 ? "fsssssssssssssf" : "fiiiiiiiiiiiiif",
                  selected == 2 ? "fsssssssssssssf" : "fiiiiiiiiiiiiif", "fffffffffffffff"};
  return p;
}

// First checks the running program's active menu. The same record is then built by hand and drawn
// inactive at the same place, over the program's own menu, so only the attributes differ.
TEST_F(CdlineTest, MenuCellsFromColumn17Row5InBothBuildsActiveAndInactive) {
  start("CDLINE");
  expectPicture(englishMenu(1), true);
  down();
  expectPicture(englishMenu(2), true);

  MenuBox menu = newMenuBox();
  const std::vector<std::string> texts = {kEnglishTexts.title, kEnglishTexts.typeNone, kEnglishTexts.typeIde};
  loadMenuTexts(menu, texts);
  placeMenu(menu, 17, 5);
  drawMenu(menu, console().screen, false);
  expectPicture(englishMenu(1), false);
  // Ends the English program before the German build is started.
  escape();

  start("CDLINEDE");
  expectPicture(germanMenu(1), true);
  MenuBox german = newMenuBox();
  const std::vector<std::string> germanTexts = {kGermanTexts.title, kGermanTexts.typeNone, kGermanTexts.typeIde};
  loadMenuTexts(german, germanTexts);
  placeMenu(german, 17, 5);
  // Item 2 selected so the inactive picture shows the highlight on the second row.
  selectMenuItem(german, 2);
  drawMenu(german, console().screen, false);
  expectPicture(germanMenu(2), false);
}

// The texts as python3's cp437 codec encodes them (lines kept apart by "\n").
std::string python437(const std::string& utf8) {
  // printf turns the "\n" escapes into real line breaks, and python writes the cp437 encoding of
  // its argument as raw bytes.
  const std::string command =
      "python3 -c \"import sys; sys.stdout.buffer.write(sys.argv[1].encode('cp437'))\" \"$(printf '" + utf8 + "')\"";
  // pclose closes the pipe. If popen fails the pointer is null, the loop never reads and the empty
  // result fails the comparison.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  std::string out;
  char buffer[256];
  while (pipe && std::fgets(buffer, sizeof buffer, pipe.get())) out += buffer;
  return out;
}

TEST_F(CdlineTest, GermanTextsAreTheBytesOfCodePage437) {
  // Without python3 the test ends here.
  if (!px::testing::requireTool("python3")) return;
  const std::string encoded = python437(
      "Wähle CD-ROM:\n(Kein)\nPROGRAMM ABGEBROCHEN !\nCDROM-DATEN IN CONFIG.SYS GESCHRIEBEN !\n"
      "NICHTS IN CONFIG.SYS GESCHRIEBEN !");
  // Joined with "\n" like the printf output. typeIde is left out.
  EXPECT_EQ(encoded, kGermanTexts.title + "\n" + kGermanTexts.typeNone + "\n" + kGermanTexts.aborted + "\n" +
                         kGermanTexts.written + "\n" + kGermanTexts.nothingWritten);
}

// With two items, Up from the first wraps to the second and Down from the second wraps to the
// first.
TEST_F(CdlineTest, ArrowsWrapLeftAndRightRedrawAndLettersActAsArrows) {
  start("CDLINE");
  up();  // from the first item to the last
  expectPicture(englishMenu(2), true);
  down();  // from the last to the first
  expectPicture(englishMenu(1), true);
  // 'P' is character 80 with scan 0, the same code Down has as a scan code.
  keys({{'P', 0}});  // 'P' shares Down's code
  expectPicture(englishMenu(2), true);
  keys({{'H', 0}});
  expectPicture(englishMenu(1), true);
  // Left and Right end the loop; the menu runs again with the same selection.
  down();
  // The screen is cleared so the menu found after Left can only come from the redraw when the loop
  // starts again, still on item 2.
  console().screen.clear();
  keys({{0, 75}});
  expectPicture(englishMenu(2), true);
  console().screen.clear();
  // 'M' is character 77, the same code as Right.
  keys({{'M', 0}});
  expectPicture(englishMenu(2), true);
  // Left and Right did not end the program; only Escape does.
  EXPECT_TRUE(programRunning());
  escape();
  EXPECT_FALSE(programRunning());
}

// One run of the program: the file before, the keys pushed, the text left on row 0 and the file
// after.
struct EndCase {
  const char* name;
  std::string program;
  std::string config;            // "" for no config.sys at all
  std::vector<std::pair<std::uint8_t, std::uint8_t>> keys;
  std::string endText;
  std::string configAfter;       // "" : unchanged (or still missing)
};

TEST_F(CdlineTest, EndTextsAndTheFileAfterEnterAndEscape) {
  // CR LF line ends, with the driver line in the middle set to /T:X and a lower-case "Set Path"
  // line that must survive unchanged.
  const std::string kFile = "FILES=30\r\nDEVICE=ROMGATE.SYS /T:X\r\nSet Path=c:\\Dos\r\n";
  const std::vector<EndCase> cases = {
      {"Down, Enter writes IDE", "CDLINE", kFile, {{0, 80}, {13, 0x1C}}, kEnglishTexts.written,
       "DEVICE=ROMGATE.SYS /T:I\r\nFILES=30\r\nSet Path=c:\\Dos\r\n"},
      {"Escape leaves the file", "CDLINE", kFile, {{0, 80}, {27, 1}}, kEnglishTexts.aborted, ""},
      {"German Enter", "CDLINEDE", kFile, {{13, 0x1C}}, kGermanTexts.written,
       "DEVICE=ROMGATE.SYS /T:X\r\nFILES=30\r\nSet Path=c:\\Dos\r\n"},
      {"German Escape", "CDLINEDE", kFile, {{27, 1}}, kGermanTexts.aborted, ""},
      {"/T:I read opens at IDE", "CDLINE", "DEVICE=ROMGATE.SYS /T:I\r\n", {{13, 0x1C}}, kEnglishTexts.written,
       "DEVICE=ROMGATE.SYS /T:I\r\n"},
      {"/T:M read opens at (No)", "CDLINE", "DEVICE=ROMGATE.SYS /T:M /P:330\r\nX\r\n", {{13, 0x1C}},
       kEnglishTexts.written, "DEVICE=ROMGATE.SYS /T:X\r\nX\r\n"},
      {"no config.sys: nothing written", "CDLINE", "", {{13, 0x1C}}, kEnglishTexts.nothingWritten, ""},
      {"no config.sys, German", "CDLINEDE", "", {{13, 0x1C}}, kGermanTexts.nothingWritten, ""},
  };
  // The file is removed first so a case without config.sys starts without one.
  for (const EndCase& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(hostPath("C/CONFIG.SYS"));
    if (!c.config.empty()) writeConfig(c.config);
    start(c.program);
    keys(c.keys);
    EXPECT_FALSE(programRunning());
    // Only the end text stays on screen: row 0 at attribute 7, every other row empty.
    EXPECT_EQ(console().screen.rowText(0), c.endText);
    for (std::size_t column = 0; column < c.endText.size(); ++column)
      EXPECT_EQ(console().screen.cell(static_cast<int>(column), 0).attribute, 0x07);
    for (int row = 1; row < px::dos::kScreenRows; ++row) EXPECT_EQ(console().screen.rowText(row), "");
    // No line end after the text: the cursor stands right of it.
    EXPECT_EQ(console().screen.cursorRow(), 0);
    EXPECT_EQ(console().screen.cursorColumn(), static_cast<int>(c.endText.size()));
    if (c.config.empty()) {
      EXPECT_FALSE(fs::exists(hostPath("C/CONFIG.SYS")));
    } else {
      // An empty configAfter means the file must equal what was written before.
      EXPECT_EQ(readHost("C/CONFIG.SYS"), c.configAfter.empty() ? c.config : c.configAfter);
    }
  }
}

// A read-only config.sys makes the rewrite fail: the end text must say nothing was written, the
// file must keep its bytes, and the program must still exit.
TEST_F(CdlineTest, AFailedRewriteSaysNothingWasWrittenAndKeepsTheFile) {
  const std::string original = "DEVICE=ROMGATE.SYS /T:X\r\nFILES=30\r\n";
  writeConfig(original);
  ASSERT_TRUE(px::setFileReadOnly("C:\\CONFIG.SYS", true));
  start("CDLINE");
  keys({{0, 80}, {13, 0x1C}});
  EXPECT_EQ(console().screen.rowText(0), kEnglishTexts.nothingWritten);
  // The read-only flag is cleared again before the host file is read back.
  px::setFileReadOnly("C:\\CONFIG.SYS", false);
  EXPECT_EQ(readHost("C/CONFIG.SYS"), original);
  EXPECT_TRUE(log().contains("dos.exit"));
}

// A record used directly, without the program: defaults, loading, placing and selection.
TEST(MenuBoxRecord, DefaultsPlacingLoadingAndClampedSelection) {
  MenuBox menu = newMenuBox();
  EXPECT_EQ(menu.texts[0], "Title:");
  EXPECT_EQ(menu.texts[19], "Item 19");
  EXPECT_EQ(menu.count, 19);
  EXPECT_EQ(menu.selected, 1);
  EXPECT_EQ(menu.bottomRight.column, 9);
  EXPECT_EQ(menu.bottomRight.row, 21);

  const std::vector<std::string> texts = {"Head", "a", "", "never"};
  // Loading stops at the empty text, so count is 1, "never" is not copied and slot 2, which held
  // "Item 2", reads empty.
  loadMenuTexts(menu, texts);
  EXPECT_EQ(menu.count, 1);
  EXPECT_EQ(menu.texts[2], "");
  // The longest text is "Head", 4 bytes, so right = 3 + 4 + 1. Bottom = 4 + 2 for the title and
  // one item.
  placeMenu(menu, 3, 4);
  EXPECT_EQ(menu.bottomRight.column, 3 + 4 + 1);
  EXPECT_EQ(menu.bottomRight.row, 4 + 2);

  const std::vector<std::string> two = {"T", "x", "y"};
  loadMenuTexts(menu, two);
  // With two items, -3 and 0 select the last item, and 3, 4 and 5 select the first.
  const std::pair<int, int> selections[] = {{-3, 2}, {0, 2}, {1, 1}, {2, 2}, {3, 1}, {4, 1}, {5, 1}};
  for (auto [asked, selected] : selections) {
    selectMenuItem(menu, asked);
    EXPECT_EQ(menu.selected, selected) << "asked " << asked;
  }
}

}  // namespace
}  // namespace cdline
