// The disc database dialogs driven as a user drives them: Edit Titles with its descriptions,
// Edit Program, Maintain Disc Database, and what happens when the disc goes, the database
// goes or the host closes the player while they are open. CD.DB is read back by the
// independent python3 peer.
#include "discdeck/tests/player_fixture.h"

#include "discdeck/app/messages.h"
#include "discdeck/dialogs/dialogs.h"
#include "discdeck/player_state.h"

#include "platform/kernel/drives.h"
#include "platform/testing/modal.h"
#include "platform/user/controls/controls.h"
#include "platform/user/dialogs/dialogs.h"
#include "platform/user/scripting.h"
#include "platform/user/winuser.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace discdeck::testing {
namespace {

using px::user::scripting::dialogClick;
using px::user::scripting::dialogSet;

// The lines of a list box.
std::vector<std::string> listLines(HWND dialog, int id) { return px::user::scripting::listItems(GetDlgItem(dialog, id)); }

std::string itemText(HWND dialog, int id) {
  char text[320] = {};
  GetDlgItemText(dialog, id, text, sizeof text);
  return text;
}

void select(HWND dialog, int listId, std::vector<int> lines) {
  SendDlgItemMessage(dialog, listId, LB_SETSEL, FALSE, -1);
  for (int line : lines) SendDlgItemMessage(dialog, listId, LB_SETSEL, TRUE, line);
  // As the mouse would: the owner hears of the new selection.
  SendMessage(dialog, WM_COMMAND, static_cast<WPARAM>(listId),
              MAKELONG(static_cast<WORD>(GetDlgItem(dialog, listId)), LBN_SELCHANGE));
}

void selectLine(HWND dialog, int listId, int line) {
  SendDlgItemMessage(dialog, listId, LB_SETCURSEL, line, 0);
  SendMessage(dialog, WM_COMMAND, static_cast<WPARAM>(listId),
              MAKELONG(static_cast<WORD>(GetDlgItem(dialog, listId)), LBN_SELCHANGE));
}

bool enabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE; }

class DialogsTest : public PlayerTest {
 protected:
  // A box of this text id was shown (COMMON logs the texts it showed).
  std::size_t boxesSaying(const std::string& text) {
    std::size_t n = 0;
    for (const auto& e : log().ofKind("common.box"))
      if (e.json().find(text) != std::string::npos) ++n;
    return n;
  }
  std::string db() { return hostPath("C/WINDOWS/CD.DB").string(); }
};

// Edit Titles on a disc without a record: OK appends one with an empty program; the disc is
// known from then on and Maintain lists it last, selected. Texts longer than their fields
// are cut at 255, 44 and 63 characters.
TEST_F(DialogsTest, EditTitlesOnAnUnknownDiscAppendsItsRecord) {
  if (!px::testing::requireTool("python3")) return;
  writeDatabase(R"({"records": [{"title": "Other", "tracks": [[1, 0, 0, ""]]}]})");
  insertDisc(writeDisc("NEW", {minutes(0, 20), minutes(0, 30), minutes(0, 40)}));
  startPlayer();
  ASSERT_EQ(player().DiscKnown, 0);
  const std::string longTitle(300, 'T');
  const std::string longId(60, 'I');
  const std::string longDescription(70, 'D');
  px::testing::ModalScript script;
  script.onDialog("INFO", [&](HWND dialog) {
    EXPECT_EQ(listLines(dialog, IDC_INFO_TRACKS),
              (std::vector<std::string>{"01\t(00:20)\t", "02\t(00:30)\t", "03\t(00:40)\t"}));
    EXPECT_EQ(itemText(dialog, IDC_INFO_TITLE), "Untitled");
    dialogSet(IDC_INFO_TITLE, longTitle);
    dialogSet(IDC_INFO_ID, longId);
    selectLine(dialog, IDC_INFO_TRACKS, 1);
    dialogClick(IDC_INFO_DESCRIPTION);
    dialogClick(IDOK);
  });
  script.onDialog("DESCRIPTIONBOX", [&](HWND) {
    dialogSet(IDC_DESC_TEXT, longDescription);
    dialogClick(IDOK);
  });
  command(CMD_EDIT_TITLES);
  EXPECT_EQ(player().DiscKnown, 1);
  EXPECT_EQ(std::string(player().Title.data()), longTitle.substr(0, 255));
  EXPECT_EQ(peerQuery(db(), "[(r['title'], r['id'], r['program'], [t[3] for t in r['tracks']]) for r in d['records']][1:]"),
            "[('" + longTitle.substr(0, 255) + "', '" + longId.substr(0, 44) + "', [], ['', '" +
                longDescription.substr(0, 63) + "', ''])]");

  script.onDialog("MAINTAINBOX", [&](HWND dialog) {
    EXPECT_EQ(listLines(dialog, IDC_MT_TITLES), (std::vector<std::string>{"Other", longTitle.substr(0, 255)}));
    EXPECT_EQ(SendDlgItemMessage(dialog, IDC_MT_TITLES, LB_GETCURSEL, 0, 0), 1);
    dialogClick(IDC_MT_CLOSE);
  });
  command(CMD_EDIT_DATABASE);
  EXPECT_EQ(script.unscripted(), 0);
}

