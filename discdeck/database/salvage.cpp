// Carrying the readable records of a damaged CD.DB into a fresh database. The walk takes the
// records up to the first one whose length cannot be right, as every walk does; past that
// point the damaged record's end is unknown, so the search goes on byte by byte for the next
// place where a whole record stands, and walks on from there.
#include "discdeck/database/record_walk.h"

#include "platform/kernel/dosfiles.h"

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace discdeck::db {

namespace {

constexpr int kFramesPerSecond = 75;

bool hasZero(const BYTE* text, long bytes) { return std::find(text, text + bytes, BYTE{0}) != text + bytes; }

// A record found by searching, not by walking, must look as a writer leaves one: live or
// deleted flag, spare byte 0, texts ended within their fields, track lengths in range with
// their fourth byte 0, and the closing zero word.
bool looksWritten(DbFile& file, long offset, const RecordHead& head) {
  std::vector<BYTE> record(head.length);
  if (!file.readAt(offset, record)) return false;
  const BYTE flag = record[2];
  if ((flag != 0 && flag != kDeletedFlag) || record[3] != 0) return false;
  if (!hasZero(&record[kTitleOffset], kTitleBytes) || !hasZero(&record[kTitleOffset + kTitleBytes], kDiscIdBytes))
    return false;
  for (int t = 0; t < head.trackCount; ++t) {
    const BYTE* entry = &record[static_cast<std::size_t>(kTracksOffset + t * kTrackEntryBytes)];
    if (entry[1] >= 60 || entry[2] >= kFramesPerSecond || entry[3] != 0) return false;
  }
  return readDword(&record[record.size() - 4]) == 0;
}

// The first offset after `from` where a record that looks written begins, or the file size.
long nextWholeRecord(DbFile& file, long from) {
  const long size = file.size();
  for (long offset = from + 1; offset + kRecordFixedBytes <= size; ++offset) {
    const RecordHead head = readHead(file, offset, size);
    if (head.trackCount >= 0 && looksWritten(file, offset, head)) return offset;
  }
  return size;
}

// Calls `visit(offset, head)` for every whole record of a damaged file in file order: those a
// walk takes and, past each damaged stretch, those from the next place a whole record stands.
template <typename Visit>
void forEachWholeRecord(DbFile& source, Visit visit) {
  const long size = source.size();
  bool stopped = false;
  const auto take = [&](long offset, const RecordHead& head) {
    stopped = !visit(offset, head);
    return !stopped;
  };
  long offset = walkRecords(source, take);
  while (!stopped && offset < size) offset = walkRecords(source, take, nextWholeRecord(source, offset));
}

// The disc a record is for, as the lookup tells discs apart: the minutes and seconds of each of
// its tracks (their number is the key's size).
using DiscKey = std::vector<WORD>;

bool readDiscKey(DbFile& file, long offset, const RecordHead& head, DiscKey& key) {
  key.assign(static_cast<std::size_t>(head.trackCount), 0);
  std::array<BYTE, 4> length{};
  for (int t = 0; t < head.trackCount; ++t) {
    if (!file.readAt(offset + kTracksOffset + static_cast<long>(t) * kTrackEntryBytes, length)) return false;
    key[static_cast<std::size_t>(t)] = static_cast<WORD>(readDword(length.data()) & 0xFFFF);
  }
  return true;
}

// A database being written record by record into a fresh file, its header last.
class RecordWriter {
 public:
  explicit RecordWriter(const std::string& target) : out_(target, DbFile::Mode::Create) {}
  bool isOpen() const { return out_.isOpen(); }
  bool copy(DbFile& source, long offset, const RecordHead& head) {
    if (!copyRecordBytes(source, offset, head.length, out_, at_, sum_)) return false;
    ++records_;
    return true;
  }
  bool finish() {
    std::array<BYTE, kHeaderBytes> header{};
    putWord(header.data(), records_ > 0 ? sum_ : kEmptyChecksum);
    putWord(header.data() + 4, kSignature);
    return out_.writeAt(0, header) && out_.close();
  }
  long records() const { return records_; }

 private:
  DbFile out_;
  long at_ = kHeaderBytes;
  WORD sum_ = 0;
  long records_ = 0;
};

// The number of records written, or -1 after removing the half-made target.
long finished(RecordWriter& out, bool failed, const std::string& target) {
  if (!failed && out.finish()) return out.records();
  px::dos::remove(target.c_str());
  return -1;
}

}  // namespace

long salvageWholeRecords(const std::string& damaged, const std::string& target) {
  DbFile source(damaged, DbFile::Mode::Read);
  if (!source.isOpen()) return -1;
  RecordWriter out(target);
  if (!out.isOpen()) return -1;
  bool failed = false;
  forEachWholeRecord(source, [&](long offset, const RecordHead& head) {
    failed = !head.deleted && !out.copy(source, offset, head);
    return !failed;
  });
  return finished(out, failed, target);
}

long mergeWholeRecords(const std::string& damaged, const std::string& backup, const std::string& target) {
  DbFile newer(damaged, DbFile::Mode::Read);
  DbFile older(backup, DbFile::Mode::Read);
  if (!newer.isOpen() || !older.isOpen()) return -1;
  struct Whole {
    long offset = 0;
    RecordHead head;
    bool taken = false;
  };
  std::vector<Whole> whole;
  std::map<DiscKey, std::vector<std::size_t>> byDisc;   // the damaged file's records of each disc
  bool failed = false;
  DiscKey key;
  forEachWholeRecord(newer, [&](long offset, const RecordHead& head) {
    if (head.deleted) return true;
    failed = !readDiscKey(newer, offset, head, key);
    if (!failed) {
      byDisc[key].push_back(whole.size());
      whole.push_back({offset, head});
    }
    return !failed;
  });
  RecordWriter out(target);
  if (failed || !out.isOpen()) return -1;
  // The damaged file's first record of a disc not yet written, or none.
  const auto newerOf = [&](const DiscKey& disc) -> Whole* {
    const auto found = byDisc.find(disc);
    if (found == byDisc.end()) return nullptr;
    for (std::size_t i : found->second)
      if (!whole[i].taken) return &whole[i];
    return nullptr;
  };
  long carried = 0;
  // The backup's records in its order, each replaced by the damaged file's record of that disc.
  walkRecords(older, [&](long offset, const RecordHead& head) {
    if (head.deleted) return true;
    failed = !readDiscKey(older, offset, head, key);
    if (failed) return false;
    if (Whole* record = newerOf(key)) {
      record->taken = true;
      failed = !out.copy(newer, record->offset, record->head);
      ++carried;
    } else {
      failed = !out.copy(older, offset, head);
    }
    return !failed;
  });
  // Then the discs only the damaged file holds, in its order.
  for (Whole& record : whole) {
    if (failed || record.taken) continue;
    failed = !out.copy(newer, record.offset, record.head);
    ++carried;
  }
  return finished(out, failed, target) < 0 ? -1 : carried;
}

long keepPassedOverRecords(const std::string& source, const std::string& made, const std::string& kept) {
  DbFile from(source, DbFile::Mode::Read);
  DbFile carried(made, DbFile::Mode::Read);
  if (!from.isOpen() || !carried.isOpen()) return -1;
  const auto recordBytes = [](DbFile& file, long offset, const RecordHead& head, std::vector<BYTE>& bytes) {
    bytes.assign(head.length, 0);
    return file.readAt(offset, bytes);
  };
  std::set<std::vector<BYTE>> present;
  std::vector<BYTE> bytes;
  bool failed = false;
  forEachWholeRecord(carried, [&](long offset, const RecordHead& head) {
    failed = !recordBytes(carried, offset, head, bytes);
    if (!failed && !head.deleted) present.insert(bytes);
    return !failed;
  });
  if (failed) return -1;
  std::optional<DbFile> out;   // opened at the first record to keep
  long appended = 0;
  forEachWholeRecord(from, [&](long offset, const RecordHead& head) {
    if (head.deleted) return true;
    failed = !recordBytes(from, offset, head, bytes);
    if (failed || present.count(bytes) != 0) return !failed;
    if (!out) out.emplace(kept, DbFile::Mode::Update);
    failed = !out->isOpen() || !out->append(bytes);
    if (!failed) ++appended;
    return !failed;
  });
  if (out && !out->close()) failed = true;
  return failed ? -1 : appended;
}

}  // namespace discdeck::db
