// The keypad in the drawer: typed numbers, program entry and its limits, and the stored
// program read back by the database peer.
#include "discdeck/tests/player_fixture.h"

#include "discdeck/player_state.h"

#include "platform/core/failures.h"
#include "platform/gdi/gdi.h"
#include "platform/testing/modal.h"

#include <algorithm>
#include <filesystem>

namespace discdeck::testing {
namespace {

constexpr WORD kDigit0 = 100;
constexpr WORD kPlusTen = 110;
constexpr WORD kPgm = 111;

class KeypadTest : public PlayerTest {
 protected:
  std::vector<TrackSpec> tracks(int count, TrackSpec each = minutes(0, 10)) { return std::vector<TrackSpec>(count, each); }
};

TEST_F(KeypadTest, TypedNumbersPickTracksOrAreRefused) {
  px::testing::ModalScript script;
  script.allowUnscripted();
  struct Case {
    const char* name;
    int discTracks;
    std::vector<WORD> keys;
    int track;          // the current track afterwards, 0 = refused with 1047
  };
  const Case cases[] = {
      {"+10 +10 3 on 25 tracks", 25, {kPlusTen, kPlusTen, kDigit0 + 3}, 23},
      {"+10 +10 3 on 20 tracks", 20, {kPlusTen, kPlusTen, kDigit0 + 3}, 0},
      {"26 times +10 then 4", 25, std::vector<WORD>(26, kPlusTen), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    insertDisc(writeDisc("KEYS" + std::to_string(c.discTracks), tracks(c.discTracks)));
    startPlayer();
    log().clear();
    for (WORD key : c.keys) command(key);
    if (std::string(c.name).find("26 times") == 0) command(kDigit0 + 4);
    if (c.track) {
      EXPECT_EQ(player().CurrentTrack, c.track);
    } else {
      EXPECT_EQ(log().count("common.box"), 1u);
      EXPECT_EQ(player().KeypadNumber, 0);   // the typed number is forgotten
      EXPECT_TRUE(plays().empty());
    }
    post(playerWindow(), iacMessage(), 2, 0);
    ejectDisc();
  }
}

// A data track anywhere on the disc is refused with the data-track message, outside entry
// and in it; the audio tracks around it are taken.
TEST_F(KeypadTest, ADataTrackAnywhereGetsTheDataTrackMessage) {
  px::testing::ModalScript script;
  script.allowUnscripted();
  insertDisc(writeDisc("MIDKEYS", {minutes(0, 10), minutes(0, 10, 0, false), minutes(0, 10)}));
  startPlayer();
  const auto dataTrackBoxes = [&] {
    std::size_t n = 0;
    for (const auto& e : log().ofKind("common.box"))
      if (e.json().find("This track is either data track or damaged.") != std::string::npos) ++n;
    return n;
  };
  log().clear();
  clearMci();
  command(kDigit0 + 2);
  EXPECT_EQ(log().count("common.box"), 1u);
  EXPECT_EQ(dataTrackBoxes(), 1u);
  EXPECT_EQ(boxCount("common.mci"), 0u);
  EXPECT_EQ(player().CurrentTrack, 1);
  EXPECT_TRUE(plays().empty());
  command(kPgm);
  command(kDigit0 + 2);
  EXPECT_EQ(dataTrackBoxes(), 2u);
  EXPECT_EQ(player().KeypadCount, 0);
  command(kDigit0 + 3);
  EXPECT_EQ(player().KeypadCount, 1);
  EXPECT_EQ(player().KeypadProgram[0], 3);
}

TEST_F(KeypadTest, ProgramEntryStopsAtOneHundredMinutes) {
  px::testing::ModalScript script;
  script.allowUnscripted();
  // Tracks 1-5 of 9:59, each entered twice, make 99:50; track 6 of 0:20 more would reach
  // 100 minutes.
  std::vector<TrackSpec> disc(5, minutes(9, 59));
  disc.push_back(minutes(0, 20));
  insertDisc(writeDisc("LONG", disc));
  startPlayer();
  command(kPgm);
  for (int round = 0; round < 2; ++round)
    for (int t = 1; t <= 5; ++t) command(static_cast<WORD>(kDigit0 + t));
  EXPECT_EQ(player().KeypadTotal, (99) | (50 << 8));
  log().clear();
  command(kDigit0 + 6);   // 0:20
  EXPECT_EQ(log().count("common.box"), 1u);
  EXPECT_EQ(player().KeypadTotal, (99) | (50 << 8));
}

TEST_F(KeypadTest, PgmTwiceStoresNothingAndAProgramIsStoredForTheDisc) {
  if (!px::testing::requireTool("python3")) return;
  insertDisc(writeDisc("PGM", tracks(5)));
  startPlayer();
  command(kPgm);
  command(kPgm);
  EXPECT_EQ(player().ProgramEntry, 0);
  EXPECT_EQ(player().ProgramLength, 0);
  command(kPgm);
  command(kDigit0 + 3);
  command(kDigit0 + 1);
  command(kPgm);
  EXPECT_EQ(player().PlayMode, MODE_PROGRAM);
  EXPECT_EQ(player().CurrentTrack, 3);
  EXPECT_EQ(player().Playing, 1);
  post(playerWindow(), iacMessage(), 2, 0);   // compaction at exit
  EXPECT_EQ(peerQuery(hostPath("C/WINDOWS/CD.DB").string(),
                      "[(r['title'], r['program']) for r in d['records']] == [('Untitled', [3, 1])] and "
                      "d['stored'] == d['computed']"),
            "True");
}

// What ends program entry: program play and play store the program and start it; stop
// stores it and stays stopped; eject and close store it and go back to normal play (the
// entry stays marked until the disc is gone). Each time CD.DB holds the program 3, 1.
TEST_F(KeypadTest, WhatEndsTheEntryStoresTheProgram) {
  if (!px::testing::requireTool("python3")) return;
  struct Case {
    const char* name;
    WORD command;           // 0: the host closes the player
    BOOL entryAfter;
    WORD modeAfter;
    BOOL playingAfter;
  };
  const Case cases[] = {
      {"program play", MODE_PROGRAM, 0, MODE_PROGRAM, 1},
      {"play", CMD_PLAY, 0, MODE_PROGRAM, 1},
      {"stop", CMD_STOP, 0, MODE_NORMAL, 0},
      {"eject", CMD_EJECT, 1, MODE_NORMAL, 0},
      {"close", 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(hostPath("C/WINDOWS/CD.DB"));
    insertDisc(writeDisc("END", tracks(5)));
    startPlayer();
    for (WORD key : {kPgm, WORD(kDigit0 + 3), WORD(kDigit0 + 1)}) command(key);
    ASSERT_EQ(player().ProgramEntry, 1);
    if (c.command != 0) {
      command(c.command);
      EXPECT_EQ(player().ProgramEntry, c.entryAfter);
      EXPECT_EQ(player().PlayMode, c.modeAfter);
      EXPECT_EQ(player().Playing, c.playingAfter);
      if (c.playingAfter) {
        EXPECT_EQ(player().CurrentTrack, 3);
      }
      post(playerWindow(), iacMessage(), 2, 0);
    } else {
      post(playerWindow(), iacMessage(), 2, 0);
      EXPECT_EQ(playerWindow(), 0);
    }
    EXPECT_EQ(peerQuery(hostPath("C/WINDOWS/CD.DB").string(),
                        "[(r['title'], r['program']) for r in d['records'] if not r['deleted']]"),
              "[('Untitled', [3, 1])]");
    ejectDisc();
  }
}

// CD.DB gone when the keypad program is stored, CD.BAK beside it: the database is made again
// from the backup (moved, or copied when the move is refused), the program goes to the disc's
// own record there, and no record of the backup is lost at the exit.
TEST_F(KeypadTest, AProgramStoredWithTheDatabaseGoneGoesToTheBackupsRecord) {
  if (!px::testing::requireTool("python3")) return;
  struct Case {
    const char* name;
    bool renameRefused;
  };
  const Case cases[] = {{"the backup moved", false}, {"the backup's move refused: copied", true}};
  const auto db = hostPath("C/WINDOWS/CD.DB");
  const auto bak = hostPath("C/WINDOWS/CD.BAK");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(bak);
    writeDatabase(R"({"records": [{"title": "Other", "tracks": [[1, 0, 0, ""]]},
                                  {"title": "This disc", "tracks": [[0, 10, 0, ""], [0, 10, 0, ""], [0, 10, 0, ""]]}]})");
    std::filesystem::copy_file(db, bak);
    insertDisc(writeDisc("GONE" + std::to_string(&c - cases), tracks(3)));
    startPlayer();
    command(CMD_STOP);
    std::filesystem::remove(db);
    for (WORD key : {kPgm, WORD(kDigit0 + 3), WORD(kDigit0 + 1)}) command(key);
    if (c.renameRefused) px::failures().arm("kernel.file.rename", px::FailureRule::nth(1));
    command(CMD_STOP);
    px::failures().disarm("kernel.file.rename");
    post(playerWindow(), iacMessage(), 2, 0);
    EXPECT_EQ(playerWindow(), 0);
    EXPECT_EQ(peerQuery(db.string(), "[(r['title'], r['program']) for r in d['records'] if not r['deleted']]"),
              "[('Other', []), ('This disc', [3, 1])]");
    ejectDisc();
  }
}

// During entry the title line lists the entered tracks of the last page of nine, "%-3d" each,
// in green.
TEST_F(KeypadTest, TheTitleLineListsTheLastPageOfEntries) {
  insertDisc(writeDisc("LIST", tracks(12)));
  startPlayer();
  command(kPgm);
  const auto lastLine = [this] {
    std::string line;
    for (const auto& e : log().ofKind("text"))
      if (e["face"] == "Helv" && e["text"].rfind("Program list : ", 0) == 0) {
        line = e["text"];
        EXPECT_EQ(e.number("color"), static_cast<long long>(RGB(0, 255, 0)));
      }
    return line;
  };
  for (int t = 1; t <= 9; ++t) command(static_cast<WORD>(kDigit0 + t));
  EXPECT_EQ(lastLine(), "Program list : 1  2  3  4  5  6  7  8  9  ");
  command(kPlusTen);
  command(kDigit0 + 2);   // track 12 opens the second page
  EXPECT_EQ(lastLine(), "Program list : 12 ");
}

// Outside entry, in program mode, a typed track that is not in the program switches to normal
// play and plays it.
TEST_F(KeypadTest, ATrackOutsideTheProgramLeavesProgramMode) {
  writeDatabase(R"({"records": [{"title": "P", "program": [3, 1], "tracks": [[0, 10, 0, ""], [0, 10, 0, ""], [0, 10, 0, ""], [0, 10, 0, ""]]}]})");
  insertDisc(writeDisc("OUTSIDE", tracks(4)));
  startPlayer();
  ASSERT_EQ(player().PlayMode, MODE_PROGRAM);
  ASSERT_EQ(player().Playing, 1);
  command(kDigit0 + 1);          // in the program: stays in program mode at its place
  EXPECT_EQ(player().PlayMode, MODE_PROGRAM);
  EXPECT_EQ(player().OrderIndex, 1);
  clearMci();
  command(kDigit0 + 2);          // not in the program
  EXPECT_EQ(player().PlayMode, MODE_NORMAL);
  EXPECT_EQ(player().CurrentTrack, 2);
  EXPECT_EQ(player().Playing, 1);
  const auto played = plays();
  ASSERT_FALSE(played.empty());
  // The probe of track 2, then its play on to the start of track 3.
  EXPECT_EQ(played.front().range, rangeOf(tmsf(2, 0, 0, 0), tmsf(2, 0, 0, 5)));
  EXPECT_EQ(played.back().range, rangeTo(tmsf(3, 0, 0, 0)));
}

// Entering a track while the disc plays pauses it. The stop that begins an entry ends the
// play as a rule; here the drive refuses that stop, so the disc still plays when the first
// number is entered.
TEST_F(KeypadTest, EnteringATrackWhileTheDiscPlaysPausesIt) {
  px::testing::ModalScript script;
  script.allowUnscripted();   // the refused stop's box
  insertDisc(writeDisc("ENTRY", tracks(3)));
  startPlayer();
  command(CMD_PLAY);
  ASSERT_EQ(player().Playing, 1);
  px::failures().arm("mm.mci.cdaudio.stop", px::FailureRule::nth(1));
  command(kPgm);
  px::failures().disarm("mm.mci.cdaudio.stop");
  ASSERT_EQ(player().ProgramEntry, 1);
  ASSERT_EQ(player().Playing, 1);
  clearMci();
  command(kDigit0 + 2);

  EXPECT_EQ(player().Playing, 0);
  EXPECT_EQ(player().Paused, 1);
  EXPECT_EQ(player().KeypadCount, 1);
  EXPECT_EQ(player().KeypadProgram[0], 2);
  std::vector<std::string> drive;
  for (const auto& call : mciCalls())
    if (call.result == 0) drive.push_back(call.command);
  EXPECT_NE(std::find(drive.begin(), drive.end(), "pause"), drive.end());
  // The next number finds the disc paused: it is entered and nothing more is asked of the drive.
  clearMci();
  command(kDigit0 + 3);
  EXPECT_EQ(player().KeypadCount, 2);
  for (const auto& call : mciCalls()) EXPECT_NE(call.command, "pause");
}

}  // namespace
}  // namespace discdeck::testing
