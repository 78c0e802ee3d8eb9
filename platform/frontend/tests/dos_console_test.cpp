// A DOS program's keys from script chords and text, and its text screen shown on the screen.
#include "platform/dos/session.h"
#include "platform/frontend/dos_input.h"
#include "platform/frontend/expectations.h"
#include "platform/frontend/text_surface.h"
#include "platform/gdi/screen.h"
#include "platform/testing/fixture.h"

#include <gtest/gtest.h>

namespace px::frontend {
namespace {

TEST(DosKeys, ChordsBecomeBiosKeys) {
  const std::pair<const char*, DosKey> cases[] = {
      {"down", {0, 0x50}},   {"Up", {0, 0x48}},      {"left", {0, 0x4B}},   {"right", {0, 0x4D}},
      {"enter", {13, 0x1C}}, {"esc", {27, 0x01}},    {"f1", {0, 0x3B}},     {"p", {'p', 0}},
      {"shift+p", {'P', 0}}, {"ctrl+c", {3, 0}},     {"space", {' ', 0x39}}, {"9", {'9', 0}},
  };
  for (const auto& [chord, key] : cases) EXPECT_EQ(dosKeyForChord(chord), key) << chord;
  for (const char* unknown : {"f12", "ctrl+1", "alt+x", "nothing"}) EXPECT_FALSE(dosKeyForChord(unknown)) << unknown;
}

class DosConsoleTest : public px::testing::MachineTest {};

TEST_F(DosConsoleTest, KeysQueueInOrderAndTheScreenShowsInCellsOfEightBySixteen) {
  pushDosKeys({DosKey{0, 0x50}, DosKey{13, 0x1C}});
  typeDosText("ok");
  dos::DosSession session;
  for (int expected : {0, 0x50, 13, int('o'), int('k')}) EXPECT_EQ(session.getch(), expected);

  EXPECT_TRUE(dosConsoleRows().empty());  // no DOS program has run: the screen is not the text screen
  dos::console().shown = true;
  session.screen().textColor(14);
  session.screen().textBackground(1);
  session.screen().gotoXY(3, 2);
  session.screen().cputs("\xC9\x84");
  showDosConsole();
  const gdi::Surface& screen = gdi::screen();
  // Cell (3, 2) is x 16..23, y 16..31: blue behind a yellow corner.
  EXPECT_EQ(screen.at(16, 16), textModeColour(1));
  bool yellow = false;
  for (int y = 16; y < 32; ++y)
    for (int x = 16; x < 24; ++x) yellow = yellow || screen.at(x, y) == textModeColour(14);
  EXPECT_TRUE(yellow);
  EXPECT_EQ(screen.at(0, 0), textModeColour(0));
  EXPECT_EQ(dosConsoleRows()[1], "  ╔ä");
  EXPECT_EQ(expectScreenText("╔ä"), "");
  EXPECT_NE(expectScreenText("absent"), "");
}

}  // namespace
}  // namespace px::frontend
