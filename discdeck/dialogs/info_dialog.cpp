// Edit Titles ("INFO") and Edit Track Description ("DESCRIPTIONBOX"): the title and ID of the
// edited disc, and one track's description at a time.
#include "discdeck/app/disc_lookup.h"
#include "discdeck/app/messages.h"
#include "discdeck/dialogs/dialogs.h"
#include "discdeck/dialogs/edit_copy.h"
#include "discdeck/player_state.h"

#include "platform/common/common.h"
#include "platform/kernel/files.h"
#include "platform/kernel/memory.h"
#include "platform/user/controls/controls.h"
#include "platform/user/dialogs/dialogs.h"
#include "platform/user/winuser.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace discdeck {

namespace {

template <std::size_t N>
void readEdit(HWND dialog, int id, std::array<char, N>& field) {
  field.fill(0);
  GetDlgItemText(dialog, id, field.data(), static_cast<int>(N));
  field[N - 1] = 0;
}

void takeEdits(HWND dialog) {
  readEdit(dialog, IDC_INFO_TITLE, editCopy().Title);
  readEdit(dialog, IDC_INFO_ID, editCopy().DiscId);
}

void endInfo(HWND dialog, int result) {
  PlayerState& p = player();
  if (p.OpenDialog == dialog) p.OpenDialog = 0;
  p.SelectCurrentTrack = 1;
  EndDialog(dialog, result);
}

void initInfo(HWND dialog, LPARAM lParam) {
  PlayerState& p = player();
  p.OpenDialog = dialog;
  if (lParam != kRefillDialog) PrepareDialog(dialog, 1);
  FillTrackListBox(dialog, IDC_INFO_TRACKS);
  SendDlgItemMessage(dialog, IDC_INFO_TITLE, EM_LIMITTEXT, db::kTitleBytes - 1, 0);
  SendDlgItemMessage(dialog, IDC_INFO_ID, EM_LIMITTEXT, db::kDiscIdBytes - 1, 0);
  SetDlgItemText(dialog, IDC_INFO_TITLE, editCopy().Title.data());
  SetDlgItemText(dialog, IDC_INFO_ID, editCopy().DiscId.data());
  int select = p.DescriptionTrack;
  if (p.SelectCurrentTrack) {
    select = p.CurrentTrack - 1;
    p.SelectCurrentTrack = 0;
  }
  if (SendDlgItemMessage(dialog, IDC_INFO_TRACKS, LB_SETCURSEL, select, 0) == LB_ERR)
    EnableWindow(GetDlgItem(dialog, IDC_INFO_DESCRIPTION), FALSE);
}

void describeTrack(HWND dialog) {
  const LRESULT selected = SendDlgItemMessage(dialog, IDC_INFO_TRACKS, LB_GETCURSEL, 0, 0);
  if (selected == LB_ERR) return;
  takeEdits(dialog);
  player().DescriptionTrack = static_cast<int>(selected);
  DialogBox(player().Instance, kDescriptionDialogName, dialog, DESCDLGPROC);
}

// Writes the edited texts: in place for a known disc, else as a new record. A repair of a
// missing database inside the open abandons an edit of a record chosen in Maintain (its
// place in the file is gone); an edit of the disc in the drive goes to the record found again
// (or a new one), with the copy's descriptions.
void storeTitles(HWND dialog) {
  PlayerState& p = player();
  EditCopy& e = editCopy();
  std::vector<db::TrackEntry> kept;
  {
    LockedEditTracks tracks;
    kept.assign(tracks.entries().begin(), tracks.entries().end());
  }
  const UpdateOpen opened = OpenDiscDbForUpdate(dialog, AREA_TITLES, 2);
  takeEdits(dialog);
  if (opened.repaired && e.StoredRecord) {
    if (opened.file != HFILE_ERROR) _lclose(opened.file);
    e.Repaired = 1;
    return;
  }
  LockedEditTracks tracks;
  if (opened.repaired && tracks && tracks.entries().size() == kept.size())
    std::copy(kept.begin(), kept.end(), tracks.entries().begin());
  if (opened.file == HFILE_ERROR) {
    // After a repair the 1005 box named only the missing file; the edit's loss is told here.
    // A file there that refused the write was named with the loss already.
    if (opened.repaired) ReportUnsavedWrite(dialog, AREA_TITLES, 2, 1, IDS_TITLES_NOT_SAVED);
    return;
  }
  bool saved = true;
  if (p.DiscKnown) {
    if (!tracks) {
      ShowPlayerMessage(dialog, AREA_TITLES, 1, 3, IDS_MEMORY_LOW);
    } else {
      saved = db::writeDiscRecordTexts(opened.file, p.CurrentRecordOffset, EditCopyRecord(tracks.entries()));
    }
  } else if (!tracks) {
    ShowPlayerMessage(dialog, AREA_TITLES, 1, 4, IDS_MEMORY_LOW);
  } else {
    saved = AppendEditCopy(opened.file, db::Program{}, tracks.entries());
  }
  saved = _lclose(opened.file) != HFILE_ERROR && saved;
  if (!saved) ReportUnsavedWrite(dialog, AREA_TITLES, 2, 1, IDS_TITLES_NOT_SAVED);
}

// Cancel on a known disc reads its record again: description edits are dropped.
void rereadTitles() {
  PlayerState& p = player();
  if (!p.DiscKnown) return;
  db::DiscRecordData record;
  if (!db::readDiscRecord(dbPaths().db, p.CurrentRecordOffset, record)) return;
  EditCopy& e = editCopy();
  e.Title = record.title;
  e.DiscId = record.discId;
  LockedEditTracks tracks;
  if (tracks && record.tracks.size() == tracks.entries().size())
    std::copy(record.tracks.begin(), record.tracks.end(), tracks.entries().begin());
}

// --- The description dialog ---

void showDescription(HWND dialog) {
  const int index = player().DescriptionTrack;
  LockedEditTracks tracks;
  if (!tracks || index < 0 || static_cast<std::size_t>(index) >= tracks.entries().size()) return;
  const db::TrackEntry& entry = tracks.entries()[static_cast<std::size_t>(index)];
  char text[16];
  std::snprintf(text, sizeof text, "%02d", index + 1);
  SetDlgItemText(dialog, IDC_DESC_TRACK, text);
  std::snprintf(text, sizeof text, "%02d:%02d", static_cast<int>(entry.Length & 0xFF),
                static_cast<int>((entry.Length >> 8) & 0xFF));
  SetDlgItemText(dialog, IDC_DESC_TIME, text);
  char description[db::kDescriptionBytes] = {};
  std::memcpy(description, entry.Description, sizeof description - 1);
  SetDlgItemText(dialog, IDC_DESC_TEXT, description);
}

void enableSteps(HWND dialog) {
  const int index = player().DescriptionTrack;
  EnableWindow(GetDlgItem(dialog, IDC_DESC_PREVIOUS), index > 0);
  EnableWindow(GetDlgItem(dialog, IDC_DESC_NEXT), index + 1 < editCopy().TrackCount);
}

bool storeDescription(HWND dialog) {
  LockedEditTracks tracks;
  const int index = player().DescriptionTrack;
  if (!tracks || index < 0 || static_cast<std::size_t>(index) >= tracks.entries().size()) return false;
  db::TrackEntry& entry = tracks.entries()[static_cast<std::size_t>(index)];
  std::memset(entry.Description, 0, sizeof entry.Description);
  GetDlgItemText(dialog, IDC_DESC_TEXT, entry.Description, static_cast<int>(sizeof entry.Description));
  entry.Description[sizeof entry.Description - 1] = 0;
  return true;
}

void stepDescription(HWND dialog, int by) {
  storeDescription(dialog);
  int& index = player().DescriptionTrack;
  index = std::clamp(index + by, 0, std::max(0, editCopy().TrackCount - 1));
  enableSteps(dialog);
  showDescription(dialog);
  // The dialog manager gives the edit the focus, with its text selected as Tab would leave it,
  // so typing replaces the description shown instead of running on in front of it.
  SendMessage(dialog, WM_NEXTDLGCTL, static_cast<WPARAM>(GetDlgItem(dialog, IDC_DESC_TEXT)), TRUE);
  SendMessage(dialog, DM_SETDEFID, IDOK, 0);
  SendDlgItemMessage(dialog, IDOK, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
  SendDlgItemMessage(dialog, IDC_DESC_PREVIOUS, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
  SendDlgItemMessage(dialog, IDC_DESC_NEXT, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
}

void endDescription(HWND dialog, bool store) {
  if (store && !storeDescription(dialog)) ShowPlayerMessage(dialog, AREA_TITLES, 4, 2, IDS_MEMORY_LOW);
  // The owner's list shows the new description, the described track selected.
  if (const HWND owner = GetParent(dialog)) SendMessage(owner, WM_INITDIALOG, 0, kRefillDialog);
  if (player().OpenDescriptionDialog == dialog) player().OpenDescriptionDialog = 0;
  EndDialog(dialog, store ? 1 : 0);
}

bool initDescription(HWND dialog) {
  player().OpenDescriptionDialog = dialog;
  PrepareDialog(dialog, 1);
  SendDlgItemMessage(dialog, IDC_DESC_TEXT, EM_LIMITTEXT, db::kDescriptionBytes - 1, 0);
  LockedEditTracks tracks;
  if (!tracks) {
    ShowPlayerMessage(dialog, AREA_TITLES, 4, 1, IDS_MEMORY_LOW);
    player().OpenDescriptionDialog = 0;
    EndDialog(dialog, 0);
    return false;
  }
  enableSteps(dialog);
  showDescription(dialog);
  return true;
}

}  // namespace

BOOL INFODLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: initInfo(dialog, lParam); return TRUE;
    case WM_CTLCOLOR: return LightGreyDialogColour(wParam, lParam);
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDC_INFO_TRACKS:
          if (HIWORD(lParam) == LBN_DBLCLK) describeTrack(dialog);
          if (HIWORD(lParam) == LBN_SELCHANGE) EnableWindow(GetDlgItem(dialog, IDC_INFO_DESCRIPTION), TRUE);
          return TRUE;
        case IDC_INFO_DESCRIPTION: describeTrack(dialog); return TRUE;
        case IDOK:
          storeTitles(dialog);
          endInfo(dialog, 1);
          return TRUE;
        case IDCANCEL:
          rereadTitles();
          endInfo(dialog, 0);
          return TRUE;
        default: return FALSE;
      }
    case WM_DESTROY:
      if (player().OpenDialog == dialog) player().OpenDialog = 0;
      return FALSE;
    default: return FALSE;
  }
}

BOOL DESCDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: return initDescription(dialog) ? TRUE : FALSE;
    case WM_CTLCOLOR: return LightGreyDialogColour(wParam, lParam);
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDC_DESC_PREVIOUS: stepDescription(dialog, -1); return TRUE;
        case IDC_DESC_NEXT: stepDescription(dialog, 1); return TRUE;
        case IDOK: endDescription(dialog, true); return TRUE;
        case IDCANCEL: endDescription(dialog, false); return TRUE;
        default: return FALSE;
      }
    case WM_DESTROY:
      if (player().OpenDescriptionDialog == dialog) player().OpenDescriptionDialog = 0;
      return FALSE;
    default: return FALSE;
  }
}

}  // namespace discdeck
