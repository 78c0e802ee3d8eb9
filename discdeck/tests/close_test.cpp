// Closing the player while one of its message boxes is up, on every road a close takes (the
// panel menu's Close, SC_CLOSE, the host's IAC_CLOSE) and at every depth (inside a dialog or
// straight from the panel). The close arrives inside the box's own loop: the box stays until it
// is answered, the window outlives it, and the player ends by itself afterwards.
#include "discdeck/tests/player_fixture.h"

#include "discdeck/app/messages.h"
#include "discdeck/dialogs/dialogs.h"
#include "discdeck/player_state.h"

#include "platform/core/failures.h"
#include "platform/kernel/drives.h"
#include "platform/testing/modal.h"
#include "platform/user/controls/controls.h"
#include "platform/user/dialogs/dialogs.h"
#include "platform/user/scripting.h"
#include "platform/user/winuser.h"

#include <functional>
#include <optional>
#include <string>

namespace discdeck::testing {
namespace {

using px::user::scripting::dialogClick;
using px::user::scripting::dialogSet;

class CloseTest : public PlayerTest {
 protected:
  std::size_t boxesSaying(const std::string& text) {
    std::size_t n = 0;
    for (const char* kind : {"common.box", "common.mci"})
      for (const auto& e : log().ofKind(kind))
        if (e.json().find(text) != std::string::npos) ++n;
    return n;
  }
};

void selectInMultiList(HWND dialog, int listId, int line) {
  SendDlgItemMessage(dialog, listId, LB_SETSEL, TRUE, line);
  SendMessage(dialog, WM_COMMAND, static_cast<WPARAM>(listId),
              MAKELONG(static_cast<WORD>(GetDlgItem(dialog, listId)), LBN_SELCHANGE));
}

TEST_F(CloseTest, ACloseUnderABoxEndsThePlayerOnceTheBoxIsAnswered) {
  struct Close {
    UINT message;
    WPARAM wParam;
  };
  const Close menuClose{WM_COMMAND, CMD_CLOSE};
  const Close systemClose{WM_SYSCOMMAND, SC_CLOSE};
  const Close hostClose{0, IAC_CLOSE};   // the registered WAVD_IAC message
  struct Case {
    const char* name;
    std::vector<TrackSpec> disc;
    const char* database;               // CD.DB as the peer writes it, "" = none
    Close close;
    const char* box;                    // the box the close arrives under
    const char* dialog;                 // the dialog that shows it, "" = the panel
    std::function<void(HWND dialog)> showBox;
    WORD command;                       // the command that opens the dialog or shows the box
    std::optional<std::uint64_t> freeBytes;
  };
  const Case cases[] = {
      {"Maintain, Delete of the disc in the drive: box 1015, the panel menu's Close",
       {minutes(0, 20), minutes(0, 30)},
       R"({"records": [{"title": "Here", "tracks": [[0, 20, 0, ""], [0, 30, 0, ""]]}]})",
       menuClose, "Cannot delete CD data, eject CD from drive.", "MAINTAINBOX",
       [](HWND) { dialogClick(IDC_MT_DELETE); }, CMD_EDIT_DATABASE, std::nullopt},
      {"Edit Titles, OK on a full drive: the titles box, the host's close",
       {minutes(0, 20), minutes(0, 30)}, "", hostClose, "could not be saved", "INFO",
       [](HWND) {
         dialogSet(IDC_INFO_TITLE, "Lost");
         dialogClick(IDOK);
       },
       CMD_EDIT_TITLES, 0},
      {"Edit Program, more than 99 minutes: box 1014, SC_CLOSE",
       {minutes(50, 0), minutes(0, 30)}, "", systemClose, "cannot exceed 100 tracks or 100 minutes", "PROGRAMBOX",
       [](HWND dialog) {
         selectInMultiList(dialog, IDC_PGM_AVAILABLE, 0);
         dialogClick(IDC_PGM_ADD);
         dialogClick(IDC_PGM_ADD);   // 100 minutes
       },
       CMD_EDIT_PROGRAM, std::nullopt},
      {"no dialog: Pause's device error box, the panel menu's Close",
       {minutes(0, 20), minutes(0, 30)}, "", menuClose, "problem with your media device", "", {}, CMD_PAUSE, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log().clear();
    for (const char* name : {"CD.DB", "CD.BAK"}) std::filesystem::remove(hostPath(std::string("C/WINDOWS/") + name));
    if (c.database[0]) {
      if (!px::testing::requireTool("python3")) return;
      writeDatabase(c.database);
    }
    insertDisc(writeDisc(std::string("CLOSE") + std::to_string(&c - cases), c.disc));
    startPlayer();
    const HWND window = playerWindow();
    const UINT closeMessage = c.close.message ? c.close.message : iacMessage();
    const auto postClose = [&] { PostMessage(window, closeMessage, c.close.wParam, 0); };

    px::testing::ModalScript script;
    bool aliveUnderBox = false;
    px::user::scripting::ModalHandler box;
    box.kind = px::user::scripting::ModalKind::MessageBox;
    box.matches = px::user::scripting::boxShowing(c.box);
    box.onIdle = [&](const px::user::scripting::ModalUi&) {
      aliveUnderBox = IsWindow(window) && player().TrackTable != 0;
      px::user::scripting::answer(IDOK);
    };
    px::user::scripting::addModalHandler(std::move(box));
    // A full drive also makes the tidying at exit fail: its one box says CD.DB was kept; and
    // one box says the settings were not saved.
    if (c.freeBytes) {
      script.answerBox("kept as it is", IDOK);
      script.answerBox("settings were not written", IDOK);
    }
    px::setDriveFreeSpace('C', c.freeBytes);

    if (c.dialog[0]) {
      // The close waits in the queue; the box's loop is the first to take it.
      script.onDialog(c.dialog, [&](HWND dialog) {
        postClose();
        c.showBox(dialog);
      });
      postCommand(c.command);
    } else {
      command(CMD_PLAY);
      px::failures().arm("mm.mci.cdaudio.pause", px::FailureRule::nth(1));
      PostMessage(window, WM_COMMAND, c.command, 0);
      postClose();
      // A command that comes after the close opens nothing the close would wait for.
      PostMessage(window, WM_COMMAND, CMD_ABOUT, 0);
      runUntilIdle();
      px::failures().disarm("mm.mci.cdaudio.pause");
    }
    advance(100);
    px::setDriveFreeSpace('C', std::nullopt);

    EXPECT_EQ(boxesSaying(c.box), 1u);
    EXPECT_TRUE(aliveUnderBox) << "the window must outlive the box the close arrived under";
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(playerExitCodes().back(), 0);
    EXPECT_EQ(script.unscripted(), 0);
    ejectDisc();
  }
}

}  // namespace
}  // namespace discdeck::testing