// A write into CD.DB that fails shows a box naming what was not saved and leaves the file
// valid at once (no partial record, a right checksum or 0): a new record on a full drive, a
// record written in place on a drive whose writes fail. With room the same steps store it.
// Maintain's Delete on a failing drive tells the same way and keeps the record listed.
TEST_F(DialogsTest, FailedDatabaseWritesAreReportedAndTheFileStaysValid) {
  if (!px::testing::requireTool("python3")) return;
  writeDatabase(R"({"records": [{"title": "Other", "tracks": [[1, 0, 0, ""]]}]})");
  insertDisc(writeDisc("FULL", {minutes(0, 20), minutes(0, 30), minutes(0, 40)}));
  startPlayer();
  px::testing::ModalScript script;
  script.answerBox("could not be saved", IDOK, -1);
  std::string title;
  script.onDialog("INFO", [&](HWND) {
    dialogSet(IDC_INFO_TITLE, title);
    dialogClick(IDOK);
  }, {}, -1);
  script.onDialog("PROGRAMBOX", [&](HWND dialog) {
    select(dialog, IDC_PGM_AVAILABLE, {1});
    dialogClick(IDC_PGM_ADD);
    dialogClick(IDOK);
  }, {}, -1);
  std::vector<std::string> listedAfterDelete;
  script.onDialog("MAINTAINBOX", [&](HWND dialog) {
    selectLine(dialog, IDC_MT_TITLES, 0);
    dialogClick(IDC_MT_DELETE);
    listedAfterDelete = listLines(dialog, IDC_MT_TITLES);
    dialogClick(IDC_MT_CLOSE);
  }, {}, -1);
  enum class Writer { Titles, Program, Keypad, Delete };
  const auto write = [&](Writer writer, const std::string& text) {
    title = text;
    switch (writer) {
      case Writer::Delete: command(CMD_EDIT_DATABASE); break;
      case Writer::Titles: command(CMD_EDIT_TITLES); break;
      case Writer::Program: command(CMD_EDIT_PROGRAM); break;
      case Writer::Keypad:
        command(111);
        command(100 + 3);
        command(111);
        command(CMD_STOP);
        break;
    }
  };
  struct Step {
    const char* name;
    Writer writer;
    std::optional<std::uint64_t> freeBytes;      // a full drive refuses to grow CD.DB
    std::optional<std::uint64_t> writableBytes;  // a failing drive: writes stop after these
    const char* box;                             // the box that names what was lost, or ""
    const char* records;                         // the peer's titles and programs afterwards
  };
  const Step steps[] = {
      {"titles of a new disc, drive full", Writer::Titles, 300, {}, "titles of this disc", "[('Other', [])]"},
      {"program of a new disc, drive full", Writer::Program, 300, {}, "program of this disc", "[('Other', [])]"},
      {"keypad program of a new disc, drive full", Writer::Keypad, 300, {}, "program of this disc", "[('Other', [])]"},
      {"titles with room", Writer::Titles, {}, {}, "", "[('Other', []), ('Kept', [])]"},
      {"titles in place, drive failing", Writer::Titles, {}, 2, "titles of this disc", "[('Other', []), ('Kept', [])]"},
      {"program in place, drive failing", Writer::Program, {}, 2, "program of this disc", "[('Other', []), ('Kept', [])]"},
      {"keypad in place, drive failing", Writer::Keypad, {}, 2, "program of this disc", "[('Other', []), ('Kept', [])]"},
      {"delete in Maintain, drive failing", Writer::Delete, {}, 2, "deletion of this disc",
       "[('Other', []), ('Kept', [])]"},
      {"keypad with room", Writer::Keypad, {}, {}, "", "[('Other', []), ('Kept', [3])]"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    px::setDriveFreeSpace('C', step.freeBytes);
    px::setDriveWriteFailAfter('C', step.writableBytes);
    const std::string box = step.box;
    const std::size_t before = boxesSaying("could not be saved");
    const std::size_t namedBefore = box.empty() ? 0 : boxesSaying(box);
    write(step.writer, step.freeBytes || step.writableBytes ? "Lost" : "Kept");
    px::setDriveFreeSpace('C', std::nullopt);
    px::setDriveWriteFailAfter('C', std::nullopt);
    EXPECT_EQ(boxesSaying("could not be saved"), before + (box.empty() ? 0 : 1));
    if (!box.empty()) {
      EXPECT_EQ(boxesSaying(box), namedBefore + 1);
    }
    EXPECT_EQ(peerQuery(db(), "[(r['title'], r['program']) for r in d['records'] if not r['deleted']]"), step.records);
    if (step.writer == Writer::Delete) {
      EXPECT_EQ(listedAfterDelete, (std::vector<std::string>{"Other", "Kept"}));
    }
    EXPECT_EQ(peerQuery(db(), "d['end'] == d['size'] and d['stored'] in (0, d['computed'])"), "True");
  }
  EXPECT_EQ(script.unscripted(), 0);
}

// The description dialog steps with Next and Previous, storing as it goes; Cancel keeps what
// was stored and drops the edit on screen; the owner's list shows the new descriptions with
// the last described track selected. The next Edit Titles selects the current track again.
TEST_F(DialogsTest, DescriptionsStepAndTheListIsRefilled) {
  insertDisc(writeDisc("DESC", {minutes(0, 20), minutes(0, 30), minutes(0, 40)}));
  startPlayer();
  px::testing::ModalScript script;
  std::vector<std::string> refilled;
  LRESULT selectedAfter = -1;
  script.onDialog("INFO", [&](HWND dialog) {
    EXPECT_EQ(SendDlgItemMessage(dialog, IDC_INFO_TRACKS, LB_GETCURSEL, 0, 0), 0);   // the current track
    dialogClick(IDC_INFO_DESCRIPTION);
    refilled = listLines(dialog, IDC_INFO_TRACKS);
    selectedAfter = SendDlgItemMessage(dialog, IDC_INFO_TRACKS, LB_GETCURSEL, 0, 0);
    dialogClick(IDCANCEL);   // a disc without a record keeps the descriptions in memory
  });
  script.onDialog("DESCRIPTIONBOX", [&](HWND dialog) {
    EXPECT_EQ(itemText(dialog, IDC_DESC_TRACK), "01");
    EXPECT_EQ(itemText(dialog, IDC_DESC_TIME), "00:20");
    EXPECT_FALSE(enabled(dialog, IDC_DESC_PREVIOUS));
    dialogSet(IDC_DESC_TEXT, "Opening");
    dialogClick(IDC_DESC_NEXT);
    dialogSet(IDC_DESC_TEXT, "Middle");
    dialogClick(IDC_DESC_NEXT);
    EXPECT_EQ(itemText(dialog, IDC_DESC_TRACK), "03");
    EXPECT_EQ(itemText(dialog, IDC_DESC_TIME), "00:40");
    EXPECT_FALSE(enabled(dialog, IDC_DESC_NEXT));
    dialogSet(IDC_DESC_TEXT, "Closing");
    dialogClick(IDC_DESC_PREVIOUS);
    EXPECT_EQ(itemText(dialog, IDC_DESC_TEXT), "Middle");
    dialogClick(IDC_DESC_NEXT);
    EXPECT_EQ(itemText(dialog, IDC_DESC_TEXT), "Closing");
    dialogSet(IDC_DESC_TEXT, "Never stored");
    dialogClick(IDCANCEL);
  });
  command(CMD_EDIT_TITLES);
  EXPECT_EQ(refilled, (std::vector<std::string>{"01\t(00:20)\tOpening", "02\t(00:30)\tMiddle", "03\t(00:40)\tClosing"}));
  EXPECT_EQ(selectedAfter, 2);

  // The next Edit Titles selects the current track again.
  command(CMD_NEXT);
  ASSERT_EQ(player().CurrentTrack, 2);
  LRESULT selectedNext = -1;
  script.onDialog("INFO", [&](HWND dialog) {
    selectedNext = SendDlgItemMessage(dialog, IDC_INFO_TRACKS, LB_GETCURSEL, 0, 0);
    dialogClick(IDCANCEL);
  });
  command(CMD_EDIT_TITLES);
  EXPECT_EQ(selectedNext, 1);
}

// After Next or Previous the edit has the focus with the whole description selected, and only
// OK shows the default frame: a typed letter replaces the description shown.
TEST_F(DialogsTest, AfterAStepTypingReplacesTheDescription) {
  insertDisc(writeDisc("STEP", {minutes(0, 20), minutes(0, 30), minutes(0, 40)}));
  startPlayer();
  px::testing::ModalScript script;
  const auto isDefault = [](HWND dialog, int id) {
    return (GetWindowLong(GetDlgItem(dialog, id), GWL_STYLE) & 0xF) == BS_DEFPUSHBUTTON;
  };
  struct Step {
    const char* what;
    int button;
    std::string shown;  // the description the step shows
  };
  const Step steps[] = {
      {"Next", IDC_DESC_NEXT, "Middle"},
      {"Previous", IDC_DESC_PREVIOUS, "Opening"},
  };
  script.onDialog("INFO", [&](HWND) { dialogClick(IDC_INFO_DESCRIPTION); dialogClick(IDCANCEL); });
  script.onDialog("DESCRIPTIONBOX", [&](HWND dialog) {
    dialogSet(IDC_DESC_TEXT, "Opening");
    dialogClick(IDC_DESC_NEXT);
    dialogSet(IDC_DESC_TEXT, "Middle");
    dialogClick(IDC_DESC_PREVIOUS);
    for (const Step& step : steps) {
      SetFocus(GetDlgItem(dialog, step.button));
      dialogClick(step.button);
      const HWND edit = GetDlgItem(dialog, IDC_DESC_TEXT);
      EXPECT_EQ(GetFocus(), edit) << step.what;
      EXPECT_EQ(itemText(dialog, IDC_DESC_TEXT), step.shown) << step.what;
      EXPECT_EQ(SendMessage(edit, EM_GETSEL, 0, 0), MAKELONG(0, step.shown.size())) << step.what;
      EXPECT_TRUE(isDefault(dialog, IDOK)) << step.what;
      EXPECT_FALSE(isDefault(dialog, step.button)) << step.what;
      SendMessage(edit, WM_CHAR, 'X', 0);
      EXPECT_EQ(itemText(dialog, IDC_DESC_TEXT), "X") << step.what;
      dialogSet(IDC_DESC_TEXT, step.shown);
    }
    dialogClick(IDCANCEL);
  });
  command(CMD_EDIT_TITLES);
  EXPECT_EQ(script.unscripted(), 0);
}

// Edit Program: Add, the limits of 99 entries and 99 minutes (1014), a data track 1 (1048),
// Remove by position, Up and Down enabling, and OK storing the program for the disc.
TEST_F(DialogsTest, EditProgramBuildsAProgramWithinItsLimits) {
  if (!px::testing::requireTool("python3")) return;
  std::vector<TrackSpec> twelve(12, minutes(0, 30));
  insertDisc(writeDisc("PGM", twelve));
  startPlayer();
  px::testing::ModalScript script;
  script.answerBox("Edit program cannot exceed", IDOK, 2);
  std::vector<std::string> afterRemove;
  std::string totals;
  script.onDialog("PROGRAMBOX", [&](HWND dialog) {
    EXPECT_EQ(listLines(dialog, IDC_PGM_AVAILABLE).size(), 12u);
    EXPECT_FALSE(enabled(dialog, IDC_PGM_REMOVE));
    // 3 to 7, then remove 3, 5 and 7: 4 and 6 close up.
    select(dialog, IDC_PGM_AVAILABLE, {2, 3, 4, 5, 6});
    dialogClick(IDC_PGM_ADD);
    EXPECT_EQ(itemText(dialog, IDC_PGM_TOTAL), "02:30");
    EXPECT_EQ(itemText(dialog, IDC_PGM_COUNT), " 5");
    select(dialog, IDC_PGM_SELECTED, {0, 2, 4});
    EXPECT_TRUE(enabled(dialog, IDC_PGM_REMOVE));
    EXPECT_FALSE(enabled(dialog, IDC_PGM_UP));
    dialogClick(IDC_PGM_REMOVE);
    afterRemove = listLines(dialog, IDC_PGM_SELECTED);
    // One line selected: Up only below the top, Down only above the bottom.
    select(dialog, IDC_PGM_SELECTED, {0});
    EXPECT_FALSE(enabled(dialog, IDC_PGM_UP));
    EXPECT_TRUE(enabled(dialog, IDC_PGM_DOWN));
    dialogClick(IDC_PGM_DOWN);   // 6, 4
    EXPECT_FALSE(enabled(dialog, IDC_PGM_DOWN));
    EXPECT_TRUE(enabled(dialog, IDC_PGM_UP));
    dialogClick(IDC_PGM_UP);     // 4, 6 again
    // Up to 99 entries: 2 + 8 x 12 + 1 = 99, then one more is refused.
    for (int i = 0; i < 8; ++i) {
      select(dialog, IDC_PGM_AVAILABLE, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
      dialogClick(IDC_PGM_ADD);
    }
    select(dialog, IDC_PGM_AVAILABLE, {0});
    dialogClick(IDC_PGM_ADD);
    EXPECT_EQ(listLines(dialog, IDC_PGM_SELECTED).size(), 99u);
    dialogClick(IDC_PGM_ADD);
    EXPECT_EQ(listLines(dialog, IDC_PGM_SELECTED).size(), 99u);
    totals = itemText(dialog, IDC_PGM_TOTAL) + "/" + itemText(dialog, IDC_PGM_COUNT);
    dialogClick(IDOK);
  });
  command(CMD_EDIT_PROGRAM);
  EXPECT_EQ(afterRemove, (std::vector<std::string>{"04\t(00:30)\t", "06\t(00:30)\t"}));
  EXPECT_EQ(totals, "49:30/99");
  EXPECT_EQ(boxesSaying("Edit program cannot exceed"), 1u);
  EXPECT_EQ(player().ProgramLength, 99);
  EXPECT_EQ(player().Program[0], 4);
  EXPECT_EQ(player().Program[1], 6);
  EXPECT_EQ(player().Program[98], 1);
  EXPECT_EQ(peerQuery(db(), "[(r['title'], len(r['program']), r['program'][:3]) for r in d['records']]"),
            "[('Untitled', 99, [4, 6, 1])]");
}

// More than 99 minutes is refused with 1014; a data track 1 with 1048.
TEST_F(DialogsTest, EditProgramRefusesLongProgramsAndTheDataTrack) {
  std::vector<TrackSpec> disc(11, minutes(9, 50));
  disc.front() = minutes(0, 30, 0, false);
  insertDisc(writeDisc("LONGDATA", disc));
  startPlayer();
  ASSERT_EQ(player().FirstAudioTrack, 2);
  px::testing::ModalScript script;
  script.answerBox("Edit program cannot exceed", IDOK);
  script.answerBox("data track", IDOK);
  std::size_t afterTen = 0;
  std::size_t afterEleventh = 0;
  std::size_t afterDataTrack = 0;
  script.onDialog("PROGRAMBOX", [&](HWND dialog) {
    select(dialog, IDC_PGM_AVAILABLE, {0});
    dialogClick(IDC_PGM_ADD);
    afterDataTrack = listLines(dialog, IDC_PGM_SELECTED).size();
    select(dialog, IDC_PGM_AVAILABLE, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    dialogClick(IDC_PGM_ADD);   // 10 x 9:50 = 98:20
    afterTen = listLines(dialog, IDC_PGM_SELECTED).size();
    select(dialog, IDC_PGM_AVAILABLE, {1});
    dialogClick(IDC_PGM_ADD);
    afterEleventh = listLines(dialog, IDC_PGM_SELECTED).size();
    dialogClick(IDCANCEL);
  });
  command(CMD_EDIT_PROGRAM);
  EXPECT_EQ(afterDataTrack, 0u);
  EXPECT_EQ(afterTen, 10u);
  EXPECT_EQ(afterEleventh, 10u);
  EXPECT_EQ(boxesSaying("data track"), 1u);
  EXPECT_EQ(boxesSaying("Edit program cannot exceed"), 1u);
}

// Every data track is refused in Edit Program with 1048, wherever it stands on the disc, and
// its time is not counted: from the panel menu, and from Maintain's Program... on the record of
// the disc in the drive.
TEST_F(DialogsTest, EditProgramRefusesEveryDataTrack) {
  if (!px::testing::requireTool("python3")) return;
  struct Case {
    const char* name;
    bool fromMaintain;
  };
  const Case cases[] = {{"Edit Program", false}, {"Maintain, Program...", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log().clear();
    writeDatabase(R"({"records": [{"title": "Mixed", "tracks": [[0, 30, 0, ""], [0, 40, 0, ""], [0, 50, 0, ""],
                                                                 [1, 0, 0, ""], [1, 10, 0, ""]]}]})");
    const TrackSpec data30 = minutes(0, 30, 0, false);
    insertDisc(writeDisc(std::string("MIXED") + (c.fromMaintain ? "M" : "E"),
                         {data30, minutes(0, 40), minutes(0, 50, 0, false), minutes(1, 0, 0, false), minutes(1, 10)}));
    startPlayer();
    ASSERT_EQ(player().DiscKnown, 1);
    px::testing::ModalScript script;
    script.answerBox("data track", IDOK, 3);
    std::vector<std::string> selected;
    std::string totals;
    script.onDialog("PROGRAMBOX", [&](HWND dialog) {
      select(dialog, IDC_PGM_AVAILABLE, {0, 1, 2, 3, 4});
      dialogClick(IDC_PGM_ADD);
      selected = listLines(dialog, IDC_PGM_SELECTED);
      totals = itemText(dialog, IDC_PGM_TOTAL) + "/" + itemText(dialog, IDC_PGM_COUNT);
      dialogClick(IDOK);
    });
    if (c.fromMaintain) {
      script.onDialog("MAINTAINBOX", [&](HWND dialog) {
        selectLine(dialog, IDC_MT_TITLES, 0);
        dialogClick(IDC_MT_PROGRAM);
        dialogClick(IDC_MT_CLOSE);
      });
      command(CMD_EDIT_DATABASE);
    } else {
      command(CMD_EDIT_PROGRAM);
    }
    EXPECT_EQ(selected, (std::vector<std::string>{"02\t(00:40)\t", "05\t(01:10)\t"}));
    EXPECT_EQ(totals, "01:50/ 2");
    EXPECT_EQ(boxesSaying("data track"), 3u);
    EXPECT_EQ(peerQuery(db(), "d['records'][0]['program']"), "[2, 5]");
    EXPECT_EQ(script.unscripted(), 0);
    const HWND window = playerWindow();
    post(window, iacMessage(), IAC_CLOSE, 0);
    EXPECT_FALSE(IsWindow(window));
    ejectDisc();
  }
}

