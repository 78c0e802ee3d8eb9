/*
 * Tests DosSession's INT 21h output to its text screen, its error answer for an unknown function,
 * exit through runDosProgram, its key queue and its delay, plus TextScreen's wrapping, scrolling
 * and attributes, each on a freshly reset machine.
 */
#include "platform/dos/session.h"

#include "platform/core/clock.h"
#include "platform/core/machine.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace px::dos {
namespace {

class DosSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MachineConfig config;
    config.directory = std::filesystem::temp_directory_path();
    machine().reset(config);
  }
  void TearDown() override { machine().shutdown(); }
};

TEST_F(DosSessionTest, CharacterAndStringOutputReachTheScreen) {
  DosSession s;
  DosRegs r;
  r.setAh(0x09);
  // Function 09h writes up to the '$'; the CR LF moves output to row 1.
  s.int21(r, "Hello\r\nworld$ignored");
  r.setAh(0x02);
  // Function 02h takes its character in DL; it lands after "world" because the cursor stayed
  // there.
  r.dx = '!';
  s.int21(r);
  EXPECT_EQ(s.screen().rowText(0), "Hello");
  EXPECT_EQ(s.screen().rowText(1), "world!");
  EXPECT_FALSE(r.carry);
}

TEST_F(DosSessionTest, UnknownFunctionAnswersCarryAndExitUnwinds) {
  DosSession s;
  DosRegs r;
  r.setAh(0x99);
  s.int21(r);
  EXPECT_TRUE(r.carry);
  EXPECT_EQ(r.ax, 1);
  const auto code = runDosProgram(s, [](DosSession& session) {
    DosRegs exit;
    exit.ax = 0x4C07;
    session.int21(exit);
    return 99;  // never reached
  });
  // The exit code is AL of 4C07h, 7; the lambda's own return value never comes back.
  EXPECT_EQ(code, 7);
}

TEST_F(DosSessionTest, ScreenWrapsScrollsAndKeepsAttributes) {
  TextScreen screen;
  screen.textColor(14);
  screen.textBackground(1);
  screen.gotoXY(80, 25);
  // gotoXY(80, 25) is column 79, row 24; the write wraps, the row passes 24, the screen scrolls
  // and the 'A' moves up to row 23. Its attribute is background 1 times 16 plus colour 14, 0x1E.
  screen.putch('A');  // wraps past the last cell: the screen scrolls
  EXPECT_EQ(screen.rowText(23), std::string(79, ' ') + "A");
  EXPECT_EQ(screen.cell(79, 23).attribute, 0x1E);
  EXPECT_EQ(screen.cursorRow(), 24);
  EXPECT_EQ(screen.cursorColumn(), 0);
  // Column 0 is outside the 1-based range, so the cursor does not move.
  screen.gotoXY(0, 3);  // outside: ignored
  EXPECT_EQ(screen.cursorRow(), 24);
}

TEST_F(DosSessionTest, ExtendedKeysComeAsZeroThenScanCode) {
  DosSession s;
  EXPECT_FALSE(s.kbhit());
  // One extended key queues two bytes, 0 and then the scan code.
  s.pushKey(0, 72);
  s.pushKey('x');
  EXPECT_EQ(s.getch(), 0);
  EXPECT_EQ(s.getch(), 72);
  EXPECT_EQ(s.getch(), 'x');
  // An empty queue answers 0.
  EXPECT_FALSE(s.getch());
}

TEST_F(DosSessionTest, DelayWaitsOnThePlatformClock) {
  DosSession s;
  const TimeMs start = clock().now();
  s.delayMs(100);
  EXPECT_GE(clock().now() - start, 100u);
  // Two milliseconds of slack are allowed above the requested delay.
  EXPECT_LE(clock().now() - start, 102u);
}

}  // namespace
}  // namespace px::dos
