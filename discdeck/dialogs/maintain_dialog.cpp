// Maintain Disc Database ("MAINTAINBOX"): the titles of the stored discs; delete one, or edit
// its titles or program through the Edit Titles and Edit Program dialogs.
#include "discdeck/app/disc_lookup.h"
#include "discdeck/app/messages.h"
#include "discdeck/dialogs/dialogs.h"
#include "discdeck/dialogs/edit_copy.h"
#include "discdeck/drive/track_table.h"
#include "discdeck/panel/panel_elements.h"
#include "discdeck/player_state.h"

#include "platform/common/common.h"
#include "platform/kernel/files.h"
#include "platform/kernel/memory.h"
#include "platform/user/controls/controls.h"
#include "platform/user/dialogs/dialogs.h"
#include "platform/user/winuser.h"

#include <algorithm>
#include <cstring>

namespace discdeck {

namespace {

constexpr UINT IDS_DISC_IN_DRIVE = 1015;
constexpr UINT IDS_DATABASE_EMPTY = 1016;

// Set once Maintain was told to end (also from inside its Title... or Program...), so the
// end of an inner dialog does not fill its list again.
bool& maintainEnding() {
  static bool ending = false;
  return ending;
}

void closeMaintain(HWND dialog) {
  PlayerState& p = player();
  maintainEnding() = true;
  p.MaintainSelection = 0;
  if (p.OpenDialog == dialog) p.OpenDialog = 0;
  EndDialog(dialog, 0);
}

bool databaseReadable() {
  const HFILE file = _lopen(dbPaths().db.c_str(), OF_READ);
  if (file == HFILE_ERROR) return false;
  _lclose(file);
  return true;
}

void initMaintain(HWND dialog, LPARAM lParam) {
  PlayerState& p = player();
  p.OpenDialog = dialog;
  if (lParam != kRefillDialog) {
    maintainEnding() = false;
    PrepareDialog(dialog, 1);
  }
  if (!databaseReadable()) {
    ShowPlayerMessage(p.MainWindow, AREA_MAINTAIN, 1, 1, IDS_NO_DATABASE);
    RemakeMissingDiscDb();
  }
  const std::vector<db::LiveRecord> records = db::listLiveRecords(dbPaths().db);
  if (records.empty()) {
    ShowPlayerMessage(p.MainWindow, AREA_MAINTAIN, 1, 2, IDS_DATABASE_EMPTY);
    closeMaintain(dialog);
    return;
  }
  SendDlgItemMessage(dialog, IDC_MT_TITLES, LB_RESETCONTENT, 0, 0);
  for (const db::LiveRecord& record : records) {
    const char* title = record.title[0] ? record.title.data() : texts().untitled;
    SendDlgItemMessage(dialog, IDC_MT_TITLES, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(title));
  }
  if (p.DiscKnown) {
    if (!p.DiscPresent || !p.DeviceId) {
      EnableDialogItem(dialog, IDC_MT_TITLE, false);
      EnableDialogItem(dialog, IDC_MT_PROGRAM, false);
    }
    if (p.CurrentRecordIndex < 1) {
      EnableDialogItem(dialog, IDC_MT_DELETE, false);
    } else {
      const int line = p.MaintainSelection ? p.MaintainSelection - 1 : p.CurrentRecordIndex - 1;
      p.MaintainSelection = 0;
      SendDlgItemMessage(dialog, IDC_MT_TITLES, LB_SETCURSEL, line, 0);
    }
    SetFocus(GetDlgItem(dialog, IDC_MT_TITLES));
  } else {
    for (int id : {IDC_MT_DELETE, IDC_MT_TITLE, IDC_MT_PROGRAM}) EnableDialogItem(dialog, id, false);
    if (p.MaintainSelection) SendDlgItemMessage(dialog, IDC_MT_TITLES, LB_SETCURSEL, p.MaintainSelection - 1, 0);
  }
}

void followTitleSelection(HWND dialog) {
  if (SendDlgItemMessage(dialog, IDC_MT_TITLES, LB_GETCURSEL, 0, 0) == LB_ERR) return;
  EnableDialogItem(dialog, IDC_MT_DELETE, true);
  if (player().DeviceId) {
    EnableDialogItem(dialog, IDC_MT_TITLE, true);
    EnableDialogItem(dialog, IDC_MT_PROGRAM, true);
  }
}

// A record is the disc in the drive when it has the disc's number of tracks and every length
// agrees in minutes and seconds.
bool isDiscInDrive(const db::DiscRecordData& record) {
  const PlayerState& p = player();
  if (p.TrackCount <= 0 || static_cast<int>(record.tracks.size()) != p.TrackCount) return false;
  LockedTracks disc;
  if (!disc || disc.entries().size() != record.tracks.size()) return false;
  for (std::size_t t = 0; t < record.tracks.size(); ++t)
    if ((record.tracks[t].Length & 0xFFFF) != (disc.entries()[t].Length & 0xFFFF)) return false;
  return true;
}

void deleteRecord(HWND dialog) {
  PlayerState& p = player();
  const LRESULT line = SendDlgItemMessage(dialog, IDC_MT_TITLES, LB_GETCURSEL, 0, 0);
  if (line == LB_ERR) return;
  const HFILE file = db::openForUpdate(dbPaths().db);
  if (file == HFILE_ERROR) {
    if (!TellDbUnwritable(dialog, AREA_MAINTAIN, 1, 3)) ShowPlayerMessage(dialog, AREA_MAINTAIN, 1, 3, IDS_FILE_ERROR);
    return;
  }
  p.DbDirty = 1;
  DWORD offset = 0;
  db::DiscRecordData record;
  if (!db::loadDiscRecordByIndex(dbPaths().db, static_cast<int>(line), offset, record)) {
    _lclose(file);
    return;
  }
  const bool inDrive = isDiscInDrive(record);
  if (inDrive && p.DiscPresent) {
    ShowPlayerMessage(dialog, AREA_MAINTAIN, 1, 4, IDS_DISC_IN_DRIVE);
    _lclose(file);
    return;
  }
  // A mark that did not reach the file is told, and the record stays listed and known.
  bool deleted = db::markDiscRecordDeleted(file, offset);
  deleted = _lclose(file) != HFILE_ERROR && deleted;
  if (!deleted) {
    ReportUnsavedWrite(dialog, AREA_MAINTAIN, 1, 9, IDS_DELETE_NOT_SAVED);
    return;
  }
  if (inDrive) {
    p.Title.fill(0);
    p.DiscId.fill(0);
    p.TrackCount = 0;
    p.DiscKnown = 0;
  }
  if (line + 1 < p.CurrentRecordIndex) p.CurrentRecordIndex -= 1;
  SendDlgItemMessage(dialog, IDC_MT_TITLES, LB_DELETESTRING, line, 0);
  if (SendDlgItemMessage(dialog, IDC_MT_TITLES, LB_GETCURSEL, 0, 0) == LB_ERR)
    for (int id : {IDC_MT_DELETE, IDC_MT_TITLE, IDC_MT_PROGRAM}) EnableDialogItem(dialog, id, false);
}

// Loads the record at list position `line` into the edit copy with a table of its own.
bool loadStoredRecord(HWND dialog, int line, bool program) {
  PlayerState& p = player();
  DWORD offset = 0;
  db::DiscRecordData record;
  if (!db::loadDiscRecordByIndex(dbPaths().db, line, offset, record)) {
    ShowPlayerMessage(dialog, AREA_MAINTAIN, 1, program ? 7 : 5, IDS_FILE_ERROR);
    return false;
  }
  const HGLOBAL table = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT,
                                    static_cast<DWORD>(std::max<std::size_t>(record.tracks.size(), 1)) * sizeof(db::TrackEntry));
  if (!table) {
    ShowPlayerMessage(dialog, AREA_MAINTAIN, 1, program ? 8 : 6, IDS_MEMORY_LOW);
    return false;
  }
  if (auto* entries = static_cast<db::TrackEntry*>(GlobalLock(table))) {
    std::copy(record.tracks.begin(), record.tracks.end(), entries);
    GlobalUnlock(table);
  }
  EditCopy& e = editCopy();
  e = EditCopy{};
  e.Title = record.title;
  e.DiscId = record.discId;
  e.TrackCount = static_cast<int>(record.tracks.size());
  e.TrackTable = table;
  std::copy(record.program.begin(), record.program.end(), e.Program.begin());
  e.ProgramLength = db::programLength(record.program);
  e.StoredRecord = 1;
  p.CurrentRecordOffset = offset;
  p.DiscKnown = 1;
  return true;
}

// Title... and Program...: the chosen record in Edit Titles or Edit Program. While the inner
// dialog runs it is the open dialog; Maintain is remembered under it, so a disc removal or a
// close cancels both.
void editStoredRecord(HWND dialog, bool program) {
  PlayerState& p = player();
  const HWND window = p.MainWindow;
  const LRESULT line = SendDlgItemMessage(dialog, IDC_MT_TITLES, LB_GETCURSEL, 0, 0);
  if (line == LB_ERR) return;
  p.MaintainSelection = static_cast<int>(line) + 1;
  if (program && p.PlayMode == MODE_PROGRAM) {
    DrawPanelElement(window, 0, ELEM_PLAY_UP);
    ClearModeSigns(window, TRUE);
    SendMessage(window, WM_COMMAND, CMD_STOP, 0);
  }
  const DWORD rememberedOffset = p.CurrentRecordOffset;
  const BOOL rememberedKnown = p.DiscKnown;
  if (!loadStoredRecord(dialog, static_cast<int>(line), program)) {
    closeMaintain(dialog);
    return;
  }
  const HWND outer = p.OpenDialog;
  p.UnderDialog = dialog;
  const int result = DialogBox(p.Instance, program ? kProgramDialogName : kInfoDialogName, dialog,
                               program ? PGMDLGPROC : INFODLGPROC);
  p.UnderDialog = 0;
  p.OpenDialog = IsWindow(outer) ? outer : 0;
  const bool repaired = editCopy().Repaired != 0;
  if (IsWindow(window)) ApplyRecordToCurrentDisc();
  GlobalFree(editCopy().TrackTable);
  editCopy() = EditCopy{};
  // After the database was made again the remembered place means nothing: the lookup inside
  // the repair has set it.
  if (!repaired) {
    p.CurrentRecordOffset = rememberedOffset;
    p.DiscKnown = rememberedKnown;
  }
  if (!maintainEnding() && ((result == 1 && !program) || repaired)) {
    SendDlgItemMessage(dialog, IDC_MT_TITLES, LB_RESETCONTENT, 0, 0);
    SendMessage(dialog, WM_INITDIALOG, 0, kRefillDialog);
  }
}

}  // namespace

BOOL MTDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: initMaintain(dialog, lParam); return FALSE;
    case WM_CTLCOLOR: return LightGreyDialogColour(wParam, lParam);
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDC_MT_TITLES:
          if (HIWORD(lParam) == LBN_SELCHANGE) followTitleSelection(dialog);
          return TRUE;
        case IDC_MT_CLOSE:
        case IDCANCEL: closeMaintain(dialog); return TRUE;
        case IDC_MT_DELETE: deleteRecord(dialog); return TRUE;
        case IDC_MT_TITLE: editStoredRecord(dialog, false); return TRUE;
        case IDC_MT_PROGRAM: editStoredRecord(dialog, true); return TRUE;
        default: return FALSE;
      }
    case WM_DESTROY:
      if (player().OpenDialog == dialog) player().OpenDialog = 0;
      return FALSE;
    default: return FALSE;
  }
}

}  // namespace discdeck