// Only the program comes back from Edit Program: a track that ended meanwhile stays ended,
// and a disc taken out meanwhile stays out.
TEST_F(DialogsTest, EditProgramGivesBackOnlyTheProgram) {
  insertDisc(writeDisc("KEEP", {minutes(0, 5), minutes(0, 30), minutes(0, 30)}));
  startPlayer();
  command(CMD_PLAY);
  ASSERT_EQ(player().CurrentTrack, 1);
  px::testing::ModalScript script;
  script.onDialog("PROGRAMBOX", [&](HWND dialog) {
    select(dialog, IDC_PGM_AVAILABLE, {2, 1});
    dialogClick(IDC_PGM_ADD);
  });
  command(CMD_EDIT_PROGRAM);
  advance(7000);   // track 1 ends under the dialog; play goes on with track 2
  runInTask([] { dialogClick(IDOK); });
  runUntilIdle();
  EXPECT_EQ(player().CurrentTrack, 2);
  EXPECT_EQ(player().Playing, 1);
  EXPECT_EQ(player().ProgramLength, 2);
  EXPECT_EQ(player().Program[0], 2);
  EXPECT_EQ(player().Program[1], 3);

  // The disc goes while the dialog is open: the poll cancels it, and the player stays empty
  // with the program as the dialog left it (a disc without a record keeps the edited list).
  ejectDisc();
  advance(3000);
  insertDisc(writeDisc("GONE", {minutes(0, 20), minutes(0, 30)}));
  advance(3000);
  ASSERT_EQ(player().DiscPresent, 1);
  script.onDialog("PROGRAMBOX", [&](HWND dialog) {
    select(dialog, IDC_PGM_AVAILABLE, {1});
    dialogClick(IDC_PGM_ADD);
    ejectDisc();
  });
  command(CMD_EDIT_PROGRAM);
  advance(3000);
  EXPECT_EQ(player().OpenDialog, 0);
  EXPECT_EQ(player().NoDisc, 1);
  EXPECT_EQ(player().DiscPresent, 0);
  EXPECT_EQ(player().Playing, 0);
  EXPECT_EQ(player().ModalOpen, 0);
  EXPECT_EQ(player().ProgramLength, 1);
  EXPECT_EQ(player().Program[0], 2);
}

