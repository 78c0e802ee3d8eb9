// The checksum over CD.DB and CD.BAK, the empty database and the repair at start-up.
#include "discdeck/database/record_walk.h"

#include "platform/core/eventlog.h"
#include "platform/core/machine.h"
#include "platform/kernel/dosfiles.h"
#include "platform/kernel/files.h"

#include <algorithm>
#include <array>

namespace discdeck::db {

namespace {

// Sum of every byte from offset 6 to the end, however long the file; -1 on a read error.
long sumBody(DbFile& file) {
  const long size = file.size();
  if (size <= kHeaderBytes) return 0;
  WORD sum = 0;
  std::array<BYTE, 32768> block{};
  for (long offset = kHeaderBytes; offset < size;) {
    const long piece = std::min<long>(static_cast<long>(block.size()), size - offset);
    if (!file.readAt(offset, std::span(block.data(), static_cast<std::size_t>(piece)))) return -1;
    sum = addBytes(sum, std::span(block.data(), static_cast<std::size_t>(piece)));
    offset += piece;
  }
  return sum;
}

bool exists(const std::string& path) { return px::dos::access(path.c_str(), 0) == 0; }

// A free name for a damaged file: CD.BAD, else CD1.BAD, CD2.BAD ... beside it; "" when all
// are taken. An earlier damaged file is never overwritten.
std::string freeDamagedName(const std::string& bad) {
  if (!exists(bad)) return bad;
  const std::size_t dot = bad.rfind('.');
  const std::size_t slash = bad.find_last_of("\\/");
  const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  const std::string stem = hasExtension ? bad.substr(0, dot) : bad;
  const std::string extension = hasExtension ? bad.substr(dot) : "";
  for (int n = 1; n <= 999; ++n) {
    const std::string name = stem + std::to_string(n) + extension;
    if (!exists(name)) return name;
  }
  return "";
}

bool backupIsValid(const DbPaths& paths) {
  return pathKind(paths.bak) == PathKind::File && checkDiscDb(paths.bak) == DbCheck::Valid;
}

// A byte for byte copy of `from` at `to`; false (and no copy left) on any failure.
bool copyFile(const std::string& from, const std::string& to) {
  bool copied = false;
  {
    DbFile source(from, DbFile::Mode::Read);
    DbFile copy(to, DbFile::Mode::Create);
    copied = copyAllBytes(source, copy) && copy.close();
  }
  if (!copied) px::dos::remove(to.c_str());
  return copied;
}

// A fresh CD.DB made in CD.TMP by `make` (the records it carried, or -1), moved into place.
template <typename Make>
bool remakeThroughTmp(const DbPaths& paths, RepairOutcome outcome, RepairResult& result, Make make) {
  const long carried = make(paths.tmp);
  if (carried < 0) return false;
  if (!pxReplaceFile(paths.tmp.c_str(), paths.db.c_str())) {
    px::dos::remove(paths.tmp.c_str());
    return false;
  }
  result.outcome = outcome;
  result.carried = carried;
  return true;
}

// A fresh CD.DB of the damaged file's whole records.
bool salvageInto(const DbPaths& paths, const std::string& damaged, RepairResult& result) {
  return remakeThroughTmp(paths, RepairOutcome::Salvaged, result,
                          [&](const std::string& tmp) { return salvageWholeRecords(damaged, tmp); });
}

// A fresh CD.DB of the whole records of a valid CD.BAK and of the damaged file; CD.BAK stays.
bool mergeInto(const DbPaths& paths, const std::string& damaged, RepairResult& result) {
  if (pathKind(paths.bak) != PathKind::File || checkDiscDb(paths.bak) != DbCheck::Valid) return false;
  return remakeThroughTmp(paths, RepairOutcome::Merged, result,
                          [&](const std::string& tmp) { return mergeWholeRecords(damaged, paths.bak, tmp); });
}

// A file shorter than the header holds no record: it becomes the empty database. False when
// that write failed.
bool completeHeader(const std::string& path) {
  DbFile file(path, DbFile::Mode::Read);
  const long size = file.size();
  file.close();
  return !(size >= 0 && size < kHeaderBytes) || createEmptyDiscDb(path);
}

// How a damaged file is kept under its CD.BAD name.
enum class Keep { Move, MoveOrCopy };

// Moves the damaged file at `damaged` to a free CD.BAD name (never over an earlier one) and
// notes it in `result`; with MoveOrCopy a refused move is made good by a copy (the file then
// stays too). False when no name is free or the file could not be kept there.
bool setDamagedAside(const std::string& damaged, const DbPaths& paths, RepairResult& result, Keep keep = Keep::Move) {
  result.damaged = true;
  const std::string kept = freeDamagedName(paths.bad);
  if (kept.empty()) return false;
  if (!pxReplaceFile(damaged.c_str(), kept.c_str()) && !(keep == Keep::MoveOrCopy && copyFile(damaged, kept)))
    return false;
  result.damagedKept = true;
  result.keptAs = kept;
  px::eventLog().add("discdeck.database", {{"event", "damaged"}, {"kept", kept}});
  return true;
}

// The records of CD.BAK that the repair did not carry into CD.DB go after the kept damaged
// file's bytes (when that file is CD.BAK's own copy, they are there already).
void keepBackupsPassedOver(const DbPaths& paths, RepairResult& result) {
  if (!result.damagedKept || result.backupWasDamaged || pathKind(paths.bak) != PathKind::File) return;
  result.passedOver = std::max(keepPassedOverRecords(paths.bak, paths.db, result.keptAs), 0L);
}

// The new CD.DB after the damaged one was kept (or when there is none).
void repairFromKeptFiles(const DbPaths& paths, DbCheck check, RepairResult& result) {
  // Records of impossible length under a right checksum: the file's own whole records are
  // newer than the backup's. A wrong checksum: the backup's records and the damaged file's
  // whole ones together, so no whole record is lost.
  if (check == DbCheck::BadRecords && result.damagedKept && salvageInto(paths, result.keptAs, result)) return;
  if (result.damagedKept && mergeInto(paths, result.keptAs, result)) return;
  // A backup that fails the check is never moved (it is checked where it stands), so it never
  // has to be put back.
  const bool backupValid = backupIsValid(paths);
  if (backupValid && putBackupInPlace(paths)) {
    result.outcome = RepairOutcome::RestoredFromBackup;
    return;
  }
  if (result.damagedKept && salvageInto(paths, result.keptAs, result)) return;
  // No CD.DB. A CD.BAK that fails the check is the damaged file, kept as one (copied when it
  // cannot be moved) and its whole records carried. A backup kept nowhere else (a valid one
  // that could not take CD.DB's place, or a damaged one that could not be kept aside) stays
  // the only place of its records: no database is made, which the tidying at exit would put
  // over it.
  if (!result.damagedKept && pathKind(paths.bak) == PathKind::File) {
    result.backupWasDamaged = !backupValid;
    if (backupValid || !setDamagedAside(paths.bak, paths, result, Keep::MoveOrCopy)) {
      result.outcome = RepairOutcome::BackupLeftAlone;
      return;
    }
    if (salvageInto(paths, result.keptAs, result)) return;
  }
  result.emptyNotMade = !createEmptyDiscDb(paths.db);
  result.outcome = RepairOutcome::CreatedEmpty;
}

}  // namespace

int programLength(const Program& program) {
  int n = 0;
  while (n < kProgramBytes && program[static_cast<std::size_t>(n)] != 0) ++n;
  return n;
}

int trackCountOfRecord(long recordLength, long offset, long fileSize) {
  if (recordLength < kRecordFixedBytes) return -1;
  if ((recordLength - kRecordFixedBytes) % kTrackEntryBytes != 0) return -1;
  const long n = (recordLength - kRecordFixedBytes) / kTrackEntryBytes;
  if (n > kMaxTracks) return -1;
  if (offset < kHeaderBytes || offset + recordLength > fileSize) return -1;
  return static_cast<int>(n);
}

long sumFileBody(const std::string& path) {
  DbFile file(path, DbFile::Mode::Read);
  if (!file.isOpen()) return -1;
  return sumBody(file);
}

bool checkDiscDbSum(const std::string& path) {
  DbFile file(path, DbFile::Mode::Read);
  if (!file.isOpen()) return false;
  const long size = file.size();
  if (size <= kHeaderBytes) return size >= 0;
  std::array<BYTE, 2> stored{};
  if (!file.readAt(0, stored)) return false;
  const long sum = sumBody(file);
  if (sum < 0) return false;
  file.close();
  if (readWord(stored.data()) == 0) {
    storeDbChecksum(static_cast<WORD>(sum), path);
    return true;
  }
  return readWord(stored.data()) == sum;
}

DbCheck checkDiscDb(const std::string& path) {
  DbFile file(path, DbFile::Mode::Read);
  if (!file.isOpen()) return DbCheck::WrongChecksum;
  const long size = file.size();
  if (size <= kHeaderBytes) return size >= 0 ? DbCheck::Valid : DbCheck::WrongChecksum;
  std::array<BYTE, 2> stored{};
  if (!file.readAt(0, stored)) return DbCheck::WrongChecksum;
  const long sum = sumBody(file);
  if (sum < 0 || (readWord(stored.data()) != 0 && readWord(stored.data()) != sum)) return DbCheck::WrongChecksum;
  if (walkRecords(file, [](long, const RecordHead&) { return true; }) != size) return DbCheck::BadRecords;
  file.close();
  if (readWord(stored.data()) == 0) storeDbChecksum(static_cast<WORD>(sum), path);
  return DbCheck::Valid;
}

bool storeDbChecksum(WORD sum, const std::string& path) {
  DbFile file(path, DbFile::Mode::Update);
  if (!file.isOpen()) return false;
  if (file.size() <= kHeaderBytes) return true;
  std::array<BYTE, 2> word{};
  putWord(word.data(), sum);
  return file.writeAt(0, word) && file.close();
}

bool storeComputedChecksum(const std::string& path) {
  const long sum = sumFileBody(path);
  return sum >= 0 && storeDbChecksum(static_cast<WORD>(sum), path);
}

bool createEmptyDiscDb(const std::string& path) {
  DbFile file(path, DbFile::Mode::Create);
  if (!file.isOpen()) return false;
  std::array<BYTE, kHeaderBytes> header{};
  putWord(header.data(), kEmptyChecksum);
  putWord(header.data() + 4, kSignature);
  return file.writeAt(0, header) && file.close();
}

bool putBackupInPlace(const DbPaths& paths) {
  if (px::dos::rename(paths.bak.c_str(), paths.db.c_str()) == 0) return true;
  return salvageWholeRecords(paths.bak, paths.db) >= 0;
}

PathKind pathKind(const std::string& path) {
  unsigned attributes = 0;
  if (px::dos::_dos_getfileattr(path.c_str(), &attributes) != 0) return PathKind::Missing;
  return (attributes & px::dos::_A_SUBDIR) ? PathKind::Folder : PathKind::File;
}

RepairResult repairDiscDbAtStart(const DbPaths& paths) {
  RepairResult result;
  DbCheck check = DbCheck::Valid;
  const PathKind kind = pathKind(paths.db);
  if (kind == PathKind::Folder) {
    result.outcome = RepairOutcome::NotAFile;
    return result;
  }
  if (kind == PathKind::File) {
    check = checkDiscDb(paths.db);
    if (check == DbCheck::Valid) {
      result.emptyNotMade = !completeHeader(paths.db);
      return result;
    }
    // Keep the damaged file: its whole records are carried over from there. Without a place
    // to keep it, it is not replaced at all.
    if (!setDamagedAside(paths.db, paths, result)) {
      result.outcome = RepairOutcome::LeftDamaged;
      px::eventLog().add("discdeck.database", {{"event", "damaged"}, {"kept", "in place"}});
      return result;
    }
  }
  repairFromKeptFiles(paths, check, result);
  keepBackupsPassedOver(paths, result);
  return result;
}

}  // namespace discdeck::db
