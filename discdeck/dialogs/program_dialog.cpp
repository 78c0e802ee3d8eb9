// Edit Program ("PROGRAMBOX"): the disc's tracks on the left, the editing program on the
// right, with its running time and entry count.
#include "discdeck/app/disc_lookup.h"
#include "discdeck/app/messages.h"
#include "discdeck/dialogs/dialogs.h"
#include "discdeck/dialogs/edit_copy.h"
#include "discdeck/player_state.h"
#include "discdeck/transport/transport.h"

#include "platform/common/common.h"
#include "platform/kernel/files.h"
#include "platform/user/controls/controls.h"
#include "platform/user/dialogs/dialogs.h"
#include "platform/user/winuser.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace discdeck {

namespace {

int minutesOf(DWORD length) { return static_cast<int>(length & 0xFF); }
int secondsOf(DWORD length) { return static_cast<int>((length >> 8) & 0xFF); }

std::vector<int> selectedLines(HWND dialog, int listId) {
  std::vector<int> lines(kMaxProgram);
  const LRESULT count =
      SendDlgItemMessage(dialog, listId, LB_GETSELITEMS, kMaxProgram, reinterpret_cast<LPARAM>(lines.data()));
  lines.resize(count > 0 ? static_cast<std::size_t>(count) : 0);
  std::sort(lines.begin(), lines.end());
  return lines;
}

void addLine(HWND dialog, int listId, const std::string& line, int at = -1) {
  SendDlgItemMessage(dialog, listId, at < 0 ? LB_ADDSTRING : LB_INSERTSTRING, at < 0 ? 0 : at,
                     reinterpret_cast<LPARAM>(line.c_str()));
}

// Remove, Up and Down follow the program list's selection.
void followProgramSelection(HWND dialog) {
  const std::vector<int> lines = selectedLines(dialog, IDC_PGM_SELECTED);
  const int length = editCopy().ProgramLength;
  EnableDialogItem(dialog, IDC_PGM_REMOVE, !lines.empty());
  EnableDialogItem(dialog, IDC_PGM_UP, lines.size() == 1 && lines.front() > 0);
  EnableDialogItem(dialog, IDC_PGM_DOWN, lines.size() == 1 && lines.front() + 1 < length);
}

// Add: the selected tracks go in, in order, within 99 entries and 99 minutes (1014, and
// nothing added). On the disc in the drive a track the player cannot play (a data track, or
// one that did not play) is refused with 1048 and its time is not counted; a stored record
// of another disc knows nothing of its tracks' kinds.
void addTracks(HWND dialog) {
  PlayerState& p = player();
  EditCopy& e = editCopy();
  const std::vector<int> lines = selectedLines(dialog, IDC_PGM_AVAILABLE);
  if (lines.empty()) return;
  const bool discInDrive = EditCopyIsDiscInDrive();
  LockedEditTracks tracks;
  if (!tracks) return;
  const auto refused = [&](int line) { return discInDrive && !IsPlayableTrack(line + 1); };
  int seconds = p.ProgramTotalSeconds;
  int minutes = p.ProgramTotalMinutes;
  int taken = 0;
  for (int line : lines) {
    if (refused(line)) continue;
    const DWORD length = tracks.entries()[static_cast<std::size_t>(line)].Length;
    seconds += secondsOf(length);
    minutes += minutesOf(length);
    ++taken;
  }
  minutes += seconds / 60;
  if (e.ProgramLength + taken > kMaxProgram || minutes > 99) {
    ShowPlayerMessage(dialog, AREA_PROGRAM, 1, 4, IDS_PROGRAM_LIMITS);
    return;
  }
  for (int line : lines) {
    if (refused(line)) {
      ShowPlayerMessage(dialog, AREA_PROGRAM, 1, 4, IDS_DATA_TRACK);
      continue;
    }
    addLine(dialog, IDC_PGM_SELECTED, TrackLine(line + 1, tracks.entries()[static_cast<std::size_t>(line)]));
    e.Program[static_cast<std::size_t>(e.ProgramLength++)] = static_cast<BYTE>(line + 1);
  }
  ShowProgramTotals(dialog);
}

void removeTracks(HWND dialog) {
  EditCopy& e = editCopy();
  std::vector<int> lines = selectedLines(dialog, IDC_PGM_SELECTED);
  // From the last up, so the positions of the lines still to go stay where they were.
  for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
    if (*line >= e.ProgramLength) continue;
    SendDlgItemMessage(dialog, IDC_PGM_SELECTED, LB_DELETESTRING, *line, 0);
    std::copy(e.Program.begin() + *line + 1, e.Program.begin() + e.ProgramLength, e.Program.begin() + *line);
    e.Program[static_cast<std::size_t>(--e.ProgramLength)] = 0;
  }
  SendDlgItemMessage(dialog, IDC_PGM_SELECTED, LB_SETSEL, FALSE, -1);
  ShowProgramTotals(dialog);
  for (int id : {IDC_PGM_REMOVE, IDC_PGM_UP, IDC_PGM_DOWN}) EnableDialogItem(dialog, id, false);
}