// Maintain: the disc in the drive cannot be deleted while it is in (1015); a shorter or a
// longer record whose tracks begin like the disc's can; deleting an earlier record moves
// the current disc's place up; after the eject the disc's own record goes and the player forgets its
// title; a database of deleted records only opens no dialog (1016).
TEST_F(DialogsTest, MaintainDeletesRecordsButNotTheDiscInTheDrive) {
  if (!px::testing::requireTool("python3")) return;
  writeDatabase(R"({"records": [
      {"title": "Short", "tracks": [[0, 20, 0, ""], [0, 30, 0, ""]]},
      {"title": "Longer", "tracks": [[0, 20, 0, ""], [0, 30, 0, ""], [0, 40, 0, ""], [0, 50, 0, ""]]},
      {"title": "Other", "tracks": [[5, 0, 0, ""]]},
      {"title": "In the drive", "tracks": [[0, 20, 0, ""], [0, 30, 0, ""], [0, 40, 0, ""]]}]})");
  insertDisc(writeDisc("DRIVE", {minutes(0, 20), minutes(0, 30), minutes(0, 40)}));
  startPlayer();
  ASSERT_EQ(player().DiscKnown, 1);
  ASSERT_EQ(player().CurrentRecordIndex, 4);
  px::testing::ModalScript script;
  script.answerBox("Cannot delete CD data", IDOK);
  std::vector<std::string> left;
  script.onDialog("MAINTAINBOX", [&](HWND dialog) {
    EXPECT_EQ(SendDlgItemMessage(dialog, IDC_MT_TITLES, LB_GETCURSEL, 0, 0), 3);
    dialogClick(IDC_MT_DELETE);           // the disc in the drive: refused
    selectLine(dialog, IDC_MT_TITLES, 1);
    dialogClick(IDC_MT_DELETE);           // the longer record: deleted
    selectLine(dialog, IDC_MT_TITLES, 0);
    dialogClick(IDC_MT_DELETE);           // the shorter record: deleted
    left = listLines(dialog, IDC_MT_TITLES);
    dialogClick(IDC_MT_CLOSE);
  });
  command(CMD_EDIT_DATABASE);
  EXPECT_EQ(boxesSaying("Cannot delete CD data"), 1u);
  EXPECT_EQ(left, (std::vector<std::string>{"Other", "In the drive"}));
  EXPECT_EQ(player().CurrentRecordIndex, 2);

  ejectDisc();
  advance(3000);
  ASSERT_EQ(player().DiscPresent, 0);
  script.onDialog("MAINTAINBOX", [&](HWND dialog) {
    EXPECT_FALSE(enabled(dialog, IDC_MT_TITLE));   // no disc: nothing to edit against
    selectLine(dialog, IDC_MT_TITLES, 1);
    dialogClick(IDC_MT_DELETE);
    selectLine(dialog, IDC_MT_TITLES, 0);
    dialogClick(IDC_MT_DELETE);
    EXPECT_TRUE(listLines(dialog, IDC_MT_TITLES).empty());
    EXPECT_FALSE(enabled(dialog, IDC_MT_DELETE));
    dialogClick(IDC_MT_CLOSE);
  });
  command(CMD_EDIT_DATABASE);
  EXPECT_EQ(player().Title[0], '\0');
  EXPECT_EQ(player().TrackCount, 0);
  EXPECT_EQ(peerQuery(db(), "[r['deleted'] for r in d['records']]"), "[True, True, True, True]");

  log().clear();
  script.answerBox("No CD in the database file.", IDOK);
  command(CMD_EDIT_DATABASE);   // no live record: the box, and no dialog (it would be unscripted)
  EXPECT_EQ(boxesSaying("No CD in the database file."), 1u);
  EXPECT_EQ(script.unscripted(), 0);
}

