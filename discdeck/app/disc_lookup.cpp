/*
 * Keeps the player's state in step with CD.DB. FindDiscRecord picks the current track, either by
 * following a disc already playing or by taking the first audio track, then lookUp finds the
 * disc's record and loadRecord copies its title, ID, program and tracks into PlayerState. A known
 * disc then starts in program mode or normal play. When CD.DB cannot be opened, the box shown
 * depends on what stands at its path, and flags in PlayerState keep some boxes to one showing. The
 * writers (OpenDiscDbForUpdate, StoreKeypadProgram) can remake a missing CD.DB from CD.BAK or as
 * an empty file, and a failed write goes through ReportUnsavedWrite so the checksum is recomputed.
 */
#include "discdeck/app/disc_lookup.h"

#include "discdeck/app/messages.h"
#include "discdeck/database/disc_db.h"
#include "discdeck/displays/displays.h"
#include "discdeck/drive/cd_device.h"
#include "discdeck/drive/drive.h"
#include "discdeck/drive/track_table.h"
#include "discdeck/panel/panel_elements.h"
#include "discdeck/player_state.h"
#include "discdeck/transport/positions.h"
#include "discdeck/transport/transport.h"

#include "platform/kernel/dosfiles.h"
#include "platform/kernel/files.h"
#include "platform/user/winuser.h"

#include <algorithm>
#include <cstring>

