// The player's side of the disc database: looking up the disc in the drive (and starting a
// known one), opening the file for an edit with its repair, the keypad program, and the
// compaction at exit; each with the player's boxes.
#pragma once

#include "platform/core/types.h"

namespace discdeck {

// Looks the disc up and loads its record; a found disc starts playing. 1 found, 0 not.
BOOL FindDiscRecord(HWND window);
// How an edit opened CD.DB.
struct UpdateOpen {
  HFILE file = HFILE_ERROR;
  BOOL repaired = FALSE;   // the file had to be found again (the edit's target may be gone)
};
UpdateOpen OpenDiscDbForUpdate(HWND owner, UINT area, UINT detail);
// A missing CD.DB is made again: CD.BAK moved into its place, or when the move is refused its
// whole records copied there (CD.BAK stays); without a backup, the empty database. A backup
// that takes neither way is left alone and nothing is made, since the tidying at exit would put
// the new file over it. The disc is then looked up without starting playback, quietly. False
// when no CD.DB could be made (the disc is then unknown).
bool RemakeMissingDiscDb();
void StoreKeypadProgram(HWND window);
// After a write into CD.DB that failed (the file already closed): its checksum is computed
// again, so the file stays valid, and the box (text `textId`) names what was not saved.
void ReportUnsavedWrite(HWND owner, UINT area, UINT place, UINT detail, UINT textId);
void CompactPlayerDb(HWND window);
// The one box saying CD.DB is a folder, so nothing can be kept in it.
void TellDbIsFolder(HWND owner);
// CD.DB is there but could not be opened for writing: the box says which it is (a folder, or a
// file that cannot be written) and that the changes were lost. False when the file is missing,
// which the caller handles its own way.
bool TellDbUnwritable(HWND owner, UINT area, UINT place, UINT detail);
// Title "Untitled", no ID, no program: the disc is unknown.
void ForgetDisc();

}  // namespace discdeck