// Title... from Maintain edits the chosen record only; its program stays, the disc in the
// drive keeps its own record, and the list shows the new title.
TEST_F(DialogsTest, MaintainTitleEditsOnlyTheChosenRecord) {
  if (!px::testing::requireTool("python3")) return;
  writeDatabase(R"({"records": [
      {"title": "Drive", "program": [2, 1], "tracks": [[0, 20, 0, "a"], [0, 30, 0, "b"]]},
      {"title": "Shelf", "id": "S-1", "program": [1], "tracks": [[4, 0, 0, "x"]]}]})");
  insertDisc(writeDisc("TWO", {minutes(0, 20), minutes(0, 30)}));
  startPlayer();
  ASSERT_EQ(player().CurrentRecordIndex, 1);
  const DWORD offset = player().CurrentRecordOffset;
  px::testing::ModalScript script;
  std::vector<std::string> listed;
  script.onDialog("MAINTAINBOX", [&](HWND dialog) {
    selectLine(dialog, IDC_MT_TITLES, 1);
    dialogClick(IDC_MT_TITLE);
    listed = listLines(dialog, IDC_MT_TITLES);
    EXPECT_EQ(SendDlgItemMessage(dialog, IDC_MT_TITLES, LB_GETCURSEL, 0, 0), 1);
    dialogClick(IDC_MT_CLOSE);
  });
  script.onDialog("INFO", [&](HWND dialog) {
    EXPECT_EQ(itemText(dialog, IDC_INFO_TITLE), "Shelf");
    EXPECT_EQ(listLines(dialog, IDC_INFO_TRACKS), std::vector<std::string>{"01\t(04:00)\tx"});
    dialogSet(IDC_INFO_TITLE, "Shelf, renamed");
    dialogClick(IDOK);
  });
  command(CMD_EDIT_DATABASE);
  EXPECT_EQ(listed, (std::vector<std::string>{"Drive", "Shelf, renamed"}));
  EXPECT_EQ(player().CurrentRecordOffset, offset);
  EXPECT_EQ(std::string(player().Title.data()), "Drive");
  EXPECT_EQ(peerQuery(db(), "[(r['title'], r['id'], r['program']) for r in d['records']]"),
            "[('Drive', '', [2, 1]), ('Shelf, renamed', 'S-1', [1])]");
}

