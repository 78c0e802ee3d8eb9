// Compaction at exit: the live records move into CD.TMP under a fresh header; CD.BAK becomes a
// copy of the old file; CD.TMP then replaces CD.DB in one step. A failure anywhere leaves CD.DB
// as it was, with its checksum stored, and removes CD.TMP.
#include "discdeck/database/record_walk.h"

#include "platform/kernel/dosfiles.h"
#include "platform/kernel/files.h"

#include <array>
#include <cstring>

namespace discdeck::db {

namespace {

// Copies the valid live records of `source` into `target` after its header; the running sum
// of the bytes written, or -1 when a read or write failed.
long copyLiveRecords(DbFile& source, DbFile& target) {
  WORD sum = 0;
  long out = kHeaderBytes;
  bool failed = false;
  walkRecords(source, [&](long offset, const RecordHead& head) {
    if (head.deleted) return true;
    failed = !copyRecordBytes(source, offset, head.length, target, out, sum);
    return !failed;
  });
  return failed ? -1 : sum;
}

// Writes a copy of `source` into a fresh scratch file beside it, with the checksum word set to
// `sum`, and moves it over `target`. False on any failure (the scratch file is removed).
bool replaceWithCopy(DbFile& source, WORD sum, const std::string& target) {
  char scratch[144] = {};
  const BYTE drive = static_cast<BYTE>(TF_FORCEDRIVE | static_cast<BYTE>(target.empty() ? 'C' : target[0]));
  if (GetTempFileName(drive, "CDB", 0, scratch) == 0) return false;
  bool copied = false;
  {
    DbFile copy(scratch, DbFile::Mode::Create);
    copied = copyAllBytes(source, copy);
    if (copied && source.size() > kHeaderBytes) {
      std::array<BYTE, 2> word{};
      putWord(word.data(), sum);
      copied = copy.writeAt(0, word);
    }
    copied = copy.close() && copied;
  }
  if (copied && pxReplaceFile(scratch, target.c_str())) return true;
  px::dos::remove(scratch);
  return false;
}

// A failed compaction: CD.TMP goes, CD.DB keeps its contents with a correct checksum.
CompactOutcome abandon(const DbPaths& paths) {
  px::dos::remove(paths.tmp.c_str());
  storeComputedChecksum(paths.db);
  return CompactOutcome::WriteFailed;
}

}  // namespace

CompactOutcome compactDiscDb(const DbPaths& paths) {
  // Without CD.DB there is nothing to tidy. CD.BAK stays as it is, and while it is there no
  // empty database is made beside it (a later tidying would put that over the backup): the
  // next start makes CD.DB from it. Without a backup, the empty database is made.
  if (px::dos::access(paths.db.c_str(), 0) != 0) {
    if (pathKind(paths.bak) != PathKind::File) createEmptyDiscDb(paths.db);
    return CompactOutcome::NoDatabase;
  }
  DbFile source(paths.db, DbFile::Mode::Read);
  if (!source.isOpen()) return CompactOutcome::CannotOpen;
  DbFile target(paths.tmp, DbFile::Mode::Create);
  if (!target.isOpen()) return abandon(paths);

  std::array<BYTE, kHeaderBytes> header{};
  putWord(header.data(), kEmptyChecksum);
  putWord(header.data() + 4, kSignature);
  if (!target.writeAt(0, header)) return abandon(paths);
  const long sum = copyLiveRecords(source, target);
  if (sum < 0) return abandon(paths);
  // The running sum goes into CD.TMP before it takes CD.DB's place, so CD.DB is never without.
  if (target.size() > kHeaderBytes) {
    std::array<BYTE, 2> word{};
    putWord(word.data(), static_cast<WORD>(sum));
    if (!target.writeAt(0, word)) return abandon(paths);
  }
  if (!target.close()) return abandon(paths);

  // CD.BAK is the previous file with its own checksum; only now may the old backup go.
  const long oldSum = sumFileBody(paths.db);
  if (oldSum < 0 || !replaceWithCopy(source, static_cast<WORD>(oldSum), paths.bak)) {
    source.close();
    return abandon(paths);
  }
  source.close();
  if (!pxReplaceFile(paths.tmp.c_str(), paths.db.c_str())) return abandon(paths);
  return CompactOutcome::Done;
}

}  // namespace discdeck::db
