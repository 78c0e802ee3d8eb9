// What the player says about a disc database it cannot use as it is: each case runs a start,
// an Edit Titles OK where it matters and the exit, and checks that exactly the one true box was
// shown (any other box fails the test) and that no whole record was lost. CD.DB is read back by
// the independent python3 peer.
#include "discdeck/tests/player_fixture.h"

#include "discdeck/app/messages.h"
#include "discdeck/dialogs/dialogs.h"
#include "discdeck/player_state.h"

#include "platform/core/failures.h"
#include "platform/kernel/drives.h"
#include "platform/testing/modal.h"
#include "platform/user/dialogs/dialogs.h"
#include "platform/user/scripting.h"
#include "platform/user/winuser.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace discdeck::testing {
namespace {

using px::user::scripting::dialogClick;
using px::user::scripting::dialogSet;

std::string record(const std::string& title, const std::string& tracks) {
  return R"({"title": ")" + title + R"(", "tracks": )" + tracks + "}";
}

class DatabaseMessagesTest : public PlayerTest {
 protected:
  std::filesystem::path file(const std::string& name) { return hostPath("C/WINDOWS/" + name); }
  std::size_t boxesSaying(const std::string& text) {
    std::size_t n = 0;
    for (const auto& e : log().ofKind("common.box"))
      if (e.json().find(text) != std::string::npos) ++n;
    return n;
  }
  // CD.BAK as the peer writes it (through CD.DB's place).
  void writeBackup(const std::string& json) {
    writeDatabase(json);
    std::filesystem::rename(file("CD.DB"), file("CD.BAK"));
  }
};

TEST_F(DatabaseMessagesTest, EachDatabaseProblemGetsOneTrueBoxAndLosesNoWholeRecord) {
  if (!px::testing::requireTool("python3")) return;
  const std::string other = record("Other", "[[1, 0, 0, \"\"]]");
  struct Case {
    const char* name;
    std::function<void()> prepare;            // CD.DB and CD.BAK before the start
    const char* title;                        // typed into Edit Titles, then OK; "" = no edit
    std::optional<std::uint64_t> freeAtExit;  // drive C's free bytes for the exit
    std::vector<const char*> boxes;           // the boxes shown, each once
    const char* records;                      // CD.DB's live titles afterwards, "" = not a file
  };
  const Case cases[] = {
      {"a zero-length CD.DB is an empty database: the title is stored",
       [&] { std::ofstream(file("CD.DB"), std::ios::binary); }, "Named", std::nullopt, {}, "['Named']"},
      {"a read-only CD.DB is named as such once, the title's loss told, nothing at the exit",
       [&] {
         writeDatabase("{\"records\": [" + other + "]}");
         px::setFileReadOnly("C:\\WINDOWS\\CD.DB", true);
       },
       "Lost", std::nullopt, {"CD.DB cannot be written to; it may be read-only"}, "['Other']"},
      {"a folder in CD.DB's place: one box, and CD.BAK untouched",
       [&] {
         writeBackup("{\"records\": [" + other + "]}");
         std::filesystem::create_directory(file("CD.DB"));
       },
       "", std::nullopt, {"CD.DB is a folder, not a file"}, ""},
      {"a wrong checksum with an older CD.BAK: every whole record kept, the damaged file too",
       [&] {
         writeBackup("{\"records\": [" + record("Alpha (old)", "[[2, 0, 0, \"\"]]") + "]}");
         writeDatabase("{\"checksum\": 4321, \"records\": [" + record("Alpha", "[[2, 0, 0, \"\"]]") + ", " +
                       record("Bravo", "[[3, 0, 0, \"\"]]") + ", " + record("Charlie", "[[4, 0, 0, \"\"]]") + "]}");
         std::filesystem::resize_file(file("CD.DB"), std::filesystem::file_size(file("CD.DB")) - 100);
       },
       "", std::nullopt, {"damaged and has been repaired. The damaged file was kept as"},
       "['Alpha', 'Bravo']"},
      {"the tidying at the exit fails on a full drive: CD.DB kept as it is, with the new title; the "
       "settings not taken either",
       [&] {
         writeDatabase("{\"records\": [" + other + "]}");
         std::filesystem::remove(file("PX-4100.INI"));  // the settings' write has a file to make
       },
       "Named", 0, {"kept as it is", "settings were not written"},
       "['Other', 'Named']"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* name : {"CD.DB", "CD.BAK", "CD.BAD", "CD.TMP"}) std::filesystem::remove_all(file(name));
    log().clear();
    c.prepare();
    insertDisc(writeDisc("MSG" + std::to_string(&c - cases), {minutes(0, 20), minutes(0, 30)}));
    px::testing::ModalScript script;
    for (const char* box : c.boxes) script.answerBox(box, IDOK);
    startPlayer();
    const HWND window = playerWindow();
    if (c.title[0]) {
      script.onDialog("INFO", [&](HWND) {
        dialogSet(IDC_INFO_TITLE, c.title);
        dialogClick(IDOK);
      });
      command(CMD_EDIT_TITLES);
    }
    px::setDriveFreeSpace('C', c.freeAtExit);
    post(window, iacMessage(), IAC_CLOSE, 0);
    px::setDriveFreeSpace('C', std::nullopt);
    px::setFileReadOnly("C:\\WINDOWS\\CD.DB", false);

    EXPECT_FALSE(IsWindow(window));
    for (const char* box : c.boxes) EXPECT_EQ(boxesSaying(box), 1u) << box;
    EXPECT_EQ(script.unscripted(), 0);
    if (c.records[0]) {
      EXPECT_EQ(peerQuery(file("CD.DB").string(),
                          "[r['title'] for r in d['records'] if not r['deleted']] if d['end'] == d['size'] and "
                          "d['stored'] in (0, d['computed']) else 'not whole'"),
                c.records);
    } else {
      EXPECT_TRUE(std::filesystem::is_directory(file("CD.DB")));
      EXPECT_EQ(peerQuery(file("CD.BAK").string(), "[r['title'] for r in d['records']]"), "['Other']");
    }
    ejectDisc();
  }
}

// Files the player writes on its own at start and at exit: when one does not take the write,
// the player says so once and nothing else tells about it again. The empty CD.DB that the
// start makes when there is none (a disc in the drive, so a lookup follows), and the settings
// written to PX-4100.INI at exit (the file stays as it was; it lacks StopFrame, so the write
// has something to change: a key already holding its value is not written).
TEST_F(DatabaseMessagesTest, OwnWritesNotTakenAreToldOnce) {
  struct Case {
    const char* name;
    bool atStart;       // the creation of files fails during the start, else during the exit
    const char* box;
    bool backup = false;   // CD.BAK holds a record, and its move is refused too
  };
  const Case cases[] = {
      {"the empty database cannot be made", true, "could not be made"},
      {"the settings are not taken at exit", false, "settings were not written"},
      {"the database cannot be made from its backup, which is left as it is", true,
       "could not be made from its backup", true},
  };
  const auto ini = file("PX-4100.INI");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* name : {"CD.DB", "CD.BAK", "CD.BAD", "CD.TMP"}) std::filesystem::remove_all(file(name));
    std::ofstream(ini, std::ios::binary) << "[CD Player]\r\nStartFrame=1\r\n";
    std::ifstream before(ini, std::ios::binary);
    const std::string iniBefore{std::istreambuf_iterator<char>(before), std::istreambuf_iterator<char>()};
    if (c.backup && !px::testing::requireTool("python3")) continue;
    if (c.backup) writeBackup("{\"records\": [" + record("Backup", "[[1, 0, 0, \"\"]]") + "]}");
    std::ifstream backupFile(file("CD.BAK"), std::ios::binary);
    const std::string backup{std::istreambuf_iterator<char>(backupFile), std::istreambuf_iterator<char>()};
    log().clear();
    insertDisc(writeDisc("OWN" + std::to_string(&c - cases), {minutes(0, 20), minutes(0, 30)}));
    px::testing::ModalScript script;
    script.answerBox(c.box, IDOK);
    if (c.atStart) px::failures().arm("kernel.file.create", px::FailureRule::always());
    if (c.backup) px::failures().arm("kernel.file.rename", px::FailureRule::always());
    startPlayer();
    command(CMD_STOP);
    if (c.atStart) px::failures().disarm("kernel.file.create");
    px::failures().disarm("kernel.file.rename");
    const HWND window = playerWindow();
    if (!c.atStart) px::failures().arm("kernel.file.create", px::FailureRule::always());
    post(window, iacMessage(), IAC_CLOSE, 0);
    px::failures().disarm("kernel.file.create");

    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(boxesSaying(c.box), 1u);
    EXPECT_EQ(log().ofKind("common.box").size(), 1u);   // no other box about it
    EXPECT_EQ(script.unscripted(), 0);
    if (c.backup) {
      std::ifstream after(file("CD.BAK"), std::ios::binary);
      EXPECT_EQ(std::string(std::istreambuf_iterator<char>(after), std::istreambuf_iterator<char>()), backup);
    }
    if (!c.atStart) {
      std::ifstream after(ini, std::ios::binary);
      EXPECT_EQ(std::string(std::istreambuf_iterator<char>(after), std::istreambuf_iterator<char>()), iniBefore);
    }
    ejectDisc();
  }
}

