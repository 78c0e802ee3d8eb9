/*
 * Holds the one shared edit copy of a disc and the helpers the database dialogs use on it.
 * TakeEditCopyOfDisc fills the copy from the player state. LockedEditTracks locks the copy's track
 * table for one scope. The list, comparison, apply and write helpers each take their own lock for
 * as long as they need it. ApplyRecordToCurrentDisc and AppendEditCopy carry the copy's contents
 * back into the player state.
 */
#include "discdeck/dialogs/edit_copy.h"

#include "discdeck/drive/track_table.h"

#include "platform/gdi/gdi.h"
#include "platform/kernel/memory.h"
#include "platform/user/controls/controls.h"
#include "platform/user/dialogs/dialogs.h"
#include "platform/user/winuser.h"

#include <algorithm>
#include <cstdio>

namespace discdeck {

namespace {

// The two stops line up the tab-separated time and description columns that TrackLine writes.
constexpr int kTabStops[] = {14, 43};

}  // namespace

EditCopy& editCopy() {
  static EditCopy copy;
  return copy;
}

void TakeEditCopyOfDisc() {
  const PlayerState& p = player();
  EditCopy& e = editCopy();
  // The copy is reset first, so StoredRecord and Repaired start again at zero.
  e = EditCopy{};
  e.Title = p.Title;
  e.DiscId = p.DiscId;
  e.TrackCount = p.TrackCount;
  e.TrackTable = p.TrackTable;
  e.Program = p.Program;
  e.ProgramLength = p.ProgramLength;
}

LockedEditTracks::LockedEditTracks() : block_(editCopy().TrackTable) {
  const int count = editCopy().TrackCount;
  // With no table or no tracks, entries_ stays null: the object tests false and entries() is an
  // empty span.
  if (!block_ || count <= 0) return;
  // A table that is no longer the copy's size (replaced meanwhile) is not touched.
  if (GlobalSize(block_) < static_cast<DWORD>(count) * sizeof(db::TrackEntry)) return;
  entries_ = static_cast<db::TrackEntry*>(GlobalLock(block_));
  if (entries_) count_ = static_cast<std::size_t>(count);
}

LockedEditTracks::~LockedEditTracks() {
  if (entries_) GlobalUnlock(block_);
}

std::string TrackLine(int track, const db::TrackEntry& entry) {
  char line[96];
  // Minutes sit in the low byte of Length and seconds in the next byte. For example, track 5 with
  // Length 0x0203 gives "05\t(03:02)\t" followed by at most 63 description characters.
  std::snprintf(line, sizeof line, "%02d\t(%02d:%02d)\t%.63s", track, static_cast<int>(entry.Length & 0xFF),
                static_cast<int>((entry.Length >> 8) & 0xFF), entry.Description);
  return line;
}

void FillTrackListBox(HWND dialog, int listId) {
  SendDlgItemMessage(dialog, listId, LB_RESETCONTENT, 0, 0);
  SendDlgItemMessage(dialog, listId, LB_SETTABSTOPS, 2, reinterpret_cast<LPARAM>(kTabStops));
  LockedEditTracks tracks;
  int track = 1;
  // A failed lock gives an empty span, which leaves the list empty.
  for (const db::TrackEntry& entry : tracks.entries()) {
    const std::string line = TrackLine(track++, entry);
    SendDlgItemMessage(dialog, listId, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
  }
}

void EnableDialogItem(HWND dialog, int id, bool on) { EnableWindow(GetDlgItem(dialog, id), on ? TRUE : FALSE); }

bool EditCopyIsDiscInDrive() {
  const PlayerState& p = player();
  const EditCopy& e = editCopy();
  if (e.TrackCount != p.TrackCount || p.TrackCount <= 0) return false;
  LockedEditTracks copy;
  LockedTracks disc;
  if (!copy || !disc || copy.entries().size() != disc.entries().size()) return false;
  for (std::size_t t = 0; t < disc.entries().size(); ++t)
    if (copy.entries()[t].Length != disc.entries()[t].Length) return false;
  return true;
}

void ApplyRecordToCurrentDisc() {
  PlayerState& p = player();
  const EditCopy& e = editCopy();
  if (!EditCopyIsDiscInDrive()) return;
  LockedEditTracks copy;
  LockedTracks disc;
  if (!copy || !disc) return;
  p.Title = e.Title;
  p.DiscId = e.DiscId;
  p.Program = e.Program;
  db::Program program{};
  // The length is counted again from a zero-filled program rather than taken from the copy's
  // ProgramLength.
  std::copy(e.Program.begin(), e.Program.end(), program.begin());
  p.ProgramLength = db::programLength(program);
  // Only descriptions are copied, because the lengths are already known to match.
  for (std::size_t t = 0; t < disc.entries().size(); ++t)
    std::copy(std::begin(copy.entries()[t].Description), std::end(copy.entries()[t].Description),
              std::begin(disc.entries()[t].Description));
}

db::DiscRecordData EditCopyRecord(std::span<const db::TrackEntry> tracks) {
  const EditCopy& e = editCopy();
  db::DiscRecordData record;
  record.title = e.Title;
  record.discId = e.DiscId;
  std::copy(e.Program.begin(), e.Program.end(), record.program.begin());
  record.tracks.assign(tracks.begin(), tracks.end());
  return record;
}

bool AppendEditCopy(HFILE file, const db::Program& program, std::span<const db::TrackEntry> tracks) {
  PlayerState& p = player();
  const EditCopy& e = editCopy();
  const DWORD offset = db::appendDiscRecord(file, e.Title, e.DiscId, program, tracks);
  if (offset == 0) return false;
  p.DiscKnown = 1;
  p.CurrentRecordOffset = offset;
  // A new record sits one place further on in the database, so the index moves up by one.
  p.CurrentRecordIndex += 1;
  return true;
}

BOOL LightGreyDialogColour(WPARAM dc, LPARAM lParam) {
  switch (HIWORD(lParam)) {
    case CTLCOLOR_DLG:
    case CTLCOLOR_BTN:
    case CTLCOLOR_STATIC:
      SetBkColor(dc, RGB(192, 192, 192));
      // For WM_CTLCOLOR the brush handle is the return value; any other control kind gets FALSE
      // and keeps the default colours.
      return static_cast<BOOL>(GetStockObject(LTGRAY_BRUSH));
    default:
      return FALSE;
  }
}

}  // namespace discdeck