// The disc goes while Maintain runs its Title...: both dialogs are cancelled, and the host
// hears one "dialog open" and one "dialog closed" for the whole sequence.
TEST_F(DialogsTest, RemovalUnderMaintainsTitleCancelsBoth) {
  writeDatabase(R"({"records": [{"title": "Drive", "tracks": [[0, 20, 0, ""]]}]})");
  insertDisc(writeDisc("ONE", {minutes(0, 20)}));
  const HWND host = startHost();
  startPlayer();
  ASSERT_NE(host, 0);
  adoptPlayer();
  log().clear();
  px::testing::ModalScript script;
  HWND maintain = 0;
  HWND info = 0;
  script.onDialog("MAINTAINBOX", [&](HWND dialog) {
    maintain = dialog;
    dialogClick(IDC_MT_TITLE);
  });
  script.onDialog("INFO", [&](HWND dialog) {
    info = dialog;
    ejectDisc();   // the poll under the dialog finds the drive empty
  });
  postCommand(CMD_EDIT_DATABASE);
  advance(3000);
  ASSERT_NE(info, 0);
  EXPECT_FALSE(IsWindow(info));
  EXPECT_FALSE(IsWindow(maintain));
  EXPECT_EQ(player().OpenDialog, 0);
  EXPECT_EQ(player().ModalOpen, 0);
  EXPECT_EQ(player().NoDisc, 1);
  std::vector<HostReceived> modal;
  for (const HostReceived& r : hostReceived())
    if (r.code == IAC_DIALOGOPEN || r.code == IAC_DIALOGCLOSED) modal.push_back(r);
  EXPECT_EQ(modal, (std::vector<HostReceived>{{IAC_DIALOGOPEN, 1}, {IAC_DIALOGCLOSED, 1}}));
}

