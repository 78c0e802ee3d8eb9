// What the disc database dialogs edit: a copy of one disc's title, ID, track table and
// program. For the disc in the drive the table is the player's own, so description edits act
// on it directly; for a record chosen in Maintain it is a table of its own.
#pragma once

#include "discdeck/database/disc_db.h"
#include "discdeck/player_state.h"

#include "platform/core/types.h"

#include <array>
#include <span>
#include <string>

namespace discdeck {

struct EditCopy {
  db::Title Title{};
  db::DiscIdText DiscId{};
  int TrackCount = 0;
  HGLOBAL TrackTable = 0;
  std::array<BYTE, kMaxProgram> Program{};   // the editing program, zero after its entries
  int ProgramLength = 0;
  BOOL StoredRecord = 0;   // a record chosen in Maintain, not the disc in the drive
  BOOL Repaired = 0;       // the database was made again during a stored record's edit:
                           // the record's place is gone and its edit was not written
};

EditCopy& editCopy();

// The copy of the disc in the drive: its texts, count, the player's table and program.
void TakeEditCopyOfDisc();

// The copy's table, locked while used.
class LockedEditTracks {
 public:
  LockedEditTracks();
  ~LockedEditTracks();
  LockedEditTracks(const LockedEditTracks&) = delete;
  LockedEditTracks& operator=(const LockedEditTracks&) = delete;
  explicit operator bool() const { return entries_ != nullptr; }
  std::span<db::TrackEntry> entries() const { return {entries_, count_}; }

 private:
  HGLOBAL block_ = 0;
  db::TrackEntry* entries_ = nullptr;
  std::size_t count_ = 0;
};

// "NN\t(MM:SS)\tdescription" of one track.
std::string TrackLine(int track, const db::TrackEntry& entry);
// Fills list `listId` of `dialog` with the copy's track lines (emptied first).
void FillTrackListBox(HWND dialog, int listId);
// Enables or disables the control `id` of `dialog`.
void EnableDialogItem(HWND dialog, int id, bool on);
// The copy is the disc in the drive: the same count and every 32-bit length equal.
bool EditCopyIsDiscInDrive();
// When the copy is the disc in the drive (same count, every 32-bit length equal), its title,
// ID, program and descriptions become the player's.
void ApplyRecordToCurrentDisc();
// The copy's contents as the database writes take them.
db::DiscRecordData EditCopyRecord(std::span<const db::TrackEntry> tracks);

// Appends the copy's title and ID with `program` and `tracks`; the disc is then known at the
// new record. False when nothing was written.
bool AppendEditCopy(HFILE file, const db::Program& program, std::span<const db::TrackEntry> tracks);

// Light grey statics, buttons and dialog backgrounds (WM_CTLCOLOR of every player dialog).
BOOL LightGreyDialogColour(WPARAM dc, LPARAM lParam);

}  // namespace discdeck
