// Walks over the records of CD.DB: the lookup of the disc in the drive, a record's contents,
// the list of live records. Each record's length is checked before the walk trusts it.
#include "discdeck/database/record_walk.h"

#include <cstring>

namespace discdeck::db {

// Reads the length word and the flag byte in one 3-byte read. If fewer than 3 bytes remain, or the
// read fails, it returns a default head. The track count comes from trackCountOfRecord, given the
// length, offset and file size.
RecordHead readHead(DbFile& file, long offset, long size) {
  RecordHead head;
  std::array<BYTE, 3> bytes{};
  if (offset + 3 > size || !file.readAt(offset, bytes)) return head;
  head.length = readWord(bytes.data());
  // The third byte is the flag that markDiscRecordDeleted sets.
  head.deleted = bytes[2] == kDeletedFlag;
  head.trackCount = trackCountOfRecord(head.length, offset, size);
  return head;
}

// Copies `length` bytes in pieces of at most 4096 and adds each piece to `sum`. It advances `out`
// by each piece written; 5000 bytes, for example, go as 4096 and then 904. On the first failed
// read or write it returns false, with `out` and `sum` covering only the pieces already done.
bool copyRecordBytes(DbFile& source, long offset, long length, DbFile& target, long& out, WORD& sum) {
  std::array<BYTE, 4096> buffer{};
  for (long done = 0; done < length;) {
    const long piece = std::min<long>(static_cast<long>(buffer.size()), length - done);
    const std::span<BYTE> bytes(buffer.data(), static_cast<std::size_t>(piece));
    if (!source.readAt(offset + done, bytes) || !target.writeAt(out, bytes)) return false;
    sum = addBytes(sum, bytes);
    out += piece;
    done += piece;
  }
  return true;
}

namespace {

// Compares only the low 16 bits of each stored track length with the given length, and stops at
// the first mismatch or failed read. The caller has already checked that the track counts are
// equal.
bool lengthsMatch(DbFile& file, long offset, std::span<const TrackEntry> tracks) {
  std::array<BYTE, 4> length{};
  for (std::size_t t = 0; t < tracks.size(); ++t) {
    if (!file.readAt(offset + kTracksOffset + static_cast<long>(t) * kTrackEntryBytes, length)) return false;
    if ((readDword(length.data()) & 0xFFFF) != (tracks[t].Length & 0xFFFF)) return false;
  }
  return true;
}

// Copies a text field and forces its last byte to 0.
template <std::size_t N>
void copyText(std::array<char, N>& out, const BYTE* in) {
  // For a 256-byte field with no zero byte, this yields a 255-character text.
  std::memcpy(out.data(), in, N);
  out[N - 1] = '\0';
}

// One read covers the title, ID and program, which lie together between kTitleOffset and
// kTracksOffset. Each track entry is then read on its own. If a read fails, `out` is left partly
// filled.
bool readContents(DbFile& file, long offset, int trackCount, DiscRecordData& out) {
  std::array<BYTE, kTracksOffset - kTitleOffset> texts{};
  if (!file.readAt(offset + kTitleOffset, texts)) return false;
  copyText(out.title, texts.data());
  copyText(out.discId, texts.data() + kTitleBytes);
  std::memcpy(out.program.data(), texts.data() + kTitleBytes + kDiscIdBytes, kProgramBytes);
  out.tracks.assign(static_cast<std::size_t>(trackCount), TrackEntry{});
  std::array<BYTE, kTrackEntryBytes> entry{};
  for (int t = 0; t < trackCount; ++t) {
    if (!file.readAt(offset + kTracksOffset + t * kTrackEntryBytes, entry)) return false;
    TrackEntry& track = out.tracks[static_cast<std::size_t>(t)];
    track.Length = readDword(entry.data());
    std::memcpy(track.Description, entry.data() + 4, kDescriptionBytes);
    track.Description[kDescriptionBytes - 1] = '\0';
  }
  return true;
}

}  // namespace

// If the file cannot be opened, `opened` stays false. recordIndex counts only live records,
// starting at 1. When no record matches, recordOffset is set to the offset at which walkRecords
// stopped.
LookupResult findDiscRecord(const std::string& path, std::span<const TrackEntry> tracks) {
  LookupResult result;
  DbFile file(path, DbFile::Mode::Read);
  if (!file.isOpen()) return result;
  result.opened = true;
  if (file.size() <= kHeaderBytes || tracks.empty()) {
    // A file of 0 to 6 bytes reports offset 6, the first record's place. A longer file with no
    // tracks to match reports its size.
    result.recordOffset = static_cast<DWORD>(std::max(file.size(), kHeaderBytes));
    return result;
  }
  const long stop = walkRecords(file, [&](long offset, const RecordHead& head) {
    if (head.deleted) return true;
    result.recordIndex += 1;
    if (head.trackCount == static_cast<int>(tracks.size()) && lengthsMatch(file, offset, tracks)) {
      result.found = true;
      result.recordOffset = static_cast<DWORD>(offset);
      return false;
    }
    return true;
  });
  if (!result.found) result.recordOffset = static_cast<DWORD>(stop);
  return result;
}

bool readDiscRecord(const std::string& path, DWORD offset, DiscRecordData& out) {
  DbFile file(path, DbFile::Mode::Read);
  if (!file.isOpen()) return false;
  const RecordHead head = readHead(file, static_cast<long>(offset), file.size());
  // Refuses a head whose track count is negative and any offset that falls inside the header.
  if (head.trackCount < 0 || static_cast<long>(offset) < kHeaderBytes) return false;
  return readContents(file, static_cast<long>(offset), head.trackCount, out);
}

std::vector<LiveRecord> listLiveRecords(const std::string& path) {
  std::vector<LiveRecord> records;
  DbFile file(path, DbFile::Mode::Read);
  if (!file.isOpen()) return records;
  walkRecords(file, [&](long offset, const RecordHead& head) {
    if (head.deleted) return true;
    LiveRecord record;
    record.offset = static_cast<DWORD>(offset);
    record.trackCount = head.trackCount;
    std::array<BYTE, kTitleBytes> title{};
    // A failed title read stops the walk, keeping the records collected so far.
    if (!file.readAt(offset + kTitleOffset, title)) return false;
    copyText(record.title, title.data());
    records.push_back(record);
    return true;
  });
  return records;
}

// `index` counts live records from 0. For index 1, the first live record is skipped, because 0 <
// 1, and the second is loaded. `offset` is set even when reading its contents fails. The result is
// false when there are fewer live records than that.
bool loadDiscRecordByIndex(const std::string& path, int index, DWORD& offset, DiscRecordData& out) {
  DbFile file(path, DbFile::Mode::Read);
  if (!file.isOpen() || index < 0) return false;
  int live = 0;
  bool loaded = false;
  walkRecords(file, [&](long at, const RecordHead& head) {
    if (head.deleted) return true;
    if (live++ < index) return true;
    loaded = readContents(file, at, head.trackCount, out);
    offset = static_cast<DWORD>(at);
    return false;
  });
  return loaded;
}

}  // namespace discdeck::db