namespace discdeck {

namespace {

// String ID of the "not saved" text, given as the second text of the file-error and no-database
// boxes.
constexpr UINT IDS_NOT_SAVED = 1011;

// Follows a disc that is already playing: its track becomes current and the player takes
// over the notification of the play to that track's end. The player plays only when the
// device took that play.
bool followPlayingDisc(HWND window) {
  PlayerState& p = player();
  DWORD position = 0;
  // A nonzero result from CurrentPosition is a failure; otherwise the track number is taken from
  // the TMSF position.
  if (CurrentPosition(position) != 0) return false;
  p.CurrentTrack = tmsfTrack(position);
  const DWORD end = GetTrackEndPosition(window);
  // An end of 0 means no end position could be found, so FindDiscRecord returns FALSE before any
  // lookup.
  if (end == 0) return false;
  // The disc counts as followed even when PlayNotify refuses; Playing is 1 only when it returns 0.
  p.Playing = PlayNotify(0, end) == 0 ? 1 : 0;
  return true;
}

void loadRecord(const db::DiscRecordData& record) {
  PlayerState& p = player();
  p.Title = record.title;
  p.DiscId = record.discId;
  // p.Program must hold at least as many entries as record.program.
  std::copy(record.program.begin(), record.program.end(), p.Program.begin());
  p.ProgramLength = db::programLength(record.program);
  LockedTracks tracks;
  // Only as many tracks as both the record and the locked table hold are copied; the rest of the
  // table keeps its old entries.
  for (std::size_t t = 0; t < record.tracks.size() && t < tracks.entries().size(); ++t) tracks.entries()[t] = record.tracks[t];
}

// Whether a lookup that cannot open CD.DB says so.
enum class Unreadable { Tell, Quiet };

// The lookup without its start of playback (the repair inside an edit uses this, quietly: the
// edit tells its own loss).
bool lookUp(HWND window, Unreadable unreadable = Unreadable::Tell) {
  PlayerState& p = player();
  // The position is reset to the first record after the header before the search, so every early
  // return leaves it there with DiscKnown 0.
  p.CurrentRecordIndex = 0;
  p.CurrentRecordOffset = db::kHeaderBytes;
  p.DiscKnown = 0;
  LockedTracks tracks;
  // There are tracks but the table could not be locked: the memory-low box is shown only when
  // MayShowUnderHost allows it.
  if (p.TrackCount > 0 && !tracks) {
    if (MayShowUnderHost()) ShowPlayerMessage(window, AREA_LOOKUP, 1, 2, IDS_MEMORY_LOW);
    return false;
  }
  const db::LookupResult result = db::findDiscRecord(dbPaths().db, tracks.entries());
  if (!result.opened) {
    // Quiet lookups show no box at all.
    if (unreadable == Unreadable::Quiet) return false;
    const db::PathKind kind = db::pathKind(dbPaths().db);
    // A database the start could not make was told about then: the lookups stay silent.
    if (kind == db::PathKind::Missing && p.DbNotMadeTold) return false;
    // A plain file that will not open gets the file-error box; a folder gets its own box only
    // once, guarded by DbFolderTold.
    if (kind != db::PathKind::Folder) {
      ShowPlayerMessage(window, AREA_LOOKUP, 1, 1, IDS_FILE_ERROR, IDS_NOT_SAVED);
    } else if (!p.DbFolderTold) {
      TellDbIsFolder(window);
    }
    return false;
  }
  // Kept even when the disc is not found; StoreKeypadProgram adds 1 to CurrentRecordIndex after
  // appending a record.
  p.CurrentRecordIndex = result.recordIndex;
  p.CurrentRecordOffset = result.recordOffset;
  if (!result.found) return false;
  db::DiscRecordData record;
  // A found record that cannot be read counts as not found, and DiscKnown stays 0.
  if (!db::readDiscRecord(dbPaths().db, result.recordOffset, record)) return false;
  loadRecord(record);
  p.DiscKnown = 1;
  return true;
}

}  // namespace

void ForgetDisc() {
  PlayerState& p = player();
  // Zeroing first and copying at most size - 1 leaves the title terminated even when the untitled
  // text is long.
  p.Title.fill(0);
  std::strncpy(p.Title.data(), texts().untitled, p.Title.size() - 1);
  p.DiscId.fill(0);
  p.ProgramLength = 0;
  p.Program.fill(0);
  p.DiscKnown = 0;
}

BOOL FindDiscRecord(HWND window) {
  PlayerState& p = player();
  p.FirstTrackRetried = 0;
  p.FirstAudioTrack = 1;
  // A playing disc that cannot be followed ends the call without a lookup and without ForgetDisc.
  // With no tracks, CurrentTrack keeps its value.
  if (IsDrivePlaying(window)) {
    if (!followPlayingDisc(window)) return FALSE;
  } else if (p.TrackCount > 0) {
    FindFirstAudioTrack(window);
    p.CurrentTrack = p.FirstAudioTrack;
  }
  // Any failed lookup leaves the disc unknown: untitled, with no ID and no program.
  if (!lookUp(window)) {
    ForgetDisc();
    return FALSE;
  }
  // A hidden player gets the record's state but nothing is drawn or started.
  if (!p.Hidden) {
    DrawPanelElement(window, 0, ELEM_PLAY_LIT);
    if (p.ProgramLength != 0) {
      // Program play starts at the program's first entry.
      p.CurrentTrack = p.Program[0];
      SendPlayerCommand(window, MODE_PROGRAM);
    } else {
      ShowSign(window, ELEM_PLAY_SIGN);
      SendPlayerCommand(window, CMD_PLAY);
    }
  }
  return TRUE;
}

void TellDbIsFolder(HWND owner) {
  // The flag is set before the box, so lookUp does not show the folder box again.
  player().DbFolderTold = 1;
  ShowPlayerMessageWith(owner, AREA_LOOKUP, 2, 3, IDS_DB_IS_FOLDER, dbPaths().db.c_str());
}

bool TellDbUnwritable(HWND owner, UINT area, UINT place, UINT detail) {
  const std::string path = dbPaths().db;
  // A missing path shows no box and returns false. A folder or a file shows its box with the path
  // and returns true.
  switch (db::pathKind(path)) {
    case db::PathKind::Missing: return false;
    case db::PathKind::Folder: ShowPlayerMessageWith(owner, area, place, detail, IDS_DB_IS_FOLDER, path.c_str()); break;
    case db::PathKind::File: ShowPlayerMessageWith(owner, area, place, detail, IDS_DB_UNWRITABLE, path.c_str()); break;
  }
  return true;
}

UpdateOpen OpenDiscDbForUpdate(HWND owner, UINT area, UINT detail) {
  PlayerState& p = player();
  UpdateOpen opened;
  opened.file = db::openForUpdate(dbPaths().db);
  if (opened.file != HFILE_ERROR) {
    p.DbDirty = 1;
    return opened;
  }
  // A box was shown for a folder or an unwritable file: file stays HFILE_ERROR and repaired stays
  // FALSE.
  if (TellDbUnwritable(owner, area, 1, detail)) return opened;
  p.DbDirty = 1;
  ShowPlayerMessage(owner, area, 1, detail, IDS_NO_DATABASE);
  // Only a missing file gets here: repaired is TRUE even when the remake fails and file stays
  // HFILE_ERROR.
  opened.repaired = TRUE;   // the caller decides what its edit may still write
  if (RemakeMissingDiscDb()) opened.file = db::openForUpdate(dbPaths().db);
  return opened;
}

bool RemakeMissingDiscDb() {
  const db::DbPaths& paths = dbPaths();
  // Mode 0 only tests that the path exists; an existing CD.DB returns true without a new lookup.
  if (px::dos::access(paths.db.c_str(), 0) == 0) return true;
  const bool made =
      db::pathKind(paths.bak) == db::PathKind::File ? db::putBackupInPlace(paths) : db::createEmptyDiscDb(paths.db);
  // The quiet lookup reloads the disc from the remade file; if it fails, the disc is forgotten.
  if (!lookUp(player().MainWindow, Unreadable::Quiet)) ForgetDisc();
  return made;
}

void StoreKeypadProgram(HWND window) {
  PlayerState& p = player();
  RedrawTimeModeLabel(window);
  // With no keypad entries only the label is redrawn, and nothing is stored.
  if (p.KeypadCount == 0) return;
  // A missing CD.DB with a CD.BAK beside it is made again from the backup first (the disc looked
  // up in it), so the program goes to the disc's record and no empty database is made that the
  // tidying at exit would put over the backup.
  const bool backupBeside = db::pathKind(dbPaths().bak) == db::PathKind::File;
  if (backupBeside) RemakeMissingDiscDb();
  p.Program.fill(0);
  // At most kMaxProgram entries are copied; the keypad count and total are then cleared.
  std::copy_n(p.KeypadProgram.begin(), std::min(p.KeypadCount, kMaxProgram), p.Program.begin());
  p.ProgramLength = p.KeypadCount;
  p.KeypadCount = 0;
  p.KeypadTotal = 0;
  HFILE file = db::openForUpdate(dbPaths().db);
  // The box for a folder or an unwritable file has been shown; the program stays in memory only.
  if (file == HFILE_ERROR && TellDbUnwritable(window, AREA_KEYPAD, 6, 1)) return;
  p.DbDirty = 1;
  if (file == HFILE_ERROR) {
    // If a backup stood beside CD.DB, its remake was already tried and failed, so no empty file is
    // made. Otherwise a new empty file holds no record, so the disc becomes unknown and its
    // position goes back to just after the header.
    if (backupBeside || !db::createEmptyDiscDb(dbPaths().db) ||
        (file = db::openForUpdate(dbPaths().db)) == HFILE_ERROR) {
      ShowPlayerMessage(window, AREA_KEYPAD, 6, 1, IDS_NO_DATABASE, IDS_NOT_SAVED);
      return;
    }
    p.DiscKnown = 0;
    p.CurrentRecordOffset = db::kHeaderBytes;
    p.CurrentRecordIndex = 0;
  }
  bool saved = true;
  // An unknown disc first gets an appended record: untitled, with no ID and no program. An offset
  // of 0 means the append failed.
  if (!p.DiscKnown) {
    LockedTracks tracks;
    if (!tracks) {
      ShowPlayerMessage(window, AREA_KEYPAD, 1, 4, IDS_MEMORY_LOW);
      _lclose(file);
      return;
    }
    db::Title title{};
    std::strncpy(title.data(), texts().untitled, title.size() - 1);
    const DWORD offset = db::appendDiscRecord(file, title, db::DiscIdText{}, db::Program{}, tracks.entries());
    if (offset != 0) {
      p.DiscKnown = 1;
      p.CurrentRecordOffset = offset;
      p.CurrentRecordIndex += 1;
    } else {
      saved = false;
    }
  }
  if (p.DiscKnown) {
    db::Program program{};
    std::copy(p.Program.begin(), p.Program.end(), program.begin());
    // The "&& saved" keeps an earlier failed append from being hidden by a successful program
    // write.
    saved = db::writeDiscRecordProgram(file, p.CurrentRecordOffset, program) && saved;
  }
  // A failed close also counts as unsaved.
  saved = _lclose(file) != HFILE_ERROR && saved;
  if (!saved) ReportUnsavedWrite(window, AREA_KEYPAD, 6, 2, IDS_PROGRAM_NOT_SAVED);
}

void ReportUnsavedWrite(HWND owner, UINT area, UINT place, UINT detail, UINT textId) {
  // The checksum is recomputed from the path, after the caller has closed its handle.
  db::storeComputedChecksum(dbPaths().db);
  ShowPlayerMessage(owner, area, place, detail, textId);
}

void CompactPlayerDb(HWND window) {
  // Every outcome except Done gets its box at place 11, with details 1 to 3.
  switch (db::compactDiscDb(dbPaths())) {
    case db::CompactOutcome::NoDatabase: ShowPlayerMessage(window, AREA_COMPACT, 11, 1, IDS_NO_DATABASE); break;
    case db::CompactOutcome::CannotOpen: ShowPlayerMessage(window, AREA_COMPACT, 11, 2, IDS_FILE_ERROR, IDS_NOT_SAVED); break;
    case db::CompactOutcome::WriteFailed: ShowPlayerMessage(window, AREA_COMPACT, 11, 3, IDS_DB_KEPT_UNTIDIED); break;
    case db::CompactOutcome::Done: break;
  }
}

}  // namespace discdeck