// CD.DB disappears while Maintain's Title... is open: OK finds the database missing, makes it
// again from CD.BAK and looks the disc up without playing it, and writes nothing: the chosen
// record's place is gone, and the disc in the drive (a record of the same size as the edited
// one) keeps its record as it was.
TEST_F(DialogsTest, DatabaseGoneUnderMaintainsTitleWritesNothing) {
  if (!px::testing::requireTool("python3")) return;
  writeDatabase(R"({"records": [
      {"title": "Drive", "tracks": [[0, 20, 0, "d"]]},
      {"title": "Shelf", "tracks": [[3, 0, 0, ""]]}]})");
  std::filesystem::copy_file(db(), hostPath("C/WINDOWS/CD.BAK"));
  insertDisc(writeDisc("ONE", {minutes(0, 20)}));
  startPlayer();
  command(CMD_STOP);
  clearMci();
  px::testing::ModalScript script;
  script.answerBox("Cannot find database file.", IDOK);
  script.onDialog("MAINTAINBOX", [&](HWND dialog) {
    selectLine(dialog, IDC_MT_TITLES, 1);
    dialogClick(IDC_MT_TITLE);
    dialogClick(IDC_MT_CLOSE);
  });
  script.onDialog("INFO", [&](HWND) {
    std::filesystem::remove(db());
    dialogSet(IDC_INFO_TITLE, "Changed");
    dialogClick(IDOK);
  });
  command(CMD_EDIT_DATABASE);
  EXPECT_EQ(boxesSaying("Cannot find database file."), 1u);
  EXPECT_TRUE(plays().empty());
  EXPECT_EQ(player().Playing, 0);
  EXPECT_EQ(player().DiscKnown, 1);
  EXPECT_EQ(std::string(player().Title.data()), "Drive");
  EXPECT_EQ(peerQuery(db(), "[(r['title'], [t[3] for t in r['tracks']]) for r in d['records']]"),
            "[('Drive', ['d']), ('Shelf', [''])]");
}