// A damaged CD.DB that the start cannot set aside (the move refused) stays where it is: the
// start says so once, a new title still goes in, and the exit does not tidy the file (which
// would keep only the records before the damage). The record after the damage is still there.
TEST_F(DatabaseMessagesTest, ADamagedDatabaseThatCannotBeSetAsideIsLeftAlone) {
  if (!px::testing::requireTool("python3")) return;
  for (const char* name : {"CD.DB", "CD.BAK", "CD.BAD", "CD.TMP"}) std::filesystem::remove_all(file(name));
  writeDatabase("{\"checksum\": 4321, \"records\": [" + record("Before", "[[1, 0, 0, \"\"]]") + ", " +
                record("Bad", "[[2, 0, 0, \"\"]]").insert(1, "\"length\": 5000, ") + ", " +
                record("After", "[[3, 0, 0, \"\"]]") + "]}");
  insertDisc(writeDisc("LEFT", {minutes(0, 20), minutes(0, 30)}));
  px::testing::ModalScript script;
  script.answerBox("could not be set aside", IDOK);
  px::failures().arm("kernel.file.rename", px::FailureRule::always());
  startPlayer();
  px::failures().disarm("kernel.file.rename");
  script.onDialog("INFO", [&](HWND) {
    dialogSet(IDC_INFO_TITLE, "Named");
    dialogClick(IDOK);
  });
  command(CMD_EDIT_TITLES);
  const HWND window = playerWindow();
  post(window, iacMessage(), IAC_CLOSE, 0);

  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(boxesSaying("could not be set aside"), 1u);
  EXPECT_EQ(script.unscripted(), 0);
  std::ifstream in(file("CD.DB"), std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  for (const char* title : {"Before", "After", "Named"}) EXPECT_NE(bytes.find(title), std::string::npos) << title;
  EXPECT_FALSE(std::filesystem::exists(file("CD.BAD")));
  EXPECT_FALSE(std::filesystem::exists(file("CD.BAK")));
}

// CD.DB goes while an edit of the disc in the drive is open, and OK finds it missing: the
// database is made again from CD.BAK (copied when it cannot be moved) or empty. When nothing
// can be made, the edit's loss is told once, as a failed write tells it, and a CD.BAK that
// could not take CD.DB's place is left alone with no empty database beside it, then or at the
// exit.
TEST_F(DatabaseMessagesTest, AnEditThatFindsTheDatabaseGoneIsStoredOrItsLossTold) {
  if (!px::testing::requireTool("python3")) return;
  const std::string other = record("Other", "[[1, 0, 0, \"\"]]");
  const char* gone = "Cannot find database file.";
  const char* titlesLost = "The titles of this disc could not be saved";
  const char* programLost = "The program of this disc could not be saved";
  struct Case {
    const char* name;
    bool program;                        // Edit Program, else Edit Titles
    bool backup;                         // CD.BAK holds "Other"
    bool renameRefused;
    bool createRefused;
    std::vector<const char*> boxes;      // in order; the exit's own box about the missing file last
    const char* records;                 // CD.DB's live titles after the exit, "" = no file
    const char* backupAfter;             // CD.BAK's titles after the exit, "" = no file
  };
  const Case cases[] = {
      {"titles, the backup's move refused: its records copied, the title stored beside them", false, true, true,
       false, {gone}, "['Other', 'Named']", "['Other', 'Named']"},
      {"titles, no backup and no file can be made: the loss told once", false, false, false, true,
       {gone, titlesLost, gone}, "[]", ""},
      {"program, no backup and no file can be made: the loss told once", true, false, false, true,
       {gone, programLost, gone}, "[]", ""},
      {"titles, a backup that can be neither moved nor copied: the loss told, the backup kept", false, true, true,
       true, {gone, titlesLost, gone}, "", "['Other']"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* name : {"CD.DB", "CD.BAK", "CD.BAD", "CD.TMP"}) std::filesystem::remove_all(file(name));
    if (c.backup) writeBackup("{\"records\": [" + other + "]}");
    writeDatabase("{\"records\": [" + other + "]}");
    log().clear();
    insertDisc(writeDisc("GONE" + std::to_string(&c - cases), {minutes(0, 20), minutes(0, 30)}));
    px::testing::ModalScript script;
    for (const char* box : c.boxes) script.answerBox(box, IDOK);
    startPlayer();
    command(CMD_STOP);
    const auto goneOnOk = [&] {
      std::filesystem::remove(file("CD.DB"));
      if (c.renameRefused) px::failures().arm("kernel.file.rename", px::FailureRule::always());
      if (c.createRefused) px::failures().arm("kernel.file.create", px::FailureRule::always());
      dialogClick(IDOK);
      px::failures().disarm("kernel.file.rename");
      px::failures().disarm("kernel.file.create");
    };
    if (c.program) {
      script.onDialog("PROGRAMBOX", [&](HWND dialog) {
        SendDlgItemMessage(dialog, IDC_PGM_AVAILABLE, LB_SETSEL, TRUE, 1);
        dialogClick(IDC_PGM_ADD);
        goneOnOk();
      });
      command(CMD_EDIT_PROGRAM);
    } else {
      script.onDialog("INFO", [&](HWND) {
        dialogSet(IDC_INFO_TITLE, "Named");
        goneOnOk();
      });
      command(CMD_EDIT_TITLES);
    }
    const HWND window = playerWindow();
    post(window, iacMessage(), IAC_CLOSE, 0);

    EXPECT_FALSE(IsWindow(window));
    std::vector<std::string> shown;
    for (const auto& e : log().ofKind("common.box"))
      for (const char* box : {gone, titlesLost, programLost})
        if (e.json().find(box) != std::string::npos) shown.push_back(box);
    EXPECT_EQ(shown, std::vector<std::string>(c.boxes.begin(), c.boxes.end()));
    EXPECT_EQ(log().ofKind("common.box").size(), c.boxes.size());
    EXPECT_EQ(script.unscripted(), 0);
    if (c.records[0]) {
      EXPECT_EQ(peerQuery(file("CD.DB").string(), "[r['title'] for r in d['records'] if not r['deleted']]"),
                c.records);
    } else {
      EXPECT_FALSE(std::filesystem::exists(file("CD.DB")));
    }
    if (c.backupAfter[0]) {
      EXPECT_EQ(peerQuery(file("CD.BAK").string(), "[r['title'] for r in d['records'] if not r['deleted']]"),
                c.backupAfter);
    } else {
      EXPECT_FALSE(std::filesystem::exists(file("CD.BAK")));
    }
    ejectDisc();
  }
}

}  // namespace
}  // namespace discdeck::testing
