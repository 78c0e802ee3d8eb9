// Carrying the readable records of a damaged CD.DB into a fresh database. The walk takes the
// records up to the first one whose length cannot be right, as every walk does; past that
// point the damaged record's end is unknown, so the search goes on byte by byte for the next
// place where a whole record stands, and walks on from there.
#include "discdeck/database/record_walk.h"

#include "platform/kernel/dosfiles.h"

#include <algorithm>
#include <array>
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

}  // namespace

long salvageWholeRecords(const std::string& damaged, const std::string& target) {
  long carried = 0;
  bool written = false;
  {
    DbFile source(damaged, DbFile::Mode::Read);
    if (!source.isOpen()) return -1;
    DbFile out(target, DbFile::Mode::Create);
    if (!out.isOpen()) return -1;
    const long size = source.size();
    WORD sum = 0;
    long at = kHeaderBytes;
    bool failed = false;
    const auto carry = [&](long offset, const RecordHead& head) {
      if (head.deleted) return true;
      failed = !copyRecordBytes(source, offset, head.length, out, at, sum);
      carried += failed ? 0 : 1;
      return !failed;
    };
    long offset = walkRecords(source, carry);
    while (!failed && offset < size) offset = walkRecords(source, carry, nextWholeRecord(source, offset));
    std::array<BYTE, kHeaderBytes> header{};
    putWord(header.data(), carried > 0 ? sum : kEmptyChecksum);
    putWord(header.data() + 4, kSignature);
    written = !failed && out.writeAt(0, header) && out.close();
  }
  if (written) return carried;
  px::dos::remove(target.c_str());
  return -1;
}

}  // namespace discdeck::db