// The host closes the player while Edit Program is open: the dialog is cancelled first, the
// window goes after the dialog's loop has returned, and the program ends with 0.
TEST_F(DialogsTest, HostCloseUnderEditProgramEndsCleanly) {
  insertDisc(writeDisc("CLOSE", {minutes(0, 20), minutes(0, 20)}));
  startPlayer();
  const HWND window = playerWindow();
  px::testing::ModalScript script;
  bool aliveAfterClose = false;
  script.onDialog("PROGRAMBOX", [&](HWND dialog) {
    select(dialog, IDC_PGM_AVAILABLE, {1});
    dialogClick(IDC_PGM_ADD);
    SendMessage(window, iacMessage(), IAC_CLOSE, 0);
    aliveAfterClose = IsWindow(window) && IsWindow(dialog);
  });
  postCommand(CMD_EDIT_PROGRAM);
  advance(100);
  EXPECT_TRUE(aliveAfterClose);
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(playerExitCodes(), std::vector<long long>{0});
}

// Edit Program during keypad entry is refused with its box.
TEST_F(DialogsTest, EditProgramWaitsForTheKeypadEntry) {
  insertDisc(writeDisc("ENTRY", {minutes(0, 20), minutes(0, 20)}));
  startPlayer();
  command(111);   // PGM: entry begins
  px::testing::ModalScript script;
  script.answerBox("Please finish the program entry first.", IDOK);
  command(CMD_EDIT_PROGRAM);
  EXPECT_EQ(boxesSaying("Please finish the program entry first."), 1u);
  EXPECT_EQ(player().ProgramEntry, 1);
}

}  // namespace
}  // namespace discdeck::testing
