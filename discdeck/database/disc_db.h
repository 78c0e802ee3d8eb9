// The disc database CD.DB: fixed-layout records of the discs a user gave a title, track
// descriptions or a play program, with its backup CD.BAK and the compaction scratch file
// CD.TMP beside it in the Windows directory.
//
// Everything read from the file is outside input: every walk checks each record's length
// before it trusts it and stops at the first record that cannot be right, and every text read
// from the file ends in a zero byte inside its field.
#pragma once

#include "platform/core/types.h"

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <vector>

namespace discdeck::db {

// File layout.
inline constexpr long kHeaderBytes = 6;
inline constexpr WORD kSignature = 0xECEC;
inline constexpr WORD kEmptyChecksum = 1;
inline constexpr long kRecordFixedBytes = 408;    // header, texts, program and terminator
inline constexpr long kTrackEntryBytes = 68;
inline constexpr long kTitleBytes = 256;
inline constexpr long kDiscIdBytes = 45;
inline constexpr long kProgramBytes = 99;
inline constexpr long kDescriptionBytes = 64;
inline constexpr int kMaxTracks = 99;
inline constexpr long kTitleOffset = 4;           // within a record
inline constexpr long kProgramOffset = 305;
inline constexpr long kTracksOffset = 404;
inline constexpr BYTE kDeletedFlag = 0xFF;

// One track: its length as the CD-audio device gives it (byte 0 minutes, 1 seconds,
// 2 frames, 3 zero) and its description. The same 68 bytes in the file and in the player's
// track table.
struct TrackEntry {
  DWORD Length = 0;
  char Description[kDescriptionBytes] = {};
};
static_assert(sizeof(TrackEntry) == kTrackEntryBytes);

using Title = std::array<char, kTitleBytes>;
using DiscIdText = std::array<char, kDiscIdBytes>;
using Program = std::array<BYTE, kProgramBytes>;

// A record's contents as the editing dialogs and the lookup load them.
struct DiscRecordData {
  Title title{};
  DiscIdText discId{};
  Program program{};
  std::vector<TrackEntry> tracks;
};

// Entries before the first 0 of a program (99 when there is none).
int programLength(const Program& program);

// The three full paths, and the place a damaged database is kept.
struct DbPaths {
  std::string db;    // CD.DB
  std::string bak;   // CD.BAK
  std::string tmp;   // CD.TMP
  std::string bad;   // CD.BAD (numbered CD1.BAD ... beside it when taken)
};

// Number of tracks of a record of this length at this offset, or -1 when the record cannot
// be right: shorter than the fixed part, not the fixed part plus whole track entries, more
// than 99 tracks, or reaching past the end of the file.
int trackCountOfRecord(long recordLength, long offset, long fileSize);

// --- Integrity ---

// Unsigned 16-bit sum of the bytes after the header of the file at `path`: nullopt-like -1
// when it cannot be opened, 0 when it has no bytes after the header.
long sumFileBody(const std::string& path);
// The check at start-up: a file of 6 bytes or less is valid; a stored checksum of 0 is
// replaced by the computed one (valid); else valid when the stored word equals the sum.
// False when the file cannot be opened.
bool checkDiscDbSum(const std::string& path);
// Writes `sum` as the checksum word of a file longer than the header. False on failure.
bool storeDbChecksum(WORD sum, const std::string& path);
// Computes the sum of the file at `path` again and stores it (after a write that failed, so the
// file keeps a right checksum). False on failure.
bool storeComputedChecksum(const std::string& path);
// Creates or truncates the file and writes the 6-byte empty database. False on failure.
bool createEmptyDiscDb(const std::string& path);

// What the start-up check finds.
enum class DbCheck {
  Valid,
  WrongChecksum,   // the stored word is not the sum (or the file cannot be read)
  BadRecords,      // the walk over the records does not end exactly at the end of the file
};
// The check at start-up: the checksum as checkDiscDbSum takes it, then every record walked to
// the end of the file. A stored 0 is replaced by the computed sum only when the records are
// whole.
DbCheck checkDiscDb(const std::string& path);

// Writes into a fresh database at `target` the live records of the damaged file `damaged`
// that are whole: those a walk takes, and past each damaged stretch the records from the next
// place where one stands as a writer leaves it. The number carried, or -1 on a failure (the
// target is then removed).
long salvageWholeRecords(const std::string& damaged, const std::string& target);

// Writes into a fresh database at `target` every whole record the two files hold between them:
// the valid backup's live records in its order, each replaced by the damaged file's whole
// record of the same disc (same tracks, minutes and seconds: it is the newer), then the damaged
// file's whole records of discs the backup does not have, in their order. The number carried
// from the damaged file, or -1 on a failure (the target is then removed).
long mergeWholeRecords(const std::string& damaged, const std::string& backup, const std::string& target);

// Appends to the file `kept` every whole live record of `source` (read as a damaged file is)
// that the database `made` does not hold byte for byte, so a record the repair passed over is
// not lost. The number appended (0: `kept` untouched), or -1 on a failure.
long keepPassedOverRecords(const std::string& source, const std::string& made, const std::string& kept);

// What stands at a path.
enum class PathKind { Missing, Folder, File };
PathKind pathKind(const std::string& path);

// Puts CD.BAK in the missing CD.DB's place: moved, or when the move is refused, its whole live
// records written into CD.DB (CD.BAK then stays). False when neither took.
bool putBackupInPlace(const DbPaths& paths);

// What the start-up repair did.
enum class RepairOutcome {
  Valid,
  RestoredFromBackup,
  Merged,
  Salvaged,
  CreatedEmpty,
  NotAFile,
  LeftDamaged,         // a damaged CD.DB stays in place, unrepaired
  BackupLeftAlone,     // no CD.DB, and a CD.BAK that could neither take its place nor be kept
                       // aside: nothing made, CD.BAK as it was
};
struct RepairResult {
  RepairOutcome outcome = RepairOutcome::Valid;
  bool damaged = false;        // CD.DB failed the check
  bool damagedKept = false;    // ... and was kept, under keptAs
  bool backupWasDamaged = false;   // there was no CD.DB and CD.BAK failed the check instead
  std::string keptAs;          // CD.BAD, or CD1.BAD, CD2.BAD ... when earlier ones exist
  long carried = 0;            // records carried from the damaged file (Merged, Salvaged)
  long passedOver = 0;         // CD.BAK's records the new CD.DB lacks, kept after keptAs's bytes
  bool emptyNotMade = false;   // the empty database (or a short file's header) was not written
};
// The start-up sequence: a valid CD.DB stays; one shorter than its header is an empty database
// and gets the header. A folder in its place is left alone (NotAFile). A damaged one is kept
// under a free name (never over an earlier damaged file); when no name is free or it cannot be
// moved it stays where it is, unrepaired (LeftDamaged). Records of impossible length under a
// right checksum: its whole records make the new CD.DB. A wrong checksum: the whole records of
// a valid CD.BAK and of the damaged file merged (CD.BAK stays), else its whole records. Failing
// those, an empty database. CD.BAK is checked where it stands: a valid one takes CD.DB's place
// (moved, or its live records copied when the move is refused); one that fails keeps its name.
// Without a CD.DB a failing CD.BAK is the damaged file: kept as above (copied when it cannot
// be moved) and its whole records carried. A CD.BAK that can neither take CD.DB's place nor
// be kept aside is the only place of its records: no CD.DB is made (BackupLeftAlone). Every
// whole record of CD.BAK that the new CD.DB does not hold is appended to the kept damaged file.
// Shows nothing.
RepairResult repairDiscDbAtStart(const DbPaths& paths);

// --- Walks ---

// Where the lookup stopped.
struct LookupResult {
  bool opened = false;         // false: the file could not be opened for reading
  bool found = false;
  DWORD recordOffset = kHeaderBytes;   // the matching record, or where a new one goes
  int recordIndex = 0;         // 1-based among live records, or the live records walked
};
// Looks up the disc whose track lengths are `tracks` (minutes and seconds compared).
LookupResult findDiscRecord(const std::string& path, std::span<const TrackEntry> tracks);

// Reads title, ID, program and the n track entries of the record at `offset`. False when the
// record is not there or not valid.
bool readDiscRecord(const std::string& path, DWORD offset, DiscRecordData& out);

// A live record as the Maintain list shows it.
struct LiveRecord {
  DWORD offset = 0;
  int trackCount = 0;
  Title title{};
};
// The live records in file order, up to the first invalid record.
std::vector<LiveRecord> listLiveRecords(const std::string& path);
// The live record at 0-based list position `index`: its offset and contents. False when
// there is no such record (or it lies behind an invalid one).
bool loadDiscRecordByIndex(const std::string& path, int index, DWORD& offset, DiscRecordData& out);

// --- Writes (each on a file opened for writing by the caller) ---

// Opens CD.DB for writing and stores 0 as the checksum word. HFILE_ERROR on failure.
HFILE openForUpdate(const std::string& path);
// Rewrites the length, texts and track entries of the record at `offset`, leaving its flag
// and program. Refused (false) when the record there has another number of tracks.
bool writeDiscRecordTexts(HFILE file, DWORD offset, const DiscRecordData& data);
// Writes the 99 program bytes of the record at `offset`.
bool writeDiscRecordProgram(HFILE file, DWORD offset, const Program& program);
// Appends a record at the end of the file; its offset, or 0 on failure.
DWORD appendDiscRecord(HFILE file, const Title& title, const DiscIdText& discId, const Program& program,
                       std::span<const TrackEntry> tracks);
// Marks the record at `offset` deleted.
bool markDiscRecordDeleted(HFILE file, DWORD offset);

// --- Compaction ---

enum class CompactOutcome {
  Done,              // CD.DB holds the live records, CD.BAK the previous file
  NoDatabase,        // CD.DB was missing: CD.BAK left as it was, an empty CD.DB made only without one
  CannotOpen,        // CD.DB could not be opened: nothing changed
  WriteFailed,       // CD.TMP could not be made, or a write, copy or replace failed: CD.DB kept
                     // as it was (with its checksum), CD.TMP removed
};
// Copies the valid live records into CD.TMP under a fresh header, makes CD.BAK a copy of the
// old file with its own checksum, then moves CD.TMP over CD.DB in one step. Records behind an
// invalid one are not copied (they stay in CD.BAK).
CompactOutcome compactDiscDb(const DbPaths& paths);

}  // namespace discdeck::db