void moveTrack(HWND dialog, int by) {
  EditCopy& e = editCopy();
  const std::vector<int> lines = selectedLines(dialog, IDC_PGM_SELECTED);
  if (lines.size() != 1) return;
  const int from = lines.front();
  const int to = from + by;
  if (to < 0 || to >= e.ProgramLength) return;
  std::swap(e.Program[static_cast<std::size_t>(from)], e.Program[static_cast<std::size_t>(to)]);
  const LRESULT size = SendDlgItemMessage(dialog, IDC_PGM_SELECTED, LB_GETTEXTLEN, from, 0);
  std::string line(static_cast<std::size_t>(std::max<LRESULT>(size, 0)) + 1, '\0');
  SendDlgItemMessage(dialog, IDC_PGM_SELECTED, LB_GETTEXT, from, reinterpret_cast<LPARAM>(line.data()));
  line.resize(std::strlen(line.c_str()));
  SendDlgItemMessage(dialog, IDC_PGM_SELECTED, LB_DELETESTRING, from, 0);
  addLine(dialog, IDC_PGM_SELECTED, line, to);
  SendDlgItemMessage(dialog, IDC_PGM_SELECTED, LB_SETSEL, FALSE, -1);
  SendDlgItemMessage(dialog, IDC_PGM_SELECTED, LB_SETSEL, TRUE, to);
  followProgramSelection(dialog);
}

void initProgram(HWND dialog) {
  PlayerState& p = player();
  EditCopy& e = editCopy();
  p.OpenDialog = dialog;
  PrepareDialog(dialog, 1);
  p.ProgramTotalMinutes = p.ProgramTotalSeconds = 0;
  for (int id : {IDC_PGM_REMOVE, IDC_PGM_UP, IDC_PGM_DOWN}) EnableDialogItem(dialog, id, false);
  FillTrackListBox(dialog, IDC_PGM_AVAILABLE);
  static constexpr int kTabStops[] = {14, 43};
  SendDlgItemMessage(dialog, IDC_PGM_SELECTED, LB_SETTABSTOPS, 2, reinterpret_cast<LPARAM>(kTabStops));
  LockedEditTracks tracks;
  int count = 0;
  // The stored program is outside input: it ends at the first entry that is no track.
  while (count < kMaxProgram) {
    const int track = e.Program[static_cast<std::size_t>(count)];
    if (track == 0 || static_cast<std::size_t>(track) > tracks.entries().size()) break;
    addLine(dialog, IDC_PGM_SELECTED, TrackLine(track, tracks.entries()[static_cast<std::size_t>(track - 1)]));
    ++count;
  }
  std::fill(e.Program.begin() + count, e.Program.end(), BYTE{0});
  e.ProgramLength = count;
  ShowProgramTotals(dialog);
  SetFocus(GetDlgItem(dialog, IDC_PGM_AVAILABLE));
  SendDlgItemMessage(dialog, IDC_PGM_AVAILABLE, LB_SETSEL, TRUE, 0);
  EnableDialogItem(dialog, IDC_PGM_ADD, !selectedLines(dialog, IDC_PGM_AVAILABLE).empty());
}

void endProgram(HWND dialog, int result) {
  if (player().OpenDialog == dialog) player().OpenDialog = 0;
  EndDialog(dialog, result);
}

