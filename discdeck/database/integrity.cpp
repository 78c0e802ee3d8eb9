// The checksum over CD.DB and CD.BAK, the empty database and the repair at start-up.
#include "discdeck/database/db_file.h"
#include "discdeck/database/disc_db.h"

#include "platform/core/eventlog.h"
#include "platform/core/machine.h"
#include "platform/kernel/dosfiles.h"
#include "platform/kernel/files.h"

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

bool storeDbChecksum(WORD sum, const std::string& path) {
  DbFile file(path, DbFile::Mode::Update);
  if (!file.isOpen()) return false;
  if (file.size() <= kHeaderBytes) return true;
  std::array<BYTE, 2> word{};
  putWord(word.data(), sum);
  return file.writeAt(0, word) && file.close();
}

bool createEmptyDiscDb(const std::string& path) {
  DbFile file(path, DbFile::Mode::Create);
  if (!file.isOpen()) return false;
  std::array<BYTE, kHeaderBytes> header{};
  putWord(header.data(), kEmptyChecksum);
  putWord(header.data() + 4, kSignature);
  return file.writeAt(0, header) && file.close();
}

RepairResult repairDiscDbAtStart(const DbPaths& paths) {
  RepairResult result;
  if (exists(paths.db)) {
    if (checkDiscDbSum(paths.db)) return result;
    // Keep the damaged file (its records before the damage are often still readable).
    if (pxReplaceFile(paths.db.c_str(), paths.bad.c_str())) {
      result.damagedKept = true;
      px::eventLog().add("discdeck.database", {{"event", "damaged"}, {"kept", paths.bad}});
    } else {
      px::dos::remove(paths.db.c_str());
    }
  }
  if (px::dos::rename(paths.bak.c_str(), paths.db.c_str()) == 0 && checkDiscDbSum(paths.db)) {
    result.outcome = RepairOutcome::RestoredFromBackup;
    return result;
  }
  createEmptyDiscDb(paths.db);
  result.outcome = RepairOutcome::CreatedEmpty;
  return result;
}

}  // namespace discdeck::db