// OK: in place for a known disc, else a new record with the program. A stored record's edit
// is abandoned when the database had to be made again meanwhile.
void storeProgram(HWND dialog) {
  PlayerState& p = player();
  EditCopy& e = editCopy();
  const UpdateOpen opened = OpenDiscDbForUpdate(dialog, AREA_PROGRAM, 3);
  if (opened.repaired && e.StoredRecord) {
    if (opened.file != HFILE_ERROR) _lclose(opened.file);
    e.Repaired = 1;
    return;
  }
  if (opened.file == HFILE_ERROR) {
    // After a repair the 1005 box named only the missing file; the edit's loss is told here.
    // A file there that refused the write was named with the loss already.
    if (opened.repaired) ReportUnsavedWrite(dialog, AREA_PROGRAM, 2, 1, IDS_PROGRAM_NOT_SAVED);
    return;
  }
  db::Program program{};
  std::copy_n(e.Program.begin(), e.ProgramLength, program.begin());
  bool saved = true;
  if (p.DiscKnown) {
    saved = db::writeDiscRecordProgram(opened.file, p.CurrentRecordOffset, program);
  } else {
    LockedEditTracks tracks;
    if (tracks) saved = AppendEditCopy(opened.file, program, tracks.entries());
  }
  saved = _lclose(opened.file) != HFILE_ERROR && saved;
  if (!saved) ReportUnsavedWrite(dialog, AREA_PROGRAM, 2, 1, IDS_PROGRAM_NOT_SAVED);
}

// Cancel reads the stored program again; a disc without a record keeps the edited list.
void rereadProgram() {
  PlayerState& p = player();
  EditCopy& e = editCopy();
  if (!p.DiscKnown) return;
  db::DiscRecordData record;
  if (!db::readDiscRecord(dbPaths().db, p.CurrentRecordOffset, record)) return;
  std::copy(record.program.begin(), record.program.end(), e.Program.begin());
  e.ProgramLength = db::programLength(record.program);
}

}  // namespace

void ShowProgramTotals(HWND dialog) {
  PlayerState& p = player();
  const EditCopy& e = editCopy();
  LockedEditTracks tracks;
  int minutes = 0;
  int seconds = 0;
  for (int i = 0; i < e.ProgramLength; ++i) {
    const int track = e.Program[static_cast<std::size_t>(i)];
    if (track < 1 || static_cast<std::size_t>(track) > tracks.entries().size()) continue;
    const DWORD length = tracks.entries()[static_cast<std::size_t>(track - 1)].Length;
    minutes += minutesOf(length);
    seconds += secondsOf(length);
  }
  minutes += seconds / 60;
  seconds %= 60;
  p.ProgramTotalMinutes = minutes;
  p.ProgramTotalSeconds = seconds;
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d", minutes, seconds);
  SetDlgItemText(dialog, IDC_PGM_TOTAL, text);
  std::snprintf(text, sizeof text, "%2d", e.ProgramLength);
  SetDlgItemText(dialog, IDC_PGM_COUNT, text);
}

BOOL PGMDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: initProgram(dialog); return FALSE;   // the focus is on the track list
    case WM_CTLCOLOR: return LightGreyDialogColour(wParam, lParam);
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDC_PGM_AVAILABLE:
          if (HIWORD(lParam) == LBN_SELCHANGE)
            EnableDialogItem(dialog, IDC_PGM_ADD, !selectedLines(dialog, IDC_PGM_AVAILABLE).empty());
          if (HIWORD(lParam) == LBN_DBLCLK) addTracks(dialog);
          return TRUE;
        case IDC_PGM_SELECTED:
          if (HIWORD(lParam) == LBN_SELCHANGE) followProgramSelection(dialog);
          return TRUE;
        case IDC_PGM_ADD: addTracks(dialog); return TRUE;
        case IDC_PGM_REMOVE: removeTracks(dialog); return TRUE;
        case IDC_PGM_UP: moveTrack(dialog, -1); return TRUE;
        case IDC_PGM_DOWN: moveTrack(dialog, 1); return TRUE;
        case IDOK:
          storeProgram(dialog);
          endProgram(dialog, 1);
          return TRUE;
        case IDCANCEL:
          rereadProgram();
          endProgram(dialog, 0);
          return TRUE;
        default: return FALSE;
      }
    case WM_DESTROY:
      if (player().OpenDialog == dialog) player().OpenDialog = 0;
      return FALSE;
    default: return FALSE;
  }
}

}  // namespace discdeck
